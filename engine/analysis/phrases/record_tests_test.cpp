/*
 * Checks the agreement-code tests on hand-written codes, and the record and node-string questions
 * on a short sentence analysed under a group file made for the test. The code tests call free
 * functions directly and need no analysis object. The others share a fixture whose Load builds the
 * collection, the block and the phrase records, so it has to run before the analysis object is
 * touched. Two of them then write into that object by hand, adding chart nodes or frame slots, to
 * reach states the small group file does not set up.
 */
#include "engine/analysis/phrases/record_tests.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/phrases/phrase_test_support.hpp"

namespace {

using analysis_test::token_spec;
using phrase_test::Group;

// Takes ints so that bit sets and letters can stand side by side: {1, 'e', 1} is gender set 1,
// number 'e', case set 1. Letters not given stay zero, which reads as unset. The list must not
// exceed 20 entries.
std::array<char, 20> Code(std::initializer_list<int> letters) {
  std::array<char, 20> c{};
  int i = 0;
  for (int l : letters) c[static_cast<std::size_t>(i++)] = static_cast<char>(l);
  return c;
}

TEST(AgreementLetters, MatchAndUnmarked) {
  EXPECT_FALSE(analysis::AgreementLettersMatch(Code({1, 'e', 1}).data(), Code({4, 'e', 1}).data()));
  EXPECT_TRUE(analysis::AgreementLettersMatch(Code({1, 'e', 1}).data(), Code({0, 'e', 1}).data()));
  EXPECT_FALSE(analysis::AgreementLettersMatch(Code({1, 'e', 1}).data(), Code({1, 'm', 1}).data()));
  // Number '-' on one side and case 0 on the other are both unset, so neither contradicts.
  EXPECT_TRUE(analysis::AgreementLettersMatch(Code({1, '-', 1}).data(), Code({1, 'm', 0}).data()));
  EXPECT_FALSE(analysis::AgreementLettersMatch(Code({1, 'e', 2}).data(), Code({1, 'e', 8}).data()));

  // Letter 2 is 1 here and in the cases below, which shows that a case does not make a code
  // marked.
  EXPECT_TRUE(analysis::AgreementIsUnmarked(Code({7, '-', 1, '-'}).data()));
  EXPECT_TRUE(analysis::AgreementIsUnmarked(Code({0, 0, 1, 0}).data()));
  EXPECT_FALSE(analysis::AgreementIsUnmarked(Code({1, '-', 1, '-'}).data()));
  EXPECT_FALSE(analysis::AgreementIsUnmarked(Code({0, 'e', 1, '-'}).data()));
  EXPECT_FALSE(analysis::AgreementIsUnmarked(Code({0, '-', 1, 't'}).data()));
}

TEST(DualNumeralBeforePluralOnly, OnlyACardinalBeforeAPluralOnlyNoun) {
  struct Row {
    char number;
    const char* node;
    const char* msd;
    bool expected;
  };
  const Row rows[] = {
      {'d', "(-SFR:(-DSF:(-PFR:(-DPF:(-STVgb:{2}[2]))", "Sozmi---e----------", true},
      // A plural noun of the ordinary kind, a dual one, no numeral, or no dual.
      {'d', "(-SFR:(-DSF:(-PFR:(-DPF:(-STVgb:{2}[2]))", "Sosmi---m----------", false},
      {'d', "(-SFR:(-DSF:(-PFR:(-DPF:(-STVgb:{2}[2]))", "Sosdi---d----------", false},
      {'d', "(-SFR:(-DSF:(-PFR:(-DPF:(-PZAso:[2]))", "Sozmi---e----------", false},
      {'m', "(-SFR:(-DSF:(-PFR:(-DPF:(-STVgb:{3}[2]))", "Sozmi---e----------", false},
      {'d', "(-SFR:(-DSF:(-PFR:(-DPF:(-STVgb:{2}[2]))", "Sozm", false},
      {'d', "(-SFR:(-DSF:(-PFR:(-DPF:(-STVgb:{2}[2]))", nullptr, false},
  };
  for (const Row& r : rows) {
    // The null row is replaced in the message because streaming a null char pointer is not
    // allowed.
    EXPECT_EQ(analysis::DualNumeralBeforePluralOnly(r.number, r.node, r.msd), r.expected)
        << r.node << " " << (r.msd != nullptr ? r.msd : "null");
  }
}

TEST(UnifyWithNeuterSubject, NarrowsOrRefuses) {
  // Gender set 1 lacks bit 4, so the refusal comes before anything is written.
  auto masculine = Code({1});
  EXPECT_FALSE(analysis::UnifyWithNeuterSubject(masculine.data()));

  auto empty = Code({});
  ASSERT_TRUE(analysis::UnifyWithNeuterSubject(empty.data()));
  EXPECT_EQ(empty[0], 4);
  EXPECT_EQ(empty[1], 'e');
  EXPECT_EQ(empty[2], 1);
  EXPECT_EQ(empty[3], 't');
  // Letters 4 and 6 are not written by the narrowing and keep their zero.
  EXPECT_EQ(empty[4], 0);
  EXPECT_EQ(empty[5], 'e');
  EXPECT_EQ(empty[6], 0);

  auto second_person = Code({0, 0, 0, 'D'});
  EXPECT_FALSE(analysis::UnifyWithNeuterSubject(second_person.data()));

  // Letter 6 "e" leaves the number alone.
  auto demanded = Code({0, 'm', 0, 0, 0, 0, 'e'});
  ASSERT_TRUE(analysis::UnifyWithNeuterSubject(demanded.data()));
  EXPECT_EQ(demanded[1], 'm');

  // 64 does not contain bit 1 and passes only because that exact value skips the case test.
  auto z_case = Code({0, 0, 64});
  ASSERT_TRUE(analysis::UnifyWithNeuterSubject(z_case.data()));
  EXPECT_EQ(z_case[2], 64);

  // Gender and number are narrowed first, then 2 & 1 gives 0 and the case refuses.
  auto genitive = Code({0, 0, 2});
  EXPECT_FALSE(analysis::UnifyWithNeuterSubject(genitive.data()));
  EXPECT_EQ(genitive[0], 4);  // letters before the failing one stay narrowed

  // 'r' is not among the letters accepted at position 7.
  auto bad_case_demand = Code({0, 0, 0, 0, 0, 0, 0, 'r'});
  EXPECT_FALSE(analysis::UnifyWithNeuterSubject(bad_case_demand.data()));
}

// A new fixture is made for each test, so hand-made changes to records and nodes do not carry
// over.
struct RecordTests : testing::Test, phrase_test::parsed_sentence {};

// The "(-IMPx" test follows chart references, and a malformed one counts as found.
TEST_F(RecordTests, ContainsImpx) {
  Load(Group("JED", "012t-1------") + "So012\r\n", {{"hi&scaron;a", {{"Sozei"}}}});
  EXPECT_EQ(a->ContainsImpx("(-SFR:(-IMPx:[1])"), 1);
  EXPECT_EQ(a->ContainsImpx("(-SFR:(-SAMe:[1])"), 0);
  // A bad reference in the text itself gives -1, unlike the nested one at the end of this test.
  EXPECT_EQ(a->ContainsImpx("(-SFR:(-#0)"), -1);
  EXPECT_EQ(a->ContainsImpx("(-SFR:(-#x)"), -1);

  const char* inner = "(-IMPx:[0])";
  const char* outer = "(-#1)";
  const char* bad = "(-#0)";
  // The nodes go in behind the used part of the pool, each with its terminating zero: lengths 11
  // and 5 put the second 12 and the third 18 bytes after the first.
  int offset = a->node_pool_used;
  for (const char* node : {inner, outer, bad}) {
    analysis::ChartItem item;
    item.nodeOffset = offset;
    std::memcpy(a->node_pool.data() + offset, node, std::strlen(node) + 1);
    offset += static_cast<int>(std::strlen(node)) + 1;
    // For #1 to #3 to name these three nodes, the item count must stand at 1 when the loop starts.
    a->chart_items[static_cast<std::size_t>(a->chart_item_count++)] = item;
  }
  EXPECT_EQ(a->ContainsImpx("(-SFR:(-#1)"), 1);
  EXPECT_EQ(a->ContainsImpx("(-SFR:(-#2)"), 1);  // nested
  EXPECT_EQ(a->ContainsImpx("(-SFR:(-#3)"), 1);  // the nested reference is malformed
}

// A position counts when a record of the category starts there with a frame slot of the kind.
TEST_F(RecordTests, LastFramePosition) {
  Load(Group("GOS") + "Gpp\r\n" + Group("JED", "012t-1------") + "So012\r\n",
       {{"bere", {{"Gpp", phrase_test::group_collection::frame_entry}}},
        {"hi&scaron;a", {{"Sozei"}}},
        {"bere", {{"Gpp", phrase_test::group_collection::frame_entry}}}});
  // No record has been given slot category 2 yet.
  EXPECT_EQ(a->LastFramePosition(0, 2, 14, 0, 0), 0);
  int with_frame = 0;
  for (int i = 0; i < a->phrase_record_count; ++i) {
    auto& r = a->phrase_records[static_cast<std::size_t>(i)];
    if (r.category == 14) {
      // Frames are set by hand on the records of category 14, which makes positions 0 and 2 both
      // candidates.
      r.hasFrame = 1;
      r.frame.slotCount = 1;
      r.frame.slotCategory[0] = 2;
      ++with_frame;
    }
  }
  if (with_frame == 0) GTEST_SKIP() << "no verb records in this collection";
  EXPECT_EQ(a->LastFramePosition(0, 2, 14, 0, 0), 2);
  EXPECT_EQ(a->LastFramePosition(0, 3, 14, 0, 0), 0);
  EXPECT_EQ(a->LastFramePosition(0, 2, 3, 0, 0), 0);
  // The three-token segment ends at 3, so the walk has no round.
  EXPECT_EQ(a->LastFramePosition(3, 2, 14, 0, 0), 0);

  // Several questions in one walk, the category named second or third too.
  const analysis::frame_question questions[] = {
      {2, 14, 0, 0}, {3, 14, 0, 0}, {2, 3, 0, 0}, {2, 3, 14, 0}, {2, 3, 0, 14}};
  const int expected[] = {2, 0, 0, 2, 2};
  // Starts at -1 so that an expected 0 proves the function wrote the place.
  int found[std::size(questions)] = {-1, -1, -1, -1, -1};
  analysis::LastFramePositions(*a, 0, questions, found);
  for (std::size_t q = 0; q < std::size(questions); ++q) EXPECT_EQ(found[q], expected[q]) << q;
}

// One-word brackets around a lower-case aside.
TEST_F(RecordTests, CheckBracketAside) {
  // The last descriptor letter is the one CheckBracketAside reads: 'l' for the opening bracket,
  // 'z' for the closing one, and none for the hyphen, whose row passes at once.
  const std::string groups = Group("POU", "------------", "-------l") + "!(\r\n" +
                             Group("POU", "------------", "-------z") + "!)\r\n" +
                             Group("POU", "------------", "--------") + "!-\r\n";
  struct row {
    std::vector<const char*> words;
    int bracket;  // position of the bracket tested
    int expected;
  };
  const row rows[] = {
      {{"hi&scaron;a", "(", "velika", ")", "je"}, 1, 1},
      {{"hi&scaron;a", "(", "Velika", ")", "je"}, 1, 0},
      {{"hi&scaron;a", "(", "ali", "vila", ")", "je"}, 1, 1},
      {{"hi&scaron;a", "(", "velika", "vila", ")", "je"}, 1, 0},
      {{"hi&scaron;a", "(", "velika", ")", "je"}, 3, 1},
      {{"hi&scaron;a", "(", "brez", "vrta", ")", "je"}, 4, 1},
      {{"hi&scaron;a", "(", "vrt", "brez", ")", "je"}, 1, 0},
      {{"x", "-", "y"}, 1, 1},
  };
  for (const row& r : rows) {
    std::vector<token_spec> tokens;
    for (const char* w : r.words)
      tokens.push_back({w, {{"Sozei"}}, std::strchr("()-", w[0]) != nullptr ? 1 : 0});
    // Each row loads anew, replacing the block and the analysis object, so record numbers from an
    // earlier row are void.
    Load(groups, tokens);
    int found = -1;
    for (int i = 0; i < a->phrase_record_count; ++i)
      if (a->phrase_records[static_cast<std::size_t>(i)].start == r.bracket) found = i;
    // Without this stop a missing record would pass -1 on, get 0 back and satisfy the rows that
    // expect 0.
    ASSERT_GE(found, 0) << r.words[static_cast<std::size_t>(r.bracket)];
    std::string s;
    for (const char* w : r.words) s += std::string(w) + " ";
    EXPECT_EQ(a->CheckBracketAside(found), r.expected) << s << "@" << r.bracket;
  }
}

}  // namespace
