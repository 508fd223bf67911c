// Lexeme records: one per meaning of the MyThes thesaurus that names lemmas of the lexicon.
// A lexeme's type is the meaning's part of speech, its lemma list the headword and the
// synonyms that are lexicon lemmas, its name the headword and the meaning's number
// ("hiša (1)"); the readings of those lemmas, and of the multi-word units of those lemmas,
// carry the codes of their meanings.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/collection_writer/collection_writer.hpp"
#include "tools/data_compiler/lexicon.hpp"
#include "tools/data_compiler/verify.hpp"

namespace data_compiler {

// What the read-back check asks of one lexeme.
struct lexeme_check {
  std::string name;                 // entity text
  char type = 0;                    // part of speech
  std::vector<std::string> lemmas;  // lemma texts of list 0, entity text
};

struct lexeme_result {
  std::size_t meanings = 0;           // meanings read
  std::size_t lemmas_with_codes = 0;  // lemmas whose readings carry lexeme codes
  std::vector<lexeme_check> lexemes;  // in the order of the description's lexemes
  // A word and the name of a lexeme its readings must list first.
  std::vector<std::pair<std::string, std::string>> samples;
};

// The most lexeme codes a reading carries: the meanings its lemma heads come first.
inline constexpr std::size_t kMeaningsPerReading = 5;

// Reads the MyThes data file (ISO 8859-2) and adds the lexemes and the readings' codes to
// the description (entry i belongs to lemma i of the lexicon; units are attached already). Throws std::runtime_error
// when the file cannot be read.
lexeme_result attach_lexemes(const std::filesystem::path& mythes, const lexicon& lex, collection_writer::collection& c);

// Through the engine's readers: every lexeme found by its name (FindMeaning, MeaningName),
// its type and its lemmas (LexemeInfo, LexemeCodes, LemmaForm); the samples' first code.
check_report verify_lexemes(PrZbirka0& collection, const lexeme_result& lexemes);

}  // namespace data_compiler
