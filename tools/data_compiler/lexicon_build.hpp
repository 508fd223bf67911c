// The in-memory Slovenian lexicon of a profile, as the data compiler lays it out into the
// collection: the analyser's readings through the tag table with their letters settled, the
// adverbs of adjectives, the hand data, the multi-word expressions and number words, and for
// the full profile the induced dictionary words. The table generators learn from it too.
#pragma once

#include <ostream>
#include <set>
#include <string>

#include "tools/data_compiler/compiler.hpp"
#include "tools/data_compiler/lexicon.hpp"
#include "tools/data_compiler/marked_words.hpp"
#include "tools/data_compiler/multiword.hpp"

namespace data_compiler {

struct built_lexicon {
  lexicon lex;
  unit_word_prefixes unit_prefixes;     // per expression of multiword_units.tsv
  std::set<std::string> speller_words;  // full profile: the hunspell dictionary's forms
  std::vector<marked_row> marked;       // marked_words.tsv, its class letters written
  std::vector<marked_problem> marked_unresolved;  // rows whose letters found no lemma
};

// Reads o.profile, o.att, o.data and (full profile) o.hunspell; writes what it does to log.
// Throws std::runtime_error for an unknown profile, unreadable or malformed input, and
// analyses the tag table cannot map (listed in log first).
built_lexicon build_lexicon(const options& o, std::ostream& log);

}  // namespace data_compiler
