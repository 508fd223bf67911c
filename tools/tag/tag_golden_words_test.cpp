// Readings of words the lexicon does not hold as written, on the compiled core Slovene data:
// guesses by the ending for unknown words, and readings of similar words when asked for
// (beside the single cases of tag_golden_test.cpp).
#include <gtest/gtest.h>

#include "tools/tag/core_data_test_support.hpp"

namespace {

using namespace core_data_test;

class GoldenWords : public CoreData {};

TEST_F(GoldenWords, UnknownWordsAreGuessedByTheirEnding) {
  ExpectCases({
      {"ta brezplodnost", 1, "brezplodnost", "brezplodnost+S*", "Sozei---e---------x"},
      {"so foto\xc5\xa1opirali", 1, "foto\xc5\xa1opirali", "foto\xc5\xa1opirati+G*",
       "Gpdr-mmt------n---x"},
      {"mu je tviteral", 2, "tviteral", "tviterati+G*", "Gpdr-emt------n---x"},
      {"velika blok\xc4\x8d"
       "ejnovska",
       1,
       "blok\xc4\x8d"
       "ejnovska",
       "blok\xc4\x8d"
       "ejnovski+P*",
       "Pvozei------------x"},
      // Known words get no guesses.
      {"Zelenska pokrajina", 1, "pokrajina", "pokrajina+S*", "Sozei---e---------x", false},
  });
}

TEST_F(GoldenWords, SimilarWordsWhenAsked) {
  Lexicon().settings().similar_lower_unknown = 1;
  ExpectCases({
      {"hisa", 0, "hisa",
       "hi\xc5\xa1"
       "a+So",
       "Sozei---e---------y"},
      {"casopis", 0, "casopis",
       "\xc4\x8d"
       "asopis+So",
       "Somei---e---------y"},
  });
}

}  // namespace
