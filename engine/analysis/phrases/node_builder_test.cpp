// The node builders on hand-made tokens: what each family writes into a constituent, and
// the rows each must refuse. A failing row shows the node string that was built.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/phrases/phrase_test_support.hpp"

namespace {

using analysis::Constituent;
using analysis_test::token_spec;
using phrase_test::Group;

// Fixture for the builder tests. The constituent `c` belongs to the fixture, not to the loaded
// sentence: Build calls pile up in it one after the other, and Load leaves it as it is. A test
// that starts a new case must therefore put a fresh Constituent in `c` itself.
struct Builder : testing::Test, phrase_test::parsed_sentence {
  std::unique_ptr<Constituent> c = std::make_unique<Constituent>();

  // The first record of `category` at `start`.
  int Record(int category, int start) const {
    for (int i = 0; i < a->phrase_record_count; ++i) {
      // Both category and start must match, whatever the record's word count. When several records
      // share them, the first one wins; a test that needs a longer one has to search for itself.
      const auto& r = a->phrase_records[static_cast<std::size_t>(i)];
      if (r.category == category && r.start == start) return i;
    }
    return -1;
  }
  // Builds the record of `category` at `start` into the constituent.
  int Build(int category, int start) {
    const int r = Record(category, start);
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void. A
    // missing record then returns 0 just as a refusal does, and this message is what tells the two
    // apart.
    EXPECT_GE(r, 0) << "no record of category " << category << " at " << start;
    return r < 0 ? 0 : a->BuildPhraseNode(r, *c);
  }
  std::string Node() const { return std::string(c->node.data(), c->nodeLength); }
  // The node with the word parts ("{...}", "[...]", "<...>") left out, for short goldens.
  std::string Shape() const {
    // `close` holds the bracket that ends the part being skipped, or 0 outside one. Parts do not
    // nest: until that bracket comes, other opening characters are dropped too. For example
    // "(-XLEa:{a,a17}" comes out as "(-XLEa:".
    std::string out;
    char close = 0;
    for (char ch : Node()) {
      if (close != 0) {
        if (ch == close) close = 0;
        continue;
      }
      if (ch == '{' || ch == '[' || ch == '<') {
        close = ch == '{' ? '}' : ch == '[' ? ']' : '>';
        continue;
      }
      out += ch;
    }
    return out;
  }
};

// Each pattern names a category, twelve agreement letters and, where needed, eight descriptor
// letters; the tag pattern of each word follows on its own line. The gate and the builders read
// the descriptor letters by place, counting from 1.
const std::string noun = Group("JED", "012t-1------") + "So012\r\n";
const std::string adjective = Group("PRV", "012--1------", "o-------") + "P??012\r\n";
const std::string preposition = Group("PRE", "--0---------") + "Dp?0\r\n";
const std::string pronoun = Group("JED", "012t-1------", "o-------") + "Zot012\r\n";
const std::string interrogative = Group("JED", "012t-1------", "e-------") + "Zv?012????s\r\n";
const std::string relative = Group("JED", "012t-1------", "l-------") + "Zz?012????p\r\n";
const std::string adverb = Group("PRS", "------------", "--0-----") + "R0\r\n";
// The trailing underscore is needed because `and` is an operator word in C++.
const std::string and_ = Group("VEZ", "------------", "v-i-----") + "Vp?v\r\n";
const std::string comma = Group("VEZ", "------------", "v-----v-") + "!,\r\n";

// The modifier leaves one bracket open. The noun closes that frame, then puts its own two frames
// in front of it, so the modifier ends up nested inside. Of seven brackets opened five are closed
// again, which is the openNodes of 2.
TEST_F(Builder, ModifierAndHead) {
  Load(adjective + noun, {{"velika", {{"Ppnzei"}}}, {"hi&scaron;a", {{"Sozei"}}}});
  ASSERT_EQ(Build(1, 0), 1) << Node();
  EXPECT_EQ(Shape(), "(-PFR:(-DPF:(-PRVo:))");
  ASSERT_EQ(Build(3, 1), 1) << Node();
  EXPECT_EQ(Shape(), "(-SFR:(-DSF:(-PFR:(-DPF:(-PRVo:))),(-JED:(-SAMe:))");
  EXPECT_EQ(c->openNodes, 2);
  EXPECT_EQ(c->category, 10);
}

TEST_F(Builder, Determiner) {
  Load(Group("PRV", "012-----3---", "o-------") + "Z??012??3\r\n" + noun,
       {{"ta", {{"Zk-zei--d"}}}, {"hi&scaron;a", {{"Sozei"}}}});
  ASSERT_EQ(Build(1, 0), 1) << Node();
  EXPECT_EQ(Shape(), "(-PFR:(-DPF:(-DOLd:))");
  // The pattern has a 3 in the ninth agreement place, yet the constituent must hold 0 there
  // afterwards, and the noun must still be accepted behind the determiner.
  EXPECT_EQ(c->features[8], 0);
  ASSERT_EQ(Build(3, 1), 1) << Node();
}

TEST_F(Builder, HeadMustAgreeWithModifier) {
  // The tags share number and case and differ only in gender, m against z, so the refusal comes
  // from agreement alone.
  Load(adjective + noun, {{"velik", {{"Ppnmei"}}}, {"hi&scaron;a", {{"Sozei"}}}});
  ASSERT_EQ(Build(1, 0), 1) << Node();
  EXPECT_EQ(Build(3, 1), 0) << Node();
}

TEST_F(Builder, FifthModifierRefused) {
  // Six equal words give every attempt a record of its own, so the fifth Build is refused by the
  // limit of four modifiers and not for want of a record.
  std::vector<token_spec> words(6, token_spec{"lepa", {{"Ppnzei"}}});
  Load(adjective, words);
  for (int k = 0; k < 4; ++k) ASSERT_EQ(Build(1, k), 1) << k << " " << Node();
  EXPECT_EQ(c->variant, 4);
  EXPECT_EQ(Build(1, 4), 0) << Node();
}

TEST_F(Builder, PrepositionOpensItsPhrase) {
  Load(preposition, {{"v", {{"Dp-m"}}}, {"hi&scaron;i", {{"Sozem"}}}});
  ASSERT_EQ(Build(5, 0), 1) << Node();
  EXPECT_EQ(Shape(), "(-PZV:(-PRE:)");
  // Category 7 has no row in the gate's table, so the gate lets a record of any category follow
  // the preposition; the one open bracket is the frame waiting for it.
  EXPECT_EQ(c->category, 7);
  EXPECT_EQ(c->openNodes, 1);
  EXPECT_EQ(c->features[2], 16);  // the case it governs
}

TEST_F(Builder, EleventhPrepositionRefused) {
  Constituent& k = *c;
  Load(preposition, {{"v", {{"Dp-m"}}}});
  k.category = 10;
  k.flagWord = 0x10;
  k.kind = 1;
  // Each round puts category 10 and flag bit 0x10 back, the state in which another preposition is
  // accepted. alternativeSwitch counts the prepositions taken, and with ten counted the next is
  // refused.
  for (int n = 0; n < 10; ++n) {
    const std::uint8_t before = k.alternativeSwitch;
    ASSERT_EQ(Build(5, 0), 1) << n << " " << Node();
    EXPECT_EQ(k.alternativeSwitch, before + 1);
    k.category = 10;
    k.flagWord |= 0x10;
  }
  EXPECT_EQ(Build(5, 0), 0) << Node();
}

TEST_F(Builder, PronounHeads) {
  struct row {
    const char* name;
    std::string groups;
    token_spec word;
    const char* shape;
  };
  // All three rows are category 3. The first descriptor letter picks the inner node: o gives OSZ,
  // e gives SAZ and l gives PRZ.
  const row rows[] = {
      {"personal", pronoun, {"on", {{"Zotmei"}}}, "(-SFR:(-DSF:(-JED:(-OSZnemt:))"},
      {"interrogative", interrogative, {"kdo", {{"Zv-mei----s"}}}, "(-SFR:(-DSF:(-JED:(-SAZeem:))"},
      {"relative", relative, {"kateri", {{"Zz-mei----p"}}}, "(-SFR:(-DSF:(-JED:(-PRZem:))"},
  };
  for (const row& r : rows) {
    Load(r.groups, {r.word});
    c = std::make_unique<Constituent>();
    EXPECT_EQ(Build(3, 0), 1) << r.name << " " << Node();
    EXPECT_EQ(Shape(), r.shape) << r.name;
  }
  // A pronoun after an open modifier frame is refused.
  Load(adjective + pronoun, {{"velik", {{"Ppnmei"}}}, {"on", {{"Zotmei"}}}});
  c = std::make_unique<Constituent>();
  ASSERT_EQ(Build(1, 0), 1);
  EXPECT_EQ(Build(3, 1), 0) << Node();
}

TEST_F(Builder, AdverbStandsAlone) {
  Load(adverb, {{"v&ccaron;eraj", {{"Rc"}}}});
  ASSERT_EQ(Build(2, 0), 1) << Node();
  EXPECT_EQ(Shape(), "(-PRF:(-PRS-:)");
  EXPECT_NE(c->kind & 1, 0);
  EXPECT_NE(c->flag3 & 2, 0);
  // The 0 in the pattern R0 stands for the second letter of the tag, so the tag Rc leaves 'c'
  // here.
  EXPECT_EQ(c->features[12], 'c');
}

TEST_F(Builder, CoordinatorsCloseTheMember) {
  Load(noun + and_ + comma,
       {{"kruh", {{"Somei"}}}, {",", {}, 1}, {"mleko", {{"Sosei"}}}, {"in", {{"Vp-v"}}}});
  ASSERT_EQ(Build(3, 0), 1);
  ASSERT_EQ(Build(8, 1), 1) << Node();
  // The comma goes inside the DSF frame and then closes it, while "in" below closes DSF first and
  // stands beside it. Both leave only the SFR frame open.
  EXPECT_EQ(Shape(), "(-SFR:(-DSF:(-JED:(-SAMe:)),(-LOCvv:))");
  EXPECT_EQ(c->openNodes, 1);
  // After category 20 the gate admits only a noun head (category 3), bracket records aside, which
  // are handled before that check.
  EXPECT_EQ(c->category, 20);
  c = std::make_unique<Constituent>();
  ASSERT_EQ(Build(3, 2), 1);
  ASSERT_EQ(Build(8, 3), 1) << Node();
  EXPECT_EQ(Shape(), "(-SFR:(-DSF:(-JED:(-SAMe:))),(-VEZni-:)");
  EXPECT_EQ(c->openNodes, 1);
  // A coordinator takes no second one.
  EXPECT_EQ(Build(8, 3), 0) << Node();
}

TEST_F(Builder, DateUnits) {
  // Build is called with category numbers: 26 is the day, 25 the month, 27 the year and 37 a whole
  // date in one record. The month has two patterns, one for a name and one for digits.
  const std::string groups =
      Group("DXD") + "Kv---a\r\n" + Group("DXM", "------------", "aE------") + "Som\r\n" +
      Group("DXL", "------------", "a--a----") + "K----a\r\n" + Group("DXT") + "Od\r\n" +
      Group("DXM", "------------", "b-------") + "Kv---b\r\n";
  Load(groups, {{"17.", {{"Kv---a"}}}, {"maja", {{"Somer"}}}, {"2023", {{"K----a"}}}});
  ASSERT_EQ(Build(26, 0), 1) << Node();
  ASSERT_EQ(Build(25, 1), 1) << Node();
  ASSERT_EQ(Build(27, 2), 1) << Node();
  EXPECT_EQ(Shape(), "(-PDOc:(-XLEa:))");
  // The three records fill one node instead of adding three. The month becomes a letter by its
  // number, so May gives e and, further down, April gives d. The letter before it is b for a month
  // name and a for a month from a whole date in digits.
  EXPECT_EQ(Node().substr(0, 32), "(-PDOc:(-XLEa:{a,a17,be,a-2023}[");
  // State 1 does not pass the gate's state check, so a finished date takes no further phrase
  // unless its category is 25 or 53; bracket records are handled earlier.
  EXPECT_EQ(c->state, 1);
  EXPECT_EQ(c->openNodes, 0);

  Load(groups, {{"2023-05-17", {{"Od"}}}});
  c = std::make_unique<Constituent>();
  ASSERT_EQ(Build(37, 0), 1) << Node();
  EXPECT_EQ(Node().substr(0, 31), "(-PDOc:(-XLEa:{a,a17,ae,a-2023}");

  // The tokenizer's date over three tokens ("31. 4. 2024") is read whole, not as its day.
  Load(groups, {{"31.", {{"Od", 1, 3}}}, {"4.", {}}, {"2024", {}}});
  c = std::make_unique<Constituent>();
  ASSERT_EQ(Build(37, 0), 1) << Node();
  EXPECT_EQ(Node().substr(0, 31), "(-PDOc:(-XLEa:{a,a31,ad,a-2024}");

  Load(groups, {{"17.", {{"Kv---a"}}}, {"13.", {{"Kv---b"}}}});
  c = std::make_unique<Constituent>();
  ASSERT_EQ(Build(26, 0), 1) << Node();
  EXPECT_EQ(Build(25, 1), 0) << Node();  // month 13

  Load(groups, {{"33.", {{"Kv---a"}}}});
  c = std::make_unique<Constituent>();
  EXPECT_EQ(Build(26, 0), 0) << Node();  // day 33
}

TEST_F(Builder, TimesOfDay) {
  const std::string groups = Group("DXC", "------------", "aaa-----") + "Or\r\n" +
                             Group("DXC", "------------", "ada-----") + "Or\r\n" +
                             Group("DXC", "------------", "adae----") + "Oz\r\n";
  Load(groups, {{"10.30", {{"Or"}}}});
  ASSERT_EQ(Build(41, 0), 1) << Node();
  // Hour 10 and minute 30 sit in separate fields, and the dashes mark a field not filled in.
  EXPECT_EQ(Node().substr(0, 29), "(-PDOc:(-XLEc:{a,e-10,e30,---");
  // In state 3 the gate lets only a DXN record, the closing part of a time, come next.
  EXPECT_EQ(c->state, 3);

  // Hour 25 and, below, minute 60 are just out of range. The tag is the same as in the accepted
  // case, so the builder must check the numbers themselves.
  Load(groups, {{"25.10", {{"Or"}}}});
  c = std::make_unique<Constituent>();
  EXPECT_EQ(Build(41, 0), 0) << Node();
  Load(groups, {{"10.60", {{"Or"}}}});
  c = std::make_unique<Constituent>();
  EXPECT_EQ(Build(41, 0), 0) << Node();
  // A state that admits only a closing component refuses a new time.
  Load(groups, {{"10.30", {{"Or"}}}});
  c = std::make_unique<Constituent>();
  // The gate returns 0 for state 4 before it looks at the category table, so the time is refused
  // although its numbers are fine.
  c->state = 4;
  EXPECT_EQ(Build(41, 0), 0) << Node();
}

TEST_F(Builder, NumberWithUnit) {
  const std::string groups = Group("PCP", "------------", "-g------") + "K----a\r\n" +
                             Group("SCP", "012t-1------") + "Sq012\r\n";
  Load(groups, {{"5", {{"K----a", 0}}}, {"kg", {{"Sqmmr"}}}});
  ASSERT_EQ(Build(28, 0), 1) << Node();
  ASSERT_EQ(Build(34, 1), 1) << Node();
  // The number becomes the modifier and the unit the head of one noun phrase. The unit closes
  // every frame, so nothing is left open for a later word.
  EXPECT_EQ(Shape(), "(-PDOc:(-SFR:(-DSF:(-PFR:(-DPF:(-STVga:))),(-JED:(-SAMm:)))))");
  EXPECT_EQ(c->openNodes, 0);
  // Shape drops the parts in braces, so the written number has to be looked for in the full node.
  EXPECT_NE(Node().find("{5}"), std::string::npos) << Node();
  // A unit noun needs the number before it.
  c = std::make_unique<Constituent>();
  EXPECT_EQ(Build(34, 1), 0) << Node();
}

TEST_F(Builder, Particles) {
  const std::string groups = Group("CLN", "------------", "i-------") + "La\r\n" + noun +
                             Group("CLE", "------------", "n-------") + "Ln\r\n";
  Load(groups, {{"&zcaron;e", {{"La"}}}, {"Janez", {{"Somei"}}}, {"ne", {{"Ln"}}}});
  ASSERT_EQ(Build(6, 0), 1) << Node();
  EXPECT_EQ(Shape(), "(-CLNi:)");
  ASSERT_EQ(Build(3, 1), 1) << Node();
  // The particle stood alone until the noun came; the noun then wraps its frames around it, which
  // puts the particle inside DSF ahead of the head.
  EXPECT_EQ(Shape(), "(-SFR:(-DSF:(-CLNi:),(-JED:(-SAMe:))");
  c = std::make_unique<Constituent>();
  EXPECT_EQ(Build(7, 2), 0) << Node();  // "n" particles never join
}

TEST_F(Builder, DegreeAdverbReopensTheModifier) {
  // The adverb's seventh descriptor letter, a, has to equal the modifier's first one. It does
  // here; in the second half the modifier carries o and the adverb is refused.
  const std::string groups = Group("PRV", "012--1------", "a-------") + "P??012\r\n" +
                             Group("DPS", "------------", "--m---a-") + "Rm\r\n";
  Load(groups, {{"lepa", {{"Ppnzei"}}}, {"zelo", {{"Rm"}}}});
  ASSERT_EQ(Build(1, 0), 1);
  const std::int64_t before = c->score;
  ASSERT_EQ(Build(46, 1), 1) << Node();
  // The closing bracket of DPF is taken off, the adverb is added behind the modifier, and DPF is
  // closed again, leaving only PFR open.
  EXPECT_EQ(Shape(), "(-PFR:(-DPF:(-PRVa:),(-PRF:(-PRM-:)))");
  EXPECT_GE(c->score - before, 10000000);
  // The letter of the modifier must match.
  Load(Group("PRV", "012--1------", "o-------") + "P??012\r\n" +
           Group("DPS", "------------", "--m---a-") + "Rm\r\n",
       {{"lepa", {{"Ppnzei"}}}, {"zelo", {{"Rm"}}}});
  c = std::make_unique<Constituent>();
  ASSERT_EQ(Build(1, 0), 1);
  EXPECT_EQ(Build(46, 1), 0) << Node();
}

TEST_F(Builder, RankedPrepositionAndSubordinator) {
  Load(Group("PRE", "--0---------", "c-------") + "Dp?0\r\n" +
           Group("VEZ", "------------", "s-------") + "Vp\r\n",
       {{"v", {{"Dp-m"}}}, {"ko", {{"Vp"}}}});
  ASSERT_EQ(Build(5, 0), 1) << Node();
  EXPECT_EQ(Shape(), "(+PZV:(*PRE:)");
  // The two bounds allow 1000 points either way around a penalty of 9,000,000.
  EXPECT_LE(c->score, -8999000);
  EXPECT_GT(c->score, -9001000);
  EXPECT_EQ(c->resultCategory, 3);
  EXPECT_EQ(c->marker2, 3);

  c = std::make_unique<Constituent>();
  // The node text and openNodes are set together by hand, since the builders close brackets by the
  // counter and not by reading the text.
  c->Append("(-X:", 4);
  c->openNodes = 1;
  EXPECT_EQ(Build(8, 1), 0);  // only after category 53
  c->category = 53;
  ASSERT_EQ(Build(8, 1), 1) << Node();
  // The subordinator closes the open node, adds its own and wraps both in a KVE frame put in front
  // of the earlier text.
  EXPECT_EQ(Shape(), "(-KVEodc:((-X:),(-VEZodc:)))");
  EXPECT_EQ(c->state, 34);
  EXPECT_EQ(c->openNodes, 0);
}

TEST_F(Builder, ParticleEffects) {
  const std::string groups = Group("CLE", "------------", "b-------") + "Lb\r\n" +
                             Group("CLE", "------------", "caa-----") + "Lc\r\nLc\r\n" +
                             Group("PRP", "------------", "k-------") + "Lr\r\n";
  Load(groups,
       {{"pa&#x10d;", {{"Lb"}}}, {"prosim", {{"Lc"}}}, {"lepo", {{"Lc"}}}, {"kot", {{"Lr"}}}});
  ASSERT_EQ(Build(7, 0), 1);
  // A "b" particle writes no text at all and leaves its effect in these fields. 'A' is 0x41, the
  // same two bits the "c" particle is checked for below.
  EXPECT_EQ(c->kind, 'A');
  EXPECT_EQ(c->flagWord, 1);
  EXPECT_EQ(c->nodeLength, 0u);

  c = std::make_unique<Constituent>();
  ASSERT_EQ(Build(7, 1), 1) << Node();
  EXPECT_EQ(Shape(), "(-CLE:)");
  EXPECT_GE(c->score, 800000000);
  EXPECT_EQ(c->kind & 0x41, 0x41);
  // A comparison opener needs an empty constituent.
  EXPECT_EQ(Build(10, 3), 0) << Node();
  c = std::make_unique<Constituent>();
  ASSERT_EQ(Build(10, 3), 1) << Node();
  EXPECT_EQ(Shape(), "(-PRP:(-VEZrk-:)");
  EXPECT_EQ(c->category, 35);
}

TEST_F(Builder, NamesAfterANoun) {
  const std::string groups = noun + Group("DPR", "012t-1------", "xd------") + "Sm012\r\n" +
                             Group("DPR", "012t-1------", "m------x") + "Sm012\r\n" +
                             Group("DPR", "012t-1------", "m-m-----") +
                             "Sm012\r\nSo???\r\nSm012\r\n";
  Load(groups, {{"Morvik", {{"Somei"}}},
                {"Novak", {{"Smmei"}}},
                {"hi&scaron;a", {{"Sozei"}}},
                {"Kova&ccaron;", {{"Smmei"}}}});
  ASSERT_EQ(Build(3, 0), 1);
  const auto head = std::make_unique<Constituent>();
  // Build changes the constituent it is given, so the noun head is kept aside and copied back
  // before each name is tried.
  head->CopyFrom(*c);
  int refused = 0;
  for (int i = 0; i < a->phrase_record_count; ++i) {
    const auto& r = a->phrase_records[static_cast<std::size_t>(i)];
    if (r.category != 4 || r.start != 1 || r.wordCount != 1) continue;
    c->CopyFrom(*head);
    refused += a->BuildPhraseNode(i, *c) == 0;  // "x d" after "Morvik", and letter 8 "x"
  }
  EXPECT_EQ(refused, 2);
  // Record would return the first name record at this start whatever its length, so the three-word
  // one is found by its word count.
  const int three = [&] {
    for (int i = 0; i < a->phrase_record_count; ++i)
      if (a->phrase_records[static_cast<std::size_t>(i)].wordCount == 3) return i;
    return -1;
  }();
  ASSERT_GE(three, 0);
  c->CopyFrom(*head);
  const std::int64_t before = c->score;
  ASSERT_EQ(a->BuildPhraseNode(three, *c), 1) << Node();
  // Both name nodes go inside the head's own SAMe node: the closed brackets of the noun are opened
  // again and closed after the names.
  EXPECT_EQ(Shape(), "(-SFR:(-DSF:(-JED:(-SAMe:(-IMPm:(-SAMe:)),(-IMPm:(-SAMe:))))");
  EXPECT_EQ(c->category, 12);
  EXPECT_GE(c->score - before, 9 * 50000 - 10);
}

TEST_F(Builder, SecondHeadAndParticipleHead) {
  Load(noun + Group("JED", "012t-1------", "q-------") + "Pd?012\r\n",
       {{"hi&scaron;a", {{"Sozei"}}}, {"zaposleni", {{"Pd-mei"}}}});
  // With kind 1 and a closed node already there, the new head goes behind a comma with frames of
  // its own instead of wrapping what came before.
  c->kind = 1;
  c->Append("(-X:)", 5);
  ASSERT_EQ(Build(3, 0), 1) << Node();
  EXPECT_EQ(Shape(), "(-X:),(-SFR:(-DSF:(-JED:(-SAMe:))");
  EXPECT_EQ(c->openNodes, 2);

  c = std::make_unique<Constituent>();
  ASSERT_EQ(Build(3, 1), 1) << Node();
  EXPECT_EQ(Shape(), "(-SFR:(-DSF:(-JED:(-VPRpe:))");
  // The participle may stand as a head, but at a cost of about 15,000,000 points and with a '*'
  // marker.
  EXPECT_LE(c->score, -15000000 + 10);
  EXPECT_EQ(c->marker1, '*');
}

TEST_F(Builder, CommaAfterAYearAndExampleOpener) {
  Load(Group("LOC", "------------", "vv-----v") + "!,\r\n" +
           Group("PRD", "------------", "na------") + "Lb\r\nLb\r\n",
       {{",", {}, 1},
        {"na", {{"Lb", 1, 1, {5}}}},
        {"primer", {{"Lb", 1, 1, {5}}}},
        {"npr.", {{"Lb"}}}});
  // Category 27 is one after which the gate admits only punctuation (category 9). openNodes is set
  // to 3 by hand, so the single bracket the comma closes shows as 2.
  c->category = 27;
  c->flagWord = 2;
  c->Append("(-X:", 4);
  c->openNodes = 3;
  const std::int64_t before = c->score;
  ASSERT_EQ(Build(9, 0), 1) << Node();
  EXPECT_EQ(Shape(), "(-X:),(-LOCvv:)");
  EXPECT_EQ(c->openNodes, 2);
  EXPECT_EQ(c->category, 10);
  EXPECT_GE(c->score - before, 510000000);

  c = std::make_unique<Constituent>();
  ASSERT_EQ(Build(11, 1), 1) << Node();
  EXPECT_EQ(Shape(), "(-PRP;(-PZV:(-PRE:)");
  // The bound works out at -89,999,000: 10,000,000 less the 100,000,000 charged because "npr."
  // follows.
  EXPECT_LE(c->score, 10000000 - 100000000 + 1000);  // "npr." after it
  EXPECT_EQ(c->category, 34);
}

TEST_F(Builder, NodeBufferFullIsRefusedWhole) {
  Load(noun, {{"hi&scaron;a", {{"Sozei"}}}});
  // The filler takes up nearly the whole buffer, so the noun's node cannot fit. The builder must
  // then answer 0, raise the overflow flag and keep the length below the capacity, leaving room
  // for the closing zero.
  const std::string filler(3990, 'x');
  c->Append(filler.c_str(), static_cast<std::uint32_t>(filler.size()));
  c->kind = 0;
  EXPECT_EQ(Build(3, 0), 0);
  EXPECT_EQ(a->overflow, 1);
  EXPECT_LE(c->nodeLength, analysis::node_capacity - 1u);
}

TEST_F(Builder, BracketGate) {
  Load(Group("POU", "------------", "-------l") + "!(\r\n" + noun, {{"hi&scaron;a", {{"Sozei"}}},
                                                                    {"(", {}, 1},
                                                                    {"velika", {{"Ppnzei"}}},
                                                                    {")", {}, 1},
                                                                    {"je", {{"Gvp"}}}});
  ASSERT_EQ(Build(12, 1), 1);
  // An empty constituent becomes category 30 as soon as a bracket record reaches it. The eighth
  // descriptor letter, l, selects the 100,000,000 penalty; letters other than l and z cost
  // 1,000,000.
  EXPECT_EQ(c->category, 30);
  EXPECT_EQ(c->score, -100000000);
  // State 4 takes no phrase at all; state 2 only the end of a date.
  c = std::make_unique<Constituent>();
  c->state = 4;
  EXPECT_EQ(Build(3, 0), 0);
  c->state = 2;
  EXPECT_EQ(Build(3, 0), 0);
  // The same constituent is used again: the gate refused before any builder ran, so resetting the
  // state is enough for the noun to be accepted.
  c->state = 0;
  EXPECT_EQ(Build(3, 0), 1) << Node();
}

}  // namespace
