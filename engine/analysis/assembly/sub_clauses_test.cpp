// The sub-clause passes on a three-token sentence "Janez bere | bere" cut before the second
// verb: the passes over the second segment are seen through typing, which files every clause
// it is handed; the clauses that end at the cut are written by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/analysis/assembly/candidate_test_support.hpp"

namespace {

using candidate_test::candidate_spec;

// What one pass handed to typing.
struct typed_clause {
  int entry_mode = 0;
  std::int64_t score = 0;
  char conjunction_type = 0;
  bool has_record = false;
  std::string link;     // the record's link text, "" for none
  std::string subject;  // the record's subject node, "" for none
  int subject_mark = 0;
  int letter = 0;  // the record's second comparison letter
  std::string text;
};

// The analysis with typing replaced: it notes what it is handed and files the clause with
// `filed` as its string.
class sub_clause_analysis : public PrAnalizaSL {
 public:
  using PrAnalizaSL::PrAnalizaSL;
  int TypeClause(ClauseCandidate* c) override {
    typed_clause t;
    t.entry_mode = c->entryMode;
    t.score = c->score;
    t.conjunction_type = static_cast<char>(c->conjunctionType);
    t.text.assign(c->text, c->textLength);
    if (const ClauseContext* r = c->context; r != nullptr) {
      t.has_record = true;
      t.link = r->conjunction != nullptr ? r->conjunction : "";
      t.subject = r->subjectText != nullptr ? r->subjectText : "";
      t.subject_mark = r->subjectMark;
      t.letter = r->groupLetterWanted;
    }
    typed.push_back(t);
    if (clause_result_count < 0 ||
        static_cast<std::size_t>(clause_result_count) >= clause_results.size())
      return 0;
    analysis::ClauseResult& r = clause_results[static_cast<std::size_t>(clause_result_count++)];
    std::memcpy(r.text.data(), filed.c_str(), filed.size() + 1);
    r.score = 100;
    return 1;
  }
  std::vector<typed_clause> typed;
  std::string filed = "(-STAg-nbpp-tt-------:(-PVD:[2]))";
};

// A clause string: the type node's sixteen letters, then the children.
std::string Clause(const char* letters, const std::string& children) {
  return std::string("(-STA") + letters + ":" + children + ")";
}
constexpr const char* plain = "d-nbpp-tt-------";

struct SubClauses : testing::Test, candidate_test::candidate_sentence {
  sub_clause_analysis* s = nullptr;

  void SetUp() override {
    make_analysis = [this](PrZbirka0* c) {
      auto made = std::make_unique<sub_clause_analysis>(c);
      s = made.get();
      return std::unique_ptr<PrAnalizaSL>(std::move(made));
    };
    Load("", {{"Janez", {{"Somei"}}},
              {"bere", {{"Ggnste", 500, 1, {500}}}},
              {"bere", {{"Ggnste", 500, 1, {500}}}}});
    a->segments[0] = analysis::segment_record{};
    a->segments[0].end = 2;
    a->segments[1] = analysis::segment_record{};
    a->segments[1].start = 2;
    a->segments[1].end = 3;
    a->segment_count = 2;
    analysis::segment_descriptor& d = a->segment_desc;
    d.segment_starts[0] = 1;
    d.segment_starts[2] = 2;
    d.segment_of[2] = 1;
    Verb(1);
    Verb(2);
    a->candidate_count = a->candidate_pool_used = a->candidate_cells_used = 0;
    a->grouping_counter = 0;
  }

  // A finite verb whose frame has a subject slot.
  void Verb(int position) {
    analysis::PhraseRecord r;
    r.start = position;
    r.wordCount = r.tokenCount = 1;
    r.category = static_cast<std::uint8_t>(analysis::phrase_category::GOS);
    const char features[] = "\x01"
                            "e\x01t\0\0\0\0\0\0\0\0"
                            "ns------";
    std::copy_n(features, 20, r.features.begin());
    r.readings.fill(-1);
    r.readings[0] = b->data.token(PrPodatkiBesedila::token_first_reading)[position];
    r.hasFrame = 1;
    r.frame.lemmaCode = 500;
    r.frame.slotCount = 1;
    r.frame.slotCategory[0] = 1;
    a->phrase_records[static_cast<std::size_t>(a->phrase_record_count++)] = r;
    for (int p = analysis::segment_descriptor::positions - 1, k = a->phrase_record_count; p >= 0;
         --p) {
      while (k > 0 && a->phrase_records[static_cast<std::size_t>(k - 1)].start >= p) --k;
      a->segment_desc.first_record[static_cast<std::size_t>(p)] = static_cast<std::int16_t>(k);
    }
  }

