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
  std::size_t lemmas_with_codes = 0;  // lemmas whose readings carry thesaurus lexeme codes
  std::size_t own_lexemes = 0;        // lexemes of lemmas the thesaurus names in no meaning
  std::vector<lexeme_check> lexemes;  // in the order of the description's lexemes
  // A word and the name of a lexeme its readings must list first.
  std::vector<std::pair<std::string, std::string>> samples;
  // A word, the lemma and entry text of its own lexeme (entity text), its part of speech and
  // the lexeme's letter.
  struct own_sample {
    std::string word, lemma, entry;
    char pos = 0;
    char letter = '-';
  };
  std::vector<own_sample> own_samples;
};

// The letter of a lemma's own lexeme: the class of an adverb (msd.md: c time, n manner, m
// degree ...), "-" for every other part of speech.
char own_lexeme_letter(const lemma_entry& lemma);

// The most lexeme codes a reading carries: the meanings its lemma heads come first.
inline constexpr std::size_t kMeaningsPerReading = 5;

// Reads the MyThes data file (ISO 8859-2) and adds the lexemes and the readings' codes to
// the description (entry i belongs to lemma i of the lexicon; units are attached already).
// A lemma no meaning names gets a lexeme of its own without a name, so that every reading
// carries a code (the parser stores a phrase through the codes of its words). Throws
// std::runtime_error when the file cannot be read.
lexeme_result attach_lexemes(const std::filesystem::path& mythes, const lexicon& lex,
                             collection_writer::collection& c);

// Through the engine's readers: every lexeme found by its name (FindMeaning, MeaningName),
// its type and its lemmas (LexemeInfo, LexemeCodes, LemmaForm); the samples' first code.
check_report verify_lexemes(PrZbirka0& collection, const lexeme_result& lexemes);

}  // namespace data_compiler
