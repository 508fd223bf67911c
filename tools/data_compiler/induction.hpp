// Vocabulary beyond the analyser: dictionary words tagged by the analyser's inflection
// paradigms, and adverbs derived from adjectives. Induced lemmas are marked as such.
#pragma once

#include "tools/data_compiler/hunspell.hpp"
#include "tools/data_compiler/lexicon.hpp"

namespace data_compiler {

struct induction_counts {
  std::size_t lemmas = 0, readings = 0, unmatched = 0;
};

struct induction_settings {
  double share = 0.75;        // of a paradigm's distinct forms the dictionary must have
  std::size_t min_found = 3;  // and at least this many of them
};

// A dictionary word that is no form of the lexicon becomes a lemma of the paradigm of
// analyser lemmas ending like it whose forms the dictionary has best; only the forms the
// dictionary has are kept.
induction_counts induce_lemmas(const hunspell_dictionary& dictionary, lexicon& lex,
                               const induction_settings& settings = {});

// A plain word list (one UTF-8 form a line) as a dictionary for induce_lemmas: each word
// an entry of its own (so forms of `known` whose entry found no paradigm get another try),
// attested together with the forms of `known`. Lines with anything but letters are left out;
// words in capitals are taken in small letters, capitalised words only as names.
hunspell_dictionary read_word_list(const std::filesystem::path& file,
                                   const hunspell_dictionary& known);

// Adverbs of qualitative and relational adjectives: the neuter singular nominative in each
// degree ("lepo", "lepše", "najlepše"; "slovensko"), named after the adjective
// ("lepo/6lep"). Adverbs the analyser has get the same entry text. With a dictionary, only
// the forms it has, and only for induced adjectives. Returns the adverbs made.
std::size_t derive_adverbs(lexicon& lex, const std::vector<std::string>* dictionary = nullptr);

}  // namespace data_compiler
