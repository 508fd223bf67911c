#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/phrases/phrase_test_support.hpp"
#include "engine/frame/text_data.hpp"

namespace {

using analysis::ChartItem;
using analysis_test::reading_spec;
using analysis_test::token_spec;
using phrase_test::Group;
using D = PrPodatkiBesedila;

const std::string common_noun = Group("JED", "012t-1------") + "So012\r\n";

struct SegmentAnalysis : testing::Test, phrase_test::parsed_sentence {
  // Cuts the sentence into segments at these first tokens.
  void Segments(std::initializer_list<int> starts) {
    int k = 0;
    const int end = a->segments[0].end;
    for (int s : starts) {
      if (k > 0) a->segments[static_cast<std::size_t>(k - 1)].end = s;
      a->segments[static_cast<std::size_t>(k)] = analysis::segment_record{};
      a->segments[static_cast<std::size_t>(k)].start = s;
      a->segments[static_cast<std::size_t>(k)].end = end;
      ++k;
    }
    a->segment_count = k;
  }
  std::string SegmentString(int k) {
    return String(a->segments[static_cast<std::size_t>(k)].analysis);
  }
  std::string SentenceString() { return String(out.paragraph(D::paragraph_analysis)[0]); }
};

// English quoted in Slovene prose: with enough evidence the sentence's string is "?", with
// less it is left without analysis; a one-token sentence is never foreign; three doubtful
// words keep a Slovene sentence from the analysis.
TEST_F(SegmentAnalysis, ForeignSentences) {
  struct row {
    const char* name;
    std::vector<token_spec> tokens;
    analysis::language_evidence evidence;
    const char* mark;
  } rows[] = {
      {"english",
       {{"She", {{"Sozei-------------y"}}},
        {"says", {{"Somei-------------y"}}},
        {"her", {{"Sozei"}}},
        {"group", {{"Sosei"}}}},
       analysis::language_evidence::foreign_marked,
       "?"},
      {"little evidence",
       {{"her", {{"Sozei"}}}, {"at", {{"Sozei"}}}},
       analysis::language_evidence::foreign,
       ""},
      {"one token", {{"her", {{"Sozei"}}}}, analysis::language_evidence::slovene, ""},
      {"slovene",
       {{"hi&scaron;a", {{"Sozei"}}}, {"je", {{"Gp-ste"}}}, {"lepa", {{"Ppnzei"}}}},
       analysis::language_evidence::slovene,
       ""},
      {"doubtful words",
       {{"a", {{"Sozei-------------y"}}},
        {"b", {{"Sozei-------------y"}}},
        {"c", {{"Sozei-------------y"}}},
        {"hi&scaron;a", {{"Sozei"}}},
        {"je", {{"Gp-ste"}}},
        {"lepa", {{"Ppnzei"}}},
        {"in", {{"Vp"}}},
        {"velika", {{"Ppnzei"}}},
        {"ali", {{"Vp"}}},
        {"mala", {{"Ppnzei"}}}},
       analysis::language_evidence::doubtful,
       ""},
  };
  for (const row& r : rows) {
    Load(common_noun, r.tokens);
    EXPECT_EQ(a->TestForeignSentence(), r.evidence) << r.name;
    a->AnalyseSegment();
    // A Slovene sentence gets no foreign mark (but the chain of its analysis, when found).
    if (r.evidence != analysis::language_evidence::slovene)
      EXPECT_EQ(SentenceString(), r.mark) << r.name;
    else
      EXPECT_NE(SentenceString(), "?") << r.name;
    if (r.evidence != analysis::language_evidence::slovene) {
      EXPECT_EQ(a->chart_item_count, 1) << r.name;
    }
  }
}

TEST_F(SegmentAnalysis, TooLongForAnAnalysis) {
  std::vector<token_spec> tokens(171, token_spec{"hi&scaron;a", {{"Sozei"}}});
  Load(common_noun, tokens);
  a->chart_item_count = 1;
  a->AnalyseSegment();
  EXPECT_EQ(a->chart_item_count, 1);
  tokens.pop_back();
  Load(common_noun, tokens);
  a->AnalyseSegment();
  EXPECT_EQ(a->chart_item_count, 171);
}

// Every position gets its chart items, right to left; without clause combination and
// assembly the noun items stay unused and the segment keeps no string.
TEST_F(SegmentAnalysis, PositionLoop) {
  Load(common_noun, {{"hi&scaron;a", {{"Sozei"}}}, {"in", {{"Vp"}}}, {"mesto", {{"Sosei"}}}});
  a->AnalyseSegment();
  ASSERT_EQ(a->chart_item_count, 3);
  EXPECT_EQ(a->chart_items[1].start, 2);
  EXPECT_EQ(a->chart_items[2].start, 0);
  EXPECT_EQ(a->first_item[2], 1);
  EXPECT_EQ(a->first_item[0], 2);
  EXPECT_EQ(a->cancelled, 0);
  EXPECT_EQ(SegmentString(0), "");
}

TEST_F(SegmentAnalysis, ComparisonSegmentsJoinThePreviousOne) {
  const std::string groups = common_noun + Group("GPO") + "Gp\r\n";
  struct row {
    const char* name;
    std::vector<token_spec> tokens;
    int segments;
  } rows[] = {
      {"tako kot",
       {{"Janez", {{"Sozei"}}}, {"tako", {{"Rs"}}}, {"kot", {{"Vd"}}}, {"Peter", {{"Sozei"}}}},
       1},
      {"kot with a verb",
       {{"Janez", {{"Sozei"}}}, {"kot", {{"Vd"}}}, {"je", {{"Gp-ste"}}}, {"Peter", {{"Sozei"}}}},
       2},
      {"kot, da", {{"Janez", {{"Sozei"}}}, {"kot", {{"Vd"}}}, {",", {}, 1}, {"da", {{"Vd"}}}}, 2},
      {"other", {{"Janez", {{"Sozei"}}}, {"in", {{"Vp"}}}, {"Peter", {{"Sozei"}}}}, 2},
  };
  for (const row& r : rows) {
    Load(groups, r.tokens);
    Segments({0, 1});
    a->AnalyseSegment();
    EXPECT_EQ(a->segment_count, r.segments) << r.name;
  }
}

// A segment opening with "da" or ", kot" and no candidate gets a fallback candidate.
TEST_F(SegmentAnalysis, FallbackCandidates) {
  // (A link that is the sentence's first record makes no candidate: the verb comes first.)
  const std::string groups = Group("GOS") + "Gp\r\n" + Group("VEZ", "------------", "zodi----") +
                             "Vd\r\n" + Group("LOC", "------------", "zv-----v") + "!,\r\n";
  Load(groups, {{"Vem", {{"Gp-ste"}}}, {",", {}, 1}, {"da", {{"Vd"}}}, {"Janez", {{"Sozei"}}}});
  Segments({0, 1});
  a->AnalyseSegment();
  // The fallback sorts first (the larger start); it gives its segment no string.
  ASSERT_GE(a->candidate_count, 1);
  const analysis::Candidate& c = a->candidates[0];
  EXPECT_EQ(c.fallback, 1);
  EXPECT_EQ(SegmentString(1), "");
  EXPECT_STREQ(a->candidate_pool.data() + c.stringOffset, "(-STAdio-------------:)");
  EXPECT_EQ(c.score, -50000000);
  EXPECT_EQ(c.flags[0], 'i');
  EXPECT_EQ(c.start, 1);
  EXPECT_EQ(c.end, 4);
  EXPECT_EQ(a->candidate_cells[static_cast<std::size_t>(c.cellOffset)],
            a->segment_desc.first_record[1]);
  EXPECT_EQ(a->candidate_cells[static_cast<std::size_t>(c.cellOffset + 1)],
            a->segment_desc.first_record[2]);
  EXPECT_EQ(a->candidate_cells[static_cast<std::size_t>(c.cellOffset + 2)], -1);

  Load(groups, {{"Vem", {{"Gp-ste"}}}, {",", {}, 1}, {"kot", {{"Vd"}}}, {"on", {{"Zotmei"}}}});
  Segments({0, 1});
  a->AnalyseSegment();
  ASSERT_GE(a->candidate_count, 1);
  EXPECT_STREQ(a->candidate_pool.data() + a->candidates[0].stringOffset, "(-STAdnn-------------:)");
  EXPECT_EQ(a->candidates[0].score, -100000);
}

struct PartialAnalyses : SegmentAnalysis {
  // Item n over [start, end) choosing record `record` at `start`, with node `node`.
  ChartItem& Item(int n, int start, int end, const std::string& node, std::uint8_t state,
                  int record = 0) {
    ChartItem& it = a->chart_items[static_cast<std::size_t>(n)];
    it = ChartItem{};
    it.start = start;
    it.end = end;
    it.last = std::max(start + 1, end);
    it.state = state;
    it.score = 10;
    it.baseScore = 10;
    it.cellOffset = a->phrase_cells_used;
    for (int q = start; q < it.last; ++q)
      a->phrase_cells[static_cast<std::size_t>(a->phrase_cells_used++)] = q == start ? record : -1;
    it.elements = end - start;
    it.nodeOffset = a->node_pool_used;
    std::memcpy(a->node_pool.data() + a->node_pool_used, node.c_str(), node.size() + 1);
    a->node_pool_used += static_cast<int>(node.size()) + 1;
    a->chart_item_count = std::max(a->chart_item_count, n + 1);
    ++a->chart_version;  // what was read off the chart is stale
    return it;
  }
};

// The best item at each position, left to right, becomes a "/(-STC:" part, and the readings
// its records do not use are switched off.
TEST_F(PartialAnalyses, PartsFromTheChart) {
  Load(Group("JED") + "S\r\n", {{"hi&scaron;a", {{"Sozei"}, {"Sozet"}}},
                                {"lepa", {{"Ppnzei"}}},
                                {"je", {{"Gp-ste"}}},
                                {"zelo", {{"Rsn"}}},
                                {"lepo", {{"Rsn"}}}});
  ASSERT_EQ(a->phrase_record_count, 2);
  a->phrase_records[0].tokenCount = 2;  // the noun's record stands for the first two tokens
  a->phrase_records[0].readings[0] = 1;
  a->chart_item_count = 1;
  Item(1, 0, 2, "(-PDOn:(-SFR:(-DSF:(-JED:(-SAMe:{1;}[0]<0>))))", 202);
  Item(2, 0, 2, "(-PDOn:(-SFR:@))", 202).score = 99;  // never chosen
  Item(3, 2, 5, "(-SFR:(-DSF:", 0, -1).itemFlags = 0x02;
  a->chart_items[3].openNodes = 2;
  a->chart_items[3].features[2] = 8;
  a->chart_items[3].elements = 3;
  a->WritePartialAnalyses();
  EXPECT_EQ(SegmentString(0),
            "/(-STC:(-PDOn:(-SFR:(-DSF:(-JED:(-SAMe:{1;}[0]<0>)))))"
            "/(-STC:(-PR4:(-SFR:(-DSF:))))");
  const PrReading* r = b->data.readings().data();
  EXPECT_TRUE(r[0].switched_off());
  EXPECT_FALSE(r[1].switched_off());
  EXPECT_TRUE(
      r[2].switched_off());  // the record of the first item covers "lepa" without a word of its own
  EXPECT_TRUE(r[3].switched_off());
}

// An item that runs into the next segment takes that segment into its string.
TEST_F(PartialAnalyses, ItemAcrossSegments) {
  Load(Group("JED") + "S\r\n", {{"a", {{"Sozei"}}}, {"b", {{"Sozei"}}}, {"c", {{"Sozei"}}}});
  Segments({0, 1});
  a->chart_item_count = 1;
  Item(1, 0, 3, "(-PDOn:(-X:))", 202);
  a->WritePartialAnalyses();
  EXPECT_EQ(SegmentString(0), "/(-STC:(-PDOn:(-X:)))");
  EXPECT_EQ(a->segments[1].analysis, 0);
  EXPECT_EQ(a->segments[1].assembly_state, 1);
}

}  // namespace
