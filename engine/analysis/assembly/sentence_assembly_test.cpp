#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/assembly/candidate_test_support.hpp"

namespace {

using analysis::assembly_pass;
using candidate_test::candidate_spec;
using D = PrPodatkiBesedila;

constexpr const char* letters16 = "g-nbvp-vt-------";

std::string Clause(const std::string& body, const std::string& letters = letters16) {
  return "(-STA" + letters + ":" + body + ")";
}

struct Assembly : testing::Test, candidate_test::candidate_sentence {
  analysis::candidate_chain chain;

  // The chain as the ranking would give it: `elements` by creation index, sorted already
  // (the candidates are added in sorted order: larger start first).
  void Chain(std::vector<int> elements, std::int64_t best = 0) {
    chain = analysis::candidate_chain{};
    chain.alternatives.fill(-1);
    chain.best = best;
    for (int& e : elements) e = Sorted(e);
    chain.elements = elements;
    for (int j = 0; j < a->candidate_count; ++j)
      a->candidates[static_cast<std::size_t>(j)].order = static_cast<std::uint16_t>(j);
  }
  int Assemble(std::size_t capacity = analysis::assembly_buffer_size) {
    const int counted = a->AssembleSentence(assembly_pass::counting, chain, capacity);
    if (counted != 0) return counted;
    return a->AssembleSentence(assembly_pass::writing, chain, capacity);
  }
  const analysis::segment_record& Seg(int k) { return a->segments[static_cast<std::size_t>(k)]; }
  std::string SegmentString(int k) { return String(Seg(k).analysis); }
  int PovCount(const std::string& s) {
    int n = 0;
    for (std::size_t i = s.find("(-POV:"); i != std::string::npos; i = s.find("(-POV:", i + 1))
      ++n;
    return n;
  }
};

// A one-candidate chain with two same-span alternatives from the ranking: three "(-POV:"
// nodes, "*" before the first and "&" before the others; the alternatives list stops at its
// last entry even when it is full.
TEST_F(Assembly, AlternativesOfAOneCandidateChain) {
  struct row {
    int alternatives;
    const char* expected;
  } rows[] = {
      {2, "*(-POV:(-STC:(-OSB:a)))&(-POV:(-STC:(-OSB:b)))&(-POV:(-STC:(-OSB:c)))"},
      {0, "*(-POV:(-STC:(-OSB:a)))"},
  };
  for (const row& r : rows) {
    Sentence(3);
    Add({0, 3, "(-STC:(-OSB:a))", 30});
    Add({0, 3, "(-STC:(-OSB:b))", 20});
    Add({0, 3, "(-STC:(-OSB:c))", 10});
    Chain({0});
    chain.alternatives[0] = 0;
    for (int k = 1; k <= r.alternatives; ++k) chain.alternatives[static_cast<std::size_t>(k)] = k;
    ASSERT_EQ(Assemble(), 0);
    EXPECT_EQ(SegmentString(0), r.expected) << r.alternatives;
    EXPECT_EQ(Seg(0).analysed, 1);
    EXPECT_EQ(Seg(0).assembly_state, -1);
  }
}

TEST_F(Assembly, TheAlternativesIndexStopsAtNine) {
  Sentence(3);
  for (int k = 0; k < 12; ++k) Add({0, 3, "(-STC:(-OSB:x" + std::to_string(k) + "))", 100 - k});
  Chain({0});
  for (int k = 0; k <= analysis::alternatives_kept; ++k)
    chain.alternatives[static_cast<std::size_t>(k)] = k;
  ASSERT_EQ(Assemble(), 0);
  const std::string s = SegmentString(0);
  EXPECT_EQ(PovCount(s), 10);
  EXPECT_EQ(s.find("x10"), std::string::npos);
}

// Without a complete chain the candidates of the element's span are its alternatives.
TEST_F(Assembly, WithoutAChainTheSameSpanCandidatesAreAlternatives) {
  Sentence(3);
  Add({0, 3, "(-STC:(-OSB:a))", 30});
  Add({0, 3, "(-STC:(-OSB:b))", 20});
  Add({0, 2, "(-STC:(-OSB:c))", 10});
  Chain({0}, analysis::no_chain);
  ASSERT_EQ(Assemble(), 0);
  EXPECT_EQ(SegmentString(0), "*(-POV:(-STC:(-OSB:a)))&(-POV:(-STC:(-OSB:b)))");
}

// A clause of segment 0 that refers to a candidate over segment 2: segment 1 belongs to the
// first group right after its carrier, segment 2 carries the referred clause.
TEST_F(Assembly, ReferencesBecomeSegmentReferences) {
  Sentence(6, {}, {0, 2, 4});
  out.sentence_count = 3;  // segments of earlier sentences
  const int sub = Add({4, 6, Clause("(-OSB:s)", "v-nbvp-vt-------"), 5});
  const int main = Add({0, 6, Clause("(-OSB:m),(-ODVp:(@" + std::to_string(sub) + "))"), 10});
  Chain({main});
  ASSERT_EQ(Assemble(), 0);
  EXPECT_EQ(SegmentString(0),
            "*(-POV:" + Clause("(-OSB:m),(-ODVp:(@" + std::to_string(3 + 1) + ".0))") + ")");
  EXPECT_EQ(Seg(1).assembly_state, 1);
  EXPECT_EQ(Seg(1).analysis, 0);
  EXPECT_EQ(Seg(1).analysed, 1);
  EXPECT_EQ(Seg(2).assembly_state, -1);
  // Inside a GOV or a "v"/"p" dependent node the referred clause gets letter 1 "o".
  EXPECT_EQ(SegmentString(2), "*(-POV:(-STAv-obvp-vt-------:(-OSB:s)))");
  EXPECT_EQ(a->candidates[static_cast<std::size_t>(Sorted(sub))].referrer, Sorted(main));
}

// A list of alternatives is written as one reference per element, the alternative numbers
// counting up; with the alternatives setting 1 only the first element stays.
TEST_F(Assembly, ReferenceListsAndTheAlternativesSetting) {
  for (const int setting : {0, 1}) {
    Sentence(4, {}, {0, 2});
    settings.stage_options[lxt::stage_option_alternatives] = setting;
    const int s1 = Add({2, 4, Clause("(-OSB:p)", "v-nbvp-vt-------"), 5});
    const int s2 = Add({2, 4, Clause("(-OSB:q)", "v-nbvp-vt-------"), 4});
    const int main = Add({0, 4,
                          Clause("(-OSB:m),(-ODVd:(@" + std::to_string(s1) + "," +
                                 std::to_string(s2) + "))"),
                          10});
    Chain({main});
    ASSERT_EQ(Assemble(), 0);
    const std::string expected = setting == 1 ? "(@1.0)" : "(@1.0,1.1)";
    EXPECT_NE(SegmentString(0).find(expected), std::string::npos) << SegmentString(0);
    EXPECT_EQ(PovCount(SegmentString(1)), setting == 1 ? 1 : 2) << SegmentString(1);
  }
}

// Candidates that refer to each other are numbered once each; the walk ends.
TEST_F(Assembly, NumberingRefusesCycles) {
  Sentence(4, {}, {0, 2});
  // Created 0 refers to 1 and 1 back to 0 (and to itself).
  Add({2, 4, Clause("(-ODVp:(@1))", "v-nbvp-vt-------"), 5});
  Add({0, 4, Clause("(-ODVp:(@0)),(-ODVd:(@1))"), 10});
  Chain({1});
  int counter = 1;
  a->NumberCandidate(Sorted(1), counter, '-', '-');
  EXPECT_EQ(counter, 3);
  EXPECT_EQ(a->candidates[static_cast<std::size_t>(Sorted(1))].group, 1);
  EXPECT_EQ(a->candidates[static_cast<std::size_t>(Sorted(0))].group, 2);
  EXPECT_EQ(Assemble(), 0);
  EXPECT_NE(SegmentString(0).find("(@1.0)"), std::string::npos) << SegmentString(0);
}

// A fallback candidate gives no string; the memories forget what they held.
TEST_F(Assembly, FallbackGroupsGetNoString) {
  Sentence(3);
  int kind = 1;
  for (LemmaMemory& m : a->memories) {
    m.Add(kind, "(-SFR:(-DSF:(-JED:(-SAMo:x))))");
    m.Commit();
  }
  const int f = Add({0, 3, "(-STAdio-------------:)", -50000000});
  a->candidates[static_cast<std::size_t>(f)].fallback = 1;
  Chain({f});
  ASSERT_EQ(Assemble(), 0);
  EXPECT_EQ(Seg(0).analysis, 0);
  EXPECT_EQ(Seg(0).analysed, 0);
  for (const LemmaMemory& m : a->memories) EXPECT_EQ(m.count(), 0);
}

// A segment whose start matches no chain element is passed over, and the next segment takes
// the element.
TEST_F(Assembly, UnmatchedSegmentsArePassedOver) {
  Sentence(4, {}, {0, 2});
  const int c = Add({2, 4, "(-STC:(-OSB:a))", 1});
  Chain({c});
  ASSERT_EQ(Assemble(), 0);
  EXPECT_EQ(Seg(0).analysis, 0);
  EXPECT_EQ(SegmentString(1), "*(-POV:(-STC:(-OSB:a)))");
}

// An alternative that does not fit the buffer with 100 bytes to spare is left out, the
// others are still written.
TEST_F(Assembly, AlternativesStayInsideTheBuffer) {
  Sentence(3);
  Add({0, 3, "(-STC:(-OSB:a))", 30});
  Add({0, 3, "(-STC:(-OSB:" + std::string(200, 'b') + "))", 20});
  Add({0, 3, "(-STC:(-OSB:c))", 10});
  Chain({0});
  chain.alternatives = {0, 1, 2, -1, -1, -1, -1, -1, -1, -1};
  ASSERT_EQ(Assemble(250), 0);
  EXPECT_EQ(SegmentString(0), "*(-POV:(-STC:(-OSB:a)))&(-POV:(-STC:(-OSB:c)))");
}

// A relative clause gets the noun phrase its modifier belongs to after its pronoun, without
// the modifier, its tokens elsewhere; a copy that would not fit the buffer is left out.
TEST_F(Assembly, RelativeClausesGetTheirAntecedent) {
  std::string codes = "2";
  for (int k = 0; k < 50; ++k) codes += ",2";
  const std::string relative1 = Clause("(1OSB:(-PRZ:{4d;}[3]<1>)),(*PVD:{1;}[4]<1>)", "r1--------------");
  const std::string relative2 = Clause("(1OSB:(-PRZ:{4d;}[3]<1>)),(*PVD:{1;}[4]<2>)", "r1--------------");
  const std::string antecedent = ",(-ORI:(-SFR:(-DSF:(-JED:(-SAMo:{1;" + codes + "}[/])))))";
  const auto with_antecedent = [&](const std::string& r) {
    const std::string pronoun = "(-PRZ:{4d;}[3]<1>)";
    return r.substr(0, r.find(pronoun) + pronoun.size()) + antecedent +
           r.substr(r.find(pronoun) + pronoun.size());
  };
  std::size_t capacity = analysis::assembly_buffer_size;
  for (const bool tight : {false, true}) {
    Sentence(5, {}, {0, 3});
    const int r1 = Add({3, 5, relative1, 5});
    const int r2 = Add({3, 5, relative2, 4});
    const int main =
        Add({0, 5,
             Clause("(-OSB:(-SFR:(-DSF:(-JED:(-SAMo:{1;" + codes +
                    "}[0])),(-PFR:(-DPF:(-ODVr:(@" + std::to_string(r1) + "," +
                    std::to_string(r2) + ")))))),(*PVD:{1;}[1]<1>)"),
             10});
    Chain({main});
    ASSERT_EQ(Assemble(capacity), 0);
    ASSERT_NE(Seg(0).analysis, 0);
    const std::string first = "*(-POV:" + with_antecedent(relative1) + ")";
    const std::string second = tight ? relative2 : with_antecedent(relative2);
    EXPECT_EQ(SegmentString(1), first + "&(-POV:" + second + ")") << tight;
    // Room for the second alternative with its 100 bytes to spare, not for its antecedent.
    capacity = first.size() + relative2.size() + 110;
  }
}

// A token list naming a token outside the sentence ends the writing pass with -1.
TEST_F(Assembly, CodeGroupsOutsideTheSentenceFail) {
  Sentence(3);
  Add({0, 3, "(-STC:(-OSB:{1;2a}[99]<1>))", 1});
  Chain({0});
  EXPECT_EQ(a->AssembleSentence(assembly_pass::counting, chain), 0);
  EXPECT_EQ(a->AssembleSentence(assembly_pass::writing, chain), -1);
}

// The first code of a word's code group becomes its token's chosen lexicon code when the
// chosen reading has it; a token whose code an earlier group set keeps it.
TEST_F(Assembly, ChosenLexiconCodes) {
  Sentence(3);
  b->data.readings()[0].set_codes(std::vector<std::uint32_t>{0x2a, 0x2b});
  b->data.readings()[1].set_codes(std::vector<std::uint32_t>{0x2c});
  b->data.token(D::token_chosen_code)[1] = 0x77;
  Add({0, 3, "(-STC:(-OSB:{1;2b,2a}[0]<1>),(-PR4:{1;2c}[1]<1>),(-PR3:{1;2d}[2]<1>))", 1});
  Chain({0});
  ASSERT_EQ(Assemble(), 0);
  const auto code = b->data.token(D::token_chosen_code);
  EXPECT_EQ(code[0], 0x2b);
  EXPECT_EQ(code[1], 0x77);
  EXPECT_EQ(code[2], 0);
}

// A pronoun whose remembered phrase makes the clause score too low keeps the clause exactly
// as it was; a phrase whose head is already in the clause is not inserted.
TEST_F(Assembly, PronounsFilledFromTheMemoryOnlyWhenTheClauseStillScores) {
  const std::string remembered = "(-SFR:(-DSF:(-JED:(-SAMo:{5;6}[9]))))";
  const std::string pronoun = "(-PR4:(-SFR:(-DSF:(-JED:(-OSZo---:{3;}[1]<1>)))))";
  const std::string rows[] = {
      pronoun + ",(*PVD:{1;}[2]<1>)",
      pronoun + ",(-PR3:(-SFR:(-DSF:(-JED:(-SAMo:{5;7}[0]))))),(*PVD:{1;}[2]<1>)",
  };
  for (const std::string& body : rows) {
    Sentence(3);
    int kind = 0;
    a->memories[0].Add(kind, remembered.c_str());
    a->memories[0].Commit();
    Add({0, 3, Clause(body), 1});
    Chain({0});
    ASSERT_EQ(Assemble(), 0);
    EXPECT_EQ(SegmentString(0), "*(-POV:" + Clause(body) + ")");
    // The pronoun's phrase is remembered in its turn.
    EXPECT_GT(a->memories[0].count(), 1);
  }
}

}  // namespace
