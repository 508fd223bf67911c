#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/phrases/phrase_test_support.hpp"
#include "engine/pipeline/engine_test_support.hpp"

namespace {

using analysis::ChartItem;
using analysis::Constituent;
using analysis_test::token_spec;
using phrase_test::Group;

const std::string common_noun = Group("JED", "012t-1------") + "So012\r\n";

struct Search : testing::Test, phrase_test::parsed_sentence {
  std::unique_ptr<Constituent> c = std::make_unique<Constituent>();

  void SearchFrom(int p, int b = 0, int n = -1) {
    a->first_item[static_cast<std::size_t>(p)] = a->chart_item_count;
    a->SearchPhrases(p, p, *c, b, n);
  }
  std::string Node(int n) const { return a->ChartNode(n); }
  // A finished constituent of the given category, state and flag word over [0, 1).
  std::unique_ptr<Constituent> Finished(int category, std::uint16_t flag_word = 0,
                                        const char* node = "(-X:)") {
    auto k = std::make_unique<Constituent>();
    k->category = static_cast<std::uint8_t>(category);
    k->flagWord = flag_word;
    k->Append(node, static_cast<std::uint32_t>(std::strlen(node)));
    return k;
  }
};

// A common noun becomes a chart item: the nominal frame opened, the head with its word.
TEST_F(Search, CommonNounHead) {
  Load(common_noun, {{"knjigo", {{"Sozet", 0x2a, 1, {0x41}}}}, {".", {}, 1}});
  SearchFrom(0);
  ASSERT_EQ(a->chart_item_count, 2);
  const ChartItem& it = a->chart_items[1];
  char msd[16];
  std::snprintf(msd, sizeof msd, "%x", static_cast<unsigned>(collection.MsdCode("Sozet")));
  EXPECT_EQ(Node(1), std::string("(-SFR:(-DSF:(-JED:(-SAMe:{2a;41}[0]<") + msd + ">))");
  EXPECT_EQ(it.openNodes, 2);
  EXPECT_EQ(it.start, 0);
  EXPECT_EQ(it.end, 1);
  EXPECT_EQ(it.elements, 1);
  EXPECT_EQ(a->phrase_cells[static_cast<std::size_t>(it.cellOffset)], 0);
  EXPECT_EQ(it.score, 1);  // the same-entry count of its reading
  EXPECT_EQ(it.features[0], 2);
  EXPECT_EQ(it.features[2], 8);
  EXPECT_EQ(it.itemFlags & (analysis::item_coordinatable | analysis::item_group_first), 5);
  EXPECT_EQ(a->search_steps, 2);
}

// A noun phrase takes no second noun head; each noun is its own item.
TEST_F(Search, NoNounAfterNoun) {
  Load(common_noun, {{"hi&scaron;a", {{"Sozei"}}}, {"mesto", {{"Sosei"}}}});
  a->segment_desc.end = 2;
  SearchFrom(1);
  SearchFrom(0);
  ASSERT_EQ(a->chart_item_count, 3);
  EXPECT_EQ(a->chart_items[2].start, 0);
  EXPECT_EQ(a->chart_items[2].end, 1);
}

TEST_F(Search, Limits) {
  Load(common_noun, {{"knjigo", {{"Sozet"}}}});
  a->phrase_counter = 950;
  SearchFrom(0);
  EXPECT_EQ(a->phrase_overflow, 1);
  EXPECT_EQ(a->chart_item_count, 1);

  a->phrase_overflow = 0;
  a->phrase_counter = 0;
  a->search_steps = 50000;
  SearchFrom(0);
  EXPECT_EQ(a->phrase_overflow, 1);
  EXPECT_EQ(a->chart_item_count, 1);

  a->phrase_overflow = 0;
  a->search_steps = 49998;  // one step here, one after the noun
  SearchFrom(0);
  EXPECT_EQ(a->phrase_overflow, 0);
  EXPECT_EQ(a->chart_item_count, 2);
}

TEST_F(Search, CancelEveryEighthStep) {
  Load(common_noun, {{"knjigo", {{"Sozet"}}}});
  engine_test::cancel_after progress(0);
  collection.SetProgress(&progress);
  a->search_steps = 7;
  SearchFrom(0);
  EXPECT_EQ(a->cancelled, 1);
  EXPECT_EQ(a->search_steps, 0x70000001);
  EXPECT_EQ(a->chart_item_count, 1);
  collection.SetProgress(nullptr);
}

// With a preposition asked first, nothing else opens a phrase at the start.
TEST_F(Search, PrepositionFirst) {
  Load(common_noun, {{"knjigo", {{"Sozet"}}}});
  SearchFrom(0, 1);
  EXPECT_EQ(a->chart_item_count, 1);
}

struct Completion : Search {
  int Complete(const Constituent& k, int end = 1) {
    return a->CompletePhrase(0, end, k, 0, {}, 0, 0);
  }
};

// At most 1000 items of one span, 600 of them scored phrases sharing a case.
TEST_F(Completion, SameSpanLimits) {
  Load("", {{"a", {}}, {"b", {}}});
  a->scorer.reset();
  const auto plain = Finished(0);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(Complete(*plain), 0) << i;
  EXPECT_EQ(Complete(*plain), 1);
  EXPECT_EQ(a->phrase_overflow, 1);
  EXPECT_EQ(a->chart_item_count, 1001);
  EXPECT_EQ(Complete(*plain, 2), 0);  // another span

  auto scored = Finished(0, 2);
  scored->features[2] = 8;
  for (int i = 0; i < 600; ++i) ASSERT_EQ(a->CompletePhrase(1, 2, *scored, 0, {}, 0, 0), 0) << i;
  EXPECT_EQ(a->CompletePhrase(1, 2, *scored, 0, {}, 0, 0), 1);
  scored->features[2] = 2;  // shares no case with them
  EXPECT_EQ(a->CompletePhrase(1, 2, *scored, 0, {}, 0, 0), 0);
}

TEST_F(Completion, WhatIsNotStored) {
  Load("", {{"a", {}}});
  for (int category : {14, 16, 23, 24, 26, 27, 31, 32, 34, 35, 37, 42, 44, 45}) {
    EXPECT_EQ(Complete(*Finished(category)), 0);
    EXPECT_EQ(a->chart_item_count, 1) << category;
  }
  auto pending = Finished(0);
  pending->pendingList = 1;
  Complete(*pending);
  EXPECT_EQ(a->chart_item_count, 1);
}

TEST_F(Completion, CategoriesAndScores) {
  Load("", {{"a", {}}});
  Complete(*Finished(6));
  EXPECT_EQ(a->chart_items[1].score, -10000000);
  EXPECT_EQ(a->chart_items[1].category, 6);
  Complete(*Finished(4, 0, "(-IGP:)"));
  EXPECT_EQ(a->chart_items[2].category, 9);
  Complete(*Finished(39));
  EXPECT_EQ(a->chart_items[3].category, 7);
  auto k = Finished(13);
  k->resultCategory = 1;
  Complete(*k);
  EXPECT_EQ(a->chart_items[4].category, 7);
  k->category = 0;
  Complete(*k);
  EXPECT_EQ(a->chart_items[5].category, 1);
}

// The code of an item's node is read once per chart: a later item in the same place, as a new
// segment's chart makes, is read anew.
TEST_F(Completion, NodeCodeFollowsTheChart) {
  Load("", {{"a", {}}});
  a->scorer.reset();
  const auto code_of_item_1 = [&] {
    char code[kPositionalCodeSize] = {};
    EXPECT_EQ(a->GetNodeFeatures("(-#1)", code, a->collection, 0, 0, 0), 0);
    return std::string(code);
  };
  Complete(*Finished(0, 0, "(-SFR:(-DSF:(-NOZaemp)))"));
  ASSERT_EQ(a->chart_item_count, 2);
  EXPECT_EQ(code_of_item_1(), "pem--od-e-");
  EXPECT_EQ(code_of_item_1(), "pem--od-e-");
  // As a new segment starts its chart.
  a->chart_item_count = 1;
  ++a->chart_version;
  Complete(*Finished(0, 0, "(-SFR:(-DSF:(-NOZaest)))"));
  EXPECT_EQ(code_of_item_1(), "tes--on-e-");
}

// A number variant with "d" only, when both number bits are set; an "(-ISP" variant that
// would not fit sets the overflow flag instead.
TEST_F(Completion, Variants) {
  Load("", {{"a", {}}});
  a->scorer.reset();
  auto k = Finished(0, 2, "(-SFR:(-DSF:(-PFR:))");
  k->variantFlags = 8 | 16;
  Complete(*k);
  ASSERT_EQ(a->chart_item_count, 3);
  EXPECT_EQ(a->chart_items[2].features[1], 'd');
  EXPECT_EQ(a->chart_items[2].score, -10000);

  k->variantFlags = 0x80;
  Complete(*k);
  ASSERT_EQ(a->chart_item_count, 5);
  EXPECT_EQ(Node(4), "(-ISP:(-SFR:(-DSF:(-PFR:)))");
  EXPECT_EQ(a->chart_items[4].state, 23);
  EXPECT_EQ(a->chart_items[4].score, 200000);

  auto big = Finished(0, 2, "(-PFR:");
  const std::string filler(3989, 'a');
  big->Append(filler.c_str(), static_cast<std::uint32_t>(filler.size()));
  ASSERT_EQ(big->nodeLength, 3995u);
  big->variantFlags = 0x80;
  Complete(*big);
  EXPECT_EQ(a->overflow, 1);
  EXPECT_EQ(a->chart_item_count, 6);
}

// Of one span the twenty best "(-STAr" items are kept: a worse one is refused, a better one
// takes the place of the worst.
TEST_F(Completion, BestTwentyClauses) {
  Load("", {{"a", {}}});
  auto k = Finished(0, 0, "(-STAr:)");
  for (int i = 0; i < 20; ++i) {
    k->score = 100 + i;
    Complete(*k);
  }
  ASSERT_EQ(a->chart_item_count, 21);
  k->score = 100;
  Complete(*k);
  EXPECT_EQ(a->chart_item_count, 21);
  EXPECT_EQ(a->phrase_overflow, 1);
  k->score = 500;
  Complete(*k);
  EXPECT_EQ(a->chart_item_count, 21);
  EXPECT_EQ(a->chart_items[1].score, 500);
}

struct Alternatives : Search {
  // Coordinatable items of equal span and category at position 0, all choosing record 0.
  void Items(int first, int count) {
    a->chart_items.resize(static_cast<std::size_t>(first + count + 1));
    a->first_item[0] = first;
    for (int i = first; i < first + count; ++i) {
      ChartItem& it = a->chart_items[static_cast<std::size_t>(i)];
      it = ChartItem{};
      it.end = 1;
      it.last = 1;
      it.elements = 1;
      it.state = 10;
      it.itemFlags = analysis::item_coordinatable;
      it.cellOffset = 1;
    }
    a->phrase_cells[1] = 0;
    a->chart_item_count = first + count;
    c->flag3 = 5;  // a constituent that lets chart items stand in for the record
  }
  std::string Group0() const { return a->node_pool.data() + 1; }
};

TEST_F(Alternatives, EquivalentItemsFormOneGroup) {
  Load(common_noun, {{"knjigo", {{"Sozet"}}}});
  Items(1, 3);
  a->SearchPhrases(0, 0, *c, 0, -1);
  EXPECT_EQ(Group0(), "(-#1#2#3)");
  EXPECT_EQ(a->chart_items[0].nodeOffset, 1);
}

TEST_F(Alternatives, DifferentCasesMakeTheirOwnGroups) {
  Load(common_noun, {{"knjigo", {{"Sozet"}}}});
  Items(1, 3);
  a->chart_items[2].features[2] = 2;
  a->SearchPhrases(0, 0, *c, 0, -1);
  EXPECT_EQ(Group0(), "(-#2)");  // the last group formed; items 1 and 3 formed "(-#1#3)"
}

// However large the item numbers, the group text stays within node pool offsets 1..1000.
TEST_F(Alternatives, GroupTextKeepsToItsRoom) {
  Load(common_noun, {{"knjigo", {{"Sozet"}}}});
  Items(1000000, 160);
  a->SearchPhrases(0, 0, *c, 0, -1);
  const std::string group = Group0();
  EXPECT_LT(group.size(), 1000u);
  EXPECT_EQ(group.substr(0, 11), "(-#1000000#");
  EXPECT_EQ(group.back(), ')');
}

}  // namespace
