// The word groups of the phrase parser (data/slovenian/word_groups.an, the "AN" file of the
// read-only dictionaries): a line check that refuses what the engine's reader would drop, and
// the compiled groups as section 1 of the collection.
//
// The engine's reader loses the whole file over one bad line and quietly keeps groups no
// reading can match, so every line is checked here first and a bad one fails the build.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class PrZbirka0;

namespace data_compiler {

struct group_problem {
  std::size_t line = 0;  // 1-based
  std::string reason;
};

struct group_check {
  std::vector<group_problem> problems;
  std::size_t groups = 0;
  // Groups under each family heading (a "///" comment line names the family).
  std::vector<std::pair<std::string, std::size_t>> families;
  std::map<std::string, std::size_t> labels;  // groups per label
  // Items whose pattern no MSD of the lexicon fits: their group can never match. Reported,
  // not refused, since a lexicon may lack a form class the grammar is written for.
  std::vector<group_problem> unmatched;
};

// Answers whether an entry pattern ("ki+Z*") names a lexicon entry.
using entry_resolver = std::function<bool(const std::string& pattern)>;

// Answers whether some MSD of the lexicon fits a pattern ("Zot012", digits as "?").
using pattern_fit = std::function<bool(const std::string& pattern)>;

// Checks the group file's text: every group named by a known label, its 12 agreement and 8
// descriptor letters (23 characters), 1 to 5 items within the byte limits of their slots,
// every "*" entry pattern resolving, every binding digit of the name bound by an item, the
// letters of the bit-coded agreement positions in their alphabets, only entity-form bytes,
// and a final LF.
// With `fits`, every item pattern is also tried against the lexicon's MSDs (`unmatched`).
group_check check_word_groups(std::string_view text, const entry_resolver& resolves,
                              const pattern_fit& fits = {});

// The resolver of a collection: FindEntry finds an entry.
entry_resolver resolver_of(PrZbirka0& collection);
// The pattern test over the MSD table the collection reads.
pattern_fit pattern_fit_of(PrZbirka0& collection);

// Loads the group file through the engine's reader against the collection and returns the
// read-only dictionary as section 1 bytes, with the number of groups it holds.
struct compiled_groups {
  std::vector<std::uint8_t> section;
  std::size_t groups = 0;
};
compiled_groups compile_word_groups(std::string_view text, PrZbirka0& collection);

// Adds section 1 to a collection image that has none: the bytes go to the end and their
// offset into the section table.
void append_section_1(std::vector<std::uint8_t>& image, const std::vector<std::uint8_t>& section);

}  // namespace data_compiler
