// Lexicon fixtures of the data compiler's tests.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "tools/data_compiler/lexicon.hpp"

namespace data_compiler {

// A lemma of the test lexicon with its forms; MSDs are padded to 19 letters.
inline void add_forms(lexicon& lex, const char* lemma, char pos,
                      std::initializer_list<std::pair<const char*, const char*>> forms) {
  const auto l = lex.lemma_of(lemma, pos, lemma, "test");
  for (const auto& [form, msd] : forms) {
    std::string m = msd;
    m.resize(19, '-');
    lex.add(l, form, m);
  }
}

}  // namespace data_compiler
