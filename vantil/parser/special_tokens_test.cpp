/*
 * Runs the four parsers over tables of texts and compares the span, the extracted values and, for
 * emoticons, the span of every part. A table test builds one token graph and reuses its parser for
 * all rows, so a value left over from the row before shows up as a failure. Further tests build
 * parsers by hand to leave out optional parts or to choose the bracket sets, and the last one
 * checks the limits of the text range.
 */
#include "vantil/parser/special_tokens.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "vantil/parser/token_graphs.hpp"

namespace vp = vantil::parser;
using vp::match_case_insensitive;
using vp::match_interval;
using vp::match_multiline;
using vp::testing::cut;
using vp::testing::run;

namespace {

// The interval of a parser without a match: it begins after its end, which sets it apart from an
// empty match such as {1, 1}.
constexpr match_interval none{1, 0};

// A match of "-" marks a row that must fail; it is what cut() is expected to give for a parser
// without a match. The extracted fields are then empty.
struct plate_case {
  std::string_view text;
  std::string_view match;
  std::string_view region, registration;
};

TEST(LicencePlate, RegionAndRegistration) {
  const plate_case cases[] = {
      {"LJ 12-34A", "LJ 12-34A", "LJ", "1234A"},
      {"LJ AB-123", "LJ AB-123", "LJ", "AB123"},
      {"LJ 123-AB", "LJ 123-AB", "LJ", "123AB"},
      {"LJ123AB", "LJ123AB", "LJ", "123AB"},
      {"LJ-123AB", "LJ-123AB", "LJ", "123AB"},
      {"LJ - 123AB", "LJ - 123AB", "LJ", "123AB"},
      {"LJ  123AB", "LJ  123AB", "LJ", "123AB"},  // a blank before and after the place of "-"
      {"LJ&nbsp;12-34A", "LJ&nbsp;12-34A", "LJ", "1234A"},
      {"KP 123ABC", "KP 123AB", "KP", "123AB"},
      {"SG A1234.", "SG A1234", "SG", "A1234"},
      {"LJ 12345", "-", "", ""},   // no letter
      {"LJ ABCDE", "-", "", ""},   // no digit
      {"XY 123AB", "-", "", ""},   // no such region
      {"LJ 1234-5", "-", "", ""},  // "-" only after the second or third character
      {"LJ 1-2345", "-", "", ""},
      {"LJ 12-3-4A", "-", "", ""},
      {"LJ --123AB", "-", "", ""},
      {"LJ   123AB", "-", "", ""},
      {"LJ 123A", "-", "", ""},
      {"LJ 123a5", "-", "", ""},
      {"lj 123AB", "-", "", ""},
      {"L", "-", "", ""},
  };
  vp::testing::token_graph g;
  auto& p = *g.licence_plate;
  for (const auto& c : cases) {
    // The flag is set for all rows to show that it has no effect on plates: "lj 123AB" must still
    // fail.
    EXPECT_EQ(run(p, c.text, match_case_insensitive), c.match != "-") << c.text;
    EXPECT_EQ(cut(c.text, p.interval), c.match) << c.text;
    // Reading the arrays as C strings also checks their terminating NUL.
    EXPECT_EQ(std::string_view(p.region.data()), c.region) << c.text;
    EXPECT_EQ(std::string_view(p.registration.data()), c.registration) << c.text;
  }
}

TEST(LicencePlate, Regions) {
  for (std::string_view r : {"CE", "GO", "KK", "KP", "KR", "LJ", "MB", "MS", "NM", "PO", "SG"})
    EXPECT_TRUE(vp::basic_si_license_plate<char>::known_region(r)) << r;
  // The wrong codes probe the binary search before the first entry ("AA"), between entries ("KL",
  // "NG") and after the last ("ZZ"), and "lj" checks the case.
  for (std::string_view r : {"AA", "KL", "NG", "ZZ", "lj"})
    EXPECT_FALSE(vp::basic_si_license_plate<char>::known_region(r)) << r;
}

// number is the expected text without separators and blanks; it must be empty when match is "-".
struct phone_case {
  std::string_view text;
  std::string_view match;
  std::string_view number;
};

// Many rows match just a front part of the text, which checks that the parser falls back to its
// last complete point. In "01 234-" the separator is read but no digit follows, so the match ends
// before it.
TEST(PhoneNumber, DigitsBracketsSeparatorsBlanks) {
  const phone_case cases[] = {
      {"+386 1 234 56 78", "+386 1 234 56 78", "+38612345678"},
      {"(01) 234-5678", "(01) 234-5678", "(01)2345678"},
      {"01 (234) 567", "01 (234) 567", "01(234)567"},
      {"(01 2) 3", "(01 2) 3", "(012)3"},  // a blank may follow a digit inside brackets
      {"01&ndash;234/56", "01&ndash;234/56", "0123456"},
      {"*123#", "*123#", "*123#"},
      {"01-/2", "01", "01"},           // no separator after a separator
      {"01 234-", "01 234", "01234"},  // a trailing separator stays outside
      {"01 234 ", "01 234", "01234"},
      {"01  234", "01", "01"},  // no blank after a blank
      {"01 - 234", "01", "01"},
      {"01 (234", "01", "01"},      // a bracket never closed
      {"01 (23-4) 5", "01", "01"},  // no separator inside brackets
      {"(01) (02) 3", "-", ""},     // one pair of brackets only
      {"(01)", "-", ""},            // only a bracketed group
      {"(01)-234", "-", ""},        // a separator follows only a digit
      {"+", "-", ""},
      {"+ 386", "-", ""},
      {"-01", "-", ""},
  };
  vp::testing::token_graph g;
  auto& p = *g.phone_number;
  for (const auto& c : cases) {
    EXPECT_EQ(run(p, c.text), c.match != "-") << c.text;
    EXPECT_EQ(cut(c.text, p.interval), c.match) << c.text;
    EXPECT_EQ(p.number, c.number) << c.text;
  }
}

TEST(PhoneNumber, BlanksNeverCrossALineBreak) {
  vp::testing::token_graph g;
  // The multiline flag is passed on purpose: the parser has to remove it for blanks, or the number
  // could run on into the second line.
  ASSERT_TRUE(run(*g.phone_number, "01\n234", match_multiline));
  EXPECT_EQ(g.phone_number->number, "01");
}

TEST(PhoneNumber, ClosingBracketMustPairWithTheOpeningOne) {
  const auto loc = std::locale::classic();
  vp::testing::token_graph g;
  // Both sets list round before square, so the members of a pair have the same position and the
  // same hit.
  auto left = std::make_shared<vp::sgml_cp_set>("([", loc);
  auto right = std::make_shared<vp::sgml_cp_set>(")]", loc);
  vp::basic_phone_number<char> p(g.digit[0], nullptr, left, right, nullptr, g.space, loc);
  ASSERT_TRUE(run(p, "0 [00] 0"));
  EXPECT_EQ(p.number, "0[00]0");
  // "[" and ")" stand at different positions in their sets, so the group never closes and the
  // number falls back to the first digit.
  ASSERT_TRUE(run(p, "0 [00) 0"));
  EXPECT_EQ(p.number, "0");
  // Without both brackets a bracket is just another character that ends the number.
  vp::basic_phone_number<char> no_brackets(g.digit[0], nullptr, left, nullptr, nullptr, g.space,
                                           loc);
  ASSERT_TRUE(run(no_brackets, "0 (0)"));
  // The blank after the first 0 is read, but nothing that can follow it is found, so the match
  // ends at 1, before the blank.
  EXPECT_EQ(no_brackets.interval, (match_interval{0, 1}));
}

// has_count and has_charge are expected to be false in the failing rows as well.
struct formula_case {
  std::string_view text;
  vp::match_flags flags;
  std::string_view match;
  bool has_count, has_charge;
};

// The rows cover symbols that begin like shorter ones ("NaCl", "Uuo"), a charge written as an
// entity, and a stop at the first character that fits nothing: "HeLLo" gives "He" because no
// symbol is a lone L.
TEST(ChemicalFormula, ElementsCountsCharge) {
  const formula_case cases[] = {
      {"H2O", 0, "H2O", true, false},
      {"NaCl", 0, "NaCl", false, false},
      {"CO2 in", 0, "CO2", true, false},
      {"SO4-", 0, "SO4-", true, true},
      {"Fe2+", 0, "Fe2+", true, true},
      {"Fe2&minus;", 0, "Fe2&minus;", true, true},
      {"Cl2+-", 0, "Cl2+", true, true},
      {"C6H12O6", 0, "C6H12O6", true, false},
      {"Uuo", 0, "Uuo", false, false},
      {"HeLLo", 0, "He", false, false},
      {"h2o", match_case_insensitive, "-", false, false},  // symbols keep their case
      {"2H", 0, "-", false, false},
      {"+", 0, "-", false, false},
      {"Xx", 0, "-", false, false},
  };
  vp::testing::token_graph g;
  auto& p = *g.chemical_formula;
  for (const auto& c : cases) {
    EXPECT_EQ(run(p, c.text, c.flags), c.match != "-") << c.text;
    EXPECT_EQ(cut(c.text, p.interval), c.match) << c.text;
    EXPECT_EQ(p.has_count, c.has_count) << c.text;
    EXPECT_EQ(p.has_charge, c.has_charge) << c.text;
  }
}

// One expected span for each part, with "-" for a part that took no share in the match.
struct emoticon_case {
  std::string_view text;
  std::string_view match;
  std::string_view emoji, apex, eyes, nose, mouth;
};

// Order matters in places: the emoji rows follow rows that set eyes and mouth, so they also check
// that the emoji path clears those parts.
TEST(Emoticon, EyesNoseMouth) {
  const emoticon_case cases[] = {
      {":)", ":)", "-", "-", ":", "-", ")"},
      {":-)", ":-)", "-", "-", ":", "-", ")"},
      {":'(", ":'(", "-", "-", ":", "'", "("},
      {":)))", ":)))", "-", "-", ":", "-", ")))"},
      {":-))) ", ":-)))", "-", "-", ":", "-", ")))"},
      {":)(", ":)", "-", "-", ":", "-", ")"},  // another mouth ends the repetition
      {":)-", ":)", "-", "-", ":", "-", ")"},
      {"O:-)", "O:-)", "-", "O", ":", "-", ")"},
      {"0:)", "0:)", "-", "0", ":", "-", ")"},
      {";D", ";D", "-", "-", ";", "-", "D"},
      {"&semi;P", "&semi;P", "-", "-", "&semi;", "-", "P"},
      {":\\", ":\\", "-", "-", ":", "-", "\\"},
      {"&#x263a;", "&#x263a;", "&#x263a;", "-", "-", "-", "-"},
      {"&#x263a;:)", "&#x263a;", "&#x263a;", "-", "-", "-", "-"},
      {":-", "-", "-", "-", "-", "-", "-"},  // a nose without a mouth
      {":-x", "-", "-", "-", "-", "-", "-"},
      {":--)", "-", "-", "-", "-", "-", "-"},
      {"O)", "-", "-", "-", "-", "-", "-"},  // the apex is not retried as eyes
      {"x)", "-", "-", "-", "-", "-", "-"},
      {":", "-", "-", "-", "-", "-", "-"},
  };
  vp::testing::token_graph g;
  auto& p = *g.emoticon;
  for (const auto& c : cases) {
    EXPECT_EQ(run(p, c.text), c.match != "-") << c.text;
    EXPECT_EQ(cut(c.text, p.interval), c.match) << c.text;
    EXPECT_EQ(cut(c.text, p.emoji->interval), c.emoji) << c.text;
    EXPECT_EQ(cut(c.text, p.apex->interval), c.apex) << c.text;
    EXPECT_EQ(cut(c.text, p.eyes->interval), c.eyes) << c.text;
    EXPECT_EQ(cut(c.text, p.nose->interval), c.nose) << c.text;
    // The mouth spans all its repetitions, so ":-)))" expects ")))" here and not the last bracket
    // alone.
    EXPECT_EQ(cut(c.text, p.mouth->interval), c.mouth) << c.text;
  }
}

TEST(Emoticon, OptionalPartsMayBeMissing) {
  const auto loc = std::locale::classic();
  vp::testing::token_graph g;
  // The null pointers are emoji, apex and nose, in that order; eyes and mouth are required.
  vp::basic_emoticon<char> p(nullptr, nullptr, std::make_shared<vp::sgml_cp_set>(":", loc), nullptr,
                             g.emoticon_mouth, loc);
  ASSERT_TRUE(run(p, ":))"));
  EXPECT_EQ(p.interval, (match_interval{0, 3}));
  // Without a nose part the "-" has to be a mouth, which it is not, so the match fails and the
  // mouth keeps nothing of the match before.
  EXPECT_FALSE(run(p, ":-)"));
  EXPECT_EQ(p.mouth->interval, none);
}

// Every parser fails cleanly at the end of the text, before it and at a NUL.
TEST(SpecialTokens, NothingMatchesAtTheEndOrAtANul) {
  vp::testing::token_graph g;
  vp::basic_parser<char>* parsers[] = {g.licence_plate.get(), g.phone_number.get(),
                                       g.chemical_formula.get(), g.emoticon.get()};
  // The literal is split because "\012" would be read as a single octal escape. The characters are
  // L, J, NUL, 1, 2, at positions 0 to 4.
  const char text[] =
      "LJ\0"
      "12";
  for (auto* p : parsers) {
    // Three ranges without a token: one that starts on the NUL, an empty one, and one whose start
    // lies beyond its end.
    EXPECT_FALSE(p->match(text, 2, 5, 0));
    EXPECT_EQ(p->interval, none);
    EXPECT_FALSE(p->match(text, 3, 3, 0));
    EXPECT_FALSE(p->match(text, 4, 2, 0));
  }
  // The region is valid here, but the NUL behind it is neither separator, capital nor digit.
  EXPECT_FALSE(g.licence_plate->match(text, 0, 5, 0));
}

}  // namespace
