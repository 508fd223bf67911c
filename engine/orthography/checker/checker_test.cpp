/*
 * Tests the checker from single word comparisons up to whole documents. The table tests call
 * WordIs and the kind lookups directly on hand-made input. The others go through findings or
 * check_document on the core data, mostly with a checker subclass put in slot 0 that swaps a rule
 * family or wraps the block check. Such a checker is gone once findings returns, so what it
 * observed is kept in static members. Tests that read these clear them before each run, or have
 * the checker overwrite them.
 */
#include "engine/orthography/checker/checker.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/frame/error_list.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/orthography/checker/checker_test_support.hpp"
#include "engine/orthography/checker/word_pass.hpp"
#include "engine/orthography/rules/reading_selection.hpp"

namespace {

using checker_test::CoreDataChecker;
using checker_test::Found;
using checker_test::MarkingChecker;
using D = PrPodatkiBesedila;

// WordIs over a hand-made token level: "Sem bo  Bo." with two blanks before "Bo".
class WordIsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(data.Reset(1, 1, 8), 0);
    // Starts and lengths must agree with the text by hand. Token 1 covers offsets 4 and 5 and
    // token 2 starts at 8, which leaves the two blanks at 6 and 7 that the span test relies on.
    const int starts[] = {0, 4, 8, 10};
    const int lengths[] = {3, 2, 2, 1};
    for (int t = 0; t < 4; ++t) {
      data.token(D::token_start)[t] = starts[t];
      data.token(D::token_length)[t] = lengths[t];
      data.token(D::token_type)[t] = t == 3 ? 1 : 0;
      ASSERT_EQ(data.AddToken(), 0);
    }
    // WordIs counts its index from firstToken, so with 1 here index 0 is "bo", 1 is "Bo", 2 is the
    // full stop and -1 is "Sem". Indexes -2 and 3 fall outside the four tokens.
    checker.firstToken = 1;
  }
  const char* text = "Sem bo  Bo.";
  PrPodatkiBesedila data;
  PrPravopisnikSL checker{nullptr};
};

TEST_F(WordIsTest, ComparesOneWord) {
  struct row {
    int index;
    const char* word;
    bool expected;
  };
  // A plain word matches in any letter case, while a leading "!" asks for the exact case: "bo"
  // matches "Bo" at index 1, "!bo" does not. The whole token has to match, so neither "b" nor
  // "bob" equals "bo", and an index outside the tokens gives false.
  const row rows[] = {
      {0, "bo", true},   {0, "BO", true},  {0, "!bo", true},  {0, "!BO", false},  {1, "bo", true},
      {1, "!bo", false}, {1, "!Bo", true}, {-1, "sem", true}, {-2, "sem", false}, {0, "b", false},
      {0, "bob", false}, {2, ".", true},   {3, ".", false},   {-1, "!Sem", true},
  };
  for (const row& r : rows) {
    EXPECT_EQ(checker.WordIs(r.index, r.word, text, data), r.expected) << r.index << " " << r.word;
  }
}

TEST_F(WordIsTest, ComparesASpanExactlyWithItsBlanks) {
  // With a token count as last argument the text from the first to the last of those tokens is
  // compared as it stands, without a "!": "sem bo" fails on its case, and "bo Bo" fails because
  // the text has two blanks there.
  EXPECT_TRUE(checker.WordIs(-1, "Sem bo", text, data, 2));
  EXPECT_FALSE(checker.WordIs(-1, "sem bo", text, data, 2));
  EXPECT_TRUE(checker.WordIs(0, "bo  Bo", text, data, 2));
  EXPECT_FALSE(checker.WordIs(0, "bo Bo", text, data, 2));
  EXPECT_TRUE(checker.WordIs(0, "bo  Bo.", text, data, 3));
  EXPECT_FALSE(checker.WordIs(1, "Bo. x", text, data, 3));  // past the last token
}

