/*
 * Exercises the scorer through its public calls and then reads its tables, counters and serialised
 * blocks directly. All cases but the structural sum, which is static, use a fixture that builds a
 * fresh collection, analysis object and scorer, so one test's tables and budgets never reach the
 * next. Expected scores are literal numbers, which pins the weights as well as the rules.
 */
#include "engine/analysis/scorer/scorer.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/core/analysis_test_support.hpp"

namespace {

// Member order matters: each object takes the address of the one declared above it, so moving one
// would hand out a pointer to something not yet built.
struct Scorer : testing::Test {
  lxt::engine_settings settings;
  analysis_test::counting_collection collection{&settings};
  PrAnalizaSL analysis{&collection};
  PrAnalizaOcenjevalnik scorer{&analysis};

  // Takes the string by value and pads it with 100 zero bytes, because scoring may rewrite codes
  // in place and needs room after the text.
  std::int64_t Phrase(std::string s) {
    s.resize(s.size() + 100, '\0');
    return scorer.ScorePhrase(s.data(), nullptr, nullptr, nullptr, 0);
  }
};

// A token in a list is worth 565000, and the lists of three and four gain another 250000: "[1,2]"
// gives 1130000, "[1,2,3]" gives 1695000 + 250000 = 1945000.
TEST(StructuralSum, ListsAndLabels) {
  struct row {
    const char* string;
    std::int64_t sum;
  } rows[] = {
      {"", 0},
      {"no nodes [1]", 0},
      {"[1,2]", 1130000},
      {"[1,2,3]", 1945000},
      {"(-JED:[1,2,3,4])", 565000 * 4 + 250000},
      {"[1,2(-DOL:),3]", 1130000},
      {"(-PRK:)", 100000},
      {"(*PRK:)", 0},
      {"(-CLNi:)", 105000},
      {"(-CLE:)", 50000},
      {"(-SAMd:)", -500000},
      {"(-SAMe:)", 0},
      {"(-VEZnp:)", 9000000},
      {"(-IMPm:)", 10000},
      {"(-PZAk:)", 300000},
      {"(-PZAc:)", 50000},
      {"(-OSZnesk;)", -300000},
      {"(-OSZnesd;)", 0},
      {"(*STS:)", -20000000},
      {"(-ORI:(-PRK:[1,2]))", 0},
      {"(-SFR:(-PRK:))", 100000},
      {"(-JED:(-SFR:(-PRK:[1,2])))", 0},
      {"(-IGP:(-PDOc:(-SFR:))(-PRK:))", 1100000 + 100000},
      {"(-PDOc:(-SFR:))", 0},
      {"(-IGP:(-PDOc:(-PRF:[1,2,3])))", 300000 + 1400000 + 1945000},
  };
  for (const row& r : rows)
    EXPECT_EQ(PrAnalizaOcenjevalnik::StructuralSum(r.string), r.sum) << r.string;
}

// At most one positive and one negative value per code, the stronger kept; 40 codes at most.
TEST_F(Scorer, CodeScores) {
  // For code 7 the weaker -5 leaves -10 standing, while 9 replaces 3, so one row per sign remains.
  scorer.AddCodeScore(7, -10);
  scorer.AddCodeScore(7, -5);
  scorer.AddCodeScore(7, 3);
  scorer.AddCodeScore(7, 9);
  ASSERT_EQ(scorer.code_score_count, 2);
  EXPECT_EQ(scorer.code_score_table[0].value, -10);
  EXPECT_EQ(scorer.code_score_table[1].value, 9);
  // Two rows are taken already, so only 38 of these 50 codes fit.
  for (std::uint32_t c = 100; c < 150; ++c) scorer.AddCodeScore(c, 1);
  EXPECT_EQ(scorer.code_score_count, PrAnalizaOcenjevalnik::code_score_capacity);
}

TEST_F(Scorer, Entries) {
  const char* s = "{5;1a,2b}{6;}";
  // Offset 3 is the "1" of "1a", just after the "5;" that opens the list.
  const int e = scorer.RegisterEntry(s + 3, 0, nullptr, nullptr, 0, nullptr);
  ASSERT_EQ(e, 0);
  // The same address again yields the existing index and adds no entry.
  EXPECT_EQ(scorer.RegisterEntry(s + 3, 0, nullptr, nullptr, 0, nullptr), 0);
  EXPECT_EQ(scorer.entries[0].codeCount, 2);
  EXPECT_EQ(scorer.codes[0], 0x1au);
  EXPECT_EQ(scorer.codes[1], 0x2bu);
  // Offset 12 is the closing brace itself, hence a list with no codes.
  EXPECT_EQ(scorer.RegisterEntry(s + 12, 0, nullptr, nullptr, 0, nullptr), 1);
  EXPECT_EQ(scorer.entries[1].codeCount, 0);  // an empty list of the string's own words
  const int items[] = {4}, sets[] = {4};
  EXPECT_EQ(scorer.RegisterEntry(nullptr, 1, items, sets, 0, nullptr), 2);
  EXPECT_EQ(scorer.entries[2].codeCount, 1);
  EXPECT_EQ(scorer.entries[2].chartItem, 4);
  // The strings stay in the vector so that every position is a distinct, living address; equal
  // text at one address would count as a single entry.
  std::vector<std::string> lists(100, "1}");
  int last = 0;
  for (const std::string& l : lists)
    last = scorer.RegisterEntry(l.c_str(), 0, nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(last, -1);
  EXPECT_EQ(scorer.entry_count, PrAnalizaOcenjevalnik::entry_capacity);
}

TEST_F(Scorer, Budgets) {
  EXPECT_EQ(Phrase("[1,2]"), 1130000);
  EXPECT_EQ(analysis.phrase_score_count, 1);
  // Phrases are refused by the clause counter too: 100001 is past the limit of 100000.
  analysis.clause_score_count = 100001;
  EXPECT_EQ(Phrase("[1,2]"), -1);

  std::int64_t base = 5;
  // The first call brings the counter to exactly 100000 and is still scored; the second passes the
  // limit, yet is counted.
  analysis.clause_score_count = 99999;
  EXPECT_EQ(scorer.ScoreClause("(-STA:)", &base, nullptr, 0, 1, 0, 0), 5);
  EXPECT_EQ(scorer.ScoreClause("(-STA:)", &base, nullptr, 0, 1, 0, 0),
            -1);  // the 100,001st of the segment
  EXPECT_EQ(analysis.clause_score_count, 100001);
}

TEST_F(Scorer, ClauseScoreOfAnAssembledSentenceIsClamped) {
  for (const auto& [base, expected] : std::vector<std::pair<std::int64_t, std::int64_t>>{
           {5000000000LL, 1000000000}, {-5000000000LL, -1000000000}, {123, 123}}) {
    std::int64_t b = base;
    EXPECT_EQ(scorer.ScoreClause("(-STC:(-DST:))", &b, nullptr, 0, 1, 0, 0), expected);
  }
  // 60000 characters exceed the clause buffer of 50000, so the call answers -1.
  std::string huge(60000, 'a');
  std::int64_t b = 0;
  EXPECT_EQ(scorer.ScoreClause(huge.c_str(), &b, nullptr, 0, 1, 0, 0), -1);
}

// Little-endian: value count, code-score, pair and group counts, the values, then the records.
TEST_F(Scorer, Block) {
  scorer.AddCodeScore(5, 7);
  scorer.AddCodeScore(6, 7);
  scorer.AddCodeScore(9, -3);
  scorer.AddPairScore(1, 2, 40, 7, 0);
  scorer.AddPairScore(1, 2, 40, 2, 0);  // same pair and tag: added
  scorer.BuildBlock();
  const std::vector<std::uint8_t>& b = scorer.blocks[0];
  // Codes 5 and 6 share the value 7, which leaves three values (7, -3, 9): 7 header bytes, 24 for
  // values, 15 for code scores and 10 for the pair.
  ASSERT_EQ(b.size(), 7u + 8 * 3 + 5 * 3 + 10 * 1);
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ(b[1], 3);
  EXPECT_EQ(b[3], 1);
  EXPECT_EQ(b[5], 0);
  EXPECT_EQ(b[7], 7);
  EXPECT_EQ(b[15], 0xfd);  // -3
  EXPECT_EQ(b[23], 9);     // the pair's 9
  // Code-score records start at 7 + 24 = 31, each a four-byte code followed by a one-byte index
  // into the values.
  EXPECT_EQ(b[31], 5);
  EXPECT_EQ(b[35], 0);
  EXPECT_EQ(b[36], 6);
  EXPECT_EQ(b[40], 0);
  EXPECT_EQ(b[45], 1);
  EXPECT_EQ(b[46], 1);
  EXPECT_EQ(b[50], 2);
  EXPECT_EQ(b[54], 2);
  EXPECT_EQ(b[55], 40);
}

// A block names its values by one byte: pairs whose value finds no place are dropped and the
// counts say what the block holds.
TEST_F(Scorer, BlockWithMoreValuesThanItCanName) {
  // 400 different values compete for 255 places, so 145 pairs are dropped.
  for (std::uint32_t i = 0; i < 400; ++i) scorer.AddPairScore(i, i + 1, 32, 1000 + i, 0);
  scorer.BuildBlock();
  const std::vector<std::uint8_t>& b = scorer.blocks[0];
  EXPECT_EQ(b[0], 255);
  const int pairs = b[3] | (b[4] << 8);
  EXPECT_EQ(pairs, 255);
  EXPECT_EQ(b.size(), 7u + 8 * 255 + 10 * 255);
}

TEST_F(Scorer, PhraseHandsOutItsBlock) {
  std::string s = "(-JED:[1,2,3])";
  s.resize(100, '\0');
  const std::uint8_t* block = nullptr;
  std::uint32_t length = 99;
  std::int16_t offset = 5;
  EXPECT_EQ(scorer.ScorePhrase(s.data(), &block, &length, &offset, 0), 1945000);
  // The preset 99 and 5 show that both outputs are written; a block without records is just its
  // 7-byte header.
  EXPECT_EQ(length, 7u);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[0], 0);
  EXPECT_EQ(offset, 0);
}

}  // namespace
