#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/analysis/scorer/scorer_test_support.hpp"

namespace {

struct ClauseResults : testing::Test {
  scorer_test::scorer_over s{{{"u", 'u'}, {"n", 'n'}}};
  PrAnaliza1& a = s.analysis;
  ClauseCandidate forced;  // boundaries are not checked for a forced candidate

  ClauseResults() { forced.clauseState = 1; }

  // Files a clause over words [start, end) with the walk-only punctuation score.
  int File(const std::string& text, std::int64_t score, int end = 3) {
    analysis::ClauseResult& r = a.clause_results[static_cast<std::size_t>(a.clause_result_count)];
    r.start = 0;
    r.end = end;
    return s.scorer.AddClauseResult(text.c_str(), score, 0, &forced, 1);
  }
  std::vector<std::int64_t> Scores() const {
    std::vector<std::int64_t> out;
    for (int i = 0; i < a.clause_result_count; ++i)
      out.push_back(a.clause_results[static_cast<std::size_t>(i)].score);
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(ClauseResults, TenPerKeyTheEleventhReplacingTheWorstOnlyWhenBetter) {
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(File("(-STAv:x)", 10 * i), 0);
  EXPECT_EQ(a.clause_result_count, 10);
  EXPECT_EQ(File("(-STAv:x)", 5), 0);  // worse than all: left out
  EXPECT_EQ(a.clause_result_count, 10);
  EXPECT_EQ(Scores(), (std::vector<std::int64_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  EXPECT_EQ(File("(-STAv:x)", 55), 0);  // better than the worst: in its place
  EXPECT_EQ(a.clause_result_count, 10);
  EXPECT_EQ(Scores(), (std::vector<std::int64_t>{20, 30, 40, 50, 55, 60, 70, 80, 90, 100}));
  // Another key has its own ten.
  EXPECT_EQ(File("(-STAd:x)", 1), 0);
  EXPECT_EQ(File("(-STAv:x)", 1, 4), 0);
  EXPECT_EQ(a.clause_result_count, 12);
  EXPECT_EQ(a.stored_result_count, 14);
}

TEST_F(ClauseResults, LimitsAndRefusals) {
  EXPECT_EQ(File("(-STCv:(-LOCwv:x),(-ZVA:y))", 0), 1);
  EXPECT_EQ(File("(-STA" + std::string(4994, 'x'), 0), 1);  // 4999 bytes
  EXPECT_EQ(File("(-STA" + std::string(4993, 'x'), 0), 0);  // 4998 bytes
  EXPECT_EQ(File("(-STAv:x)", -2000000001), 3);
  EXPECT_EQ(a.clause_result_count, 1);
  a.clause_result_count = 1499;
  EXPECT_EQ(File("(-STAv:x)", 0), 1);
  a.clause_result_count = 0;
  a.stored_result_count = 2999;
  EXPECT_EQ(File("(-STAv:x)", 0), 1);
  EXPECT_EQ(a.overflow, 1);
}

TEST_F(ClauseResults, KeyLettersAndPrepositionCase) {
  EXPECT_EQ(
      File(s.Text("(-STAv:(-PDOn:(-PZV:(-PRE:{1;<u>}[2]))),(-PDOn:(-PZV:(-PRE:{1;<n>}[2]))))"), 0),
      0);
  const analysis::ClauseResult& r = a.clause_results[0];
  EXPECT_EQ(std::string(r.text.data()),
            s.Text("(-STAv:(-PDOu:(-PZV:(-PRE:{1;<u>}[2]))),(-PDOn:(-PZV:(-PRE:{1;<n>}[2]))))"));
  EXPECT_EQ(r.type, 'v');
  EXPECT_EQ(File("(-STCv:x)", 0), 0);
  EXPECT_EQ(a.clause_results[1].type, 'c');
  EXPECT_EQ(File("(-STAgbcdefgh:(-VPR:x))", 0), 0);
  EXPECT_EQ(a.clause_results[2].type, 'v');
  EXPECT_EQ(a.clause_results[2].flags, (std::array<char, 3>{'b', 'e', 'f'}));
}

TEST_F(ClauseResults, BoundaryOfTheSegmentStart) {
  ClauseCandidate free;
  a.segment_desc.start = 0;
  a.segment_desc.continuation[0] = 7;
  analysis::ClauseResult& r = a.clause_results[0];
  r.start = 0;
  r.end = 3;
  // A boundary of kind 7 costs the same with or without force.
  EXPECT_EQ(s.scorer.AddClauseResult("(-STAv:x)", 0, 0, &forced, 1), 0);
  EXPECT_EQ(a.clause_results[0].score, -1500000000);
  a.clause_results[1].start = 0;
  a.clause_results[1].end = 3;
  EXPECT_EQ(s.scorer.AddClauseResult("(-STAv:x)", 0, 0, &free, 1), 0);
  EXPECT_EQ(a.clause_results[1].score, -1500000000);
  EXPECT_EQ(a.segment_desc.boundary_marks[0], 7);
  // A "b" clause needs a boundary of kind 10.
  EXPECT_EQ(s.scorer.AddClauseResult("(-STAv--b:x)", 0, 0, &free, 1), 1);
}

TEST_F(ClauseResults, ScoringPathsStoreOrHandBack) {
  const auto Score = [this](std::int64_t base, int path) {
    analysis::ClauseResult& r = a.clause_results[static_cast<std::size_t>(a.clause_result_count)];
    r.start = 0;
    r.end = 3;
    return s.scorer.ScoreClause("(-STAv:x)", &base, &forced, 0, 0, path, 1);
  };
  EXPECT_EQ(Score(5, 0), 0);  // stored
  EXPECT_EQ(a.clause_result_count, 1);
  EXPECT_EQ(a.clause_results[0].score, 5);
  EXPECT_EQ(Score(7, 1), 0);  // handed back at the count
  EXPECT_EQ(a.clause_result_count, 1);
  EXPECT_EQ(a.clause_results[1].score, 7);
  // With ten results of the key a worse one is left out: the stored ones stay counted.
  for (int i = 0; i < 9; ++i) File("(-STAv:x)", 100 + i);
  EXPECT_EQ(a.clause_result_count, 10);
  EXPECT_EQ(Score(1, 1), 0);
  EXPECT_EQ(a.clause_result_count, 10);
  EXPECT_EQ(a.clause_results[10].score, 1);
}

}  // namespace
