// The hand-written lexicon data of data/slovenian: closed-class words, abbreviations,
// phrases, lemmas inflected like a model, entry texts, and the words made by rule (numbers
// in digits, digits with a period, Roman numerals).
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/data_compiler/lexicon.hpp"
#include "tools/data_compiler/layout_rules.hpp"

namespace data_compiler {

struct hand_result {
  std::size_t readings = 0;
  std::vector<std::string> problems;  // rows that name what the lexicon lacks
};

// The lemma record's text of an entry text: without a note in parentheses, a value after
// an apostrophe or a derivation after "/" and a digit.
std::string lemma_of_entry(const std::string& entry);

// The readings of a unit symbol from its first three noun letters ("Sqm"): every number and
// case, plain and marked "M" (the reading a numeral before the unit takes over).
std::vector<std::string> unit_readings(const std::string& noun);

// The abbreviations of the lexicon and the word list, with their full stop, and their MSD:
// the tokenizer's (as "Ok") and those of abbreviations.tsv, whose rows override the
// tokenizer's or, with "-", leave one out. Throws std::runtime_error for malformed rows.
std::vector<std::pair<std::string, std::string>> abbreviations(const std::filesystem::path& folder);

// The readings of an acronym or a name that does not inflect from its first three noun
// letters ("Saz") and optionally its number ("Sazm" for ZDA): every case, one number.
std::vector<std::string> acronym_readings(const std::string& noun);

// Reads the files in `folder` (closed_words.tsv, abbreviations.tsv, units.tsv,
// word_list_names.tsv (the rows with noun letters),
// hand_lemmas.tsv, phrases.tsv, entries.tsv) into the lexicon. Throws std::runtime_error for malformed rows.
hand_result add_hand_data(const std::filesystem::path& folder, lexicon& lex);

// Numbers written in digits (0-9999), digits with a period (1.-100.) and Roman numerals
// that are not also words.
std::size_t add_number_words(lexicon& lex, const numeral_values& numerals);

// Reads a table file: rows of tab-separated fields, "#" comments and empty lines skipped.
// Throws std::runtime_error when it cannot be read.
std::vector<std::vector<std::string>> read_rows(const std::filesystem::path& file);

}  // namespace data_compiler
