/*
 * Checks how stored clause results become candidates: their order, the copied fields, the two
 * derived kinds, the participle mark and the behaviour when an area is full. Each test writes
 * results by hand into the analysis object, runs the collection and reads the candidates back from
 * the same object. Since the collection appends, tests that run it more than once set the
 * candidate count themselves before each run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/analysis/assembly/candidate_test_support.hpp"

namespace {

struct result_spec {
  const char* text;
  std::int64_t score = 0;
  int start = 0;
  int end = 3;
  std::uint8_t vprMark = 0;
  // Only the pointer is handed on, so the record must outlive the collection call.
  const ClauseContext* record = nullptr;
};

struct ClauseCandidates : testing::Test, candidate_test::candidate_sentence {
  // Loading the sentence also resets the candidate, string and cell counts, so the first candidate
  // lands in slot 0.
  void SetUp() override { Sentence(4); }

  // Replaces the earlier results but leaves the candidates alone. Each result is cleared first and
  // at most size - 1 characters are copied, so the text is always terminated.
  void Results(const std::vector<result_spec>& rs) {
    a->clause_result_count = 0;
    for (const result_spec& r : rs) {
      analysis::ClauseResult& c =
          a->clause_results[static_cast<std::size_t>(a->clause_result_count++)];
      c = analysis::ClauseResult{};
      std::strncpy(c.text.data(), r.text, c.text.size() - 1);
      // The type is the sixth character, "g" in "(-STAg-"; an empty text has none, hence the
      // guard.
      c.type = r.text[0] != 0 ? r.text[5] : 0;
      c.flags = {'x', 'y', 'z'};
      c.score = r.score;
      c.start = r.start;
      c.end = r.end;
      c.candidate.vprMark = r.vprMark;
      c.candidate.context = r.record;
      // Each cell holds 100 plus its position, so a copied cell shows which position it came from.
      for (int p = 0; p < analysis::clause_map_size; ++p)
        c.phrasePath[static_cast<std::size_t>(p)] = static_cast<std::int16_t>(100 + p);
    }
  }
  std::vector<std::int64_t> Scores() const {
    std::vector<std::int64_t> s;
    for (int i = 0; i < a->candidate_count; ++i)
      s.push_back(a->candidates[static_cast<std::size_t>(i)].score);
    return s;
  }
};

// Best score first, ties in result order; empty strings make no candidate; every field the
// ranking reads is filled from the result.
TEST_F(ClauseCandidates, OrderAndFields) {
  // The empty text has the highest score, 100, so it would come first if it were not dropped. The
  // two results with score 5 test the tie.
  Results({{"(-STAg-nbpp-vt-------:(-OSB))", 5, 0, 2},
           {"(-STAv-nbpp-vt-------:)", 7, 1, 3},
           {"", 100},
           {"(-STAg-nbpp-vt-------:(-LOCzv))", 5, 0, 3}});
  a->CollectClauseCandidates(4);
  ASSERT_EQ(a->candidate_count, 3);
  EXPECT_EQ(Scores(), (std::vector<std::int64_t>{7, 5, 5}));
  EXPECT_EQ(CandidateText(0), "(-STAv-nbpp-vt-------:)");
  EXPECT_EQ(CandidateText(1), "(-STAg-nbpp-vt-------:(-OSB))");
  const analysis::Candidate& c = a->candidates[0];
  EXPECT_EQ(c.start, 1);
  EXPECT_EQ(c.end, 3);
  EXPECT_EQ(c.type, 'v');
  EXPECT_EQ(c.flags, (std::array<char, 3>{'x', 'y', 'z'}));
  EXPECT_EQ(c.origin, 4);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a->candidates[static_cast<std::size_t>(i)].order, i);
    EXPECT_EQ(a->candidates[static_cast<std::size_t>(i)].creation, i);
  }
  // One cell per position of the span, the end included.
  EXPECT_EQ(a->candidate_cells[static_cast<std::size_t>(c.cellOffset)], 101);
  // The span 1 to 3 fills three cells with 101, 102 and 103, so the next candidate's cells begin
  // at offset + 3.
  EXPECT_EQ(a->candidate_cells[static_cast<std::size_t>(c.cellOffset + 2)], 103);
  EXPECT_EQ(a->candidates[1].cellOffset, c.cellOffset + 3);
  EXPECT_EQ(a->high_water[analysis::high_water_candidates], 3);
}

TEST_F(ClauseCandidates, LocAndVprKinds) {
  // The records cover codes with "(-VPR", codes alone and "(-VPR" alone. The empty one must give 0
  // just as a null pointer does, but by way of the later checks. In the rows, the "d" clause has
  // both link strings and still gets loc 1, because 2 is kept for "v" and "g".
  const ClauseContext with_codes{1, 0, 0, 3, "VEZod:(-VPRpd)"};
  const ClauseContext codes_only{1, 0, 0, 0, "VEZod:"};
  const ClauseContext text_only{0, 0, 0, 0, "PDO:(-VPRpd)"};
  const ClauseContext empty{};
  struct row {
    const char* text;
    const ClauseContext* record;
    int loc;
    int vpr;
  } rows[] = {
      {"(-STAg-:(-LOCzv:x),(-VEZpv-x))", nullptr, 2, 0},
      {"(-STAv-:(-LOCzv:x),(-VEZpv-x))", &with_codes, 2, 3},
      {"(-STAd-:(-LOCzv:x),(-VEZpv-x))", &codes_only, 1, 1},
      {"(-STAg-:(-LOCzv:x))", &text_only, 1, 2},
      {"(-STAg-:(-VEZpv-x))", &empty, 0, 0},
  };
  for (const row& r : rows) {
    // Puts the next candidate back in slot 0, where the checks look; the string and cell areas
    // simply go on filling.
    a->candidate_count = 0;
    Results({{r.text, 0, 0, 3, 0, r.record}});
    a->CollectClauseCandidates(0);
    ASSERT_EQ(a->candidate_count, 1) << r.text;
    EXPECT_EQ(a->candidates[0].locKind, r.loc) << r.text;
    EXPECT_EQ(a->candidates[0].vprKind, r.vpr) << r.text;
  }
}

// A participle clause is marked "o"; as a "j" or "d" clause it is no candidate. A mark of 1
// is only cleared.
TEST_F(ClauseCandidates, VprMark) {
  struct row {
    const char* text;
    std::uint8_t mark;
    // When this is false no candidate exists, so the expected mark is not compared.
    bool taken;
    std::uint8_t after;
  } rows[] = {
      {"(-STAd-:(-VPRpd))", 0, false, 0},  {"(-STAj-:(-VPRpd))", 0, false, 0},
      {"(-STAg-:(-VPRpd))", 0, true, 'o'}, {"(-STAd-:(-VPRpd))", 1, true, 0},
      {"(-STAd-:(-OSB))", 0, true, 0},
  };
  for (const row& r : rows) {
    a->candidate_count = 0;
    Results({{r.text, 0, 0, 3, r.mark}});
    a->CollectClauseCandidates(0);
    ASSERT_EQ(a->candidate_count, r.taken ? 1 : 0) << r.text;
    if (r.taken) {
      EXPECT_EQ(a->candidates[0].clause.vprMark, r.after) << r.text;
    }
  }
}

// A full area drops the rest; a full string pool drops the candidate that does not fit.
TEST_F(ClauseCandidates, FullAreas) {
  Results({{"(-STAg-:)", 3}, {"(-STAv-:)", 2}});
  // Leaves one free slot, which the result with score 3 takes; the one with score 2 is dropped.
  a->candidate_count = static_cast<int>(a->candidates.size()) - 1;
  a->CollectClauseCandidates(0);
  EXPECT_EQ(a->candidate_count, static_cast<int>(a->candidates.size()));
  EXPECT_EQ(CandidateText(a->candidate_count - 1), "(-STAg-:)");

  a->candidate_count = 0;
  // Ten bytes are left. The first string needs 24 with its terminator and is skipped; the second
  // needs 9 and fits, because the pool must keep at least one byte unused.
  a->candidate_pool_used = static_cast<int>(a->candidate_pool.size()) - 10;
  Results({{"(-STAg-nbpp-vt-------:)", 3}, {"(-STAv:)", 2}});
  a->CollectClauseCandidates(0);
  ASSERT_EQ(a->candidate_count, 1);
  EXPECT_EQ(CandidateText(0), "(-STAv:)");
}

}  // namespace
