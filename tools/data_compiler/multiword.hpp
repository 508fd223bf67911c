// Multi-word units: lexicon lemmas whose forms have several words ("na primer", "angleški
// jezik") stored with the entry of their first word, so that the tagger gives their readings
// across the tokens. Word templates bind number and case as variables when the words inflect.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/collection_writer/collection_writer.hpp"
#include "tools/data_compiler/lexicon.hpp"
#include "tools/data_compiler/verify.hpp"

namespace data_compiler {

// Per expression of multiword_units.tsv: the MSD prefix that picks each word's reading.
using unit_word_prefixes = std::map<std::string, std::vector<std::string>>;

// Reads multiword_units.tsv and adds each expression to the lexicon as a lemma with the
// expression as its one form. Throws std::runtime_error for malformed rows.
unit_word_prefixes add_unit_expressions(const std::filesystem::path& file, lexicon& lex,
                                        std::size_t& readings);

// One form of a unit lemma, for the read-back check: the form, its words' count and the
// MSDs the tagger must give it as a unit.
struct unit_form {
  std::string entry;  // the unit's entry text
  std::string form;   // UTF-8
  std::size_t words = 0;
  std::vector<std::string> msds;
  bool strict = false;  // hand data: any difference fails the build; the analyser's are reported
};

struct unit_result {
  std::size_t lemmas = 0;  // lemmas that got a unit
  std::size_t units = 0;
  std::vector<unit_form> forms;
  std::vector<std::string> problems;  // lemmas left without a unit, and why
};

// Gives every lemma whose forms have blanks its units, in the entry of its first word (entry
// i of the description belongs to lemma i of the lexicon).
unit_result attach_units(const lexicon& lex, const unit_word_prefixes& prefixes,
                         collection_writer::collection& c);

// The pseudo-word a punctuation mark inside a unit is read as ("," is "$vejica"); any other
// word as it is.
std::string unit_word_lemma(const std::string& word);

// The readings of the units that start at the first word of a text of words separated by
// blanks (UTF-8), each word with all its readings.
std::vector<PrReading> readings_of_units(PrZbirka0& collection, const std::string& text);

// Tags every unit form's words through the engine's reader: the unit must give that form
// exactly its MSDs (its plain readings; marker variants aside).
check_report verify_units(PrZbirka0& collection, const unit_result& units);

}  // namespace data_compiler