  // A clause of the first segment that ends at the cut.
  int Member(const std::string& text, std::array<char, 12> agreement = {'a'}, int end = 2) {
    const int i = Add({0, end, text});
    a->candidates[static_cast<std::size_t>(i)].clause.agreement = agreement;
    return i;
  }
  analysis::Candidate& C(int i) { return a->candidates[static_cast<std::size_t>(i)]; }
  int Count(int origin) const {
    int n = 0;
    for (int i = 0; i < a->candidate_count; ++i)
      n += a->candidates[static_cast<std::size_t>(i)].origin == origin ? 1 : 0;
    return n;
  }
  // The passes of each mode that reached typing.
  int Typed(int mode) const {
    return static_cast<int>(std::count_if(s->typed.begin(), s->typed.end(),
                                          [&](const typed_clause& t) { return t.entry_mode == mode; }));
  }
};

// What each kind of pass hands to clause combination, seen in the clauses it types, and the
// candidates made with the pass's origin.
TEST_F(SubClauses, PassesOverTheSecondSegment) {
  const ClauseContext link_only{0, 0, 0, 0, "VEZodi:[1])"};
  ClauseContext pronoun_subject{1, 0, 0, 0, "VEZodi:[1])"};
  pronoun_subject.subjectText = "(-SFR:(-DSF:(-JED:(-SAZeem:[0]))))";
  const struct row {
    const char* name;
    int pass, kind, selector;
    bool flag;
    const ClauseContext* record;
    char conjunction_type;
    bool link_score;  // the score of a pass that takes only the link
    const char* text_has;
  } rows[] = {
      {"plain second pass", 2, 0, 0, false, nullptr, 0, false, "(0PVD:"},
      {"flag: a conjunction of kind g", 1, 0, 0, true, nullptr, 'g', false, "(0PVD:"},
      {"link only", 2, 2, 0, false, &link_only, 0, true, "(0PVD:"},
      {"continuing a clause with a pronoun subject", 1, 1, 0, false, &pronoun_subject, 0, false,
       "(-OSB:(-SFR:(-DSF:(-JED:(-SAZeem:[/]"},
      {"after a sentence with flag bit 4", 2, 0, 2, false, nullptr, 0, false,
       "(-GOV:(-ZBR:()))"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    s->typed.clear();
    a->candidate_count = 0;
    a->segment_desc.start = 2;
    // The elided subject after a comma is tried only by a verb without a subject slot.
    a->phrase_records[1].hasFrame = r.selector > 1 ? 0 : 1;
    a->AnalyseSubClauses(r.pass, 1, r.kind, r.selector, r.flag, r.record, 7);
    ASSERT_FALSE(s->typed.empty());
    EXPECT_EQ(a->subclause_segment, 1);
    EXPECT_EQ(a->clause_result_count, 0);
    bool text_seen = false;
    for (const typed_clause& t : s->typed) {
      EXPECT_EQ(t.entry_mode, r.pass);
      EXPECT_EQ(t.has_record, r.record != nullptr);
      if (r.record != nullptr) {
        EXPECT_EQ(t.link, r.record->conjunction);
      }
      if (r.conjunction_type != 0) {
        EXPECT_EQ(t.conjunction_type, r.conjunction_type);
      }
      EXPECT_EQ(t.score < -100'000'000, r.link_score) << t.score;
      text_seen = text_seen || t.text.find(r.text_has) != std::string::npos;
    }
    EXPECT_TRUE(text_seen) << s->typed.front().text;
    ASSERT_GT(a->candidate_count, 0);
    EXPECT_EQ(Count(7), a->candidate_count);
    EXPECT_EQ(C(0).start, 2);
    EXPECT_EQ(C(0).end, 3);
  }
}

// A segment without words of its own, one the table does not hold, a sentence past the last
// position and a cancelled analysis get no pass.
TEST_F(SubClauses, NoPass) {
  const struct row {
    const char* name;
    int segment;
    int content;
    int end;
    int cancelled;
  } rows[] = {
      {"segment without words", 1, analysis::content_nothing, 3, 0},
      {"segment not in the table", 2, analysis::content_words, 3, 0},
      {"past the last position", 1, analysis::content_words, 300, 0},
      {"cancelled", 1, analysis::content_words, 3, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    a->segments[1].content = r.content;
    a->segment_desc.end = r.end;
    a->segment_desc.start = 2;
    a->cancelled = r.cancelled;
    a->AnalyseSubClauses(2, r.segment, 0, 0, false, nullptr, 0);
    EXPECT_TRUE(s->typed.empty());
    EXPECT_EQ(a->candidate_count, 0);
  }
}

// Two clauses that end at the cut with the same codes, agreement and link form one group,
// marked in their origin (or second origin) values; one rerun follows for the group, its
// candidates carry the positive marker, and the descriptor holds the group's codes.
TEST_F(SubClauses, OneGroupOneRerun) {
  const int x = Member(Clause(plain, "(-VEZodi:[1]),(-PVD:[0])"));
  const int y = Member(Clause(plain, "(-VEZodi:[0]),(-PVD:[1])"));
  C(y).origin = 5;
  for (const int i : {x, y}) {
    C(i).clause.conjunctionRecordKind = 1;
    C(i).clause.openingCode = 3;
  }
  const int members = a->candidate_count;
  a->GroupSubClauses(0, members, 0);
  EXPECT_EQ(a->grouping_counter, 1);
  EXPECT_EQ(C(x).origin, -1);
  EXPECT_EQ(C(y).origin, 5);
  EXPECT_EQ(C(y).secondOrigin, -1);
  EXPECT_EQ(a->segment_desc.start, 2);
  EXPECT_EQ(a->segment_desc.group_agreement, C(x).clause.agreement);
  EXPECT_EQ(a->segment_desc.group_conjunction_kind, 1);
  EXPECT_EQ(a->segment_desc.group_opening_code, 3);
  // After a second pass: passes 1 and 2, the second without the link text.
  ASSERT_GT(Typed(2), 0);
  for (const typed_clause& t : s->typed) {
    EXPECT_TRUE(t.has_record);
    EXPECT_EQ(t.link, t.entry_mode == 2 ? "" : "VEZodi:[1]),(-PVD:[0]))");
  }
  EXPECT_GT(a->candidate_count, members);
  EXPECT_EQ(Count(1), a->candidate_count - members);
}

// The link decides the group: the same first eight letters of a conjunction; a "PDO" node
// only with a "VPR" or "PRZ" node inside and no "IGR" node first; a participle taken as the
// link; a clause without any link groups with another one without.
TEST_F(SubClauses, LinksDecideTheGroups) {
  const struct row {
    const char* name;
    std::string first, second;
    bool together;
  } rows[] = {
      {"same conjunction", Clause(plain, "(-VEZodi:[1])"), Clause(plain, "(-VEZodi:[0])"), true},
      {"other conjunction", Clause(plain, "(-VEZodi:[1])"), Clause(plain, "(-VEZogi:[1])"),
       false},
      {"object clause with a participle",
       Clause(plain, "(-PDOx:(-ORI:[1]),(-VPRp:[2]))"),
       Clause(plain, "(-PDOx:(-ORI:[0]),(-VPRp:[1]))"), true},
      {"references only elsewhere before the object",
       Clause(plain, "(-ORI:[/]),(-PDOx:(-VPRp:[1]))"), Clause(plain, "(-PDOx:(-VPRp:[2]))"),
       true},
      {"participle against relative word",
       Clause(plain, "(-PDOx:(-ORI:[1]),(-VPRp:[2]))"),
       Clause("r-nbpp-tt-------", "(-PDOx:(-ORI:[1]),(-PRZs:[2]))"), false},
      {"object without participle or relative word",
       Clause(plain, "(-PDOx:(-ORI:[1]),(-JEDs:[2])),(-VPRp:[0])"), Clause(plain, "(-JEDs:[1])"),
       true},
      {"object opened by an IGR node", Clause(plain, "(-PDOx:(-IGRa:[1]),(-VPRp:[2]))"),
       Clause(plain, "(-JEDs:[1])"), true},
      {"participle as the link", Clause(plain, "(*VPRvoo:[1])"), Clause(plain, "(*VPRvoo:[0])"),
       true},
      {"participle against none", Clause(plain, "(*VPRvoo:[1])"), Clause(plain, "(-JEDs:[1])"),
       false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    a->candidate_count = a->candidate_pool_used = a->candidate_cells_used = 0;
    a->grouping_counter = 0;
    // Ending inside the first segment: grouped, never rerun.
    const int x = Member(r.first, {'a'}, 1), y = Member(r.second, {'a'}, 1);
    a->GroupSubClauses(0, 2, 1);
    EXPECT_EQ(C(x).origin, -1);
    EXPECT_EQ(C(y).origin, r.together ? -1 : -2);
    EXPECT_TRUE(s->typed.empty());
  }
}

// Clauses ending at the sentence end are not grouped; a "v" clause forms a group without a
// rerun, and an earlier clause that starts at its end with the same agreement and "v" is
// raised; after a relative clause, the "p" clause starting there becomes relative.
TEST_F(SubClauses, GroupsWithoutRerunsAndTheFinalMarks) {
  const int raised = Add({2, 3, Clause("g-nbvp-tt-------", "(-PVD:[2])")});
  C(raised).clause.agreement = {'a'};
  const int other_agreement = Add({2, 3, Clause("g-nbvp-tt-------", "(-PVD:[2])")});
  C(other_agreement).clause.agreement = {'b'};
  const int made_relative = Add({2, 3, Clause("g-nbpp-tt-------", "(-PVD:[2])")});
  const int kept =
      Add({2, 3, Clause("g-nbpp-tt-------", "(-OSB:(-SFR:(-DSF:(-JED:(-NOZn:[/])))))")});
  const int first = a->candidate_count;
  const int at_end = Member(Clause(plain, "(-PVD:[1])"), {'a'}, 3);
  const int v = Member(Clause("d-nbvp-tt-------", "(-PVD:[1])"));
  a->GroupSubClauses(first, a->candidate_count, 1);
  EXPECT_EQ(C(at_end).origin, 0);
  EXPECT_EQ(C(v).origin, -1);
  EXPECT_TRUE(s->typed.empty());
  EXPECT_EQ(C(raised).score, 10'010'000);
  EXPECT_EQ(C(other_agreement).score, 0);

  a->candidate_count = first;
  const int relative = Member(Clause("d-nbpr-tt-------", "(-PVD:[1])"));
  a->GroupSubClauses(relative, relative + 1, 1);
  EXPECT_EQ(CandidateText(made_relative).substr(5, 6), "g-n-pr");
  EXPECT_EQ(CandidateText(kept).substr(5, 6), "g-nbpp");
}

// A clause linked by "VEZoq" alone gets a twin group linked by "VEZor" (the same marker), and
// both are rerun.
TEST_F(SubClauses, TwinLinks) {
  const auto reruns = [&](const char* conjunction) {
    a->candidate_count = a->candidate_pool_used = a->candidate_cells_used = 0;
    a->grouping_counter = 0;
    s->typed.clear();
    Member(Clause(plain, std::string("(-") + conjunction + ":[1])"));
    a->GroupSubClauses(0, 1, 0);
    EXPECT_EQ(a->grouping_counter, 1) << conjunction;
    return a->candidate_count - 1;
  };
  const int one = reruns("VEZodi");
  ASSERT_GT(one, 0);
  EXPECT_EQ(reruns("VEZoqi"), 2 * one);
  EXPECT_EQ(reruns("VEZori"), 2 * one);
}

// What the record carries of its member: the subject node (not an elided pronoun), the
// flag-16 mark with its extra rerun, and the elided predicate only with both letters.
TEST_F(SubClauses, TheRecordOfAGroup) {
  const int m = Member(Clause(plain,
                              "(-OSB:(-SFR:(-DSF:(-JED:(-SAMe:[0])))),(-VEZodi:[1]),"
                              "(0PVD:(-GGL:[/]))"));
  C(m).clause.presenceBits = 1u << 16;
  C(m).clause.conjunctionRecordKind = 1;
  a->GroupSubClauses(0, 1, 0);
  std::vector<int> marks;
  for (const typed_clause& t : s->typed) {
    EXPECT_EQ(t.subject.rfind("(-SFR:(-DSF:(-JED:(-SAMe:[0])", 0), 0u) << t.subject;
    EXPECT_EQ(t.letter, 0);  // no comparison letters: no predicate to carry
    marks.push_back(t.subject_mark);
  }
  EXPECT_NE(std::find(marks.begin(), marks.end(), 1), marks.end());
  EXPECT_NE(std::find(marks.begin(), marks.end(), 0), marks.end());

  a->candidate_count = a->candidate_pool_used = a->candidate_cells_used = 0;
  s->typed.clear();
  const int n = Member(Clause(plain,
                              "(-OSB:(-SFR:(-DSF:(-JED:(-NOZn:[/])))),(-VEZodi:[1]),"
                              "(0PVD:(-GGL:[/]))"));
  C(n).clause.groupLetter = 'n';
  C(n).clause.groupLetterWanted = 'n';
  a->GroupSubClauses(0, 1, 0);
  std::vector<int> letters;
  for (const typed_clause& t : s->typed) {
    EXPECT_EQ(t.subject, "");
    letters.push_back(t.letter);
  }
  // The passes with the letter cleared come first.
  ASSERT_FALSE(letters.empty());
  EXPECT_EQ(letters.front(), 0);
}

// At most ten groups; a cancelled analysis groups nothing.
TEST_F(SubClauses, LimitsAndCancel) {
  for (char k = 0; k < 12; ++k) Member(Clause(plain, "(-PVD:[1])"), {static_cast<char>('a' + k)}, 1);
  a->GroupSubClauses(0, 12, 1);
  EXPECT_EQ(a->grouping_counter, 10);
  EXPECT_EQ(C(9).origin, -10);
  EXPECT_EQ(C(10).origin, 0);

  a->candidate_count = a->candidate_pool_used = a->candidate_cells_used = 0;
  a->grouping_counter = 0;
  const int m = Member(Clause(plain, "(-VEZodi:[1])"));
  a->cancelled = 1;
  a->GroupSubClauses(0, 1, 0);
  EXPECT_EQ(C(m).origin, 0);
  EXPECT_TRUE(s->typed.empty());
}

}  // namespace
