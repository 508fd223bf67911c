// Clause combination on hand-made phrase records: valency frame binding, the finite verb
// group rules and the search that joins them into clauses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <utility>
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
    if (answer > 0 && clause_result_count >= 0 &&
        static_cast<std::size_t>(clause_result_count) < clause_results.size()) {
      analysis::ClauseResult& r = clause_results[static_cast<std::size_t>(clause_result_count++)];
      const std::string text = "(-STAlxnbp--tt-------:" + texts.back() + ")";
      std::memcpy(r.text.data(), text.c_str(), text.size() + 1);
      r.score = 100;
    }
    return answer;
  }
  std::vector<std::string> texts;
  int answer = 0;  // > 0: every clause is filed with its text under a type node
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

// A clause may end wherever a segment ends, at a firm end (a comma, a conjunction) as well
// as at a boundary the next segment may continue past; it also goes on past that end.
TEST(Combination, AClauseEndsAtEverySegmentEndAndGoesOn) {
  for (const int continuation : {0, 1}) {
    sentence s;
    s.Verb(sentence::Frame({1, 5}));
    s.Record(2, phrase_category::LOC, "............", "kp------");
    s.a->segment_desc.end = 3;
    s.a->segment_desc.segment_starts[2] = 2;
    s.a->segment_desc.continuation[2] = static_cast<std::uint8_t>(continuation);
    s.a->CombineClauses(1, 1, &s.c);
    bool at_the_end = false, past_it = false;
    for (const std::string& t : s.a->texts) {
      at_the_end = at_the_end || (t.find("[1]") != std::string::npos &&
                                  t.find("[2]") == std::string::npos);
      past_it = past_it || t.find("[2]") != std::string::npos;
    }
    EXPECT_TRUE(at_the_end) << continuation << ": " << ::testing::PrintToString(s.a->texts);
    EXPECT_TRUE(past_it) << continuation << ": " << ::testing::PrintToString(s.a->texts);
  }
}

