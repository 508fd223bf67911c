// Vocabulary beyond the analyser: dictionary words tagged by the analyser's inflection
// paradigms, and adverbs derived from adjectives. Induced lemmas are marked as such.
#pragma once

#include <array>
#include <string>
#include <unordered_set>
#include <vector>

#include "tools/data_compiler/hunspell.hpp"
#include "tools/data_compiler/lexicon.hpp"

namespace data_compiler {

struct induction_counts {
  std::size_t lemmas = 0, readings = 0, unmatched = 0;
};

struct induction_settings {
  double share = 0.75;        // of a paradigm's distinct forms the dictionary must have
  std::size_t min_found = 3;  // and at least this many of them
  // Paradigms with fewer distinct endings are not used: a word list's single word fits any
  // uninflected paradigm, and a typo would become a lemma of every case.
  std::size_t min_shapes = 1;
  // Forms an induced lemma never takes (null: none).
  const std::unordered_set<std::string>* reserved = nullptr;
  // Forms new to the lexicon a lemma must bring: a paradigm "placing" a fragment of a word
  // list ("tist", "varn") has only forms of other lemmas ("tista", "varna") besides it.
  std::size_t min_new_forms = 1;
};

// A dictionary word that is no form of the lexicon becomes a lemma of the paradigm of
// analyser lemmas ending like it whose forms the dictionary has best; only the forms the
// dictionary has are kept.
induction_counts induce_lemmas(const hunspell_dictionary& dictionary, lexicon& lex,
                               const induction_settings& settings = {});

// The analyser's function words (prepositions, conjunctions, pronouns, particles and the
// forms of "biti"), in small letters: forms no induced lemma may take.
std::unordered_set<std::string> function_words(const lexicon& lex);

// Judges the words of outside lists, which are made from running text on the web and hold
// names written small and words typed without their marks. A word the dictionary or the
// lexicon knows is known; an unknown one is admitted unless it is a known name written small
// ("ljubljani") or a known word with its č, š, ž, ć or đ dropped ("hisa").
// The lemmas placed from such lists never take a function word's form: a preposition,
// conjunction, pronoun or particle, or a form of "biti", so a look-alike ("pro", whose
// paradigm would make "pri" a noun) cannot shadow it in every rule.
class listed_word_filter {
 public:
  enum class verdict { known, admitted, small_name, marks_dropped };
  static constexpr std::size_t verdict_count = 4;

  listed_word_filter(const hunspell_dictionary& known, const lexicon& lex);
  verdict judge(const std::string& word) const;
  // The analyser's function words, in small letters.
  const std::unordered_set<std::string>& function_words() const { return function_words_; }

 private:
  std::unordered_set<std::string> known_;
  std::unordered_set<std::u32string> unmarked_;  // known forms with marks, small and unmarked
  std::unordered_set<std::string> function_words_;
};

struct listed_word_counts {
  std::array<std::size_t, listed_word_filter::verdict_count> by_verdict{};
};

// A plain word list (one UTF-8 form a line) as a dictionary for induce_lemmas: each word
// an entry of its own (so forms of `known` whose entry found no paradigm get another try),
// attested together with the forms of `known`. Lines with anything but letters are left out;
// words in capitals are taken in small letters, capitalised words only as names. With a
// filter, only the words it finds known or admits are taken (counted by verdict).
hunspell_dictionary read_word_list(const std::filesystem::path& file,
                                   const hunspell_dictionary& known,
                                   const listed_word_filter* filter = nullptr,
                                   listed_word_counts* counts = nullptr);

// Adverbs of qualitative and relational adjectives: the neuter singular nominative in each
// degree ("lepo", "lepše", "najlepše"; "slovensko"), named after the adjective
// ("lepo/6lep"). Adverbs the analyser has get the same entry text. With a dictionary, only
// the forms it has, and only for induced adjectives. Returns the adverbs made.
std::size_t derive_adverbs(lexicon& lex, const std::vector<std::string>* dictionary = nullptr);

// Present participles ("-joč", "-eč", "-oč") of the analyser's imperfective verbs, made from
// their third person plural ("naraščajo" -> "naraščajoč", "ležijo" -> "ležeč", "nesejo" ->
// "nesoč") and inflected like the analyser's own participle in "-č" with most forms; only
// those whose nominative, "-a" and "-o" the dictionary has (so "pijo" makes no "peč"). Named
// after the verb ("naraščajoč/5naraščati"). Returns the participles made.
std::size_t derive_present_participles(lexicon& lex, const std::vector<std::string>& dictionary);

}  // namespace data_compiler
