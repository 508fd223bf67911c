// The tagger's table of nonstandard word endings, built from a list of ending groups and the
// paradigms of a lexicon: a group rewrites one ending into another, and its rows name the MSD
// prefixes of the paradigm forms that end the way the replacement does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace nonstandard_endings {

// A family of paradigm forms: slots in output order, each a list of alternative MSD patterns
// (first match wins). A pattern letter is a literal, "?" for any letter or a class "[abc]";
// the prefix of a matching MSD is its first pattern-length letters without trailing "-".
struct family {
  std::string name;
  std::vector<std::vector<std::string>> slots;
};

struct group {
  std::string ending, replacement;    // entity text; the replacement may be empty
  std::string family;                 // derive the prefixes from this family, or
  std::vector<std::string> prefixes;  // keep these as given
  char marker = 'n';
  int early = 0;
  int min_length = 0;
};

struct lexicon_form {
  std::uint32_t lemma = 0;
  std::string form;  // entity text
  std::string msd;   // 19 letters
};

struct row {
  std::string ending, replacement, prefix;
  char marker = 'n';
  int early = 0;
  int min_length = 0;
};

struct settings {
  std::size_t min_lemmas = 2;  // lemmas a prefix needs to be kept
  double share = 0.2;          // of the lemmas of its slot's best-supported prefix, as well
};

// What became of one group: the replacement's ending the prefixes were counted on (shorter
// than the replacement when the lexicon has too few forms ending in all of it), and the
// supporting lemmas of every prefix considered.
struct group_report {
  std::string counted_on;
  std::vector<std::pair<std::string, std::size_t>> support;
  std::size_t rows = 0;
};

struct result {
  std::vector<row> rows;
  std::vector<group_report> groups;  // one per input group
};

// Families from rows of (name, slots separated by blanks, alternatives within a slot by "|").
// Throws std::runtime_error for a malformed row.
std::vector<family> read_families(const std::vector<std::vector<std::string>>& rows);
// Groups from rows of (ending, replacement, "@family" or blank-separated prefixes, marker,
// early, minimum length). Throws std::runtime_error for a malformed row.
std::vector<group> read_groups(const std::vector<std::vector<std::string>>& rows);

// The MSD prefix a family gives an MSD, with its slot; an empty prefix when no slot matches.
std::pair<std::string, std::size_t> family_prefix(const family& f, const std::string& msd);

// The table rows, group by group in the list's order. Throws std::runtime_error for a group
// naming an unknown family.
result derive(const std::vector<group>& groups, const std::vector<family>& families,
              const std::vector<lexicon_form>& forms, const settings& s = {});

// The table file: a header, then one row per line (ending, replacement, prefix, marker,
// early, minimum length).
void write_table(std::ostream& out, const std::vector<row>& rows, const std::string& header);

}  // namespace nonstandard_endings
