#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/assembly/candidate_test_support.hpp"

namespace {

using analysis::candidate_kind;
using candidate_test::candidate_spec;

constexpr std::int64_t link = 100000000;   // every chain element that does not end it
constexpr std::int64_t first = 10000000;   // an extension at depth 1
constexpr std::int64_t deeper = 10000000;  // an extension at depth 2 and more
constexpr const char* clause_g = "(-STAg-nbvp-vt-------:(-LOCzv:x))";
constexpr const char* clause_v = "(-STAv-nbvp-vt-------:(-LOCzv:x))";

struct Ranking : testing::Test, candidate_test::candidate_sentence {
  analysis::candidate_chain chain;

  void Rank() { a->RankCandidates(chain); }
  std::vector<int> Elements(std::initializer_list<int> created) {
    std::vector<int> e;
    for (const int c : created) e.push_back(Sorted(c));
    return e;
  }
  candidate_kind KindOf(int created) {
    return chain.kinds[static_cast<std::size_t>(Sorted(created))];
  }
};

TEST(CompareCandidates, LargerStartFirstThenCreation) {
  analysis::Candidate a, b;
  struct row {
    int start_a, creation_a, start_b, creation_b;
    bool a_first;
  } rows[] = {{0, 1, 0, 2, true}, {0, 2, 0, 1, false}, {3, 5, 1, 0, true}, {-1, 0, 0, 1, false}};
  for (const row& r : rows) {
    a.start = r.start_a;
    a.creation = static_cast<std::uint16_t>(r.creation_a);
    b.start = r.start_b;
    b.creation = static_cast<std::uint16_t>(r.creation_b);
    EXPECT_EQ(CompareCandidates(a, b), r.a_first);
    EXPECT_EQ(CompareCandidates(b, a), !r.a_first);
  }
}

// A sentence analysis over the whole sentence: the chain "(n)", the orders filled, and the
// same span's other candidates as alternatives, best first, at most nine.
TEST_F(Ranking, OneSentenceAnalysisWithAlternatives) {
  Sentence(4);
  for (int k = 0; k < 13; ++k)
    Add({0, 4, "(-STC:(-OSB:x),(-PDO:y))", 10 * (k % 7) + k, 0, {char('a' + k)}});
  Add({1, 4, clause_g, 1000});
  Rank();
  ASSERT_TRUE(chain.Found());
  // Scores 0 11 22 33 44 55 66 7 18 29 40 51 62: created 6 is the best.
  EXPECT_EQ(chain.elements, Elements({6}));
  EXPECT_EQ(chain.best, 66);
  EXPECT_EQ(SentenceString(), "(" + std::to_string(Sorted(6)) + ")");
  const std::vector<int> expected = {-1 /*unused*/, 12, 5, 11, 4, 10, 3, 9, 2, 8};
  EXPECT_EQ(chain.alternatives[0], Sorted(6));
  for (int k = 1; k <= analysis::alternatives_kept; ++k)
    EXPECT_EQ(chain.alternatives[static_cast<std::size_t>(k)],
              Sorted(expected[static_cast<std::size_t>(k)]))
        << k;
  for (int c = 0; c < 14; ++c)
    EXPECT_EQ(a->candidates[static_cast<std::size_t>(Sorted(c))].creation, c);
}

// With the alternatives setting 1 only the chain's candidate is named.
TEST_F(Ranking, AlternativesSettingOne) {
  Sentence(4);
  settings.stage_options[lxt::stage_option_alternatives] = 1;
  Add({0, 4, clause_g, 5});
  Add({0, 4, clause_v, 4});
  Rank();
  EXPECT_EQ(chain.alternatives[0], Sorted(0));
  EXPECT_EQ(chain.alternatives[1], -1);
}

// Duplicates enter the search once, through the best weighted (an implied clause weighs
// 100,000,000 less); other keys or spans are not duplicates.
TEST_F(Ranking, Representatives) {
  Sentence(4);
  Add({0, 4, clause_g, 5});
  Add({0, 4, "(-STAg-oovp-vt-------:(-LOCzv:x))", 50});  // implied: weighs 50 - 10^8
  Add({0, 4, clause_g, 9});
  Add({0, 4, clause_g, 1, 0, {'x'}});
  Add({0, 3, clause_g, 100});
  Rank();
  EXPECT_EQ(KindOf(0), candidate_kind::kept_out);
  EXPECT_EQ(KindOf(1), candidate_kind::kept_out);
  EXPECT_EQ(KindOf(2), candidate_kind::representative);
  EXPECT_EQ(KindOf(3), candidate_kind::representative);
  EXPECT_EQ(KindOf(4), candidate_kind::representative);
  EXPECT_EQ(chain.elements, Elements({2}));
}

// Sentence analyses of a part of the sentence: kept out unless one of the listed openings
// makes them useful; a part that does not end the sentence costs 400,000,000 unless a dash
// follows it.
TEST_F(Ranking, SentenceParts) {
  struct row {
    const char* name;
    const char* part;
    const char* token;  // the token after the part
    bool chained;
    std::int64_t cost;
  } rows[] = {
      {"subject before a dash", "(-STC:(-OSB:x))", "-", true, 0},
      {"subject before a comma", "(-STC:(-OSB:x))", ",", false, 0},
      {"vocative", "(-STC:(-ZVA:x))", ",", true, 400000000},
      {"placed object", "(-STC:(-LOCzv:a),(-PDO:x))", ",", false, 0},
      {"placed object with subject", "(-STC:(-LOCzv:a),(-PDO:(-OSB:x),(-LOCkd:y)))", ",", true,
       400000000},
  };
  for (const row& r : rows) {
    Sentence(4, {"w", "w", r.token, "w"});
    Add({0, 2, r.part, 7});
    Add({2, 4, clause_g, 3});
    Rank();
    EXPECT_EQ(chain.Found(), r.chained) << r.name;
    if (r.chained) {
      EXPECT_EQ(chain.elements, Elements({0, 1})) << r.name;
      EXPECT_EQ(chain.best, 7 + 3 - link - first - r.cost) << r.name;
    } else {
      EXPECT_NE(KindOf(0), candidate_kind::representative) << r.name;
    }
  }
}

// Two clauses one after the other, with the chain string; a separable full stop before the
// second makes the separator ")/(".
TEST_F(Ranking, TwoClauseChain) {
  for (const char* between : {"w", "."}) {
    Sentence(5, {"w", between, "w", "w", "w"});
    Add({0, 2, clause_g, 3});
    Add({2, 5, clause_g, 4});
    Add({0, 3, clause_g, -500000000});
    Add({3, 5, clause_g, 0});
    Rank();
    ASSERT_TRUE(chain.Found()) << between;
    EXPECT_EQ(chain.elements, Elements({0, 1})) << between;
    // Same keys joined by "(-LOCz": +1.
    EXPECT_EQ(chain.best, 3 + 4 - link - first + 1) << between;
    const std::string separator = between[0] == '.' ? ")/(" : ",";
    EXPECT_EQ(SentenceString(),
              "(" + std::to_string(Sorted(0)) + separator + std::to_string(Sorted(1)) + ")")
        << between;
  }
}

// A clause found for a group (positive origin) is used only after a member of its group.
TEST_F(Ranking, OriginNeedsItsGroup) {
  struct row {
    int member_origin;
    bool chained;
  } rows[] = {{-5, true}, {-6, false}, {0, false}};
  for (const row& r : rows) {
    Sentence(4);
    Add({0, 2, clause_g, 0, 0, {}, r.member_origin});
    Add({2, 4, clause_v, 0, 0, {}, 5});
    Add({0, 4, clause_g, 0, 0, {}, 5});  // never at depth 1
    Rank();
    EXPECT_EQ(chain.Found(), r.chained) << r.member_origin;
  }
}

// A fixed chain shape is taken as it is, before any search.
TEST_F(Ranking, FixedChain) {
  Sentence(4);
  Add({0, 2, "(-STC:(-OSB:(-SFR:(-DSF:(-JED:(-SAMe:x))))),(-LOCkd:y))", 5});
  Add({2, 4, "(-STC:(-OSB:(-SFR:(-DSF:(-PFR:(-DPF:(-STVga:z)))))),(-LOCkp:w))", 6});
  Add({0, 4, clause_g, 1000000});
  Rank();
  ASSERT_TRUE(chain.Found());
  EXPECT_EQ(chain.elements, Elements({0, 1}));
  EXPECT_EQ(chain.best, 11);
}

// Without a complete chain: candidates at a continued boundary are set aside unless forced,
// then the longest usable candidate of each segment in turn.
TEST_F(Ranking, NoChain) {
  Sentence(7, {}, {0, 3, 5});
  a->segment_desc.continuation[5] = 1;
  Add({0, 2, clause_g, 0});
  Add({0, 3, clause_g, -5});
  Add({0, 3, clause_v, -1});
  Add({3, 5, clause_g, 0});  // ends at a continued boundary: set aside
  const int forced = Add({3, 4, clause_g, 0});
  Add({3, 4, "(-STAg-:(-PDOg:(-ODVd:x)))", -700000000});
  Add({3, 4, clause_v, -2000000000});
  a->candidates[static_cast<std::size_t>(forced)].clause.clauseState = 1;
  a->candidates[static_cast<std::size_t>(Add({5, 6, clause_g, 0}))].clause.clauseState = 1;
  Rank();
  EXPECT_FALSE(chain.Found());
  EXPECT_EQ(chain.elements, Elements({2, 4, 7}));
  EXPECT_EQ(a->candidates[static_cast<std::size_t>(Sorted(3))].start, -1);
  EXPECT_EQ(a->candidates[static_cast<std::size_t>(Sorted(3))].savedStart, 3);
  EXPECT_EQ(SentenceString(), "");
}

// Many ways through a long sentence: the search ends within its step and depth limits.
TEST_F(Ranking, SearchLimits) {
  Sentence(60);
  for (int p = 0; p < 60; ++p) {
    Add({p, p + 1, clause_g, 0});
    if (p + 2 <= 60) Add({p, p + 2, clause_g, 0});
  }
  Rank();
  EXPECT_TRUE(chain.Found());
  EXPECT_LE(chain.elements.size(), 98u);

  Sentence(120);
  for (int p = 0; p < 120; ++p) Add({p, p + 1, clause_g, 0});
  Rank();
  EXPECT_FALSE(chain.Found());
}

// The second of two "g" clauses joined by "in" gets its last type letter: "o" when it goes
// on after a placed link, "m" after a list or placed clause, "s" for any "r" clause.
TEST_F(Ranking, LetterAdjustments) {
  struct row {
    const char* name;
    const char* conjunction;
    int category;
    const char* second;
    char letter;
  } rows[] = {
      {"in", "in", 0, "(-STAg-nbvp-vt-------:(-VEZpv-[2]),(-LOCzv:x))", 'o'},
      {"in before an object clause", "in", 0,
       "(-STAg-nbvp-vt-------:(-VEZpv-[2]),(-ODVd:x),(-LOCzv:x))", '-'},
      {"ali", "ali", 0, "(-STAg-nbvp-vt-------:(-VEZpv-[2]),(-LOCzv:x))", '-'},
      {"after a list", "ter", 12, "(-STAg-nbvp-vt-------:(-VEZpv-[2]),(-PDO:x))", 'm'},
      {"relative", "in", 0, "(-STAr-nbvp-vt-------:(-PDO:x))", 's'},
  };
  for (const row& r : rows) {
    Sentence(4, {"w", "w", r.conjunction, "w"});
    Add({0, 2, "(-STAg-nbvp-vt-------:(-OSB:x))", 0, 0, {}, 0, r.category});
    Add({2, 4, r.second, 0, 0, {}, 0, 0, 1u << 11});
    Rank();
    ASSERT_TRUE(chain.Found()) << r.name;
    EXPECT_EQ(CandidateText(Sorted(1))[20], r.letter) << r.name;
  }
}

}  // namespace
