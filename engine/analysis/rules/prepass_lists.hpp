#pragma once
// The word lists of the first sentence pre-pass, generated at build time from
// data/slovenian/prepass_words.tsv (tools/prepass_lists). Static tables: one copy per
// process, read-only, shared by every analysis object.
#include <array>
#include <cstddef>
#include <span>

namespace analysis {

// A word of a list as a token test takes it ("!" asks for the exact case), and the length
// in bytes of the text it matches, so that most tokens are turned down without comparing.
struct listed_word {
  const char* word;
  int length;
};

enum class prepass_list {
  not_names,      // capitalised words that are not proper names
  lower_names,    // lower-case words that are names in some readings
  no_name_start,  // capitalised words that start no two-word name
  no_name_end,    // capitalised words that end no two-word name
};

// A fixed expression of one to three words; an empty first word (length 0) matches any
// token, an empty later word ends the expression.
struct fixed_expression {
  std::array<listed_word, 3> words;
};

std::span<const listed_word> PrepassWords(prepass_list list);
std::span<const fixed_expression> FixedExpressions();

}  // namespace analysis
