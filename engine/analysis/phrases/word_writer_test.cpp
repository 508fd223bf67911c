#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/phrases/phrase_test_support.hpp"

namespace {

using analysis_test::reading_spec;
using analysis_test::token_spec;
using phrase_test::Group;

struct WordWriter : testing::Test, phrase_test::parsed_sentence {
  std::string hex(const char* msd) {
    char t[16];
    std::snprintf(t, sizeof t, "%x", static_cast<unsigned>(collection.MsdCode(msd)));
    return t;
  }
  // Word `word` of record 0 written in `mode` (with a score when `scored`).
  std::string Write(int mode, int word, std::int64_t* score = nullptr, int capacity = 200) {
    char out[200] = {};
    int position = 0;
    result = a->WriteWords(0, out, score, &position, capacity, mode, word, -1, 0, -1, nullptr);
    return std::string(out, static_cast<std::size_t>(position));
  }
  int result = 0;
};

// The words of a record are written "{entry;codes}[tokens]<msd>" in hexadecimal, with the
// block's token numbers.
TEST_F(WordWriter, WordLeaves) {
  Load(Group("JED") + "So\r\n", {{"knjigo", {{"Sozet", 0x1f, 1, {0xab, 0xcd}}}}},
       {{{"Beri", {{"Ggnn"}}}, {"to", {{"Zk"}}}}});
  EXPECT_EQ(Write(1, 0), "{1f;ab,cd}[2]<" + hex("Sozet") + ">");
  EXPECT_EQ(Write(2, -1), "{1f;ab,cd}[2]<" + hex("Sozet") + ">");
  EXPECT_EQ(Write(0, -1), "[2]");
  EXPECT_EQ(Write(-1, 0), "[2]");
  EXPECT_EQ(result, 0);
  Write(1, 0, nullptr, 12);
  EXPECT_EQ(result, -1);
}

TEST_F(WordWriter, ReadingWithoutCodesAndSeveralTokens) {
  Load(Group("PRE") + "Dr\r\nSo\r\n",
       {{"zaradi", {{"Dr", 0x40, 1}}}, {"dela", {{"Sosei", 0x41, 2}}}, {"in", {{"Vp"}}}});
  EXPECT_EQ(Write(1, 0), "{40;}[0]<" + hex("Dr") + ">");
  EXPECT_EQ(Write(1, 1), "{41;}[1,2]<" + hex("Sosei") + ">");
  EXPECT_EQ(Write(0, -1), "[0,1,2]");
}

// Guessed readings cost 1,000, doubtful ones 1,000,000,000; the record's same-entry count is
// added.
TEST_F(WordWriter, OriginLetters) {
  struct row {
    const char* msd;
    std::int64_t score;
  } rows[] = {{"Sozet", 1},
              {"Sozet-------------x", 1 - 1000},
              {"Sozet-------------y", 1 - 1000000000},
              {"Sozet-------------c", 1 - 100},
              {"Somei----m", 1},
              {"Simei---m", 1 - 1000000}};
  for (const row& r : rows) {
    Load(Group("JED") + "S\r\n", {{"hi&scaron;a", {{r.msd, 3}}}});
    std::int64_t score = 0;
    Write(1, 0, &score);
    EXPECT_EQ(score, r.score) << r.msd;
  }
}

// The first code's lexeme flags weigh the word (4: -10,000,000, 8: -1,000,000); the test
// collection gives a code the flags code * 2. A code that reads as negative is asked of the
// collection like any other, not taken as having none.
TEST_F(WordWriter, FirstCodeFlags) {
  struct row {
    std::uint32_t code;
    std::int64_t change;
  } rows[] = {{1, 0}, {2, -10000000}, {4, -1000000}, {0x80000002u, -10000000}};
  std::int64_t plain = 0;
  for (const row& r : rows) {
    Load(Group("JED") + "So\r\n", {{"knjigo", {{"Sozet", 0x1f, 1, {r.code}}}}});
    std::int64_t score = 0;
    Write(0, 0, &score);
    if (r.code == 1) plain = score;
    EXPECT_EQ(score - plain, r.change) << r.code;
  }
}

struct Expansion : WordWriter {
  // Item n with node `node`, `open` nodes still open and score `score`.
  void Item(int n, const std::string& node, int open, std::int64_t score) {
    analysis::ChartItem& it = a->chart_items[static_cast<std::size_t>(n)];
    it.nodeOffset = a->node_pool_used;
    it.openNodes = static_cast<std::int16_t>(open);
    it.score = score;
    std::memcpy(a->node_pool.data() + a->node_pool_used, node.c_str(), node.size() + 1);
    a->node_pool_used += static_cast<int>(node.size()) + 1;
    a->chart_item_count = std::max(a->chart_item_count, n + 1);
    ++a->chart_version;  // what was read off the chart is stale
  }
  std::string Expand(const char* s, int expected = 0) {
    std::string out;
    EXPECT_EQ(a->scorer->ExpandChartReferences(out, s), expected) << s;
    return out;
  }
};

TEST_F(Expansion, References) {
  Load("", {{"a", {}}});
  Item(12, "(-SFR:(-DSF:(-JED:(-SAMe:{1;}[3]<0>))", 2, 100);
  Item(15, "(-PRS:{2;}[4]<0>)", 0, 40);
  Item(16, "(-PRS:{3;}[4]<0>)", 0, 50);
  a->chart_items[0].score = 7;
  EXPECT_EQ(Expand("(-OSB:(*#12))"), "(-OSB:(*SFR:(-DSF:(-JED:(-SAMe:{1;}[3]<0>)))))");
  EXPECT_EQ(Expand("x(n#12)y"), "x(-JED:(-SAMe:{1;}[3]<0>))y");
  a->scorer->accumulator = 0;
  EXPECT_EQ(Expand("(-#0#15#16)"), "(-PRS:{2;}[4]<0>)");
  EXPECT_EQ(a->scorer->accumulator, 40 - 7);
  // Copied token text with a numeric entity is text, not a reference.
  EXPECT_EQ(Expand("{1;}[2]&#x2C00;(-#x)"), "{1;}[2]&#x2C00;(-#x)");
}

TEST_F(Expansion, LimitsEndIt) {
  Load("", {{"a", {}}});
  Item(3, "(-#3)", 0, 0);  // names itself
  Expand("(-#3)", -1);
  Item(4, std::string(3000, 'a'), 0, 0);
  Expand("(-#4)(-#4)", -1);
  EXPECT_EQ(Expand("(-#9)"), "");  // no such item: nothing to copy in
}

}  // namespace
