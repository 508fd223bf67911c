// Clause typing, evaluation and verb frames on hand-written clause strings over a small
// collection: the type node each rule writes, role digits, the implicit subject, and a verb
// whose frame wants a subject and an object.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/clauses/evaluation.hpp"
#include "engine/analysis/clauses/typing.hpp"
#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/scorer/scorer.hpp"
#include "engine/lexicon/collection/collection_test_support.hpp"

namespace {

namespace cw = collection_writer;
using namespace collection_test;

// The strings below carry these codes as the hex digits 51 and 52 after a ";". HasListedEntry
// answers 1 for the first and 2 for the second.
constexpr std::uint32_t listed_code = 0x51;
constexpr std::uint32_t apart_code = 0x52;

// "videti" takes a subject (role 1) and an object (role 2).
cw::collection Lexicon() {
  // The verbs are tied together by index: "videti" is 0 and "hoteti" 1 in both lemmas and entries,
  // and the numbers given to Entry, code::lemma and Reading follow that order. Reordering one list
  // means changing the others.
  cw::collection d;
  d.lemmas = {Inflected("videti", {{"vidi", {"Gppste--n"}}}, 'G'),
              Inflected("hoteti", {{"ho&ccaron;e", {"Gppste--n"}}}, 'G')};
  cw::entry hoteti = Entry("hoteti+G", 1);
  hoteti.frame_part = cw::frame{cw::code::number(0), cw::code::lemma(1), {}};
  // Each item starts with its role and its slot category. Category 14 is one for which
  // GroupLetterOfSlot gives 'n', while category 5 in the other frame is an ObjectSlot category.
  // This verb therefore has a place for an infinitive and none for an object.
  hoteti.frame_part->items = {
      {1, 1, cw::code::number(0), cw::code::number(0), cw::code::number(0)},
      {3, 14, cw::code::number(0), cw::code::number(0), cw::code::number(0)}};
  cw::entry videti = Entry("videti+G", 0);
  videti.frame_part = cw::frame{cw::code::number(0), cw::code::lemma(0), {}};
  videti.frame_part->items = {
      {1, 1, cw::code::number(0), cw::code::number(0), cw::code::number(0)},
      {2, 5, cw::code::number(0), cw::code::number(0), cw::code::number(0)}};
  d.entries = {videti, hoteti};
  d.words = {{"vidi", {Reading(0, "Gppste--n")}}, {"ho&ccaron;e", {Reading(1, "Gppste--n")}}};
  // The 97 slots left over hold a value that occurs in none of the test strings, so a code such as
  // 44 matches nothing. Slots 0 and 50 are the ones that make HasListedEntry answer 1 and 2.
  std::vector<cw::code> fixed(99, cw::code::number(0x7fff0000));
  fixed[0] = cw::code::number(listed_code);
  fixed[50] = cw::code::number(apart_code);
  d.fixed_codes = fixed;
  return d;
}

// The three building blocks of the clause strings, joined by commas in the tests. The '-' after
// the opening bracket is where evaluation writes the role digit: "(-OSB" is filed as "(1OSB" and
// "(-PR4" as "(2PR4".
const std::string subject = "(-OSB:(-SFR:(-DSF:(-JED:(-STSmsei:[0]{<a;0})))))";
const std::string object = "(-PR4:(-SFR:(-DSF:(-JED:(-STSzet:[2]{<b;0})))))";
const std::string verb = "(-PVD:(-GPO:[1]{<c;0}))";

// Gives each test a fresh analysis over the small lexicon, one candidate and two verb frames. The
// collection is declared before the analysis because members are initialised in declaration order
// and the analysis takes a pointer to it. The candidate points into the buffer and at the frames,
// so all of them live in the fixture.
class ClauseTyping : public ::testing::Test {
 protected:
  opened_ptr collection = Open(Lexicon());
  PrAnalizaSL analysis{collection.operator->()};
  std::string buffer;
  ClauseCandidate c;
  PrFrame frame;
  PrFrame modal;  // subject and an infinitive (role 3) that heads a second predicate

