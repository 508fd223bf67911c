// The phrase rules after the finite verb groups on hand-made phrase records: each case
// attaches one record to one candidate and checks the text and fields, or the rejection.
#include "engine/analysis/clauses/phrase_rules.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/analysis/clauses/clause_test_support.hpp"
#include "engine/analysis/phrases/phrase_test_support.hpp"

namespace {

using analysis::PhraseRecord;

// The first four fields go to features[0] to features[3]. gender and cases are bit masks given as
// small numbers (2, 8), while number and person are characters such as 'e' and 't', and 0 stands
// for an absent value.
struct record_letters {
  char gender = 0, number = 0, cases = 0, person = 0;
  std::string descriptors = "";  // record_letters 1..8
};

// The seams start with every look-ahead flag false and their three functions empty. Calling an
// empty std::function throws, so a test whose rule reaches the state step or the frame binding
// must fill them first, as LinkedGroups does.
struct PhraseRules : testing::Test, phrase_test::parsed_sentence, clause_test::candidate_buffer {
  analysis::phrase_seams seams;

  // Tests name tokens by their position in this list, so reordering it breaks them: Ker 0, jo 1,
  // ne 2, jutri 3, the bracketed "in" 4 to 6 and the full stop 7.
  void SetUp() override {
    Load("", {{"Ker", {{"Vd"}}},
              {"jo", {{"Zotzet"}}},
              {"ne", {{"L"}}},
              {"jutri", {{"Rsn"}}},
              {"(", {}, 1},
              {"in", {{"Vp"}}},
              {")", {}, 1},
              {".", {}, 1}});
  }