// Some letters name one kind whatever the MSD, others depend on it. For 'Y' the second MSD letter
// decides here, as "Sozei" gives 75 and "Sizei" 162 with the same number 2. For 'p', "Oa" gives
// 174 and "Ob" 36. Kind 0 means that the letter names none.
TEST(WordPassTables, ClassLettersNameTheirKinds) {
  EXPECT_EQ(KindNumber(ClassLetterKind('m', "Sozei", 1)), 26);
  EXPECT_EQ(KindNumber(ClassLetterKind('Y', "Sozei", 2)), 75);
  EXPECT_EQ(KindNumber(ClassLetterKind('Y', "Sozei", 1)), 75);
  EXPECT_EQ(KindNumber(ClassLetterKind('Y', "Sizei", 2)), 162);
  EXPECT_EQ(KindNumber(ClassLetterKind('p', "Oa", 1)), 174);
  EXPECT_EQ(KindNumber(ClassLetterKind('p', "Ob", 1)), 36);
  EXPECT_EQ(KindNumber(ClassLetterKind('o', "S", 1)), 19);
  EXPECT_EQ(KindNumber(ClassLetterKind('k', "V", 1)), 0);
  EXPECT_EQ(KindNumber(ClassLetterKind('-', "S", 1)), 0);
  EXPECT_EQ(ClassLetterOf('C'), ClassLetter::form_mark);
  EXPECT_EQ(ClassLetterOf('v'), ClassLetter::comma);
  EXPECT_EQ(ClassLetterOf('x'), ClassLetter::none);
  EXPECT_EQ(WordRulesFor(static_cast<ErrorKind>(4)), WordRules::nothing);
  EXPECT_EQ(WordRulesFor(static_cast<ErrorKind>(118)), WordRules::commas);
  EXPECT_EQ(WordRulesFor(static_cast<ErrorKind>(15)), WordRules::agreement);
  EXPECT_EQ(WordRulesFor(static_cast<ErrorKind>(177)), WordRules::lexicon_replacements);
  EXPECT_EQ(WordRulesFor(static_cast<ErrorKind>(60)), WordRules::meaning_replacements);
  EXPECT_EQ(WordRulesFor(static_cast<ErrorKind>(108)), WordRules::fixed_words);
  EXPECT_EQ(WordRulesFor(static_cast<ErrorKind>(79)), WordRules::fixed_words);
}

// Sees the pending kind the word pass chose for every word, in place of every family that
// reports one.
class SelectionChecker : public MarkingChecker {
 public:
  // The base constructor has already put its marker before the segment marks, and the swap starts
  // from that list, so the marks are still applied. The inner call takes ReadingSelection out and
  // the outer one puts the chooser where WordPass stood.
  SelectionChecker(PrZbirka0* c, std::vector<Mark> marks) : MarkingChecker(c, std::move(marks)) {
    // The rows set every mark themselves: no reading selection marks "je" on its own.
    use(checker_test::families_with<WordPass>(
        checker_test::families_with<ReadingSelection>(families, nullptr, true), &chooser_));
  }
  struct Choice {
    std::string word;
    int reading;
    int kind;
  };
  // Static because findings destroys the checker before the test can look at it. It grows with
  // each reported word, so the test clears it first.
  static inline std::vector<Choice> chosen;

 private:
  class Chooser final : public RuleFamily {
   public:
    // Accepting every rule group brings each pending word here, whichever kind was chosen for it.
    bool Reports(WordRules) const override { return true; }
    int ReportWord(const PassScope& pass, const PendingWord& w) const override {
      // The pending word's index is relative to the segment, while the token arrays cover the
      // whole block, so firstToken is added before the text is cut out.
      const int t = pass.checker.firstToken + w.index;
      const auto& a = *pass.block.analysed;
      chosen.push_back(
          {std::string(pass.block.text + a.token(D::token_start)[t], a.token(D::token_length)[t]),
           w.reading, w.kind});
      return 0;
    }
  };
  Chooser chooser_;
};

struct SelectionRow {
  const char* name;
  std::vector<MarkingChecker::Mark> marks;
  int reading;
  // For a row with 0 the test expects no entry for "je" at all, not an entry of kind 0.
  int kind;  // 0: the word gets none
};

class PendingKinds : public CoreDataChecker, public testing::WithParamInterface<SelectionRow> {};

