/*
 * Checks punctuation scores on short hand-written clause strings by calling ScorePunctuation
 * directly. The fixture's members each point at the one before, so they must be declared in this
 * order. One test scores a clause inside a real two-token sentence and compares closing marks; the
 * other sets no sentence and compares exact sums and the string left behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/core/analysis_test_support.hpp"
#include "engine/analysis/scorer/scorer.hpp"

namespace {

using analysis_test::token_spec;

struct Punctuation : testing::Test {
  lxt::engine_settings settings;  // option bits clear
  analysis_test::counting_collection collection{&settings};
  PrAnalizaSL analysis{&collection};
  PrAnalizaOcenjevalnik scorer{&analysis};

  // The score of `clause` in a one-segment sentence "Pridi" + `mark`.
  std::int64_t Score(std::string clause, const char* mark) {
    // Stays alive until the score is taken, because the analysis is handed pointers to its text
    // and data.
    analysis_test::block b(collection,
                           {{token_spec{"Pridi", {{"Ggdvedn"}}}, token_spec{mark, {{"Z"}}, 1}}});
    analysis.SetSentence(b.text.c_str(), &b.data, 0, 2);
    analysis.segment_count = 1;
    analysis.segments[0].start = 0;
    analysis.segments[0].end = 2;
    analysis.segment_desc.start = 0;
    analysis.segment_desc.end = 2;
    return scorer.ScorePunctuation(clause.data(), 0, 0);
  }
};

TEST_F(Punctuation, ExclamationAgainstFullStop) {
  const char* command = "(-STAv---v-----------:(-PVD:x))";
  // Subtracting cancels whatever both marks earn alike, leaving just the effect of the mark.
  EXPECT_EQ(Score(command, "!") - Score(command, "."), 20000000);
  // Other kinds of clause do not care.
  const char* statement = "(-STAv---p-----------:(-PVD:x))";
  EXPECT_EQ(Score(statement, "!"), Score(statement, "."));
}

TEST_F(Punctuation, NodeWalkAlone) {
  struct row {
    const char* string;
    std::int64_t score;
    const char* after;
  } rows[] = {
      {"(=STAd:x)", -1000, nullptr},
      {"(-XLEa:[1,2,3])", 1800000 + 22500000 + 1530000, nullptr},
      {"(-SFR:(-XLEa:[1,2,3]))", 1800000 + 22500000, nullptr},
      {"(-PDOw:x)", 300000, "(-PDOp:x)"},
      {"(-PDO-:x)", -30000, nullptr},
      {"(-NOZxd:x)", -1500000, nullptr},
      {"(-ORI:(-NOZxd:x))", 0, nullptr},
      {"(*PDL:x)", 500000, nullptr},
      {"(1GOV:x),(1PDL:y)", 1000000 + 300000 + 100000, nullptr},
      {"(-NOZxmxv:x),(-OSZxexd:y)", -500000 - 1, nullptr},
  };
  for (const row& r : rows) {
    // Scored on a writable copy, since the walk may edit the string: "(-PDOw:x)" comes back as
    // "(-PDOp:x)". A null `after` demands an unchanged string.
    std::string s = r.string;
    EXPECT_EQ(scorer.ScorePunctuation(s.data(), -1, 1), r.score) << r.string;
    EXPECT_EQ(s, r.after != nullptr ? r.after : r.string);
  }
}

}  // namespace