  // A one-word record over token `start` with its first reading as head.
  int Record(int category, int start, const record_letters& l, int tokens = 1) {
    PhraseRecord p;
    p.category = static_cast<std::uint8_t>(category);
    p.start = start;
    p.wordCount = 1;
    p.tokenCount = static_cast<std::int16_t>(tokens);
    // -1 marks a word without a head reading. Word 0 then gets the first reading of its token, so
    // the reading order in Load decides which MSD the rules see.
    p.readings.fill(-1);
    p.readings[0] =
        b->data.token(PrPodatkiBesedila::token_first_reading)[static_cast<std::size_t>(start)];
    p.features[0] = l.gender;
    p.features[1] = l.number;
    p.features[2] = l.cases;
    p.features[3] = l.person;
    // Letters here count from 0 and phrase_rule::Letter counts from 1, so descriptors[0] lands in
    // features[12], which is Letter(1). Characters past the eighth are dropped.
    for (std::size_t k = 0; k < l.descriptors.size() && k < 8; ++k)
      p.features[12 + k] = l.descriptors[k];
    // Records are appended and addressed by index, so the numbers returned by earlier calls stay
    // valid even when resize moves the vector's storage.
    const int n = a->phrase_record_count++;
    if (static_cast<std::size_t>(n) >= a->phrase_records.size()) a->phrase_records.resize(n + 1);
    a->phrase_records[static_cast<std::size_t>(n)] = p;
    return n;
  }
  // The string is built from textLength instead of a terminator, so comparisons cover exactly what
  // the candidate counts as its text.
  std::string Text(const ClauseCandidate& c) const { return std::string(c.text, c.textLength); }
};

// In "-od-" the third letter, 'd', becomes the conjunction type, and the letters are repeated in
// the node name "(-VEZod-". The "[0]" is the word number of "Ker".
TEST_F(PhraseRules, SubordinatingConjunctionOpensTheClause) {
  const int ker = Record(8, 0, {0, 0, 0, 0, "-od-"});
  ClauseCandidate c = Candidate();
  ASSERT_EQ(analysis::AttachLinkPhrase(*a, ker, c, seams), 1);
  EXPECT_EQ(c.conjunctionType, 'd');
  // The MSD code after "<" depends on the order the test MSDs were interned in.
  EXPECT_TRUE(Text(c).starts_with("(-VEZod-:{1;}[0]<")) << Text(c);
  EXPECT_TRUE(Text(c).ends_with(">)")) << Text(c);
  EXPECT_EQ(c.score, 0);
  // After a bare "(-VEZod" without a context clause: -600,000,000.
  ClauseCandidate again = Candidate("(-VEZod:[9])");
  ASSERT_EQ(analysis::AttachLinkPhrase(*a, ker, again, seams), 1);
  EXPECT_EQ(again.score, -600'000'000);
  // Letter 8 'x' is rejected without a comparative context.
  const int x = Record(8, 0, {0, 0, 0, 0, "-od----x"});
  ClauseCandidate third = Candidate();
  EXPECT_EQ(analysis::AttachLinkPhrase(*a, x, third, seams), 0);
}

// The search's entry goes by the record's category: a conjunction to the link words, a
// category no family lists (a noun phrase, taken only through the chart) nowhere.
TEST_F(PhraseRules, EntryDispatchesByCategory) {
  const int ker = Record(8, 0, {0, 0, 0, 0, "-od-"});
  ClauseCandidate c = Candidate();
  // The entry takes just a record and a candidate, so unlike the direct family calls this one does
  // not use the fixture's seams.
  ASSERT_EQ(a->AttachPhrase(ker, &c), 1);
  EXPECT_EQ(c.conjunctionType, 'd');
  EXPECT_TRUE(Text(c).starts_with("(-VEZod-:")) << Text(c);
  for (const int category : {3, 0, 51}) {
    const int r = Record(category, 1, {});
    ClauseCandidate other = Candidate("(-PDO:[1])");
    EXPECT_EQ(a->AttachPhrase(r, &other), 0) << category;
    // A rejected candidate may in general be partly changed. Here no family runs at all, so the
    // text has to come back exactly as it was.
    EXPECT_EQ(Text(other), "(-PDO:[1])") << category;
  }
}

// The third letter 'q' is not copied into the candidate: the conjunction type becomes 'r'. The
// rule also needs a suitable start, since coordination mode 1 is refused, while clause state 1 is
// moved to 200 with mode 3.
TEST_F(PhraseRules, ComparativeConjunctionMovesTheEmbeddedClause) {
  const int kot = Record(8, 0, {0, 0, 0, 0, "-oq-"});
  ClauseCandidate linked = Candidate();
  linked.coordinationMode = 1;
  EXPECT_EQ(analysis::AttachLinkPhrase(*a, kot, linked, seams), 0);
  ClauseCandidate embedded = Candidate();
  embedded.clauseState = 1;
  ASSERT_EQ(analysis::AttachLinkPhrase(*a, kot, embedded, seams), 1);
  EXPECT_EQ(embedded.clauseState, 200);
  EXPECT_EQ(embedded.coordinationMode, 3);
  EXPECT_EQ(embedded.conjunctionType, 'r');
}

// The relative word of "..., ki jo je zgradil oče": as subject, and as accusative.
TEST_F(PhraseRules, RelativeWords) {
  // The two records differ in the case mask and the first letter. Mask 1 leads to a subject node
  // wrapped in "(-OSB:", mask 8 to a plain "(-VPRpt:" node.
  const int ki = Record(13, 0, {2, 'e', 1, 0, "o"});
  ClauseCandidate subject = Candidate();
  ASSERT_EQ(analysis::AttachLinkPhrase(*a, ki, subject, seams), 1);
  EXPECT_TRUE(Text(subject).starts_with("(-OSB:(-VPRop:")) << Text(subject);
  EXPECT_EQ(subject.coordinationMode, 1);
  // The record's person letter is 0, so the 't' expected in the agreement is not copied from the
  // record.
  EXPECT_EQ(subject.agreement[3], 't');
  const int object = Record(13, 0, {2, 'e', 8, 0, "p"});
  ClauseCandidate accusative = Candidate();
  ASSERT_EQ(analysis::AttachLinkPhrase(*a, object, accusative, seams), 1);
  EXPECT_TRUE(Text(accusative).starts_with("(-VPRpt:")) << Text(accusative);
  // 0x48 is bits 3 and 6. TypeSentenceClause reads the same two bits: its rule E requires bit 3,
  // and bit 6 rules out many of its other rules.
  EXPECT_EQ(accusative.presenceBits, 0x48u);
  EXPECT_EQ(accusative.roleMark, 'p');
  // Not after a conjunction node of the clause.
  ClauseCandidate after = Candidate("(-VEZod:[0])");
  EXPECT_EQ(analysis::AttachLinkPhrase(*a, object, after, seams), 0);
}

// "Jutri gremo v mesto.": the time adverbial in the general form.
TEST_F(PhraseRules, AdverbialGeneralForm) {
  // Letters 1 and 8 are both 'c', and the node name "(-LOCcc" shows the two. The comma before the
  // node comes from the text already present, since an empty clause gets no separator.
  const int jutri = Record(9, 3, {0, 0, 0, 0, "c------c"});
  ClauseCandidate c = Candidate("(-PVD:[1])");
  c.verbCount = 1;
  ASSERT_EQ(analysis::AttachLinkPhrase(*a, jutri, c, seams), 1);
  EXPECT_TRUE(Text(c).starts_with("(-PVD:[1]),(-LOCcc:")) << Text(c);
  // An expectation other than 0, 128 or 'A' rejects.
  ClauseCandidate waiting = Candidate();
  waiting.expectFlags = 4;
  EXPECT_EQ(analysis::AttachLinkPhrase(*a, jutri, waiting, seams), 0);
}

// The aside needs a clause to sit in, so an empty candidate is refused. With text present the
// phrase is accepted without a node, and the score drop is the visible trace of it.
TEST_F(PhraseRules, BracketAsideCostsOnlyScore) {
  const int plain = Record(12, 3, {0, 0, 0, 0, "-------a"});
  ClauseCandidate empty = Candidate();
  EXPECT_EQ(analysis::AttachLinkPhrase(*a, plain, empty, seams), 0);
  ClauseCandidate c = Candidate("(-A:[0])");
  ASSERT_EQ(analysis::AttachLinkPhrase(*a, plain, c, seams), 1);
  EXPECT_EQ(Text(c), "(-A:[0])");
  EXPECT_EQ(c.score, -1'000'000);
}

// The second attachment uses the same record and the same look-ahead, so its refusal comes from
// what the first one left in the candidate. auxMark2 sums to 202 and includes the record's gender
// 2 and case mask 8.
TEST_F(PhraseRules, CliticPronounTakesItsSlotOnce) {
  seams.accusative_follows = true;
  const int jo = Record(24, 1, {2, 'e', 8, 't'});
  ClauseCandidate c = Candidate();
  ASSERT_EQ(analysis::AttachNominalPhrase(*a, jo, c, seams), 1);
  EXPECT_TRUE(Text(c).starts_with("(*OPRt:")) << Text(c);
  EXPECT_EQ(c.auxMark2, 2 | 8 | 192);
  EXPECT_EQ(c.leadVerbMark, 3);
  EXPECT_EQ(c.score, -10'000'000);
  EXPECT_EQ(analysis::AttachNominalPhrase(*a, jo, c, seams), 0);
  // Without an accusative ahead, or with a person letter 0, it is rejected.
  ClauseCandidate fresh = Candidate();
  const int unknown_person = Record(24, 1, {2, 'e', 8, 0});
  EXPECT_EQ(analysis::AttachNominalPhrase(*a, unknown_person, fresh, seams), 0);
  seams.accusative_follows = false;
  ClauseCandidate none = Candidate();
  EXPECT_EQ(analysis::AttachNominalPhrase(*a, jo, none, seams), 0);
}

// "Ne bom šel.": the negation particle as a clitic group before the verb.
TEST_F(PhraseRules, NegationParticle) {
  const int ne = Record(29, 2, {0, 0, 0, 0, "n"});
  ClauseCandidate c = Candidate();
  ASSERT_EQ(analysis::AttachNominalPhrase(*a, ne, c, seams), 1);
  EXPECT_TRUE(Text(c).starts_with("(-CLE:")) << Text(c);
  // 'A' is one of the two values OpenExpectation accepts, the other being 0, so a later rule that
  // asks for an open expectation can still attach its phrase.
  EXPECT_EQ(c.expectFlags, 'A');
  // Letter 1 'b' is taken without any text.
  const int b = Record(29, 2, {0, 0, 0, 0, "b"});
  ClauseCandidate silent = Candidate("(-A:[0])");
  silent.verbCount = 1;
  ASSERT_EQ(analysis::AttachNominalPhrase(*a, b, silent, seams), 1);
  EXPECT_EQ(Text(silent), "(-A:[0])");
  EXPECT_EQ(silent.score, 10'000'000);
}

// The text ends in "),": the inner "(-PRE:" node is closed, the outer "(-PPD:" is not, and the
// comma is already in place for the next piece. The expectation kind 23 records that something
// must follow.
TEST_F(PhraseRules, PrepositionOpenerLeavesItsNodeOpen) {
  const int ppd = Record(36, 3, {});
  ClauseCandidate c = Candidate();
  ASSERT_EQ(analysis::AttachNominalPhrase(*a, ppd, c, seams), 1);
  EXPECT_TRUE(Text(c).starts_with("(-PPD:(-PRE:")) << Text(c);
  EXPECT_TRUE(Text(c).ends_with("),"));
  EXPECT_EQ(c.expectKind, 23);
}

// Both candidates have a verb and the same text, so the governor index alone separates refusal
// from acceptance. When accepted, the "(-MED:" node is wrapped in "(-GOV:" and presence bit 3 is
// set.
TEST_F(PhraseRules, InterjectionAfterAVerbNeedsAGovernor) {
  const int ne = Record(16, 2, {});
  ClauseCandidate c = Candidate("(-PVD:[1])");
  c.verbCount = 1;
  EXPECT_EQ(analysis::AttachNominalPhrase(*a, ne, c, seams), 0);
  ClauseCandidate governed = Candidate("(-PVD:[1])");
  governed.verbCount = 1;
  governed.governorIndex = 1;
  ASSERT_EQ(analysis::AttachNominalPhrase(*a, ne, governed, seams), 1);
  EXPECT_TRUE(Text(governed).starts_with("(-PVD:[1]),(-GOV:(-MED:")) << Text(governed);
  EXPECT_NE(governed.presenceBits & 8, 0u);
}

// The 4999 characters leave no room for a comma and a node. The overflow mark lets a caller tell
// this refusal from one made on grammatical grounds.
TEST_F(PhraseRules, FullTextRejectsWithOverflow) {
  const int ppd = Record(36, 3, {});
  ClauseCandidate c = Candidate(std::string(4999, 'x'));
  EXPECT_EQ(analysis::AttachNominalPhrase(*a, ppd, c, seams), 0);
  EXPECT_EQ(a->overflow, 1);
}

// A state table where every column leads to state 3, and a binding that always succeeds.
struct LinkedGroups : PhraseRules {
  void SetUp() override {
    PhraseRules::SetUp();
    // Column 0 is the exception and gives -1. For other columns the answer is 3 whatever the
    // current state, so a test can tell a state taken from the table from one the rule sets
    // itself.
    seams.state_step = [](int, int column) { return column == 0 ? -1 : 3; };
    seams.bind_frame = [](ClauseCandidate&, int, int) { return 0; };
  }
};

// The expected state 201 differs from the table's 3, so the rule sets it directly.
// TypeSentenceClause has a branch of its own for 201. Putting clauseState back to 1 is not enough
// for a second attachment, because the other fields still hold the first one.
TEST_F(LinkedGroups, IgrMovesTheClauseToItsSpecialState) {
  const int igr = Record(30, 3, {0, 0, 0, 0, "-"});
  ClauseCandidate c = Candidate();
  c.clauseState = 1;
  ASSERT_EQ(analysis::AttachVerbGroupPhrase(*a, igr, c, seams), 1);
  EXPECT_EQ(c.clauseState, 201);
  EXPECT_EQ(c.predicateMark, 99);
  EXPECT_EQ(c.coordinationMode, 2);
  EXPECT_TRUE(Text(c).starts_with("(-OSB:(-ZBR:())),(0PVD:(-IGG:")) << Text(c);
  c.clauseState = 1;
  EXPECT_EQ(analysis::AttachVerbGroupPhrase(*a, igr, c, seams), 0);
}

// The capital marks a group still waiting for its partner: 'N' is left by GNP, makes GND fail, and
// is lowered to 'n' by GNL, which also writes that letter into its own node name.
TEST_F(LinkedGroups, CapitalGroupLetterWaitsForGnl) {
  const int gnp = Record(43, 3, {0, 0, 0, 0, "n"});
  ClauseCandidate c = Candidate();
  ASSERT_EQ(analysis::AttachVerbGroupPhrase(*a, gnp, c, seams), 1);
  EXPECT_EQ(c.groupLetter, 'N');
  EXPECT_TRUE(Text(c).starts_with("(*PVD:(-GNPn:")) << Text(c);
  const int gnd = Record(18, 3, {0, 0, 0, 0, "n"});
  // The refused attempt runs on a copy, since a rejection may leave fields partly changed and c is
  // still needed for the GNL step.
  ClauseCandidate blocked = c;
  EXPECT_EQ(analysis::AttachVerbGroupPhrase(*a, gnd, blocked, seams), 0);
  const int gnl = Record(21, 3, {});
  ASSERT_EQ(analysis::AttachVerbGroupPhrase(*a, gnl, c, seams), 1);
  EXPECT_EQ(c.groupLetter, 'n');
  EXPECT_NE(Text(c).find(",(0PVD:(-GNLn:"), std::string::npos) << Text(c);
  EXPECT_EQ(c.extraBits, 0x73);
}

// The same record is tried from two states under a table that would allow both, so the refusal in
// state 2 comes from the rule. From state 4 the clause takes the table's answer, 3.
TEST_F(LinkedGroups, GndInStateTwoIsRejected) {
  const int gnd = Record(18, 3, {0, 0, 0, 0, "n"});
  ClauseCandidate two = Candidate();
  two.clauseState = 2;
  EXPECT_EQ(analysis::AttachVerbGroupPhrase(*a, gnd, two, seams), 0);
  ClauseCandidate four = Candidate();
  four.clauseState = 4;
  ASSERT_EQ(analysis::AttachVerbGroupPhrase(*a, gnd, four, seams), 1);
  EXPECT_EQ(four.clauseState, 3);
  EXPECT_TRUE(Text(four).starts_with("(0PVD:(-GGL:")) << Text(four);
}

// Letter 'n' leaves expectation kind 25 and 't' leaves 24, both of which Waiting() recognises,
// while 'd' is refused.
TEST_F(LinkedGroups, GntLeavesItsExpectation) {
  for (const char letter : {'n', 't'}) {
    const int gnt = Record(45, 3, {0, 0, 0, 0, std::string(1, letter)});
    ClauseCandidate c = Candidate();
    ASSERT_EQ(analysis::AttachVerbGroupPhrase(*a, gnt, c, seams), 1) << letter;
    EXPECT_EQ(c.expectKind, letter == 'n' ? 25 : 24);
  }
  const int gntd = Record(45, 3, {0, 0, 0, 0, "d"});
  ClauseCandidate c = Candidate();
  EXPECT_EQ(analysis::AttachVerbGroupPhrase(*a, gntd, c, seams), 0);
}

// Tokens 2 and 3 have the same word and MSD, so the token before them is what differs: a comma for
// the first, "stekla" for the second.
TEST_F(LinkedGroups, ParticipleNeedsACommaBeforeIt) {
  Load("", {{"mesto", {{"Sosei"}}},
            {",", {}, 1},
            {"stekla", {{"Ppnzei"}}},
            {"stekla", {{"Ppnzei"}}},
            {".", {}, 1}});
  const int after_comma = Record(22, 2, {0, 0, 0, 0, "l"});
  const int bare = Record(22, 3, {0, 0, 0, 0, "l"});
  ClauseCandidate c = Candidate();
  c.clauseState = 1;
  ASSERT_EQ(analysis::AttachVerbGroupPhrase(*a, after_comma, c, seams), 1);
  // The sum is -2,050,010,000, which still fits a 32-bit int. A further 100,000,000 would not.
  EXPECT_EQ(c.score, -2'000'000'000 - 50'000'000 - 10'000);
  EXPECT_EQ(c.igKind, 6);
  ClauseCandidate d = Candidate();
  d.clauseState = 1;
  EXPECT_EQ(analysis::AttachVerbGroupPhrase(*a, bare, d, seams), 0);
}

// A masculine participle under a feminine dual subject written as a "VEZni" coordination:
// no unification, the node closes with ";".
TEST_F(LinkedGroups, ParticipleUnderACoordinatedSubject) {
  // Gender mask 1 shares no bit with the subject's 2, so ordinary unification would fail. The
  // coordination node lets the participle through at a cost of 10,500,000, and the subject's
  // agreement keeps its 2.
  const int gde = Record(20, 3, {1, 0, 0, 0, "l"});
  ClauseCandidate c = Candidate("(-OSB:(-SFR:(-DSF:[0]),(-VEZni:[1]),(-DSF:[2])))");
  c.coordinationMode = 1;
  c.agreement[0] = 2;
  c.agreement[1] = 'd';
  ASSERT_EQ(analysis::AttachVerbGroupPhrase(*a, gde, c, seams), 1);
  EXPECT_EQ(c.score, -10'500'000);
  EXPECT_NE(Text(c).find(",(0PVD:(-GGL;"), std::string::npos) << Text(c);
  EXPECT_EQ(c.agreement[0], 2);
}

}  // namespace
