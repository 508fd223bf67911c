// Clause combination on hand-made phrase records: valency frame binding, the finite verb
// group rules and the search that joins them into clauses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/clauses/clause_search.hpp"
#include "engine/analysis/phrases/phrase_test_support.hpp"

namespace {

using analysis::phrase_category;
using analysis::PhraseRecord;
using analysis_test::token_spec;

// The analysis with the clauses combination finishes noted instead of typed.
class noting_analysis : public PrAnalizaSL {
 public:
  using PrAnalizaSL::PrAnalizaSL;
  int TypeClause(ClauseCandidate* c) override {
    texts.emplace_back(c->text, c->textLength);
    return 0;
  }
  std::vector<std::string> texts;
};

// "Janez bere knjigo ." with a GOS record on the verb whose frame has a subject and an
// object slot, unless the test sets its own.
struct sentence {
  lxt::engine_settings settings;
  phrase_test::group_collection collection{&settings};
  std::unique_ptr<analysis_test::block> b;
  std::unique_ptr<noting_analysis> a;
  ClauseCandidate c;

  explicit sentence(std::vector<token_spec> tokens = {{"Janez", {{"Somei"}}},
                                                      {"bere", {{"Ggnste", 500, 1, {500}}}},
                                                      {"knjigo", {{"Sozet"}}},
                                                      {".", {{"U"}}, 1}}) {
    b = std::make_unique<analysis_test::block>(collection,
                                               std::vector<std::vector<token_spec>>{tokens});
    a = std::make_unique<noting_analysis>(&collection);
    a->SetSentence(b->text.c_str(), &b->data, 0, static_cast<int>(tokens.size()));
    a->segment_desc = analysis::segment_descriptor{};
    a->segment_desc.end = static_cast<int>(tokens.size()) - 1;
    a->segment_desc.first_record.fill(0);
    a->scorer = std::make_unique<PrAnalizaOcenjevalnik>(a.get());
    c.text = a->segment_desc.clause_text.data();
    c.governorFrame = &a->segment_desc.verb_forms[0];
    c.frame2 = &a->segment_desc.verb_forms[1];
    c.frame3 = &a->segment_desc.verb_forms[2];
  }

  // Adds a one-word record at `position` (records must come in position order).
  PhraseRecord& Record(int position, phrase_category category, const char* agreement,
                       const char* descriptor) {
    PhraseRecord r;
    r.start = position;
    r.wordCount = r.tokenCount = 1;
    r.category = static_cast<std::uint8_t>(category);
    std::copy_n(agreement, 12, r.features.begin());
    std::copy_n(descriptor, 8, r.features.begin() + 12);
    for (char& f : r.features)
      if (f == '.') f = 0;
    r.readings.fill(-1);
    r.readings[0] = b->data.token(PrPodatkiBesedila::token_first_reading)[position];
    const int index = a->phrase_record_count++;
    a->phrase_records[static_cast<std::size_t>(index)] = r;
    // The first record at or after each position.
    for (int p = analysis::segment_descriptor::positions - 1, k = a->phrase_record_count; p >= 0;
         --p) {
      while (k > 0 && a->phrase_records[static_cast<std::size_t>(k - 1)].start >= p) --k;
      a->segment_desc.first_record[static_cast<std::size_t>(p)] = static_cast<std::int16_t>(k);
    }
    return a->phrase_records[static_cast<std::size_t>(index)];
  }