// "je" keeps two readings in the core data (two forms of the verb) through the parse.
TEST_P(PendingKinds, AreChosenFromLettersAndStates) {
  const SelectionRow& row = GetParam();
  SelectionChecker::chosen.clear();
  findings("Tam je na trgu.",
           [&](PrZbirka0* c) { return std::make_unique<SelectionChecker>(c, row.marks); });
  const SelectionChecker::Choice* na = nullptr;
  for (const auto& c : SelectionChecker::chosen) {
    if (c.word == "je") na = &c;
  }
  if (row.kind == 0) {
    // The message reads na->kind, which is sound only because gtest evaluates the streamed part
    // when the comparison fails, and then na is not null.
    EXPECT_EQ(na, nullptr) << "kind " << na->kind;
    return;
  }
  ASSERT_NE(na, nullptr);
  EXPECT_EQ(na->kind, row.kind);
  EXPECT_EQ(na->reading, row.reading);
}

// The last character is the class letter. These two patterns differ only in their fourth letter,
// so both readings of "je" can carry the letter 'm', kind 26, and still have different MSDs.
constexpr const char* locative_m = "Dpem--------------m";
constexpr const char* accusative_m = "Dpet--------------m";

// Each mark gives word, state, MSD and reading. One reading without a mark clears the word:
// OneUnmarked gives 0, BothMarked 26. A later state may win or lose against an earlier letter:
// state 31 on reading 1 leaves the 26 of 'm' on reading 0 in place, but replaces the kind of 'n'
// and moves the choice to reading 1. A reading with state -1 is passed over, so SetAsideIsIgnored
// takes 26 from reading 1. AllSetAside names no reading and therefore covers them all.
INSTANTIATE_TEST_SUITE_P(
    Rows, PendingKinds,
    testing::Values(
        SelectionRow{"NoMarks", {}, 0, 0},
        SelectionRow{"BothMarked", {{"je", 0, locative_m, 0}, {"je", 0, accusative_m, 1}}, 0, 26},
        SelectionRow{"OneUnmarked", {{"je", 0, locative_m, 0}}, 0, 0},
        SelectionRow{"StateTakesOverFromAMark",
                     {{"je", 0, "Dpem--------------q", 0}, {"je", 4, "", 1}},
                     1,
                     4},
        SelectionRow{"DroppingStateOnTheMarkedReading",
                     {{"je", 62, locative_m, 0}, {"je", 0, accusative_m, 1}},
                     0,
                     62},
        SelectionRow{"FirmKindKeepsItsPlace", {{"je", 0, locative_m, 0}, {"je", 31, "", 1}}, 0, 26},
        SelectionRow{
            "SoftKindGivesWay", {{"je", 0, "Dpem--------------n", 0}, {"je", 31, "", 1}}, 1, 31},
        SelectionRow{"FormMarkWhateverTheState",
                     {{"je", 3, "Dpem--------------C", 0}, {"je", 0, accusative_m, 1}},
                     0,
                     135},
        SelectionRow{"StatesOnly", {{"je", 18, "", 0}, {"je", 18, "", 1}}, 0, 18},
        SelectionRow{"SetAsideIsIgnored", {{"je", -1, "", 0}, {"je", 0, accusative_m, 1}}, 1, 26},
        SelectionRow{"AllSetAside", {{"je", -1}}, 0, 0},
        SelectionRow{"State35OnlyOnTheFirstReading",
                     {{"je", 0, "Dpem--------------g", 0}, {"je", 35, "", 1}},
                     0,
                     22},
        SelectionRow{"PlainLetterNeedsNoState", {{"je", 0, "Dpem--------------T"}}, 0, 177}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoreDataChecker, UnknownWordGetsKind21AndNoKind20) {
  const auto found = findings("Včeraj je xqzvrt prišel.");
  // The numbers after the span are occurrence 1, level 2 and change type 0, and nullptr demands
  // that there is no replacement.
  checker_test::expect_finding({"Včeraj je xqzvrt prišel.", 21, "xqzvrt", 1, 2, 0, nullptr}, found);
  EXPECT_FALSE(checker_test::has_kind(found, 20)) << checker_test::describe(found);
}

// A checker with a look at the block before and after the block check.
class BlockHookChecker : public PrPravopisnikSL {
 public:
  using PrPravopisnikSL::PrPravopisnikSL;
  PrStageResult Check(const char* text, PrPodatkiBesedila* analysed, PrNapakeBesedila* errors,
                      PrPodatkiBesedila* tagged, const char* ai, PrRezalnik* tokenizer,
                      PrOznacevalnik* tagger) override {
    // Before must run ahead of the base check, as its changes to the analysed block are meant to
    // steer that check. After also sees a cancelled check, because cancelling comes back as a
    // result code here.
    Before(*analysed);
    const PrStageResult r =
        PrPravopisnikSL::Check(text, analysed, errors, tagged, ai, tokenizer, tagger);
    After(*errors, r);
    return r;
  }
  virtual void Before(PrPodatkiBesedila&) {}
  virtual void After(const PrNapakeBesedila&, PrStageResult) {}
};

// Gives every segment a full parse, as the analysis does for the sentences it understands.
class ParsedChecker : public BlockHookChecker {
 public:
  using BlockHookChecker::BlockHookChecker;
  void Before(PrPodatkiBesedila& analysed) override {
    // The segments store an offset into the block's strings, so one added string serves them all.
    // The leading "*" is what makes it a full parse.
    const int parse = analysed.AddString("*(-POV:(-STA)");
    for (int g = 0; g < analysed.sentence_count; ++g)
      analysed.sentence(D::sentence_analysis)[g] = parse;
  }
};

// Gives every segment the analysis string given (null: none), whatever the analysis found.
class AnalysisStringChecker : public BlockHookChecker {
 public:
  AnalysisStringChecker(PrZbirka0* c, const char* analysis)
      : BlockHookChecker(c), analysis_(analysis) {}
  void Before(PrPodatkiBesedila& analysed) override {
    // Offset 0 stands for no analysis string, so null also wipes out whatever the real analysis
    // had stored.
    const int offset = analysis_ != nullptr ? analysed.AddString(analysis_) : 0;
    for (int g = 0; g < analysed.sentence_count; ++g)
      analysed.sentence(D::sentence_analysis)[g] = offset;
  }

 private:
  const char* analysis_;
};

// Kind 20 goes on a segment that has no full analysis, and on no other.
TEST_F(CoreDataChecker, Kind20MarksASegmentWithoutAFullAnalysis) {
  const std::string text = "Danes je lep dan.";
  // The last two strings differ only in the leading "*", which pins the decision on kind 20 to
  // that one character.
  const struct {
    const char* analysis;
    bool kind20;
  } rows[] = {
      {nullptr, true},           // no analysis string
      {"(-POV:(-STA)", true},    // an analysis of a part only
      {"*(-POV:(-STA)", false},  // a full analysis
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.analysis != nullptr ? row.analysis : "(none)");
    const auto found = findings(text, [&](PrZbirka0* c) {
      return std::make_unique<AnalysisStringChecker>(c, row.analysis);
    });
    if (row.kind20) {
      checker_test::expect_finding({text.c_str(), 20, "Danes je lep dan.", 1, 1, 0, nullptr},
                                   found);
    } else {
      EXPECT_FALSE(checker_test::has_kind(found, 20)) << checker_test::describe(found);
    }
  }
}

