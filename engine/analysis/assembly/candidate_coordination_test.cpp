#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/analysis/assembly/candidate_test_support.hpp"

namespace {

using candidate_test::candidate_spec;

constexpr std::uint32_t joined_clause = 1u << 11;  // the flag-word bit of a joined clause
constexpr const char* object_clause = "(-STAdi-bvp-vt-------:(-PDO:x))";

struct Coordination : testing::Test, candidate_test::candidate_sentence {
  // The node strings of the chart items and their scores.
  std::map<std::string, std::int64_t> Items() const {
    std::map<std::string, std::int64_t> items;
    for (int i = 1; i < a->chart_item_count; ++i)
      items[a->ChartNode(i)] = a->chart_items[static_cast<std::size_t>(i)].score;
    return items;
  }
  bool HasItem(const std::string& node) const { return Items().contains(node); }
  int Group(int i) const { return a->candidates[static_cast<std::size_t>(i)].group; }
  void Coordinate() { a->CoordinateCandidates(0, a->candidate_count); }
};

// A 12-letter agreement code: the gender set, then number, case and person letters.
std::array<char, 12> Code(char gender, const char* rest) {
  std::array<char, 12> c{};
  c[0] = gender;
  for (std::size_t k = 0; rest[k] != 0 && k + 1 < c.size(); ++k) c[k + 1] = rest[k];
  return c;
}

TEST(CompareCoordinationTexts, Agreement) {
  struct row {
    std::array<char, 12> a, b;
    int agree;
  } rows[] = {
      {Code(1, "e-t"), Code(3, "e-t"), 1},  // genders share a bit
      {Code(1, "e-t"), Code(2, "e-t"), 0},  // they do not
      {Code(0, "e-t"), Code(2, "d-t"), 0},  // numbers differ
      {Code(0, "--p"), Code(2, "d-t"), 0},  // persons differ
      {Code(0, "---"), Code(2, "d-t"), 1},  // nothing set on one side
  };
  for (const row& r : rows) {
    EXPECT_EQ(CompareCoordinationTexts(r.a.data(), r.b.data()), r.agree);
    EXPECT_EQ(CompareCoordinationTexts(r.b.data(), r.a.data()), r.agree);
  }
}

// Which clauses may be elements of which kinds, and the kind letter they share.
TEST_F(Coordination, KindTests) {
  Sentence(6, {"(", "w", "w", "w", "w", ")"});
  struct row {
    const char* text;
    int kind;
    char letter_in;
    int continuation;
    int pass;
    char letter_out;
    std::uint8_t conjunction = 0;
    std::array<char, 3> flags{};
    int end = 3;
  } rows[] = {
      {"(-STAdi-bvp-vt-------:)", 0, 0, 0, 1, 0},
      {"(-STAdn-bvp-vt-------:)", 0, 0, 0, 0, 0},
      {"(-STAgi-bvp-vt-------:)", 1, 0, 0, 0, 0},
      {"(-STAgi-bvp-vt-------:)", 1, 0, 0, 1, 0, 1},
      {"(-STCgi-bvp-vt-------:(-VPRp))", 1, 0, 0, 1, 0},
      {"(-STAdn-bvp-vt-------:)", 2, 0, 0, 1, 'n'},
      {"(-STAdn-bvp-vt-------:)", 2, 'i', 0, 0, 'i'},
      {"(-STAdq-bvp-vt-------:)", 2, 0, 0, 0, 0},
      {"(-STAdn-b---t--------:)", 2, 0, 0, 0, 0},
      {"(-STAdn-bvp-vt-------:)", 2, 0, 0, 0, 0, 0, {0, 0, 'j'}},
      {"(-STAdn-bvp-vt-------:)", 2, 'n', 1, 1, 'n'},
      {"(-STAdn-bvp-vt-------:(-LOCzo:x))", 2, 'n', 1, 0, 'n'},
      {"(-STAdq-nvp-vt-------:)", 3, 0, 0, 1, 'q'},
      {"(-STAdy-nvp-vt-------:)", 3, 'q', 0, 0, 'q'},
      {"(-STAdn-nvp-vt-------:)", 3, 0, 0, 0, 0},
      {"(-STAj--nvp-vt-------:)", 4, 'x', 0, 1, 0},
      {"(-STAr--nvp-vt-------:)", 5, 0, 0, 1, 0},
      {"(-STAo--nvp-vt-------:)", 6, 0, 0, 1, 0},
      {"(-STAo--nvp-vt-------:)", 7, 0, 0, 1, 0},
      {"(-STAg-onvp-vt-------:)", 8, 0, 0, 1, 0},
      {"(-STAg-nnvp-vt-------:)", 8, 0, 0, 0, 0},
      {"(-STAg-nnvp-vt-------:)", 9, 0, 0, 1, 0, 0, {}, 6},
      {"(-STAg-nnvp-vt-------:)", 9, 0, 0, 0, 0, 0, {}, 5},
  };
  for (const row& r : rows) {
    a->candidate_count = 0;
    const int c = Add({0, r.end, r.text, 0, 0, r.flags});
    a->candidates[0].clause.conjunctionPresent = r.conjunction;
    char letter = r.letter_in;
    EXPECT_EQ(a->TestCoordinationKind(c, r.kind, letter, r.continuation), r.pass)
        << r.text << " kind " << r.kind;
    EXPECT_EQ(letter, r.letter_out) << r.text << " kind " << r.kind;
  }
}

TEST_F(Coordination, SubjectLetters) {
  Sentence(3);
  struct row {
    const char* text;
    analysis::subject_letters expected;
  } rows[] = {
      {"(-STAr-:(-PRZem))", {'m', 'e', 0}},
      {"(-STAr1:(1OSB:x))", {'z', 'd', 't'}},
      {"(-STAr3:(3PRD:x))", {'s', 'm', 'p'}},
      {"(-STAr2:(2PR4:x))", {'s', 'm', 'p'}},
      {"(-STAr2:(2PR2:(-SFR:(-DSF:(-OSZ-mzt)))))", {'z', 'm', 't'}},
      {"(-STAr2:(2DST:x),(2PR3:(-OSZ-dst)))", {'s', 'd', 't'}},
      {"(-STAr2:(2DPR:x),(2PR3:(-OSZ-dst)))", {0, 0, 0}},
      {"(-STAr-:(-OSB:x))", {0, 0, 0}},
  };
  for (const row& r : rows) {
    a->candidate_count = 0;
    const int c = Add({0, 3, r.text});
    a->candidates[0].clause.agreement = {2, 'd', 0, 't'};
    a->candidates[0].clause.agreement3 = {4, 'm', 0, 'p'};
    const analysis::subject_letters s = a->ReadSubjectLetters(c);
    EXPECT_EQ(s.gender, r.expected.gender) << r.text;
    EXPECT_EQ(s.number, r.expected.number) << r.text;
    EXPECT_EQ(s.person, r.expected.person) << r.text;
  }
}

// A head with two alternatives of its span lists them and marks them joined; they never
// become heads themselves. Bracketed clauses list no alternatives.
TEST_F(Coordination, SameSpanAlternatives) {
  Sentence(3);
  Add({0, 3, object_clause, 5});
  Add({0, 3, object_clause, 4});
  Add({0, 3, object_clause, 3});
  Add({0, 3, object_clause, 3, 0, {'x'}});  // another key
  Coordinate();
  EXPECT_TRUE(HasItem("(-ODVp:(@0,1,2))"));
  EXPECT_FALSE(HasItem("(-ODVp:(@1,2))"));
  EXPECT_TRUE(HasItem("(-ODVp:(@3))"));
  EXPECT_EQ(Group(1) & 1, 1);
  EXPECT_EQ(Group(2) & 1, 1);
  EXPECT_EQ(Group(0) & 1, 0);

  Sentence(5, {"(", "w", "w", "w", ")"});
  Add({0, 5, "(-STAg-nbvp-vt-------:(-PDO:x))", 5});
  Add({0, 5, "(-STAg-nbvp-vt-------:(-PDO:x))", 4});
  Coordinate();
  EXPECT_TRUE(HasItem("(-KOM:(-ODVk:(@0)))"));
  EXPECT_FALSE(HasItem("(-KOM:(-ODVk:(@1)))"));
}

// Continuations start where the last element ends and carry the joined bit or a placed
// link; the second continuation tried at one depth starts 100,000,000 lower.
TEST_F(Coordination, Continuations) {
  Sentence(6);
  Add({0, 2, object_clause, 5});
  Add({2, 4, object_clause, 7, 0, {}, 0, 0, joined_clause});
  Add({2, 4, object_clause, 9, 0, {'x'}, 0, 0, joined_clause});
  Add({2, 4, object_clause, 11, 0, {'y'}});                    // neither joined nor placed
  Add({3, 6, object_clause, 13, 0, {}, 0, 0, joined_clause});  // starts elsewhere
  Coordinate();
  const auto items = Items();
  ASSERT_TRUE(items.contains("(-ODVp:(@0),(-ODVp:(@1)))"));
  ASSERT_TRUE(items.contains("(-ODVp:(@0),(-ODVp:(@2)))"));
  EXPECT_FALSE(items.contains("(-ODVp:(@0),(-ODVp:(@3)))"));
  EXPECT_FALSE(items.contains("(-ODVp:(@0),(-ODVp:(@4)))"));
  EXPECT_EQ(items.at("(-ODVp:(@0),(-ODVp:(@2)))") - items.at("(-ODVp:(@0),(-ODVp:(@1)))"),
            9 - 7 - 100000000);
}

// Element limits: "o" clauses pair up at most (or stay alone), object clauses go on to five
// elements and no further. A joined "o" clause ends a pair; a merely placed one does not.
TEST_F(Coordination, ElementLimits) {
  Sentence(8);
  for (int p = 0; p < 7; ++p) {
    for (const char* s : {"(-STAo--nvp-vt-------:(-LOCzv:x))", "(-STAdi-bvp-vt-------:(-PDO:x))"}) {
      Add({p, p + 1, s});
      Add({p, p + 1, s, 0, 0, {'j'}, 0, 0, joined_clause});
    }
  }
  a->CoordinateCandidates(0, a->candidate_count);
  std::map<std::string, int> longest;
  for (const auto& [node, score] : Items()) {
    int elements = 0;
    for (std::size_t k = node.find("(@"); k != std::string::npos; k = node.find("(@", k + 1))
      ++elements;
    EXPECT_EQ(std::count(node.begin(), node.end(), '('), std::count(node.begin(), node.end(), ')'))
        << node;
    int& l = longest[node.substr(0, 6)];
    l = std::max(l, elements);
  }
  EXPECT_EQ(longest["(-ODVo"], 2);
  EXPECT_EQ(longest["(-ODVp"], 5);
  EXPECT_EQ(longest["(-PDOi"], 5);
}

}  // namespace
