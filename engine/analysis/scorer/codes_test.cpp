#include <gtest/gtest.h>

#include <string>

#include "engine/analysis/scorer/scorer_test_support.hpp"

namespace {

using scorer_test::scorer_over;

// Two readings of a noun: "a" a nominative one, "b" one whose property letter is "z".
std::vector<scorer_test::lexeme_spec> Nouns() { return {{"a", 'n'}, {"b", 'z'}, {"c", 'i'}}; }

TEST(CodeChoice, DemandsChooseAndListsComeBackBestFirst) {
  struct row {
    const char* demand;
    const char* expected;  // the node as left, codes by name
    bool penalised;
  } rows[] = {
      // "?" prefers: the code that matches wins over list order and comes first.
      {"z?", "(-SFR:(-DSF:(-JED:(-SAMd:{1z:;<b>,<a>}[3]))))", false},
      {"n?", "(-SFR:(-DSF:(-JED:(-SAMd:{1n:;<a>,<b>}[3]))))", false},
      // ";" requires; a demand no code meets keeps the list order and carries the penalty.
      {"z;", "(-SFR:(-DSF:(-JED:(-SAMd:{1z:;<b>,<a>}[3]))))", false},
      {"x;", "(-SFR:(-DSF:(-JED:(-SAMd:{1x:;<a>,<b>}[3]))))", true},
  };
  for (const row& r : rows) {
    scorer_over s(Nouns());
    std::string node =
        s.Text(std::string("(-SFR:(-DSF:(-JED:(-SAMd:{1") + r.demand + ";<a>,<b>}[3]))))");
    const std::int64_t score = s.Phrase(node);
    EXPECT_EQ(node, s.Text(r.expected)) << r.demand;
    EXPECT_EQ(score < -400000000000LL, r.penalised) << r.demand << " " << score;
  }
}

TEST(CodeChoice, CaseLettersCountAsNominativeForPreference) {
  // "c" has the letter "i": a "n?" demand takes it as "n".
  scorer_over s(Nouns());
  std::string node = s.Text("(-SFR:(-DSF:(-JED:(-SAMd:{1n?;<b>,<c>}[3]))))");
  s.Phrase(node);
  EXPECT_EQ(node, s.Text("(-SFR:(-DSF:(-JED:(-SAMd:{1i:;<c>,<b>}[3]))))"));
}

TEST(ChartReferences, FinishCopiesTheChosenItemIn) {
  scorer_over s(Nouns());
  s.Item(1, s.Text("(-SFR:(-DSF:(-JED:(-SAMd:{1;<a>}[3]))))"), 70);
  std::string node = "(-PDO-:(-#1))";
  s.Phrase(node, 1);
  EXPECT_EQ(node, s.Text("(-PDO-:(-SFR:(-DSF:(-JED:(-SAMd:{1;<a>}[3])))))"));

  // Of two alternatives the later one is copied when its code is chosen.
  scorer_over t(Nouns());
  t.Item(1, t.Text("(-SFR:(-DSF:(-JED:(-SAMd:{1z;;<a>}[3]))))"), 10);
  t.Item(2, t.Text("(-SFR:(-DSF:(-JED:(-SAMd:{1z;;<b>}[3]))))"), 30);
  node = "(-PDO-:(-#1#2))";
  t.Phrase(node, 1);
  EXPECT_EQ(node, t.Text("(-PDO-:(-SFR:(-DSF:(-JED:(-SAMd:{1z:;<b>}[3])))))"));
  EXPECT_EQ(node.find('#'), std::string::npos);
}

// A copied node that refers on is resolved in turn, and so is every reference after it.
TEST(ChartReferences, FinishResolvesNestedAndFollowingReferences) {
  scorer_over s(Nouns());
  s.Item(1, "(-#2)");  // refers on at once
  s.Item(2, s.Text("(-SFR:(-DSF:(-JED:(-SAMd:{1;<a>}[3]))))"));
  s.Item(3, s.Text("(-SFR:(-DSF:(-JED:(-SAMd:{1;<b>}[4]))))"));
  std::string node = "(-PDO-:(-#1)),(-OSB:(-#3))";
  ASSERT_NE(s.Phrase(node, 1), -1);
  EXPECT_EQ(node.find('#'), std::string::npos) << node;
  EXPECT_NE(node.find(s.Text("{1;<a>}[3]")), std::string::npos) << node;
  EXPECT_GT(node.find(s.Text("{1;<b>}[4]")), node.find(s.Text("{1;<a>}[3]"))) << node;
}

TEST(ChartReferences, RefusedWhenTooLongOrNamingNoItem) {
  scorer_over s(Nouns());
  s.Item(1, "(-SFR:" + std::string(4990, 'x') + ")");
  std::string node = "(-PDO-:(-#1))";
  EXPECT_EQ(s.Phrase(node, 1), -1);
  node = "(-PDO-:(-#7))";
  EXPECT_EQ(s.Phrase(node, 1), -1);
  // Without finish the reference stays as it is.
  node = "(-PDO-:(-#1))";
  EXPECT_NE(s.Phrase(node, 0), -1);
  EXPECT_EQ(node, "(-PDO-:(-#1))");
}

TEST(Blocks, BoundsHoldAtTheirLimits) {
  scorer_over s(Nouns());
  PrAnalizaOcenjevalnik& sc = s.scorer;
  sc.Reset();
  for (int i = 0; i < 300; ++i) sc.AddPairScore(1, static_cast<std::uint32_t>(i), 32, 1000 + i, 0);
  for (int i = 0; i < 45; ++i) sc.AddCodeScore(static_cast<std::uint32_t>(i + 1), -i - 1);
  sc.BuildBlock();
  const std::vector<std::uint8_t>& b = sc.blocks[0];
  ASSERT_GE(b.size(), 7u);
  EXPECT_EQ(b[0], 255);  // one byte names the values
  PrAnalizaOcenjevalnik::block_view v;
  ASSERT_TRUE(PrAnalizaOcenjevalnik::ReadBlock(b, v));
  EXPECT_EQ(v.scores.size(), 40u);       // the code-score table holds 40
  EXPECT_EQ(v.pairs.size(), 255u - 40);  // the pairs whose values found a place
  EXPECT_EQ(b.size(), 7 + 8 * 255 + 5 * v.scores.size() + 10 * v.pairs.size());
  EXPECT_EQ(v.pairs.front().value, 1000);
  // A block cut short is not read.
  std::vector<std::uint8_t> cut(b.begin(), b.end() - 1);
  EXPECT_FALSE(PrAnalizaOcenjevalnik::ReadBlock(cut, v));
  EXPECT_TRUE(v.pairs.empty());
}

}  // namespace
