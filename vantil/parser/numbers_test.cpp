/*
 * Checks the number, date and time parsers, mostly through tables of texts with the expected match
 * and part results. A test builds a token graph, runs one composite parser over each text, then
 * compares the matched stretch and the values, which stay readable on the parser and its parts
 * after the run. In the tables "-" stands for no match, and failing rows also expect numeric
 * results back at 0. Because parsers keep their results between runs, rows that share a graph also
 * show whether a run clears what the one before it left.
 */
#include "vantil/parser/numbers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "vantil/parser/token_graphs.hpp"

namespace vp = vantil::parser;
using vp::match_interval;
using vp::testing::cut;
using vp::testing::run;

namespace {

// The interval a parser holds after a failed match. Its start lies past its end, so it can't be
// confused with an empty match at some position, such as {0, 0}.
constexpr match_interval none{1, 0};

struct grouped_case {
  std::string_view text;
  std::string_view match;  // "-" for no match
  std::uint64_t value;
  bool separated;
  std::size_t digits;
};

// The digit count is the first group plus 3 for each further one: 12.345.678 gives 2 + 3 + 3 = 8.
// The separator's own length doesn't matter, so the entity in 1&#x066c;234 still leaves 4 digits.
TEST(Integer10ts, ThousandsSeparators) {
  const grouped_case cases[] = {
      {"1 234 567", "1 234 567", 1234567, true, 7},
      {"12.345.678 kg", "12.345.678", 12345678, true, 8},
      {"1&#x066c;234", "1&#x066c;234", 1234, true, 4},
      {"12.34", "12", 12, false, 2},
      {"1234.567", "1234", 1234, false, 4},   // first group too long
      {"1.2345", "1", 1, false, 1},           // a group has exactly three digits
      {"1.234.", "1.234", 1234, true, 4},     // the last dot stays outside
      {"1.234 567", "1.234", 1234, true, 4},  // another member stops the number
      {"1. 234", "1", 1, false, 1},
      {"007", "007", 7, false, 3},
      // Only the first group's code units count: an entity digit is already longer than three.
      {"&#xff11;.234", "&#xff11;", 1, false, 8},
      {".234", "-", 0, false, 0},
      {"x", "-", 0, false, 0},
  };
  // The graph outlives the rows: the failing rows at the end come after successful ones and would
  // show a value, digits or separated flag that was not reset.
  vp::testing::token_graph g;
  for (const auto& c : cases) {
    auto& p = *g.grouped_integer;
    EXPECT_EQ(run(p, c.text), c.match != "-") << c.text;
    EXPECT_EQ(cut(c.text, p.interval), c.match) << c.text;
    EXPECT_EQ(p.value, c.value) << c.text;
    EXPECT_EQ(p.separated, c.separated) << c.text;
    EXPECT_EQ(p.digits, c.digits) << c.text;
  }
}

// The first separator fixes the member for the whole number. In 1.234,567 the comma differs from
// the dot, so the match ends at offset 5 with 1234, though the set holds both characters.
TEST(Integer10ts, MixedSeparatorMembersStopAtTheChange) {
  vp::testing::token_graph g;
  auto dot_or_comma = std::make_shared<vp::sgml_cp_set>(".,", std::locale::classic());
  vp::basic_integer10ts<char> p(g.integer, dot_or_comma, std::locale::classic());
  ASSERT_TRUE(run(p, "1.234,567"));
  EXPECT_EQ(p.interval, (match_interval{0, 5}));
  EXPECT_EQ(p.value, 1234u);
  ASSERT_TRUE(run(p, "1,234,567"));
  EXPECT_EQ(p.value, 1234567u);
}

struct roman_case {
  std::string_view text;
  std::string_view match;
  std::uint64_t value;
};

// Values add up symbol by symbol or pair by pair: MCMXCIV is 1000 + 900 + 90 + 4. When a pair
// would repeat a V, L or D, its smaller symbol still counts alone: in VIV the second V is refused,
// leaving V + I = 6, and MDCD likewise ends as 1000 + 500 + 100.
TEST(RomanNumeral, ValuesAndStops) {
  const roman_case cases[] = {
      {"XIV", "XIV", 14},
      {"XIX", "XIX", 19},
      {"XCIX", "XCIX", 99},
      {"MCMXCIV", "MCMXCIV", 1994},
      {"xiv", "xiv", 14},
      {"IIII", "IIII", 4},  // four alike only for the first value
      {"MMMM", "MMMM", 4000},
      {"XXXXX", "XXXXX", 50},
      {"XIIII", "XIII", 13},
      {"CXXXX", "CXXX", 130},
      {"IXC", "IX", 9},  // C is more than the pair's nine
      {"IIV", "II", 2},  // the symbol before the pair is smaller than V
      {"VX", "V", 5},    // V never starts a pair
      {"IL", "I", 1},    // I pairs only with V and X
      {"DM", "D", 500},
      {"CM", "CM", 900},
      // Ill-formed sequences stop where they go wrong: V, L and D never repeat, and what
      // follows a pair stays below its smaller symbol.
      {"DDV", "D", 500},
      {"VV", "V", 5},
      {"LL", "L", 50},
      {"MDD", "MD", 1500},
      {"CMC", "CM", 900},
      {"XCX", "XC", 90},
      {"IXI", "IX", 9},
      {"IVI", "IV", 4},
      {"VIV", "VI", 6},
      {"LXL", "LX", 60},
      {"MDCD", "MDC", 1600},
      {"CMXCIX", "CMXCIX", 999},
      {"MMXXIV", "MMXXIV", 2024},
      {"M&#x2182;", "M&#x2182;", 9000},
      {"&#x2181;&#x2181;", "&#x2181;", 5000},  // the sign for 5000 repeats no more than V
      {"&#x2169;&#x2160;&#x2164;", "&#x2169;&#x2160;&#x2164;", 14},  // one reference each
      {"Xa", "X", 10},
      {"A", "-", 0},
      {"", "-", 0},
  };
  vp::testing::token_graph g;
  auto& p = *g.roman_numeral;
  for (const auto& c : cases) {
    EXPECT_EQ(run(p, c.text), c.match != "-") << c.text;
    EXPECT_EQ(cut(c.text, p.interval), c.match) << c.text;
    EXPECT_EQ(p.value, c.value) << c.text;
  }
}

TEST(RomanNumeral, MissingSymbolPartsAreSkipped) {
  const auto loc = std::locale::classic();
  std::array<vp::part<char>, 9> symbols{};
  // Positions follow symbol_values: index 0 is worth 1 and index 2 is worth 10.
  symbols[0] = std::make_shared<vp::basic_cu<char>>('I', false, loc);
  symbols[2] = std::make_shared<vp::basic_cu<char>>('X', false, loc);
  vp::basic_roman_numeral<char> p(symbols, loc);
  ASSERT_TRUE(run(p, "XIV"));
  EXPECT_EQ(p.interval, (match_interval{0, 2}));
  EXPECT_EQ(p.value, 11u);
}

struct fraction_case {
  std::string_view text;
  std::string_view match;
  std::uint64_t numerator, denominator;
};

// Nothing may stand between the three parts, so the blanks in "3 / 4" make it fail. In "3/" a
// numerator and a line are present, yet the row expects both values at 0: a partial read leaves
// nothing behind.
TEST(Fraction, NumeratorLineDenominator) {
  const fraction_case cases[] = {
      {"3/4", "3/4", 3, 4},
      {"12/345 x", "12/345", 12, 345},
      {"3&divide;4", "3&divide;4", 3, 4},
      {"&#xff13;&#x2215;4", "&#xff13;&#x2215;4", 3, 4},
      {"3 / 4", "-", 0, 0},
      {"3/", "-", 0, 0},
      {"/4", "-", 0, 0},
  };
  vp::testing::token_graph g;
  auto& p = *g.fraction;
  for (const auto& c : cases) {
    EXPECT_EQ(run(p, c.text), c.match != "-") << c.text;
    EXPECT_EQ(cut(c.text, p.interval), c.match) << c.text;
    EXPECT_EQ(g.numerator->value, c.numerator) << c.text;
    EXPECT_EQ(g.denominator->value, c.denominator) << c.text;
    if (c.match == "-") {
      // The line part has to be reset too, not just the two integers.
      EXPECT_EQ(p.fraction_line->interval, none) << c.text;
    }
  }
}

struct mixed_case {
  std::string_view text;
  vp::match_flags flags;
  // A "-" means no match here even where the text itself is a minus: a sign with no number after
  // it is not a numeral.
  std::string_view match;
  int sign;  // index of the sign part that matched, -1 for none
  std::string_view integer, fraction;
};

// A sign must touch its number, so "- 1" fails, while blanks are allowed between integer and
// fraction. If no fraction follows the blanks, the match falls back to the end of the integer: "1
// x" matches one code unit.
TEST(MixedNumeral, SignIntegerBlanksFraction) {
  const mixed_case cases[] = {
      {"-1 1/2", 0, "-1 1/2", 1, "1", "1/2"},
      {"&minus;1 1/2", 0, "&minus;1 1/2", 1, "1", "1/2"},
      {"&plusmn;2&nbsp;&nbsp;3/4", 0, "&plusmn;2&nbsp;&nbsp;3/4", 2, "2", "3/4"},
      {"+3/4", 0, "+3/4", 0, "-", "3/4"},
      {"11/2", 0, "11/2", -1, "-", "11/2"},  // without a blank it is one fraction
      {"1 x", 0, "1", -1, "1", "-"},         // the blank stays outside
      {"12", 0, "12", -1, "12", "-"},
      {"1\n1/2", vp::match_multiline, "1", -1, "1", "-"},  // never across a line break
      {"-", 0, "-", -1, "-", "-"},
      {"- 1", 0, "-", -1, "-", "-"},
      {"x", 0, "-", -1, "-", "-"},
  };
  vp::testing::token_graph g;
  auto& p = *g.mixed_numeral;
  for (const auto& c : cases) {
    EXPECT_EQ(run(p, c.text, c.flags), c.match != "-") << c.text;
    EXPECT_EQ(cut(c.text, p.interval), c.match) << c.text;
    // At most one sign may be left matched. For the text "-" even the minus part must end up
    // unmatched, since the numeral as a whole failed.
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(p.signs[i]->matched(), i == c.sign) << c.text << " sign " << i;
    EXPECT_EQ(cut(c.text, p.integer->interval), c.integer) << c.text;
    EXPECT_EQ(cut(c.text, p.fraction->interval), c.fraction) << c.text;
  }
}

struct time_case {
  std::string_view text;
  std::string_view match;
  std::uint64_t hour, minute;
  // Kept as text rather than values, so that a part that is absent can be told from one that reads
  // 0.
  std::string_view second, fraction;
};

// Hour and minute are required, so 12:60 fails outright. Later parts are optional and drop out
// together with the separator before them: 12:30:60 shrinks to 12:30, and 12:30:45,1000 ends
// before the comma.
TEST(Time, HoursMinutesSecondsFraction) {
  const time_case cases[] = {
      {"12:30", "12:30", 12, 30, "-", "-"},
      {"12:30:45", "12:30:45", 12, 30, "45", "-"},
      {"12:30:45,5 h", "12:30:45,5", 12, 30, "45", "5"},
      {"12:30:45,999", "12:30:45,999", 12, 30, "45", "999"},
      {"12:30:45,1000", "12:30:45", 12, 30, "45", "-"},  // the fraction is below 1000
      {"12:30:45,", "12:30:45", 12, 30, "45", "-"},
      {"12:30:60", "12:30", 12, 30, "-", "-"},
      {"12:30:", "12:30", 12, 30, "-", "-"},
      {"25:00", "25:00", 25, 0, "-", "-"},  // no limit on the hour
      {"1:5", "1:5", 1, 5, "-", "-"},
      {"12:60", "-", 0, 0, "-", "-"},
      {"12 :30", "-", 0, 0, "-", "-"},
      {"12:", "-", 0, 0, "-", "-"},
  };
  vp::testing::token_graph g;
  auto& p = *g.time;
  for (const auto& c : cases) {
    EXPECT_EQ(run(p, c.text), c.match != "-") << c.text;
    EXPECT_EQ(cut(c.text, p.interval), c.match) << c.text;
    EXPECT_EQ(p.hour->value, c.hour) << c.text;
    EXPECT_EQ(p.minute->value, c.minute) << c.text;
    EXPECT_EQ(cut(c.text, p.second->interval), c.second) << c.text;
    EXPECT_EQ(cut(c.text, p.second_fraction->interval), c.fraction) << c.text;
  }
}

// The separator before the seconds must be the member used after the hour. 12:30.45 therefore ends
// at offset 5, while 12.30.45 is read through to offset 8. The empty fraction and decimal
// separator only rule out a fraction.
TEST(Time, SecondsNeedTheSameSeparatorMember) {
  vp::testing::token_graph g;
  const auto loc = std::locale::classic();
  vp::basic_time<char> p(g.hour, g.minute, g.second, nullptr,
                         std::make_shared<vp::sgml_cp_set>(":.", loc), nullptr, loc);
  ASSERT_TRUE(run(p, "12:30.45"));
  EXPECT_EQ(p.interval, (match_interval{0, 5}));
  EXPECT_FALSE(p.second->matched());
  ASSERT_TRUE(run(p, "12.30.45"));
  EXPECT_EQ(p.interval, (match_interval{0, 8}));
  EXPECT_EQ(p.second->value, 45u);
}

struct date_case {
  std::string_view text;
  // A mask of allowed formats, whereas format below is the single one expected to match, or 0.
  std::int32_t formats;
  std::string_view match;
  std::int32_t format;
  std::string_view day, month, year;
};

// With dm a separator after the month is taken in if it equals the first: "15. 5." keeps its last
// dot, but "15.5-" stops before the hyphen. 18446744073709551615 has all 64 bits set and counts as
// 1, so as a month it is January and day 31 passes; the number one below it is simply out of
// range.
TEST(Date, FormatsAndRanges) {
  using enum vp::date_format_t;
  const std::int32_t tokenizer = dmy | ymd;
  const date_case cases[] = {
      {"31.12.2024", tokenizer, "31.12.2024", dmy, "31", "12", "2024"},
      {"2024-12-31", tokenizer, "2024-12-31", ymd, "31", "12", "2024"},
      {"15. 5. 2024", tokenizer, "15. 5. 2024", dmy, "15", "5", "2024"},
      {"15 .5 .2024", tokenizer, "15 .5 .2024", dmy, "15", "5", "2024"},
      {"29.2.2023", tokenizer, "29.2.2023", dmy, "29", "2", "2023"},  // every year
      {"30.4.2024", tokenizer, "30.4.2024", dmy, "30", "4", "2024"},
      {"31.4.2024", tokenizer, "-", 0, "-", "-", "-"},
      {"30.2.2024", tokenizer, "-", 0, "-", "-", "-"},
      {"0.5.2024", tokenizer, "-", 0, "-", "-", "-"},
      {"1.13.2024", tokenizer, "-", 0, "-", "-", "-"},
      {"1.0.2024", tokenizer, "-", 0, "-", "-", "-"},
      {"15.5-2024", tokenizer, "-", 0, "-", "-", "-"},  // the two separators differ
      {"15.5.", tokenizer, "-", 0, "-", "-", "-"},
      {"12/31/2024", mdy, "12/31/2024", mdy, "31", "12", "2024"},
      {"2024-12", ym, "2024-12", ym, "-", "12", "2024"},
      {"2024-13", ym, "-", 0, "-", "-", "-"},
      {"12/2024", my, "12/2024", my, "-", "12", "2024"},
      {"15. 5. 2024", dm, "15. 5.", dm, "15", "5", "-"},  // the dot after the month belongs to it
      {"15. 5 .", dm, "15. 5 .", dm, "15", "5", "-"},
      {"15.5-", dm, "15.5", dm, "15", "5", "-"},
      {"31.4.", dm, "-", 0, "-", "-", "-"},
      {"12/31", md, "12/31", md, "31", "12", "-"},
      {"15.5.2024", dmy | dm, "15.5.2024", dmy, "15", "5", "2024"},  // formats in fixed order
      {"15.5.99999", dm | dmy, "15.5.99999", dmy, "15", "5", "99999"},
      // A part value of all ones (here wrapped from more digits) counts as 1.
      {"31.18446744073709551615.2024", tokenizer, "31.18446744073709551615.2024", dmy, "31",
       "18446744073709551615", "2024"},
      {"18446744073709551615/2024", my, "18446744073709551615/2024", my, "-",
       "18446744073709551615", "2024"},
      {"18446744073709551614/2024", my, "-", 0, "-", "-", "-"},
  };
  for (const auto& c : cases) {
    // The mask is given when the graph is built, so each row gets its own graph and nothing
    // carries over between rows.
    vp::testing::token_graph g(c.formats);
    auto& p = *g.date;
    EXPECT_EQ(run(p, c.text), c.match != "-") << c.text;
    EXPECT_EQ(cut(c.text, p.interval), c.match) << c.text;
    EXPECT_EQ(p.format, c.format) << c.text;
    EXPECT_EQ(cut(c.text, p.day->interval), c.day) << c.text;
    EXPECT_EQ(cut(c.text, p.month->interval), c.month) << c.text;
    EXPECT_EQ(cut(c.text, p.year->interval), c.year) << c.text;
  }
}

// The multiline flag does not let the blanks after a separator run over a line feed or a carriage
// return, so the year is not reached and the date fails.
TEST(Date, BlanksNeverCrossALineBreak) {
  vp::testing::token_graph g;
  EXPECT_FALSE(run(*g.date, "31.12.\n2024", vp::match_multiline));
  EXPECT_FALSE(run(*g.date, "31.12.\r2024", vp::match_multiline));
}

// dmy comes before dm but needs the empty year part, so it is passed over. dm then takes "1.2."
// with its trailing dot, 4 code units, and leaves the year outside.
TEST(Date, MissingPartsOnlyDisableTheirFormats) {
  vp::testing::token_graph g;
  const auto loc = std::locale::classic();
  vp::basic_date<char> p(vp::dmy | vp::dm, g.date_day, g.date_month, nullptr,
                         std::make_shared<vp::sgml_cp_set>(".", loc), g.space, loc);
  ASSERT_TRUE(run(p, "1.2.2024"));
  EXPECT_EQ(p.format, vp::dm);
  EXPECT_EQ(p.interval, (match_interval{0, 4}));
  // Invalidating the date must clear its format and also reach down into its parts.
  p.invalidate();
  EXPECT_EQ(p.format, 0);
  EXPECT_FALSE(p.day->matched());
}

// Every composite fails cleanly at the end of the text, before it and at a NUL.
TEST(Numbers, NothingMatchesAtTheEndOrAtANul) {
  // 0x7f is the sum of the seven format bits, 1 to 64, so the date parser tries all its orders.
  vp::testing::token_graph g(0x7f);
  vp::basic_parser<char>* parsers[] = {
      g.grouped_integer.get(), g.roman_numeral.get(), g.fraction.get(),
      g.mixed_numeral.get(),   g.time.get(),          g.date.get()};
  // The literal is split so that the 1 isn't taken into the octal escape. The NUL is at offset 5
  // and the 1 at offset 6.
  const char text[] =
      "12:30\0"
      "1";
  for (auto* p : parsers) {
    // The range still holds a digit after the NUL, so a parser that skipped the NUL would wrongly
    // find a number.
    EXPECT_FALSE(p->match(text, 5, 7, 0));
    EXPECT_EQ(p->interval, none);
    EXPECT_FALSE(p->match(text, 3, 3, 0));
    // Here start lies past end. Offsets are unsigned, so end - start would wrap to a huge length;
    // the two must be compared instead.
    EXPECT_FALSE(p->match(text, 4, 2, 0));
  }
}

}  // namespace
