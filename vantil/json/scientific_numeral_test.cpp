/*
 * Matches short numerals with a parser assembled from separate parts and checks the interval, the
 * value and the state of the parts afterwards. The numeral struct holds the parts and hands them
 * to the parser, so a test can ask each of them whether it matched. Where one numeral reads
 * several texts in a row, state left over from an earlier match would show.
 */
#include "vantil/json/scientific_numeral.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "vantil/parser/test_graphs.hpp"

namespace {

namespace vp = vantil::parser;
using vp::testing::make;

// The exponent has sign parts of its own, so a test can tell which of the two signs matched. The
// parser is declared last, since its initialiser uses the parts above it.
struct numeral {
  std::shared_ptr<vp::basic_integer10<char>> integer = digits(), fraction = digits(),
                                             exponent = digits();
  vp::part<char> plus = make<vp::basic_cu<char>>('+'), minus = make<vp::basic_cu<char>>('-');
  vp::part<char> exponent_plus = make<vp::basic_cu<char>>('+'),
                 exponent_minus = make<vp::basic_cu<char>>('-');
  vp::part<char> approx = make<vp::basic_cu<char>>('~');
  vp::part<char> point = make<vp::basic_cu<char>>('.');
  vp::part<char> marker = make<vp::basic_cu_set<char>>("eE");
  vp::basic_scientific_numeral<char> parser{plus,           minus,    approx, integer,
                                            point,          fraction, marker, exponent_plus,
                                            exponent_minus, exponent};

  // Makes a new object for each call, so integer, fraction and exponent keep their values and
  // intervals apart.
  static std::shared_ptr<vp::basic_integer10<char>> digits() {
    return std::make_shared<vp::basic_integer10<char>>(vp::testing::decimal_digits());
  }
};

// 1.e5 ends at 1 because a separator without digits stays outside, and the exponent is then looked
// for at the point. 3e+-1 ends at 1 as well, since one sign at most may stand before the exponent
// digits.
TEST(ScientificNumeral, MatchesAndValues) {
  const struct {
    const char* text;
    std::size_t end;  // 0: no match
    double value;
  } cases[] = {
      {"0", 1, 0.0},         {"12", 2, 12.0},       {"-12.5", 5, -12.5}, {"+1", 2, 1.0},
      {".5", 2, 0.5},        {"+.25", 4, 0.25},     {"~7", 2, 7.0},      {"1.", 1, 1.0},
      {"1.e5", 1, 1.0},      {"2.5e-3", 6, 0.0025}, {"1e5", 3, 1e5},     {"1E+2", 4, 100.0},
      {"-4.5e1x", 6, -45.0}, {"1e", 1, 1.0},        {"1e+", 1, 1.0},     {"1e-x", 1, 1.0},
      {"3e+-1", 1, 3.0},     {"007.010", 7, 7.01},  {"-", 0, 0},         {".", 0, 0},
      {"+-1", 0, 0},         {"e5", 0, 0},          {"", 0, 0},
  };
  numeral n;
  for (const auto& c : cases) {
    const std::size_t len = std::strlen(c.text);
    const bool matched = n.parser.match(c.text, 0, len, 0);
    EXPECT_EQ(matched, c.end != 0) << c.text;
    if (!matched) {
      // Earlier cases have matched with this numeral, so NaN and an unmatched integer show that a
      // failure clears them.
      EXPECT_TRUE(std::isnan(n.parser.value)) << c.text;
      EXPECT_FALSE(n.integer->matched()) << c.text;
      continue;
    }
    EXPECT_EQ(n.parser.interval, (vp::match_interval{0, c.end})) << c.text;
    EXPECT_DOUBLE_EQ(n.parser.value, c.value) << c.text;
  }
}

TEST(ScientificNumeral, NegativeZeroKeepsItsSign) {
  numeral n;
  ASSERT_TRUE(n.parser.match("-0", 0, 2, 0));
  // -0.0 compares equal to 0.0, so the sign bit is asked for.
  EXPECT_TRUE(std::signbit(n.parser.value));
}

TEST(ScientificNumeral, HonoursStartAndLimit) {
  numeral n;
  // The limit is an offset in the text, not a length: 1 to 3 covers the digits 1 and 2.
  ASSERT_TRUE(n.parser.match("x12345", 1, 3, 0));
  EXPECT_EQ(n.parser.interval, (vp::match_interval{1, 3}));
  EXPECT_DOUBLE_EQ(n.parser.value, 12.0);
  // The exponent digits lie beyond the limit.
  ASSERT_TRUE(n.parser.match("5e3", 0, 2, 0));
  EXPECT_EQ(n.parser.interval.end, 1u);
}

// Parts that took no part in the last match must not keep an earlier match's state.
TEST(ScientificNumeral, PartsReflectTheLastMatch) {
  numeral n;
  ASSERT_TRUE(n.parser.match("-1.5e+2", 0, 7, 0));
  EXPECT_TRUE(n.minus->matched() && n.point->matched() && n.fraction->matched());
  EXPECT_TRUE(n.marker->matched() && n.exponent_plus->matched() && n.exponent->matched());
  EXPECT_FALSE(n.exponent_minus->matched());

  // Sign, fraction and exponent matched just now; a 2 alone has to clear them.
  ASSERT_TRUE(n.parser.match("2", 0, 1, 0));
  EXPECT_FALSE(n.minus->matched());
  EXPECT_FALSE(n.point->matched());
  EXPECT_FALSE(n.fraction->matched());
  EXPECT_FALSE(n.marker->matched());
  EXPECT_FALSE(n.exponent_plus->matched());
  EXPECT_FALSE(n.exponent->matched());
  EXPECT_DOUBLE_EQ(n.parser.value, 2.0);

  // The negative exponent sign stays recorded; a bare exponent has no sign.
  ASSERT_TRUE(n.parser.match("1e-2", 0, 4, 0));
  EXPECT_TRUE(n.exponent_minus->matched());
  EXPECT_FALSE(n.exponent_plus->matched());
  EXPECT_DOUBLE_EQ(n.parser.value, 0.01);
  // The exponent's minus is still matched from 1e-2, and the bare digits have to clear it.
  ASSERT_TRUE(n.parser.match("1e2", 0, 3, 0));
  EXPECT_FALSE(n.exponent_minus->matched());
  EXPECT_FALSE(n.exponent_plus->matched());
  EXPECT_DOUBLE_EQ(n.parser.value, 100.0);
}

}  // namespace