TEST_F(CoreDataChecker, ParsedSentenceGetsKind140AndKeepsRepeatsOfOtherWords) {
  const auto found = findings("Sem bo bo prišel.",
                              [](PrZbirka0* c) { return std::make_unique<ParsedChecker>(c); });
  checker_test::expect_finding({"Sem bo bo prišel.", 140, "Sem bo bo prišel.", 1, 1, 0, nullptr},
                               found);
  EXPECT_FALSE(checker_test::has_kind(found, 20)) << checker_test::describe(found);
  EXPECT_FALSE(checker_test::has_kind(found, 173)) << checker_test::describe(found);
}

TEST_F(CoreDataChecker, ErrorRangesFollowTheSegments) {
  // The setup of findings is written out here because findings returns only the errors and drops
  // the sentence ranges. TearDown restores slot_count.
  lxt::slot_count = 1;
  lxt::gram_checker checker(lxt::loaded_languages.at(0));
  checker.settings.kind_switch.fill(lxt::kind_on);
  checker.apply_supported_kinds();
  const lxt::check_result r = check_tool::check_document(
      checker, check_tool::from_utf8("Danes je lep dan. Včeraj je xqzvrt prišel."));
  // The first sentence is parsed and has the chain of its analysis: neither kind 20 nor 140.
  ASSERT_EQ(r.sentences.size(), 2u);
  ASSERT_EQ(r.errors.size(), 1u);
  // Ranges are half-open. The first sentence has no errors and gets 0 to 0, so the second starts
  // at 0 as well and ends at 1, which covers the single kind 21.
  EXPECT_EQ(r.sentences[0].first_error, 0u);
  EXPECT_EQ(r.sentences[0].end_error, 0u);
  EXPECT_EQ(r.sentences[1].first_error, 0u);
  EXPECT_EQ(r.sentences[1].end_error, 1u);
  EXPECT_EQ(r.errors[0].kind, 21);
}