  static PrFrame Frame(std::initializer_list<int> categories) {
    PrFrame f;
    f.lemmaCode = 500;
    for (const int k : categories) {
      const auto i = static_cast<std::size_t>(f.slotCount++);
      f.slotCategory[i] = static_cast<std::uint8_t>(k);
      f.slotNumber[i] = static_cast<std::uint8_t>(i);
    }
    return f;
  }
  PhraseRecord& Verb(const PrFrame& frame) {
    PhraseRecord& r = Record(1, phrase_category::GOS,
                             "\x01"
                             "e\x01t........",
                             "ns------");
    r.hasFrame = 1;
    r.frame = frame;
    return r;
  }
  int VerbReading() const { return b->data.token(PrPodatkiBesedila::token_first_reading)[1]; }
};

TEST(FrameBinding, SubjectAndObjectSlotsLeaveTheirRolesOpen) {
  sentence s;
  s.Verb(sentence::Frame({1, 5}));
  ASSERT_EQ(s.a->BindFrame(s.VerbReading(), &s.c, 0, 0), 0);
  EXPECT_EQ(s.c.governorIndex, 1);
  EXPECT_EQ(s.c.governorFrame->slotCount, 2);
  EXPECT_EQ(s.c.governorFrame->slotCategory[1], 5);
  // The object slot takes bits 3 and 9 from the valence; the subject slot keeps it a clause
  // with a subject.
  EXPECT_EQ(s.c.extraBits, 0xD1F7);
  EXPECT_TRUE(clauses::Has(s.c.stateBits, 3));
  EXPECT_FALSE(clauses::Has(s.c.presenceBits, 10));
  // The governor slot is taken now.
  EXPECT_EQ(s.a->BindFrame(s.VerbReading(), &s.c, 0, 0), -1);
}

TEST(FrameBinding, ConflictsAndSubjectlessFrames) {
  {
    sentence s;  // a role the clause already holds
    s.Verb(sentence::Frame({1, 5}));
    s.c.presenceBits = 1;
    EXPECT_EQ(s.a->BindFrame(s.VerbReading(), &s.c, 0, 0), 1);
  }
  {
    sentence s;  // no subject slot: third person singular neuter only
    s.Verb(sentence::Frame({5})).features[0] = 4;
    ASSERT_EQ(s.a->BindFrame(s.VerbReading(), &s.c, 0, 0), 0);
    EXPECT_TRUE(clauses::Has(s.c.presenceBits, 10));
  }
  {
    sentence s;
    s.Verb(sentence::Frame({5})).features[0] = 4;
    s.c.agreement[1] = 'm';  // a plural clause cannot be subjectless
    EXPECT_EQ(s.a->BindFrame(s.VerbReading(), &s.c, 0, 0), 1);
  }
  {
    sentence s;  // a masculine verb form cannot be subjectless
    s.Verb(sentence::Frame({5}));
    EXPECT_EQ(s.a->BindFrame(s.VerbReading(), &s.c, 0, 0), 1);
  }
  {
    sentence s;  // a slot category outside the walk's list changes nothing
    s.Verb(sentence::Frame({1, 99}));
    EXPECT_EQ(s.a->BindFrame(s.VerbReading(), &s.c, 0, 0), 0);
  }
}

TEST(Combination, AFiniteVerbMakesAClause) {
  sentence s;
  s.Verb(sentence::Frame({1}));
  s.a->segment_desc.end = 2;
  s.a->CombineClauses(1, 1, &s.c);
  // Once as it stands and once with its lead verb taken as the clause's role.
  ASSERT_EQ(s.a->texts.size(), 2u);
  EXPECT_EQ(s.a->texts[0].rfind("(0PVD:(-GGL:", 0), 0u) << s.a->texts[0];
  EXPECT_EQ(s.a->texts[0], s.a->texts[1]);
  EXPECT_EQ(s.a->overflow, 0);
}

TEST(Combination, TwoFiniteVerbsWithoutAJoiningWordAreRefused) {
  sentence s({{"bere", {{"Ggnste", 500, 1, {500}}}},
              {"piše", {{"Ggnste", 500, 1, {500}}}},
              {".", {{"U"}}, 1}});
  for (int p : {0, 1}) {
    PhraseRecord& r = s.Record(p, phrase_category::GOS,
                               "\x01"
                               "e\x01t........",
                               "ns------");
    r.hasFrame = 1;
    r.frame = sentence::Frame({1});
  }
  s.a->segment_desc.end = 2;
  s.a->CombineClauses(0, 0, &s.c);
  EXPECT_TRUE(s.a->texts.empty()) << s.a->texts.front();
}

TEST(Combination, AStateOutsideTheTableRefusesTheStep) {
  sentence s;
  s.Verb(sentence::Frame({1}));
  s.a->segment_desc.end = 2;
  s.c.clauseState = 150;
  s.a->CombineClauses(1, 1, &s.c);
  EXPECT_TRUE(s.a->texts.empty());
  EXPECT_FALSE(clauses::StateStep(s.c, 7));
}

TEST(Combination, TheBudgetsStopTheSearch) {
  const struct {
    int steps, calls, phrase_scores, clause_scores;
  } rows[] = {{200000, 0, 0, 0}, {0, 0, 20000, 0}, {0, 1650000, 0, 0}, {0, 0, 0, 165000}};
  for (const auto& r : rows) {
    sentence s;
    s.Verb(sentence::Frame({1}));
    s.a->segment_desc.end = 2;
    s.a->combine_steps = r.steps;
    s.a->combine_calls = r.calls;
    s.a->phrase_score_count = r.phrase_scores;
    s.a->clause_score_count = r.clause_scores;
    s.a->CombineClauses(1, 1, &s.c);
    EXPECT_TRUE(s.a->texts.empty());
    EXPECT_EQ(s.a->clause_search.budgetExhausted, 1);
  }
}

TEST(Combination, TheTextLimitSetsOverflow) {
  sentence s;
  s.Verb(sentence::Frame({1}));
  s.c.textLength = analysis::clause_text_size - 3;
  std::fill_n(s.c.text, s.c.textLength, 'x');
  s.a->segment_desc.end = 2;
  s.a->CombineClauses(1, 1, &s.c);
  EXPECT_TRUE(s.a->texts.empty());
  EXPECT_EQ(s.a->overflow, 1);
}

}  // namespace
