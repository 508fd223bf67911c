/*
 * Runs the identifier parsers over tables of short texts and compares what they record with what
 * the table expects. In the table tests run starts a parser on the text, cut turns its interval
 * back into the matched piece, and "-" stands for no match. One token_graph serves a whole table,
 * so a case also shows that nothing of the case before it is left behind. The smaller tests cover
 * the static helpers, an IBAN parser built without a separator, the case flag, and texts cut short
 * by the limit or a NUL.
 */
#include "vantil/parser/identifiers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "vantil/parser/token_graphs.hpp"

namespace vp = vantil::parser;
using vp::match_case_insensitive;
using vp::match_interval;
using vp::testing::cut;
using vp::testing::run;

namespace {

// The interval expected after a failed match. Its start lies behind its end, so it cannot be
// confused with an empty interval such as {0, 0}.
constexpr match_interval none{1, 0};

template <std::size_t N>
std::string_view str(const std::array<char, N>& s) {
  // The conversion to string_view stops at the first NUL, so a cleared array compares equal to "".
  // The view points into the parser's own array and is good only until the next match.
  return s.data();
}

TEST(IbanCountries, TableLookups) {
  using iban = vp::basic_iban<char>;
  const auto* si = iban::find_country("SI");
  ASSERT_NE(si, nullptr);
  EXPECT_EQ(si->length, 19);
  EXPECT_STREQ(si->check_digits, "56");
  ASSERT_NE(iban::find_country("AD"), nullptr);
  ASSERT_NE(iban::find_country("XK"), nullptr);
  // 33 characters are 4 in front and 29 of BBAN, which the 31 elements of bban must hold together
  // with the NUL.
  EXPECT_EQ(iban::find_country("RU")->length, 33);
  EXPECT_STREQ(iban::find_country("DE")->check_digits, "");
  // AA sorts before AD and ZZ behind XK, so the bisection has to come out empty towards both ends.
  // The lookup does not map case either: "si" is absent although "SI" is there.
  for (std::string_view absent : {"AA", "US", "ZZ", "EL", "si"})
    EXPECT_EQ(iban::find_country(absent), nullptr) << absent;
}

// match and valid are separate results: a text with a wrong BBAN digit is expected to match in
// full with valid false, while SI57 does not match at all, because fixed check digits belong to
// the shape.
struct iban_case {
  std::string_view text;
  vp::match_flags flags;
  std::string_view match;
  bool valid;
  std::string_view country, check_digits, bban;
};

// The country's length decides where an IBAN ends. SI needs 19 characters without separators, so a
// twentieth digit stays outside the match and a text with only 18 fails.
TEST(Iban, ShapeAndCheckDigits) {
  const iban_case cases[] = {
      {"SI56 1910 0000 0123 438", 0, "SI56 1910 0000 0123 438", true, "SI", "56",
       "191000000123438"},
      {"SI56191000000123438", 0, "SI56191000000123438", true, "SI", "56", "191000000123438"},
      {"SI56  1910 0000 0123 438.", 0, "SI56  1910 0000 0123 438", true, "SI", "56",
       "191000000123438"},
      {"SI56&nbsp;1910&nbsp;0000&nbsp;0123&nbsp;438", 0,
       "SI56&nbsp;1910&nbsp;0000&nbsp;0123&nbsp;438", true, "SI", "56", "191000000123438"},
      // One BBAN digit changed: still an IBAN, but not a valid one.
      {"SI56 1910 0000 0123 439", 0, "SI56 1910 0000 0123 439", false, "SI", "56",
       "191000000123439"},
      // A longer text leaves the rest outside; trailing blanks are not part of it.
      {"SI56 1910 0000 0123 4381", 0, "SI56 1910 0000 0123 438", true, "SI", "56",
       "191000000123438"},
      {"DE89 3704 0044 0532 0130 00 ", 0, "DE89 3704 0044 0532 0130 00", true, "DE", "89",
       "370400440532013000"},
      {"GB82 WEST 1234 5698 7654 32", 0, "GB82 WEST 1234 5698 7654 32", true, "GB", "82",
       "WEST12345698765432"},
      {"gb82 west 1234 5698 7654 32", match_case_insensitive, "gb82 west 1234 5698 7654 32", true,
       "GB", "82", "WEST12345698765432"},
      {"BA391290079401028494", 0, "BA391290079401028494", true, "BA", "39", "1290079401028494"},
      {"RU0204452560040702810412345678901", 0, "RU0204452560040702810412345678901", true, "RU",
       "02", "04452560040702810412345678901"},
      {"NO9386011117947", 0, "NO9386011117947", true, "NO", "93", "86011117947"},
      {"SI57 1910 0000 0123 438", 0, "-", false, "", "", ""},  // SI always has 56
      {"BA381290079401028494", 0, "-", false, "", "", ""},     // BA always has 39
      {"SI56 1910 0000 0123 43", 0, "-", false, "", "", ""},   // one short
      {"SI56 1910 0000 0123 43-", 0, "-", false, "", "", ""},
      {"si56 1910 0000 0123 438", 0, "-", false, "", "", ""},   // capitals only without the flag
      {"SI 56 1910 0000 0123 438", 0, "-", false, "", "", ""},  // no blank before the check digits
      {"SI5 1910 0000 0123 438", 0, "-", false, "", "", ""},
      {"US12 3456 7890 1234 5678", 0, "-", false, "", "", ""},
      {"S", 0, "-", false, "", "", ""},
  };
  // Declared outside the loop on purpose: a country or BBAN left over from a valid case would show
  // up in a later failing one.
  vp::testing::token_graph g;
  auto& p = *g.iban;
  for (const auto& c : cases) {
    EXPECT_EQ(run(p, c.text, c.flags), c.match != "-") << c.text;
    EXPECT_EQ(cut(c.text, p.interval), c.match) << c.text;
    EXPECT_EQ(p.valid, c.valid) << c.text;
    // The recorded strings must be empty after a failure, even where, as in SI57, the country
    // could be read before the match failed.
    EXPECT_EQ(str(p.country), c.country) << c.text;
    EXPECT_EQ(str(p.check_digits), c.check_digits) << c.text;
    EXPECT_EQ(str(p.bban), c.bban) << c.text;
  }
}

// With a null separator the blank before the first BBAN character makes the match fail. A blank
// behind the last character does no harm, since the IBAN is already complete there.
TEST(Iban, WithoutSeparatorPartBlanksEndIt) {
  vp::basic_iban<char> p(nullptr, std::locale::classic());
  EXPECT_FALSE(run(p, "SI56 1910 0000 0123 438"));
  EXPECT_TRUE(run(p, "SI56191000000123438 "));
  EXPECT_TRUE(p.valid);
}

struct bic_case {
  std::string_view text;
  vp::match_flags flags;
  std::string_view match;
};

// The branch is taken whole or not at all: three more characters make a code of 11, while the two
// in LJBASI2XAB leave it at 8.
TEST(Bic, EightOrElevenCharacters) {
  const bic_case cases[] = {
      {"LJBASI2X", 0, "LJBASI2X"},
      {"LJBASI2XXXX", 0, "LJBASI2XXXX"},
      {"DEUTDEFF500 ", 0, "DEUTDEFF500"},
      {"LJBASI2XAB", 0, "LJBASI2X"},  // two more are no branch code
      {"LJBASI2XA-B", 0, "LJBASI2X"},
      {"BNPAFRPP", 0, "-"},                       // FR is not on the list
      {"ljbasi2x", match_case_insensitive, "-"},  // capitals only, whatever the flags
      {"LJB1SI2X", 0, "-"},
      {"LJBASI2", 0, "-"},
      {"LJBASI2-", 0, "-"},
  };
  vp::testing::token_graph g;
  auto& p = *g.bic;
  for (const auto& c : cases) {
    EXPECT_EQ(run(p, c.text, c.flags), c.match != "-") << c.text;
    EXPECT_EQ(cut(c.text, p.interval), c.match) << c.text;
    // The code can be compared with the matched piece itself, because a BIC has no separators and
    // is not mapped to capitals.
    EXPECT_EQ(str(p.code), c.match == "-" ? "" : c.match) << c.text;
  }
}

// match keeps blanks and case as written, reference does not. 539007547034 has 12 characters, so
// nine zeros stand before it to fill 21.
struct creditor_case {
  std::string_view text;
  vp::match_flags flags;
  std::string_view match;
  bool valid;
  std::string_view check_digits, reference;
};

// Too many characters are a failure here, not a shorter match: 22 characters behind RF28 give
// nothing, whereas an IBAN leaves its surplus outside. A group of fewer than four closes the
// reference, so "RF18 539 0754" ends after 539, and the check digits 18 do not hold for that
// shorter reference.
TEST(CreditorReference, GroupsAndCheckDigits) {
  const creditor_case cases[] = {
      {"RF18 5390 0754 7034", 0, "RF18 5390 0754 7034", true, "18", "000000000539007547034"},
      {"RF18539007547034", 0, "RF18539007547034", true, "18", "000000000539007547034"},
      {"RF19 5390 0754 7034", 0, "RF19 5390 0754 7034", false, "19", "000000000539007547034"},
      {"rf18 5390 0754 7034", match_case_insensitive, "rf18 5390 0754 7034", true, "18",
       "000000000539007547034"},
      {"RF28ABCD1234EFGH5678IJKL9", 0, "RF28ABCD1234EFGH5678IJKL9", true, "28",
       "ABCD1234EFGH5678IJKL9"},
      {"RF28 ABCD 1234 EFGH 5678 IJKL 9", 0, "RF28 ABCD 1234 EFGH 5678 IJKL 9", true, "28",
       "ABCD1234EFGH5678IJKL9"},
      {"RF18 539 0754", 0, "RF18 539", false, "18",
       "000000000000000000539"},  // a short group ends it
      // A blank after the last full group with nothing behind it stays outside.
      {"RF18 5390 0754 7034 ", 0, "RF18 5390 0754 7034", true, "18", "000000000539007547034"},
      {"RF18 5390 0754 7034 .", 0, "RF18 5390 0754 7034", true, "18", "000000000539007547034"},
      {"RF28ABCD1234EFGH5678IJKL9X", 0, "-", false, "", ""},  // 22 characters
      {"RF28 ABCD 1234 EFGH 5678 IJKL 9X", 0, "-", false, "", ""},
      {"RF18", 0, "-", false, "", ""},
      {"RF18 ", 0, "-", false, "", ""},
      {"rf18 5390 0754 7034", 0, "-", false, "", ""},
      {"RF1 5390", 0, "-", false, "", ""},
      {"RX18 5390", 0, "-", false, "", ""},
  };
  vp::testing::token_graph g;
  auto& p = *g.creditor_reference;
  for (const auto& c : cases) {
    EXPECT_EQ(run(p, c.text, c.flags), c.match != "-") << c.text;
    EXPECT_EQ(cut(c.text, p.interval), c.match) << c.text;
    EXPECT_EQ(p.valid, c.valid) << c.text;
    EXPECT_EQ(str(p.check_digits), c.check_digits) << c.text;
    EXPECT_EQ(str(p.reference), c.reference) << c.text;
  }
}

TEST(SiReference, ModulusElevenCheck) {
  using ref = vp::basic_si_reference<char>;
  // From the right, 1234 gives 4*2 + 3*3 + 2*4 + 1*5 = 30. That leaves 8 when divided by 11, and
  // 11 - 8 = 3 is the last digit.
  EXPECT_TRUE(ref::mod11_check({"12343"}));
  EXPECT_FALSE(ref::mod11_check({"12344"}));
  EXPECT_TRUE(ref::mod11_check({"0"}));  // one digit passes only as 0
  EXPECT_FALSE(ref::mod11_check({"5"}));
  // 9*2 + 0*3 + 1*4 = 22 leaves 0, and 11 - 0 is no single digit, so 0 takes its place.
  EXPECT_TRUE(ref::mod11_check({"1090"}));       // remainder 0 gives 0
  // 4*2 + 0*3 + 1*4 = 12 leaves 1, and 11 - 1 = 10 is no single digit either.
  EXPECT_TRUE(ref::mod11_check({"1040"}));       // remainder 1 gives 0 too
  EXPECT_TRUE(ref::mod11_check({"123", "43"}));  // the weights run on across parts
  EXPECT_TRUE(ref::mod11_check({"1", "2", "343"}));
  // Without any digit, whether there are no parts or only empty ones, the check must fail instead
  // of passing on a sum of 0.
  EXPECT_FALSE(ref::mod11_check({}));
  EXPECT_FALSE(ref::mod11_check({"", ""}));
}

// p1 to p3 are the pieces the parts matched. valid false does not mean no match: SI00 without its
// required P1 still matches as four characters.
struct si_reference_case {
  std::string_view text;
  std::string_view match;
  bool valid;
  std::string_view p1, p2, p3;
};

// Models differ in which parts are checked together. In model 01 all run together: 11-22-32 gives
// 3*2 + 2*3 + 2*4 + 1*5 + 1*6 = 31, remainder 9, check digit 2. In model 08 P1 and P2 form one
// number, 98760, and P3 is checked alone. In model 10 P1 stands alone and P2 runs on into P3,
// 44555.
TEST(SiReference, ModelsAndParts) {
  // The 13 digits of the SI12 case take the weights up to 13: the sum is 352 = 32 * 11, so the
  // check digit is 0. The same length is too long for P1 in model 00.
  const si_reference_case cases[] = {
      {"SI99", "SI99", true, "-", "-", "-"},
      {"SI99 1234-5", "SI99", true, "-", "-", "-"},  // model 99 reads no parts
      {"SI00 123", "SI00 123", true, "123", "-", "-"},
      {"SI00", "SI00", false, "-", "-", "-"},  // P1 is required
      {"SI00 ", "SI00", false, "-", "-", "-"},
      {"SI00 12345678-12345678-12345678", "SI00 12345678-12345678-12345678", false, "12345678",
       "12345678", "12345678"},
      {"SI00 1234567890123", "SI00 1234567890123", false, "1234567890123", "-", "-"},
      {"SI00 1-2-3-4", "SI00 1-2-3", true, "1", "2", "3"},
      {"SI00 1-2-", "SI00 1-2", true, "1", "2", "-"},
      {"SI00 1-x", "SI00 1", true, "1", "-", "-"},
      {"SI00  123", "SI00", false, "-", "-", "-"},  // one blank only
      {"SI00123", "SI00123", true, "123", "-", "-"},
      {"SI01 11-22-32", "SI01 11-22-32", true, "11", "22", "32"},
      {"SI01 11-22-33", "SI01 11-22-33", false, "11", "22", "33"},
      {"SI01 123-43", "SI01 123-43", true, "123", "43", "-"},  // as model 09
      {"SI02 1-12343-19", "SI02 1-12343-19", true, "1", "12343", "19"},
      {"SI02 1-12343", "SI02 1-12343", false, "1", "12343", "-"},
      {"SI03 12343-19-123455", "SI03 12343-19-123455", true, "12343", "19", "123455"},
      {"SI03 12344-19-123455", "SI03 12344-19-123455", false, "12344", "19", "123455"},
      {"SI04 12343-5-19", "SI04 12343-5-19", true, "12343", "5", "19"},
      {"SI05 12343", "SI05 12343", true, "12343", "-", "-"},
      {"SI05 12344", "SI05 12344", false, "12344", "-", "-"},
      {"SI05 0", "SI05 0", true, "0", "-", "-"},
      {"SI55 12343", "SI55 12343", true, "12343", "-", "-"},
      {"SI06 7-44-555", "SI06 7-44-555", true, "7", "44", "555"},
      {"SI06 7-12343", "SI06 7-12343", true, "7", "12343", "-"},  // as model 07
      {"SI07 1-12343", "SI07 1-12343", true, "1", "12343", "-"},
      {"SI07 12343", "SI07 12343", false, "12343", "-", "-"},
      {"SI08 98-760-558", "SI08 98-760-558", true, "98", "760", "558"},
      {"SI08 98-761-558", "SI08 98-761-558", false, "98", "761", "558"},
      {"SI09 12343", "SI09 12343", true, "12343", "-", "-"},
      {"SI09 123-43", "SI09 123-43", true, "123", "43", "-"},
      {"SI09 10-90", "SI09 10-90", true, "10", "90", "-"},  // remainder 0 over two parts
      {"SI09 10-91", "SI09 10-91", false, "10", "91", "-"},
      {"SI10 12343-19", "SI10 12343-19", true, "12343", "19", "-"},
      {"SI10 12343-44-555", "SI10 12343-44-555", true, "12343", "44", "555"},
      {"SI10 12343-44-556", "SI10 12343-44-556", false, "12343", "44", "556"},
      {"SI11 12343-123455", "SI11 12343-123455", true, "12343", "123455", "-"},
      {"SI11 12343", "SI11 12343", false, "12343", "-", "-"},
      {"SI58 12343-123456", "SI58 12343-123456", false, "12343", "123456", "-"},
      {"SI12 1234567890120", "SI12 1234567890120", true, "1234567890120", "-", "-"},
      {"SI12 12345678901231", "SI12 12345678901231", false, "12345678901231", "-", "-"},
      {"SI12 12343-19", "SI12 12343-19", false, "12343", "19", "-"},
      {"SI21 12343-5", "SI21 12343-5", true, "12343", "5", "-"},
      {"SI21 12343-5-6", "SI21 12343-5-6", false, "12343", "5", "6"},
      {"SI31 12343", "SI31 12343", false, "12343", "-", "-"},
      {"SI34 x", "SI34", true, "-", "-", "-"},  // models without rules are always valid
      {"SI1 2", "-", false, "-", "-", "-"},
      {"SL12 3", "-", false, "-", "-", "-"},
      {"si12 3", "-", false, "-", "-", "-"},
  };
  vp::testing::token_graph g;
  auto& p = *g.si_reference;
  for (const auto& c : cases) {
    EXPECT_EQ(run(p, c.text), c.match != "-") << c.text;
    // A "-" counts only with digits behind it, so "SI00 1-2-" is cut after the 2, and a fourth
    // part stays outside.
    EXPECT_EQ(cut(c.text, p.interval), c.match) << c.text;
    EXPECT_EQ(p.valid, c.valid) << c.text;
    // Matching texts in the table start with "SI", so the model is the two characters behind it;
    // after a failure it must be empty.
    EXPECT_EQ(str(p.model), c.match == "-" ? "" : c.text.substr(2, 2)) << c.text;
    // Part intervals count from the start of the text, not from the start of the reference, so
    // they are cut from the same string.
    EXPECT_EQ(cut(c.text, p.part1.interval), c.p1) << c.text;
    EXPECT_EQ(cut(c.text, p.part2.interval), c.p2) << c.text;
    EXPECT_EQ(cut(c.text, p.part3.interval), c.p3) << c.text;
  }
}

TEST(SiReference, LowerCaseWithTheFlag) {
  vp::testing::token_graph g;
  ASSERT_TRUE(run(*g.si_reference, "si05 12343", match_case_insensitive));
  EXPECT_TRUE(g.si_reference->valid);
  // Four characters of prefix and model, a blank and five digits end at 10; the end is exclusive.
  EXPECT_EQ(g.si_reference->interval, (match_interval{0, 10}));
}

// number holds the characters behind the country code without separators and in capitals, so "SI
// 1234 5678" gives 12345678.
struct vat_case {
  std::string_view text;
  vp::match_flags flags;
  std::string_view match;
  std::string_view country, number;
};

// Several patterns of one country can fit the same text. GB123456789012 fits nine digits and
// twelve, and twelve is kept; with ten digits only nine fit and the last one stays outside. A
// match therefore does not say that the run of digits ends there.
TEST(VatId, CountryPatterns) {
  const vat_case cases[] = {
      {"DE123456789", 0, "DE123456789", "DE", "123456789"},
      {"DE 123456789", 0, "DE 123456789", "DE", "123456789"},
      {"DE1234567890", 0, "DE123456789", "DE", "123456789"},
      {"SI 1234 5678 ", 0, "SI 1234 5678", "SI", "12345678"},  // a blank before any character
      {"GB123456789012", 0, "GB123456789012", "GB", "123456789012"},  // the longest wins
      {"GB1234567890", 0, "GB123456789", "GB", "123456789"},
      {"GBGD123", 0, "GBGD123", "GB", "GD123"},
      {"GBHZ123", 0, "GBHZ123", "GB", "HZ123"},  // the A of HA### is any capital
      {"XIHA123", 0, "XIHA123", "XI", "HA123"},
      {"ATU12345678", 0, "ATU12345678", "AT", "U12345678"},
      {"atu12345678", match_case_insensitive, "atu12345678", "AT", "U12345678"},
      {"FR12345678901", 0, "FR12345678901", "FR", "12345678901"},
      {"FRAB123456789", 0, "FRAB123456789", "FR", "AB123456789"},
      {"IE1234567AB", 0, "IE1234567AB", "IE", "1234567AB"},
      {"IE1234567A", 0, "IE1234567A", "IE", "1234567A"},
      {"IE1+34567A", 0, "IE1+34567A", "IE", "1+34567A"},
      {"IE1*34567A", 0, "IE1*34567A", "IE", "1*34567A"},
      {"NL123456789B01", 0, "NL123456789B01", "NL", "123456789B01"},
      {"ESA1234567B", 0, "ESA1234567B", "ES", "A1234567B"},
      {"CY12345678A", 0, "CY12345678A", "CY", "12345678A"},
      {"EL123456789", 0, "EL123456789", "EL", "123456789"},
      {"RO12", 0, "RO12", "RO", "12"},
      {"RO12345678901", 0, "RO1234567890", "RO", "1234567890"},
      {"CZ123456789", 0, "CZ123456789", "CZ", "123456789"},
      {"DE12345678", 0, "-", "", ""},
      {"FRIO123456789", 0, "-", "", ""},  // F excludes I and O
      {"NL123456789A01", 0, "-", "", ""},
      {"atu12345678", 0, "-", "", ""},
      {"RO1", 0, "-", "", ""},
      {"GR123456789", 0, "-", "", ""},  // Greece is EL here
      {"D", 0, "-", "", ""},
  };
  vp::testing::token_graph g;
  auto& p = *g.vat_id;
  for (const auto& c : cases) {
    EXPECT_EQ(run(p, c.text, c.flags), c.match != "-") << c.text;
    EXPECT_EQ(cut(c.text, p.interval), c.match) << c.text;
    // The country must be empty after a failure too, even for DE12345678, where the code is known
    // and only the number does not fit.
    EXPECT_EQ(str(p.country), c.country) << c.text;
    EXPECT_EQ(str(p.number), c.number) << c.text;
  }
}

// The identifiers read single bytes; nothing may be read past a NUL or the limit.
TEST(Identifiers, StopAtTheLimitAndAtANul) {
  vp::testing::token_graph g;
  // Parsers and texts are paired by index, so an entry added to one list needs its partner at the
  // same place in the other.
  vp::basic_parser<char>* parsers[] = {g.iban.get(), g.bic.get(), g.creditor_reference.get(),
                                       g.si_reference.get(), g.vat_id.get()};
  const std::string texts[] = {"SI56191000000123438", "LJBASI2XXXX", "RF18539007547034",
                               "SI0512343", "DE123456789"};
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    const std::string& t = texts[i];
    // Up to three characters are too few for each of these texts. The loop must not go on to four,
    // because "SI05" alone already matches as a reference without parts.
    for (std::size_t cut_at = 0; cut_at < 4; ++cut_at) {
      // Only the limit is shortened. The rest of the text is still in memory, so a parser that
      // looked past the limit would find its match.
      EXPECT_FALSE(parsers[i]->match(t.data(), 0, cut_at, 0)) << t << " " << cut_at;
      EXPECT_EQ(parsers[i]->interval, none);
      std::string with_nul = t;
      with_nul[cut_at] = '\0';
      // Here the limit covers the whole string and the NUL replaces one character, so the NUL
      // itself has to stop the parser.
      EXPECT_FALSE(parsers[i]->match(with_nul.data(), 0, with_nul.size(), 0)) << t << " " << cut_at;
    }
  }
}

}  // namespace