// Notes whether each segment's sentence was judged foreign, in place of the segment marks.
class ForeignChecker : public PrPravopisnikSL {
 public:
  explicit ForeignChecker(PrZbirka0* c) : PrPravopisnikSL(c) {
    // The noter takes the place of SegmentMarks, so it reads foreignSentence at that point of the
    // segment's passes. The list holds plain pointers, hence noter_ and list_ are members that
    // live as long as the checker.
    list_ = checker_test::families_with<SegmentMarks>(families, &noter_, true);
    families = list_;
  }
  static inline std::vector<int> seen;

 private:
  class Noter final : public RuleFamily {
   public:
    void CheckSegment(PassScope& pass) const override {
      seen.push_back(pass.checker.foreignSentence);
    }
  };
  Noter noter_;
  std::vector<const RuleFamily*> list_;
};

TEST_F(CoreDataChecker, ForeignSentences) {
  struct row {
    const char* text;
    int foreign;
  };
  // Unknown words must outnumber the known ones: three to one is foreign, a tie of two to two is
  // not, and one unknown word alone is.
  const row rows[] = {
      {"Xqzv brmf ktrl hiša.", 1},  // three unknown words against one known
      {"Xqzv brmf hiša miza.", 0},  // two against two
      {"Danes je lep dan.", 0},
      {"Xqzv.", 1},  // nothing else to weigh it against
  };
  for (const row& r : rows) {
    ForeignChecker::seen.clear();
    findings(r.text, [](PrZbirka0* c) { return std::make_unique<ForeignChecker>(c); });
    ASSERT_FALSE(ForeignChecker::seen.empty()) << r.text;
    EXPECT_EQ(ForeignChecker::seen.front(), r.foreign) << r.text;
  }
}

// Asks to cancel after the first segment and notes what the error list held then.
class CancelledChecker : public BlockHookChecker {
 public:
  using BlockHookChecker::BlockHookChecker;
  void Before(PrPodatkiBesedila&) override {
    // The earlier progress is saved because After has to put it back: cancel is a member of this
    // checker, and the collection must not keep a pointer to it once the checker is gone.
    before = collection->progress();
    collection->SetProgress(&cancel);
  }
  void After(const PrNapakeBesedila& errors, PrStageResult r) override {
    collection->SetProgress(before);
    result = r;
    ranges = errors.sentence_count;
    kinds.clear();
    for (int i = 0; i < errors.error_count(); ++i) kinds.push_back(errors.at(i).kind);
  }
  engine_test::cancel_after cancel{2};  // the block's poll and the first segment's
  vantil::progress<unsigned long>* before = nullptr;
  static inline PrStageResult result = 0;
  static inline int ranges = 0;
  static inline std::vector<int> kinds;
};

TEST_F(CoreDataChecker, CancellingKeepsWhatTheFirstSegmentsRecorded) {
  // The cancelled check ends findings with a failure, so no result is returned and the recorded
  // state can only be read from the static members. One range and the kind 21 of "xqzvrt" show
  // that the first segment's work was kept and the second segment added nothing.
  EXPECT_EQ(engine_test::failure_of([] {
              findings("Včeraj je xqzvrt prišel. Danes je lep dan.",
                       [](PrZbirka0* c) { return std::make_unique<CancelledChecker>(c); });
            }),
            "operation cancelled");
  EXPECT_EQ(CancelledChecker::result, stage_result::checker_cancelled);
  EXPECT_EQ(CancelledChecker::ranges, 1);
  EXPECT_EQ(CancelledChecker::kinds, std::vector<int>{21});
}

}  // namespace