  void SetUp() override {
    analysis.scorer = std::make_unique<PrAnalizaOcenjevalnik>(&analysis);
    // There is room for one reading, and each word has exactly one. Its entry is what the frame is
    // formed from. A failed assertion here keeps the test body from running on an empty frame.
    PrReading r[1];
    ASSERT_EQ(collection->LookupWord("vidi", r, 1, 0, 0), 1);
    ASSERT_EQ(collection->FormFrames(r[0].entry, &frame), 0);
    ASSERT_EQ(collection->LookupWord("ho&ccaron;e", r, 1, 0, 0), 1);
    ASSERT_EQ(collection->FormFrames(r[0].entry, &modal), 0);
  }
  // Loads the candidate's text. The buffer is padded with NULs to 5000 characters, which leaves a
  // terminator after the longest clause text of 4999. The pointer is taken after the resize, since
  // that may move the storage. The length counts the text without the padding.
  void Text(const std::string& s) {
    buffer = s;
    buffer.resize(5000, '\0');
    c.text = buffer.data();
    c.textLength = static_cast<std::uint32_t>(s.size());
  }
  // The string the evaluation filed in the first clause result.
  std::string Filed() const { return analysis.clause_results[0].text.data(); }
  // A type node has 22 characters, from "(-STA" to the colon. The tests number its letters by
  // string index, so letter 12 is the 'v' in "(-STAg-n-ps-vt-------:".
  std::string Node() const { return Filed().substr(0, 22); }
  // Evaluates the loaded candidate under the given type node. In these tests the answer is 0 for a
  // refused clause, 1 for one filed without a governor frame and 2 for one filed through a frame.
  // The first result is emptied beforehand, so after a refusal Filed() cannot show the string of
  // an earlier call.
  int Evaluate(const char* node) {
    analysis.clause_result_count = 0;
    analysis.clause_results[0].text[0] = '\0';
    char t[23];
    // Copies the 22 characters and the terminator into a writable array, so the node passed in
    // must have exactly that length.
    std::memcpy(t, node, 23);
    return analysis.EvaluateClause(&c, t, 0);
  }
  // Hands the candidate the frame of "videti". Assigning a new ClauseCandidate drops it again, so
  // this has to be called after such a reset.
  void WithFrame() {
    c.governorIndex = 1;
    c.governorFrame = &frame;
  }
};

struct typing_case {
  const char* name;
  void (*set)(ClauseCandidate&);
  const char* node;
};

// Candidates the fallback and sentence-level rules type, with the node they get.
const typing_case typing_cases[] = {
    {"indicative", [](ClauseCandidate& c) { c.elidedComplement = 1; }, "(-STAg-n-ps-vt-------:"},
    {"negated",
     [](ClauseCandidate& c) {
       c.elidedComplement = 1;
       // Compared with the row before, this bit changes letter 13 from 't' to 'n'.
       c.presenceBits = 1u << 16;
     },
     "(-STAg-n-ps-vn-------:"},
    {"question", [](ClauseCandidate& c) { c.conjunctionFlags = 1; }, "(-STAg-n-v--vt-------:"},
    {"speech opening",
     [](ClauseCandidate& c) {
       c.elidedComplement = 1;
       // Letters 10 and 11 become "pd" where the first row has "s-".
       c.openingCode = 8;
     },
     "(-STAg-n-ppdvt-------:"},
    {"conditional tense",
     [](ClauseCandidate& c) {
       c.elidedComplement = 1;
       // The letter is carried over to index 19 of the node.
       c.tenseLetter = 'c';
     },
     "(-STAg-n-ps-vt-----c-:"},
    {"passive (opening code top bit)",
     [](ClauseCandidate& c) {
       c.elidedComplement = 1;
       c.openingCode = 0x83;
     },
     "(-STAg-n-pr-tt-------:"},
    {"reported speech", [](ClauseCandidate& c) { c.conjunctionFlags = 17; },
     "(-STAlnn-p--vt-------:"},
    {"direct speech byte 2",
     [](ClauseCandidate& c) {
       c.elidedComplement = 1;
       // Changes letter 11 from '-' to 'n'.
       c.entryMode = 2;
     },
     "(-STAg-n-psnvt-------:"},
};

TEST_F(ClauseTyping, EachRuleWritesItsTypeNode) {
  for (const typing_case& t : typing_cases) {
    SCOPED_TRACE(t.name);
    // The order matters: a new candidate, so no field of the previous row remains, then the row's
    // own settings, then the text, because the reset also clears the text pointer.
    c = ClauseCandidate{};
    t.set(c);
    Text(subject + "," + verb);
    analysis.clause_result_count = 0;
    analysis.clause_results[0].text[0] = '\0';
    analysis.TypeClause(&c);
    EXPECT_EQ(Node(), t.node);
  }
}

// One row per kind of the force-byte typing table.
struct force_case {
  int force;
  const char* node;
};
// By the state table, 5 and 80 are infinitive states, 24 is adverbial, 30 nested, 41
// participle_end, 50 participle, 70 gerund, 85 conjunction and 98 closing. An empty node means
// that nothing may be filed.
const force_case force_cases[] = {
    {5, "(-STAldnbp--tt-------:"},
    {80, "(-STAldnbp--tt-------:"},
    {24, "(-STAldnbp--tt-------:"},
    {30, "(-STAlrnbp--tt-------:"},
    {41, "(-STAldnbp-nvt-------:"},
    {50, "(-STAldnbp-nvt-------:"},
    {70, ""},  // an "ls" clause needs a verb frame: refused without one
    {85, "(-STAlnnbp--vt-------:"},
    {98, "(-STAlnnbp--vt-------:"},
};

TEST_F(ClauseTyping, ForceByteTypingTable) {
  for (const force_case& f : force_cases) {
    SCOPED_TRACE(f.force);
    c = ClauseCandidate{};
    // The force byte is the candidate's clause state, the same number that selects a row of the
    // state table.
    c.clauseState = static_cast<std::uint8_t>(f.force);
    Text(subject + "," + verb);
    analysis.clause_result_count = 0;
    analysis.clause_results[0].text[0] = '\0';
    analysis.TypeClause(&c);
    EXPECT_EQ(Node(), f.node);
  }
  // State 0 (no construction open) and 150 (no table row) have no typing of their own, while 99,
  // the last table state, does.
  EXPECT_EQ(clauses::TypingKind(0), clauses::typing_kind::none);
  EXPECT_EQ(clauses::TypingKind(99), clauses::typing_kind::modal);
  EXPECT_EQ(clauses::TypingKind(150), clauses::typing_kind::none);
}

TEST_F(ClauseTyping, ForceByteThreeNeedsLocationAndComplement) {
  // The state stays at 3 for both calls and only the text changes. The subject is not enough; with
  // the "LOCzv" and "PDOa" nodes the clause gets the same type node as states 5, 80 and 24 above.
  c.clauseState = 3;
  Text(subject + "," + verb);
  EXPECT_EQ(analysis.TypeSentenceClause(&c), 0);
  Text("(-LOCzv:[3]),(-PDOa:[4])," + verb);
  analysis.TypeSentenceClause(&c);
  EXPECT_EQ(Node(), "(-STAldnbp--tt-------:");
}

// Each block starts from a new candidate with the same text and sets one obstacle, so each refusal
// can be put down to that field. The answer 0 means refused, unlike the -1 for a candidate that no
// rule fits.
TEST_F(ClauseTyping, GatesBeforeAnyTemplate) {
  Text(subject + "," + verb);
  c.linkCode = 1;
  EXPECT_EQ(analysis.TypeSentenceClause(&c), 0);
  c = ClauseCandidate{};
  Text(subject + "," + verb);
  c.presenceBits = 1u << 19;
  EXPECT_EQ(analysis.TypeSentenceClause(&c), 0);
  c = ClauseCandidate{};
  Text(subject + "," + verb);
  c.category = 23;
  EXPECT_EQ(analysis.TypeClause(&c), 0);
  c = ClauseCandidate{};
  Text(subject + "," + verb);
  c.conjunctionType = 'k';
  EXPECT_EQ(analysis.TypeClause(&c), 0);
  // Agreement codes that do not unify reject the candidate.
  c = ClauseCandidate{};
  Text(subject + "," + verb);
  // The two eleven-letter codes differ at index 1 alone, 'e' against 'm'. That is the place where
  // the predicative test below stores the number. They are copied without a terminator.
  c.status[0] = 1;
  std::memcpy(c.agreement.data(), "-e---------", 11);
  std::memcpy(c.agreement2.data(), "-m---------", 11);
  EXPECT_EQ(analysis.TypeClause(&c), 0);
}

TEST_F(ClauseTyping, NoRuleLeavesTheCandidateToTheCaller) {
  Text(subject + "," + verb);
  // With nine parts no sentence rule applies. The answer -1 has to stay distinct from 0, because
  // it leaves other typing open to the caller.
  c.partCount = 9;
  EXPECT_EQ(analysis.TypeSentenceClause(&c), -1);
}

TEST_F(ClauseTyping, SentenceStringLongerThanItsBufferIsRefused) {
  // The text has 10 + 4984 + 1 = 4995 characters and so fits a clause text. Wrapping it in
  // "(-STC:" and ")" adds 7 and makes 5002, which is over the limit. SentenceString then answers
  // with an empty string, and the rules refuse the candidate.
  std::string longest = "(-PDOa:[1]" + std::string(4984, 'x') + ")";
  Text(longest);
  c.partCount = 1;
  c.complementCount = 1;
  EXPECT_EQ(clauses::SentenceString(longest.c_str()), "");
  EXPECT_EQ(analysis.TypeSentenceClause(&c), 0);
  EXPECT_FALSE(clauses::SentenceString("(-PDOa:[1])").empty());
  // Shows both changes made to a string that fits: the "(-STC:...)" wrapper around it, and the '-'
  // after "OSZ" turned into 'n'.
  EXPECT_EQ(clauses::SentenceString("(-SVPo:(-SFR:(-DSF:(-JED:(-OSZ-x)))))"),
            "(-STC:(-SVPo:(-SFR:(-DSF:(-JED:(-OSZnx))))))");
}

TEST_F(ClauseTyping, RoleDigitsOfSubjectAndObject) {
  Text(subject + "," + object + "," + verb);
  // No frame is set, so the roles come from the type node and the answer is 1.
  EXPECT_EQ(Evaluate("(-STAg-n-ps-vt-------:"), 1);
  const std::string s = Filed();
  EXPECT_NE(s.find("(1OSB"), std::string::npos) << s;
  EXPECT_NE(s.find("(2PR4"), std::string::npos) << s;
  // With type letter 12 "t" the subject takes role 2 and an object rejects.
  Text(subject + "," + object + "," + verb);
  EXPECT_EQ(Evaluate("(-STAg-n-ps-tt-------:"), 0);
}

TEST_F(ClauseTyping, ImplicitSubjectFromTheElidedPredicate) {
  Text("(0PVD:(-GPO:[4]))," + object);
  // Byte 0 is a set of genders, byte 1 the number and byte 3 the person, so 0x01, 'e', '-', 't'
  // becomes the "emt" of "NOZnemt". The literal is split because 'e' is a hex digit and would
  // otherwise be read as part of the escape. The made-up subject takes over the predicate's
  // position, [4].
  std::memcpy(c.agreement.data(),
              "\x01"
              "e-t",
              4);
  ASSERT_EQ(Evaluate("(-STAg-n-ps-vt-------:"), 1);
  EXPECT_NE(Filed().find(",(1OSB:(-SFR:(-DSF:(-JED:(-NOZnemt:[4])))))"), std::string::npos)
      << Filed();
  // Person "v" gives e, m, v whatever the other letters say.
  Text("(0PVD:(-GPO:[4]))," + object);
  std::memcpy(c.agreement.data(),
              "\x02"
              "d-v",
              4);
  ASSERT_EQ(Evaluate("(-STAg-n-ps-vt-------:"), 1);
  EXPECT_NE(Filed().find("(-NOZnemv:[4]"), std::string::npos) << Filed();
}

// A lifted node inside list nodes (through "LOCx" nodes) takes its head in front of the
// outermost list node; elsewhere it only loses its lift marker (the role digit follows).
TEST_F(ClauseTyping, LiftedNodeLeavesItsListNodes) {
  // The '!' marks the lifted node. In the first case "PR4:" moves before both "CLE" nodes and
  // leaves "[2]" behind. The second case shows that the character after the label, here ';', moves
  // with it. In the third the lift stops below "PDO", which is no list node. The expected pieces
  // omit the outer bracket and digit, since a role may be written there.
  const struct {
    const char* clause;
    const char* filed;
  } cases[] = {
      {"(-CLE:(-CLE:(!PR4:[2])))", "PR4:(-CLE:(-CLE:[2]))"},
      {"(-CLE:(-LOCxv:(!PR4;[2])))", "PR4;(-CLE:(-LOCxv:[2]))"},
      {"(-PDO:(-CLE:(!PR4:[2])))", "PDO:(-PR4:(-CLE:[2]))"},
      {"(-PDO:(!PR4:[2]))", "PDO:(-PR4:[2])"},
  };
  for (const auto& k : cases) {
    Text(std::string(k.clause) + "," + verb);
    // The answer is not checked, because the case is about the filed string alone.
    Evaluate("(-STAg-n-ps-vt-------:");
    EXPECT_NE(Filed().find(k.filed), std::string::npos) << k.clause << " -> " << Filed();
  }
}

TEST_F(ClauseTyping, TenseAndConjunctionLetters) {
  // The letter 'x' is not copied to index 19 as 'c' is. There it yields 'e' beside an "NPD" node
  // and 'g' beside a "GGL" predicate, and without a tense letter the place stays '-'.
  Text(subject + ",(-NPD:[3])," + verb);
  c.tenseLetter = 'x';
  ASSERT_EQ(Evaluate("(-STAg-n-ps-vt-------:"), 1);
  EXPECT_EQ(Filed()[19], 'e');
  c.tenseLetter = 0;
  Text(subject + "," + verb);
  ASSERT_EQ(Evaluate("(-STAg-n-ps-vt-------:"), 1);
  EXPECT_EQ(Filed()[19], '-');
  c.tenseLetter = 'x';
  Text(subject + ",(-PVD:(-GGL:[1]))");
  ASSERT_EQ(Evaluate("(-STAg-n-ps-vt-------:"), 1);
  EXPECT_EQ(Filed()[19], 'g');
  // A string with "PDL" needs flag bit 1 or 3.
  c = ClauseCandidate{};
  Text(subject + ",(-PDL:[3])," + verb);
  // The new candidate has no presence bits, so the "PDL" node is refused. The predicative test at
  // the end sets bit 1 to get past this gate.
  EXPECT_EQ(Evaluate("(-STAg-n-ps-vt-------:"), 0);
}

// The verb's frame wants a subject (role 1) and an object (role 2).
TEST_F(ClauseTyping, FrameObjectFilled) {
  WithFrame();
  Text(subject + "," + object + "," + verb);
  ASSERT_EQ(Evaluate("(-STAg-n-ps-vt-------:"), 2);
  const std::string s = Filed();
  EXPECT_NE(s.find("(1OSB"), std::string::npos) << s;
  EXPECT_NE(s.find("(2PR4"), std::string::npos) << s;
  EXPECT_EQ(c.governorFrame, &frame);  // the private copy never outlives the call
}

TEST_F(ClauseTyping, FrameObjectAsADependentClause) {
  WithFrame();
  Text(subject + ",(-PR4:(-ODVd-:[2]))," + verb);
  EXPECT_EQ(Evaluate("(-STAg-n-ps-vt-------:"), 2);
  Text(subject + ",(-PR4:(-ODVm-:[2]))," + verb);  // an object slot takes no "m" clause
  EXPECT_EQ(Evaluate("(-STAg-n-ps-vt-------:"), 0);
}

TEST_F(ClauseTyping, FrameObjectMissingRejects) {
  WithFrame();
  Text(subject + "," + verb);
  // The item with role 2 finds no node. A frame item left open refuses the statement, whereas the
  // question below accepts the same text.
  EXPECT_EQ(Evaluate("(-STAg-n-ps-vt-------:"), 0);
}

TEST_F(ClauseTyping, FrameObjectFilledTwiceRejects) {
  WithFrame();
  Text(subject + "," + object + "," + object + "," + verb);
  // An item can be filled once. The first object takes role 2, and the second finds no item left.
  EXPECT_EQ(Evaluate("(-STAg-n-ps-vt-------:"), 0);
}

TEST_F(ClauseTyping, FrameObjectElidedInAQuestion) {
  WithFrame();
  Text(subject + "," + verb);
  // The 'v' at letter 9 marks the question. The open object item is then met by an added node with
  // role 2 and an empty "ZBR" content.
  ASSERT_EQ(Evaluate("(-STAg-n-v--vt-------:"), 2);
  EXPECT_NE(Filed().find(",(2PR4:(-ZBR:()))"), std::string::npos) << Filed();
}

TEST_F(ClauseTyping, FramePredicateWithoutItemSetsTheMissFlag) {
  WithFrame();
  // This frame has items of categories 1 and 5, so the "GNPd" group finds no place. The next test
  // passes the same kind of node with the frame of "hoteti", whose category 14 item takes it.
  Text(subject + "," + object + ",(-PVD:(-GNPd--------:[1]))");
  // Cleared by hand, because Evaluate resets the results but not this flag.
  analysis.frame_miss = 0;
  EXPECT_EQ(Evaluate("(-STAg-n-ps-vt-------:"), 0);
  EXPECT_EQ(analysis.frame_miss, 1);
}

TEST_F(ClauseTyping, InfinitiveSplitsOffASecondPredicate) {
  c.governorIndex = 1;
  c.governorFrame = &modal;
  c.groupLetterWanted = 'r';  // the object may wait for the second predicate
  // The frame of "hoteti" gives role 1 to the subject and role 3 to the infinitive, and has
  // nothing for the object. The infinitive is therefore wrapped in a "DST" node that carries role
  // 3, and the object gets role 2 from the second predicate.
  Text(subject + ",(-PVD:(-GNPd--------:[3]))," + object);
  ASSERT_EQ(Evaluate("(-STAg-n-ps-vt-------:"), 2);
  const std::string s = Filed();
  // The type node fills indexes 0 to 21, so the subject has to begin at 22.
  EXPECT_EQ(s.substr(22, 6), "(1OSB:") << s;
  EXPECT_NE(s.find(",(3DST-tv--:(-PVD:(-GNPd"), std::string::npos) << s;
  EXPECT_NE(s.find("(2PR4"), std::string::npos) << s;
  EXPECT_EQ(s.substr(s.size() - 3), ")))") << s;
  // Without leave to wait the object finds no item of the first frame.
  c.groupLetterWanted = 0;
  Text(subject + ",(-PVD:(-GNPd--------:[3]))," + object);
  EXPECT_EQ(Evaluate("(-STAg-n-ps-vt-------:"), 0);
}

TEST_F(ClauseTyping, ComparisonLettersChooseTheSecondFrame) {
  c.governorIndex = 1;
  // The frame without an object item comes first and the one with it second. The same text is
  // refused until both group letters are 'r', which makes the second frame the one that is
  // matched.
  c.governorFrame = &modal;
  c.governorIndex2 = 1;
  c.frame2 = &frame;
  Text(subject + "," + object + "," + verb);
  // The first frame has no object item.
  EXPECT_EQ(Evaluate("(-STAg-n-ps-tt-------:"), 0);
  c.groupLetter = 'r';
  c.groupLetterWanted = 'r';
  Text(subject + "," + object + "," + verb);
  ASSERT_EQ(Evaluate("(-STAg-n-ps-tt-------:"), 2);
  EXPECT_NE(Filed().find("(2PR4"), std::string::npos) << Filed();
  // The type letter stays 't'. Without a frame that letter refused an object in the role test
  // above; here the frame decides.
  EXPECT_EQ(Filed()[12], 't');
}

TEST_F(ClauseTyping, FallbackRulesForMarkedCandidates) {
  WithFrame();
  c.status[0] = 0x80;
  c.coordinationMode = 1;
  // An elided "POD" before the subject rejects; without it the clause is typed.
  Text("(0POD:[5])," + subject + "," + object + "," + verb);
  EXPECT_EQ(analysis.TypeClauseFallback(&c), 0);
  // The fallback is called directly and not through Evaluate, so the count is reset here for
  // Node() to read the new clause from the first result.
  analysis.clause_result_count = 0;
  Text(subject + "," + object + ",(-POD:[5])," + verb);
  EXPECT_EQ(analysis.TypeClauseFallback(&c), 2);
  EXPECT_EQ(Node(), "(-STAg-nbps-vt-------:");
  // A conjunction record with a clause order goes to the last rule, which wants order 0.
  c = ClauseCandidate{};
  WithFrame();
  c.status[0] = 0x80;
  c.conjunctionRecordKind = 1;
  c.clauseOrder = 1;
  c.conjunctionFlags = 2;
  Text(subject + "," + object + "," + verb);
  // Refused for its clause order of 1. The second call below sets the order to 0, so that its
  // refusal comes from the opening code.
  EXPECT_EQ(analysis.TypeClauseFallback(&c), 0);
  c.clauseOrder = 0;
  c.openingCode = 4;
  analysis.clause_result_count = 0;
  Text(subject + "," + object + "," + verb);
  EXPECT_EQ(analysis.TypeClauseFallback(&c), 0);  // opening code 4 is refused by the last rule
}

// Main rules: candidates that may stand as a sentence are scored as one (answer 2).
TEST_F(ClauseTyping, SentenceRulesScoreOrReject) {
  // The first two rows differ in the subject restriction alone, which turns the answer from 2 to
  // 0. No row sets a governor frame, so the 2 here stands for a scored sentence and not for a
  // matched frame.
  const struct {
    const char* name;
    void (*set)(ClauseCandidate&);
    int answer;
  } cases[] = {
      {"A: linked clause", [](ClauseCandidate& c) { c.partCount = 1, c.coordinationMode = 1; }, 2},
      {"A: restricted subject",
       [](ClauseCandidate& c) {
         c.partCount = 1, c.coordinationMode = 1, c.subjectRestriction = 1;
       },
       0},
      {"K: agreeing single part", [](ClauseCandidate& c) { c.partCount = 1, c.status[0] = 1; }, 2},
      {"R: two parts, two complements",
       [](ClauseCandidate& c) {
         c.partCount = 2, c.complementCount = 2, c.presenceBits = 1u << 16;
       },
       2},
      {"O: needs the predicate node",
       [](ClauseCandidate& c) {
         c.partCount = 3, c.complementCount = 1, c.status[0] = 1, c.presenceBits = 1u << 16;
       },
       0},
      {"none for three parts without G3", [](ClauseCandidate& c) { c.partCount = 3; }, -1},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    c = ClauseCandidate{};
    t.set(c);
    Text(subject + "," + object + "," + verb);
    analysis.clause_result_count = 0;
    EXPECT_EQ(analysis.TypeSentenceClause(&c), t.answer);
  }
}

class SupportOperations : public ClauseTyping {
 protected:
  // Files a node as chart item n, which the strings refer to as "#n". Item 1 lies at offset 3000
  // and item 2 at 4000, so a node with its terminator must fit in 1000 bytes. The memo starts at
  // 0, not yet examined, and the count is only ever raised, so items may be added in any order.
  void Item(int n, const std::string& node) {
    const int offset = 2000 + 1000 * n;
    std::memcpy(analysis.node_pool.data() + offset, node.c_str(), node.size() + 1);
    analysis.chart_items[static_cast<std::size_t>(n)].nodeOffset = offset;
    analysis.chart_items[static_cast<std::size_t>(n)].listedMemo = 0;
    analysis.chart_item_count = std::max(analysis.chart_item_count, n + 1);
  }
};

// Frames written by hand: items as {role, kind, code, item flags}.
class FrameNodes : public SupportOperations {
 protected:
  PrFrame own;
  // Builds the frame and then a new candidate governed by it. Because the candidate is replaced,
  // agreement, presence bits and text must be set after this call. The frame is also rebuilt from
  // empty, so no slot of the previous case remains.
  void Frame(std::initializer_list<std::array<std::uint32_t, 4>> items) {
    own = PrFrame{};
    std::size_t k = 0;
    for (const auto& i : items) {
      own.slotNumber[k] = static_cast<std::uint8_t>(i[0]);
      own.slotCategory[k] = static_cast<std::uint8_t>(i[1]);
      own.slotLexeme[k] = i[2];
      own.slotFlags[k] = i[3];
      ++k;
    }
    own.slotCount = static_cast<std::int32_t>(k);
    c = ClauseCandidate{};
    c.governorIndex = 1;
    c.governorFrame = &own;
  }
};

// The item list only refers to the array behind its braces. That array lives as long as the row it
// initialises, so the rows are used in place and not copied out of the table.
struct frame_node_case {
  const char* name;
  std::initializer_list<std::array<std::uint32_t, 4>> items;
  std::string text;
  int answer;
  std::vector<std::string> nodes;  // in the filed string
};

TEST_F(FrameNodes, ArgumentNodesTakeTheirItems) {
  // Item 2 carries the word code 1a. A frame that names 0x1a marks the node as a fixed part with
  // '*', while one that names 0x1b leaves it to take role 2.
  Item(1, "(-SFR:(-DSF:(-JED:(-SAMe:[0]))))");
  Item(2, "(-SFR:(-DSF:(-JED:(-SAMet:1a<5:[2]))))");
  const std::string pr4 = "(-PR4:(-SFR:(-DSF:(-JED:(-STSzet:[3]{<b;0})))))";
  // An elided predicate, which makes evaluation add an implicit subject.
  const std::string finite = "(0PVD:(-GGL:[1]))";
  // Frame codes are matched with the hex codes in the text: 0xa meets "{a;0}" and 5 meets "{5;0}".
  // For the preposition, item {2, 38, 5, 0} turns "PPD" to '+' and "PRE" to '*' and passes role 2
  // to the "PR4" after it; with code 6 the clause is refused. Flag bit 13 restricts gender, so
  // "SAZkes" passes and "SAZkez" does not.
  const frame_node_case cases[] = {
      {"chart subject and object take their roles; the implicit subject shares the subject's",
       {{1, 1, 0, 0}, {2, 5, 0, 0}},
       "(-OSB:(-#1))," + finite + ",(-PR4:(-#2))",
       2,
       {"(1OSB:(-SFR:(-DSF:(-JED:(-SAMe:[0]", "(2PR4:(-SFR:(-DSF:(-JED:(-SAMet:1a",
        ",(1OSB:(-SFR:(-DSF:(-JED:(-NOZ"}},
      {"a chart object the frame names by its word is a fixed part",
       {{1, 1, 0, 0}, {2, 5, 0x1a, 1}},
       "(-OSB:(-#1))," + finite + ",(-PR4:(-#2))",
       2,
       {"(1OSB:(-SFR:", "(*PR4:(-SFR:"}},
      {"a chart object of another word takes its role",
       {{1, 1, 0, 0}, {2, 5, 0x1b, 1}},
       "(-OSB:(-#1))," + finite + ",(-PR4:(-#2))",
       2,
       {"(2PR4:(-SFR:"}},
      {"a bare chart reference takes no role",
       {{1, 1, 0, 0}, {2, 5, 0, 1}},
       "(-OSB:(-#1))," + finite + ",(-#2)",
       2,
       {"(0PVD:(-GGL:[1])),(-SFR:(-DSF:(-JED:(-SAMet:1a"}},
      {"a frame without items heads a subjectless clause: the implicit subject keeps no role",
       {},
       finite,
       2,
       {",(-OSB:(-SFR:(-DSF:(-JED:(-NOZ"}},
      {"a frame without items refuses an explicit subject", {}, subject + "," + finite, 0, {}},
      {"two explicit subjects still want two items",
       {{1, 1, 0, 0}},
       subject + "," + subject + "," + verb,
       0,
       {}},
      {"a preposition node takes the item of its code and gives the role to what follows",
       {{1, 1, 0, 0}, {2, 38, 5, 0}},
       subject + ",(-PPD:(-PRE:{5;0}[2]))," + pr4 + "," + verb,
       2,
       {"(+PPD:(*PRE:{5;0}[2]))", ",(2PR4:"}},
      {"a preposition node the frame does not name rejects",
       {{1, 1, 0, 0}, {2, 38, 6, 0}},
       subject + ",(-PPD:(-PRE:{5;0}[2]))," + pr4 + "," + verb,
       0,
       {}},
      {"a particle before the preposition is passed over",
       {{1, 1, 0, 0}, {2, 38, 5, 0}},
       subject + ",(-PPD:(-CLE:[4]),(-PRE:{5;0}[2]))," + pr4 + "," + verb,
       2,
       {"(+PPD:(-CLE:[4]),(*PRE:"}},
      {"a preposition the frame names is a fixed part",
       {{1, 1, 0, 0}, {4, 11, 7, 0}},
       subject + ",(-PDOo:(-PRF:(-PRSo:{7;0}[2])))," + verb,
       2,
       {"(*PDOo:"}},
      {"a preposition the frame does not name stays an adverbial",
       {{1, 1, 0, 0}},
       subject + ",(-PDOo:(-PRF:(-PRSo:{7;0}[2])))," + verb,
       2,
       {"(-PDOo:"}},
      {"a word the frame names inside an adverbial takes its item",
       {{1, 1, 0, 0}, {5, 13, 9, 0}},
       subject + ",(-PDOx:(-IGR:(-LOCr:9)))," + verb,
       2,
       {"(5PDOx:"}},
      {"that word directly before a closing speech mark rejects",
       {{1, 1, 0, 0}, {5, 13, 9, 0}},
       subject + ",(-PDOx:(-IGR:(-LOCr:9))),(*LOCvv:[4])," + verb,
       0,
       {}},
      {"an item's constraints read the phrase under the function label: gender allowed",
       {{1, 1, 0, 0}, {2, 5, 0, 1u << 13}},
       subject + ",(-PR4:(-SFR:(-DSF:(-JED:(-SAZkes:[2])))))," + verb,
       2,
       {"(2PR4:"}},
      {"an item's constraints read the phrase under the function label: gender refused",
       {{1, 1, 0, 0}, {2, 5, 0, 1u << 13}},
       subject + ",(-PR4:(-SFR:(-DSF:(-JED:(-SAZkez:[2])))))," + verb,
       0,
       {}},
      {"a verb group with its own word takes the item of that word",
       {{1, 1, 0, 0}, {6, 12, 0xa, 0}},
       subject + ",(-PVD:(-GPT:{a;0}[4]))," + verb,
       2,
       {"(6PVD:(-GPT:"}},
      {"a verb group whose word the frame lacks rejects",
       {{1, 1, 0, 0}, {6, 12, 0xb, 1}},
       subject + ",(-PVD:(-GPT:{a;0}[4]))," + verb,
       0,
       {}},
  };
  for (const frame_node_case& t : cases) {
    SCOPED_TRACE(t.name);
    Frame(t.items);
    Text(t.text);
    // Fatal, since looking for nodes makes sense only once the answer is right. Rows that expect 0
    // list no nodes.
    ASSERT_EQ(Evaluate("(-STAg-n-ps-vt-------:"), t.answer) << Filed();
    for (const std::string& n : t.nodes)
      EXPECT_NE(Filed().find(n), std::string::npos) << n << " in " << Filed();
  }
}

TEST_F(SupportOperations, HasListedEntry) {
  // Some rows work as pairs. The scan passes over the unlisted code 44 and finds 51 behind it, but
  // a "VEZna" node in front turns that into 0. "CLNi" counts with '-' and not with '*'. The code
  // inside "ORI" is ignored.
  const struct {
    const char* s;
    int answer;
  } cases[] = {
      {"(-PDO:[1]{<5;51})", 1},
      {"(-PDO:[1]{<5;52})", 2},
      {"(-PDO:[1]{<5;0;51})", 0},         // only the first code after ";" counts
      {"(*LOCr:[1]),(-PDO:{<5;51})", 0},  // a "*" LOCr ends the scan
      {"(-CLNi:[1])", 1},
      {"(*CLNi:[1])", 0},
      {"(-VEZna:[1]),(-PDO:{<5;44}),(-PDO:{<5;51})", 0},
      {"(-PDO:{<5;44}),(-PDO:{<5;51})", 1},
      {"(-ORI:{<5;51}),(-PDO:[2])", 0},
      {"", 0},
  };
  for (const auto& t : cases) EXPECT_EQ(analysis.HasListedEntry(t.s), t.answer) << t.s;
}

TEST_F(SupportOperations, HasListedEntryFollowsChartItemsOnceAndEndsCycles) {
  // Items 1 and 2 refer to each other, and the "CLNi" node in item 2 gives the answer. Items 3 and
  // 4 form a cycle with nothing to find, which has to end with 0. The memo holds the answer plus
  // one: 2 for found, 1 for nothing.
  Item(1, "(-PDO:(-#2))");
  Item(2, "(-PDO:(-#1),(-CLNi:[3]))");
  EXPECT_EQ(analysis.HasListedEntry("(-OSB:(-#1))"), 1);
  EXPECT_EQ(analysis.chart_items[1].listedMemo, 2);
  Item(3, "(-PDO:(-#4))");
  Item(4, "(-PDO:(-#3))");
  EXPECT_EQ(analysis.HasListedEntry("(-OSB:(-#3))"), 0);
  EXPECT_EQ(analysis.chart_items[3].listedMemo, 1);
  EXPECT_EQ(analysis.chart_items[4].listedMemo, 1);
}

// The evaluation's string searches answer as the std::string ones they stand for, at the
// string's ends and past them too.
TEST(EvaluationSearches, AnswerAsStringFindAndRfind) {
  // The string has 39 characters, with "(-OSB:" at 0 and 29 and "[3])" at 35. The positions probe
  // a match exactly at the start point, one just missed, and starts at 39, 40 and 41. From 30 the
  // forward search fails while the backward one still gives 29.
  const std::string s = "(-OSB:[1]),(0PVD:(-GGL:[2])),(-OSB:[3])";
  const struct {
    const char* what;
    std::size_t at;
  } cases[] = {{"(-OSB:", 0},  {"(-OSB:", 1},  {"(-OSB:", 29}, {"(-OSB:", 30}, {"(0", 0},
               {"[3])", 35},   {"[3])", 36},   {"x", 0},       {"(", 39},      {"(", 40},
               {"(-OSB:", 41}, {"GGL", 17},    {")", 38}};
  for (const auto& t : cases) {
    SCOPED_TRACE(std::string(t.what) + " at " + std::to_string(t.at));
    EXPECT_EQ(clauses::Find(s, t.what, t.at), s.find(t.what, t.at));
    EXPECT_EQ(clauses::FindLast(s, t.what, t.at), s.rfind(t.what, t.at));
    EXPECT_EQ(clauses::FindLast(s, t.what), s.rfind(t.what));
  }
}

// A NUL ends the searched text, as it does for strstr; what lies before it is found.
TEST(EvaluationSearches, NulEndsTheSearch) {
  std::string s = "(-OSB:[1]),(-PDO:[2])";
  // Replaces the comma between the two nodes. The std::string keeps its full length, so its own
  // find would still reach "(-PDO". A start at 11, behind the NUL, finds it again.
  s[10] = '\0';
  EXPECT_EQ(clauses::Find(s, "(-PDO"), std::string::npos);
  EXPECT_EQ(clauses::Find(s, "(-OSB"), 0U);
  EXPECT_EQ(clauses::Find(s, "(-PDO", 11), 11U);
}

// Codes read as strtoul reads them, whatever follows or precedes the digits.
TEST(EvaluationSearches, HexCodesReadAsStrtoul) {
  // Covers prefixes, a leading space, signs, both letter cases and texts with no digits, which
  // read as 0. The long ones exceed 32 bits: the result is cut to the low half, so with a 64-bit
  // unsigned long "123456789abcdef0" gives 9abcdef0. Seventeen digits overflow even that, and
  // strtoul then returns its maximum.
  for (const char* s : {"1a2b}", "51,52}", "0}", "0x1f}", "0X1f", " 12", "-5", "+7", "ABC", "1aF",
                        "fffffffff", "123456789abcdef0", "123456789abcdef01", "}", "", ";51"}) {
    EXPECT_EQ(clauses::HexCode(s), static_cast<std::uint32_t>(std::strtoul(s, nullptr, 16))) << s;
  }
}

TEST_F(SupportOperations, MatchFrameElement) {
  // The answers are 1 when the word and the form code fit, 0 when the word fits but the form code
  // does not, and 2 when the node holds another word or none to compare. A slotMsd of 0 asks for
  // no form.
  PrFrame f;
  f.slotCount = 1;
  f.slotLexeme[0] = 0x1a;
  const std::string sam = "(-PR4:(-SFR:(-DSF:(-JED:(-SAMet:1a<5<7:[2])))))";
  EXPECT_EQ(analysis.MatchFrameElement(sam.c_str(), f, 0), 1);
  f.slotMsd[0] = 7;
  EXPECT_EQ(analysis.MatchFrameElement(sam.c_str(), f, 0), 1);
  f.slotMsd[0] = 5;  // only the last "<" code counts
  EXPECT_EQ(analysis.MatchFrameElement(sam.c_str(), f, 0), 0);
  f.slotLexeme[0] = 0x1b;
  EXPECT_EQ(analysis.MatchFrameElement(sam.c_str(), f, 0), 2);
  f.slotLexeme[0] = 0x1a;
  f.slotMsd[0] = 0;
  // The brackets are not closed before the text ends, so the node is refused although its word
  // fits.
  EXPECT_EQ(analysis.MatchFrameElement("(-PR4:(-SFR:(-DSF:(-JED:(-SAMet:1a<5<7:[2])),x", f, 0), 0);
  EXPECT_EQ(analysis.MatchFrameElement("(-OSB:(-SFR:(-DSF:(-ODV:[1]))))", f, 0), 2);
}

TEST_F(SupportOperations, ConjunctionNodesAndChartFeatures) {
  EXPECT_TRUE(clauses::IsConjunctionNode("(-VEZpl:[1])"));
  EXPECT_TRUE(clauses::IsConjunctionNode("(-KVEa:[1])"));
  EXPECT_FALSE(clauses::IsConjunctionNode("(*VEZpl:[1])"));
  char features[20];
  // Filled with a marker, so it shows that a reference to item 0 or one without a number leaves
  // the features untouched.
  std::memset(features, 'x', sizeof features);
  analysis.ChartNodeFeatures("(-#0)", features, collection.operator->(), 0);
  analysis.ChartNodeFeatures("(-#a)", features, collection.operator->(), 0);
  EXPECT_EQ(features[0], 'x');
}

// A predicative agrees with what the verb agreed on: number and gender.
TEST_F(FrameNodes, PredicativeAgreesWithTheVerb) {
  const struct {
    char number;
    char gender_set;
    // The predicative is 'e' in number and 'z' in gender, and in the gender set 1 stands for 'm'
    // and 2 for 'z'. So 'm' fails on number and set 1 on gender, while set 3 holds both genders
    // and passes. With nothing agreed, as in the last row, the predicative is free.
    int answer;
  } cases[] = {{'e', 2, 2}, {'m', 2, 0}, {'e', 1, 0}, {'e', 3, 2}, {0, 0, 2}};
  for (const auto& t : cases) {
    SCOPED_TRACE(std::string(1, t.number ? t.number : '0') + std::to_string(t.gender_set));
    Frame({{1, 1, 0, 0}, {4, 21, 0, 0}});
    // Set after Frame, which replaces the candidate.
    c.agreement[0] = t.gender_set;
    c.agreement[1] = t.number;
    c.presenceBits = 1u << 1;  // a clause with a predicative
    Text(subject + ",(-PDL:(-SFR:(-DSF:(-JED:(-SAZkez:[2]))))),(0PVD:(-GGL:[1]))");
    EXPECT_EQ(Evaluate("(-STAg-n-ps-vt-------:"), t.answer) << Filed();
  }
}

}  // namespace
