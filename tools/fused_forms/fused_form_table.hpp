// The fused-form table (data/lexicon/fused_forms.tsv) derived from a hand-written list of
// forms and their parts (data/lexicon/fused_form_parts.txt) and the readings the compiled
// lexicon gives the parts.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class PrZbirka0;

namespace fused_forms {

// How a form's own MSD follows from its parts.
enum class whole_msd { bound, first, second };

struct part_source {
  std::string text;     // entity text
  std::string pattern;  // MSD prefix, "?" any letter
};

// One line of the hand-written source.
struct form_source {
  int line = 0;
  std::string form;  // entity text
  int kind = 0;      // 0, -1, -2, -3
  part_source parts[2];
  whole_msd whole = whole_msd::bound;
  std::string accented;  // entity text, may be empty
};

// One row of the table.
struct table_row {
  std::string form, lemma, msd, accented;
  int kind = 0;
  std::vector<std::string> parts, part_msds;
};

// Reads the source (UTF-8, tab-separated, "#" comments). Throws std::runtime_error naming
// `name` and the line for a malformed line.
std::vector<form_source> ReadSource(std::istream& in, const std::string& name);

// The MSD strings a word's lexicon readings carry, distinct, in the lexicon's order.
using msd_lookup = std::function<std::vector<std::string>(const std::string& entity_word)>;

// The rows of every form, in source order: per form, one row per pair of a first-part and
// a second-part reading whose MSDs match the patterns. Throws std::runtime_error when a part
// has no such reading or a form would have more rows than a split can take.
std::vector<table_row> DeriveRows(const std::vector<form_source>& forms, const msd_lookup& lookup);

// A pronoun's MSD as the bound part of a fused form: letter 9 "z", letter 11 "r", and no
// agreement number at letter 18.
std::string BoundMsd(std::string pronoun_msd);

// Whether an MSD begins with the pattern, "?" matching any letter.
bool PatternMatches(std::string_view pattern, std::string_view msd);

// Writes the table in the layout tools/lexicon_tables reads, after a header.
void WriteTable(std::ostream& out, const std::vector<table_row>& rows);

// The lexicon readings of an entity-encoded word in a collection as MSD strings.
std::vector<std::string> CollectionMsds(PrZbirka0& collection, const std::string& entity_word);

// The engine's entity text of UTF-8 text.
std::string ToEntity(std::string_view utf8);

}  // namespace fused_forms