// A position with no record of its own ends the search there, also at the part's last
// position: the records of the position after it are not tried in its place.
TEST(Combination, APositionWithoutRecordsEndsTheSearch) {
  sentence s;
  s.Verb(sentence::Frame({1}));
  s.Record(3, phrase_category::LOC, "............", "kp------");
  s.a->segments.assign(3, analysis::segment_record{});
  for (const auto [k, start, end] : {std::tuple{0, 0, 1}, {1, 1, 3}, {2, 3, 4}}) {
    s.a->segments[static_cast<std::size_t>(k)].start = start;
    s.a->segments[static_cast<std::size_t>(k)].end = end;
  }
  s.a->segment_count = 3;
  s.a->segment_desc.start = 1;
  s.a->segment_desc.end = 3;
  s.a->answer = 1;
  s.a->CombineClauses(1, 1, &s.c);
  for (const std::string& t : s.a->texts) EXPECT_EQ(t.find("[3]"), std::string::npos) << t;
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

// A candidate that continues a context clause gets the carried subject (and predicate) first;
// the texts start with what the continuation wrote, before the verb's own node.
TEST(Combination, TheContextClauseIsContinued) {
  const struct {
    const char* name;
    const char* conjunction;
    const char* subject;
    const char* agreement;  // carried: letters 0, 1, 3
    std::string text;
    std::int64_t score;  // of the first finished text, before the verb's own score
  } cases[] = {
      {"carried noun subject", "VEZod", nullptr,
       "\x01"
       "e.t",
       ",(-OSB:(-SFR:(-DSF:(-JED:(-NOZnemt:[/])))))", 1'000},
      {"person not known", "VEZod", nullptr,
       "\x01"
       "e..",
       ",(-OSB:(-SFR:(-DSF:(-JED:(-NOZnem-:[/])))))", 1'000 - 100},
      {"pronoun subject copied", "VEZod", "(-SFR:(-DSF:(-JED:(-SAZeem:[3])))),x",
       "\x01"
       "e.t",
       ",(-OSB:(-SFR:(-DSF:(-JED:(-SAZeem:[/])))))", 1'000 - 10'000'000},
      {"subject text kept as origin", "VEZod", "(-SFR:(-DSF:(-JED:(-SAMe:[0]))))",
       "\x01"
       "e.t",
       ",(-OSB:(-SFR:(-DSF:(-JED:(-NOZnemt:[/]),(-ORI:(-SFR:(-DSF:(-JED:(-SAMe:[/])))))))))",
       1'000},
      {"no carried subject after VEZor", "VEZor", nullptr,
       "\x01"
       "e.t",
       "", 1'000},
  };
  for (const auto& k : cases) {
    sentence s;
    s.Verb(sentence::Frame({1}));
    s.a->segment_desc.end = 2;
    for (int i = 0; i < 4; ++i)
      s.a->segment_desc.group_agreement[static_cast<std::size_t>(i)] =
          k.agreement[i] == '.' ? 0 : k.agreement[i];
    ClauseContext context;
    context.conjunction = k.conjunction;
    context.subjectText = k.subject;
    s.c.context = &context;
    s.c.pending = 1;
    std::memcpy(s.c.text, "(-VEZod:[0])", 12);
    s.c.textLength = 12;
    s.a->CombineClauses(1, 1, &s.c);
    ASSERT_FALSE(s.a->texts.empty()) << k.name;
    const std::string expected = "(-VEZod:[0])" + k.text + ",(0PVD:(-GGL:";
    EXPECT_EQ(s.a->texts[0].rfind(expected, 0), 0u) << k.name << ": " << s.a->texts[0];
    EXPECT_EQ(s.c.pending & 1, 0) << k.name;
  }
}

// A context whose predicate is wanted again repeats it after the subject; with the reflexive
// bits the clause is tried once more with only a carried subject.
TEST(Combination, TheContextPredicateAndReflexiveAreCarried) {
  sentence s;
  s.Verb(sentence::Frame({1}));
  s.a->segment_desc.end = 2;
  ClauseContext context;
  context.conjunction = "VEZod";
  context.groupLetterWanted = 'r';
  context.predicateText = "(*PVD:(-GPO:[7])),rest";
  context.gseBits = 1;
  s.c.context = &context;
  s.c.pending = 1;
  s.a->CombineClauses(1, 1, &s.c);
  bool predicate = false, reflexive = false;
  for (const std::string& t : s.a->texts) {
    predicate = predicate ||
                t.rfind("(-OSB:(-SFR:(-DSF:(-JED:(-NOZn---:[/]))))),(*PVD:(-GPO:[/]))", 0) == 0;
    reflexive = reflexive || t.rfind("(-OSB:(-SFR:(-DSF:(-JED:(-NOZn---:[/]))))),(0PVD", 0) == 0;
  }
  EXPECT_TRUE(predicate) << ::testing::PrintToString(s.a->texts);
  EXPECT_TRUE(reflexive) << ::testing::PrintToString(s.a->texts);
}

// Interchangeable chart items that begin with one record are attached once, as one node in
// chart item 0, which is given back afterwards.
TEST(Combination, InterchangeableChartItemsAttachAsOneGroup) {
  sentence s;
  PhraseRecord& noun = s.Record(0, phrase_category::JED,
                                "\x01"
                                "e\x01.........",
                                "--------");
  noun.flags = 1;  // attached only through its chart items
  s.Verb(sentence::Frame({1}));
  s.a->segment_desc.end = 2;
  s.a->chart_item_count = 1;
  s.a->phrase_cells.assign(100, -1);
  s.a->phrase_cells_used = 1;
  const char* node = "(-SFR:(-DSF:(-JED:(-SAMe:[0]))))";
  for (int n = 0; n < 4; ++n) {
    analysis::ChartItem it;
    it.start = 0;
    it.end = it.last = 1;
    it.cellOffset = s.a->phrase_cells_used;
    s.a->phrase_cells[static_cast<std::size_t>(s.a->phrase_cells_used++)] = 0;
    it.elements = 1;
    it.features[0] = 1;
    it.features[1] = 'e';
    it.features[2] = 1;
    it.kind = 1;  // an attachable nominal phrase
    it.flag2 = 2;
    it.flagWord = 2;
    it.itemFlags = n == 3 ? 0 : (n == 0 ? 0x05 : 0x01);  // three members, the first leads
    it.nodeOffset = s.a->node_pool_used;
    std::memcpy(s.a->node_pool.data() + s.a->node_pool_used, node, std::strlen(node) + 1);
    s.a->node_pool_used += static_cast<int>(std::strlen(node)) + 1;
    s.a->chart_items[static_cast<std::size_t>(s.a->chart_item_count++)] = it;
  }
  s.a->first_item[0] = 1;
  const analysis::ChartItem before = s.a->chart_items[0];
  const std::string pool_before(s.a->node_pool.data() + 1, 20);
  s.a->CombineClauses(0, 0, &s.c);
  bool group = false, single = false;
  for (const std::string& t : s.a->texts) {
    group = group || t.find("(-#1#2#3)") != std::string::npos;
    single = single || t.find(node) != std::string::npos;
  }
  EXPECT_TRUE(group) << ::testing::PrintToString(s.a->texts);
  EXPECT_TRUE(single) << ::testing::PrintToString(s.a->texts);
  EXPECT_EQ(s.a->chart_items[0].nodeOffset, before.nodeOffset);
  EXPECT_EQ(std::string(s.a->node_pool.data() + 1, 20), pool_before);
}

// The items of a position by the record in their first cell, IGR items without one apart;
// a stored item or a changed cell is seen at the next look.
TEST(Combination, ChartItemsAreFoundByTheRecordTheyBeginWith) {
  sentence s;
  s.a->chart_item_count = 1;
  s.a->phrase_cells.assign(100, -1);
  s.a->phrase_cells_used = 1;
  const auto add = [&s](int start, int record, phrase_category category) {
    analysis::ChartItem it;
    it.start = start;
    it.end = it.last = start + 1;
    it.category = static_cast<std::uint8_t>(category);
    it.cellOffset = s.a->phrase_cells_used;
    s.a->phrase_cells[static_cast<std::size_t>(s.a->phrase_cells_used++)] =
        static_cast<std::int16_t>(record);
    s.a->chart_items[static_cast<std::size_t>(s.a->chart_item_count++)] = it;
  };
  s.a->first_item[0] = 1;
  add(0, 1, phrase_category::JED);
  add(0, 0, phrase_category::JED);
  add(0, -1, phrase_category::IGR);
  add(0, 0, phrase_category::JED);
  add(0, -1, phrase_category::JED);
  add(1, 0, phrase_category::JED);  // another position
  using pairs = std::vector<std::pair<int, int>>;
  const PrAnaliza1::record_items* index = &s.a->ItemsByRecord(0);
  EXPECT_EQ(index->by_record, (pairs{{-1, 5}, {0, 2}, {0, 4}, {1, 1}}));
  EXPECT_EQ(index->any_record, std::vector<int>{3});

  s.a->phrase_cells[static_cast<std::size_t>(s.a->chart_items[4].cellOffset)] = 1;
  ++s.a->chart_version;  // as storing an item does
  index = &s.a->ItemsByRecord(0);
  EXPECT_EQ(index->by_record, (pairs{{-1, 5}, {0, 2}, {1, 1}, {1, 4}}));

  s.a->chart_items[6].start = 0;  // the item of position 1 joins position 0's run
  add(0, 0, phrase_category::JED);
  s.a->first_item[0] = 2;
  index = &s.a->ItemsByRecord(0);
  EXPECT_EQ(index->by_record, (pairs{{-1, 5}, {0, 2}, {0, 6}, {0, 7}, {1, 4}}));
}

// R6 and R7 of the admission: a clause of nominal pieces only goes on while a verb whose frame
// wants an object may still come; a clause with its predicate stops at a position where
// every phrase is a GDE group, unless a boundary or the part's end lies there.
TEST(Combination, AdmissionWaitsForAFrameSlotAndStopsBeforeGdeOnlyPositions) {
  sentence s;
  s.a->segment_desc.end = 3;
  s.a->segments.assign(1, analysis::segment_record{});
  s.a->segments[0].end = 3;
  s.a->segment_count = 1;
  s.a->segment_desc.segment_of.fill(0);
  const struct {
    const char* name;
    void (*set)(PrAnaliza1&, ClauseCandidate&);
    bool admitted;
  } rows[] = {
      {"nominal, no verb slot ahead", [](PrAnaliza1&, ClauseCandidate& c) { c.presenceBits = 1; },
       false},
      {"nominal, an object slot ahead",
       [](PrAnaliza1& a, ClauseCandidate& c) {
         c.presenceBits = 1;
         a.clause_start_facts.verbObjectSlot = 2;
       },
       true},
      {"nominal inside a construction",
       [](PrAnaliza1&, ClauseCandidate& c) {
         c.presenceBits = 1;
         c.clauseState = 1;
       },
       true},
      {"predicate before a GDE-only position",
       [](PrAnaliza1& a, ClauseCandidate& c) {
         c.predicateMark = 1;
         a.segments[0].gde_mark = 1;
       },
       false},
      {"predicate at a segment's end",
       [](PrAnaliza1& a, ClauseCandidate& c) {
         c.predicateMark = 1;
         a.segments[0].gde_mark = 1;
         a.segment_desc.segment_starts[1] = 2;
       },
       true},
      {"no predicate yet", [](PrAnaliza1& a, ClauseCandidate&) { a.segments[0].gde_mark = 1; },
       true},
  };
  for (const auto& r : rows) {
    ClauseCandidate c = s.c;
    s.a->clause_start_facts = {};
    s.a->segments[0].gde_mark = 0;
    s.a->segment_desc.segment_starts.fill(0);
    r.set(*s.a, c);
    EXPECT_EQ(clauses::Admitted(*s.a, c, 1), r.admitted) << r.name;
  }
}

// An open construction whose row closes it is typed as an embedded clause ending at the
// position and filed as a chart constituent: its node is the clause without the type node,
// its category follows the row's class and the participle kind, and the record that opened
// it is marked. A row without columns then ends the search.
TEST(Combination, AClosedConstructionBecomesAChartConstituent) {
  const struct {
    const char* name;
    int state;
    std::uint8_t ig_kind;
    int category;
    std::int64_t score;
    std::uint8_t record_flags;
  } rows[] = {
      {"participle", 50, 1, 16, 100 + 50'000 + 1'000'000, 2},
      {"participle of kind d", 50, 'd', 21, 100 + 20'000 + 1'000'000, 6},
      {"other participle", 50, 0, 13, 100 + 50'000, 2},
  };
  for (const auto& r : rows) {
    sentence s;
    PhraseRecord& opener = s.Record(1, phrase_category::GOS,
                                    "\x01"
                                    "e\x01t........",
                                    "ns------");
    opener.flags = 0;
    s.a->segment_desc.end = 3;
    s.a->answer = 2;
    s.a->clause_search.path.fill(-1);
    s.a->clause_search.path[1] = 0;
    const int items = s.a->chart_item_count;
    s.c.clauseState = static_cast<std::uint8_t>(r.state);
    s.c.igKind = r.ig_kind;
    std::memcpy(s.c.text, "(-IGP:[1])", 10);
    s.c.textLength = 10;
    s.a->CombineClauses(1, 2, &s.c);
    ASSERT_EQ(s.a->chart_item_count, items + 1) << r.name;
    const analysis::ChartItem& it = s.a->chart_items[static_cast<std::size_t>(items)];
    EXPECT_EQ(it.category, r.category) << r.name;
    EXPECT_EQ(it.start, 1) << r.name;
    EXPECT_EQ(it.end, 2) << r.name;
    EXPECT_EQ(it.score, r.score) << r.name;
    EXPECT_STREQ(s.a->ChartNode(items), "(-IGP:[1])") << r.name;
    EXPECT_EQ(s.a->clause_results[0].flags[0], 'i') << r.name;
    EXPECT_EQ(s.a->phrase_records[0].flags, r.record_flags) << r.name;
    EXPECT_EQ(s.a->texts.size(), 1u) << r.name;  // the dead end stops the search
  }
}

}  // namespace
