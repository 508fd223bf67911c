// MSD letters and entry texts that depend on more than one analysis: the animacy of
// masculine accusatives, nouns used only in the plural, the government of cardinals of five
// and more, one-letter prepositions, manner adverbs, the auxiliary's full-verb readings and
// the values of numerals.
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tools/data_compiler/lexicon.hpp"

namespace data_compiler {

class numeral_values {
 public:
  static numeral_values load(std::istream& in, const std::string& name);
  // The value of a numeral word, 0 when unknown. "dvaindvajset" adds "dva" and "dvajset".
  int value(std::string_view word) const;

 private:
  std::unordered_map<std::string, int> words_;
};

struct layout_counts {
  std::size_t animacy = 0, plural_only = 0, governing = 0, manner = 0, auxiliary = 0, numerals = 0,
              soft_neuters = 0;
};

layout_counts settle_letters(lexicon& lex, const numeral_values& numerals);

}  // namespace data_compiler
