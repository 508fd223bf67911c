/*
 * Pins down what each basic parser leaves behind: the interval after success and failure, and the
 * hit or value where there is one. Tests either walk a table of cases or run one parser several
 * times in a row, which shows whether a failure or a new match clears the older result. Offsets
 * count from the start of the whole text, not from the start of the match. The counted and
 * NUL-terminated string comparisons, the counted ones being what literal matching rests on, are
 * tested directly at the end.
 */
#include "vantil/parser/basic.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "vantil/parser/string_compare.hpp"
#include "vantil/parser/test_graphs.hpp"

namespace vp = vantil::parser;
using vp::match_interval;
using vp::no_hit;
using vp::testing::make;

namespace {

// Start lies after end, which no match can produce: even a zero-width match has equal ends, so {0,
// 0} is a success and {1, 0} is not.
constexpr match_interval none{1, 0};

// Passes the view's size as the limit, so texts with an embedded NUL keep their full length and
// start may lie beyond the end.
bool run(vp::basic_parser<char>& p, std::string_view text, std::size_t start = 0,
         vp::match_flags flags = 0) {
  return p.match(text.data(), start, text.size(), flags);
}

TEST(ParserFramework, FreshAndFailedParsersHaveNoInterval) {
  vp::basic_cu<char> a('a');
  EXPECT_EQ(a.interval, none);
  EXPECT_TRUE(run(a, "a"));
  EXPECT_EQ(a.interval, (match_interval{0, 1}));
  // Runs on the parser that has just matched, so the old {0, 1} must be dropped.
  EXPECT_FALSE(run(a, "b"));
  EXPECT_EQ(a.interval, none);
  EXPECT_TRUE(run(a, "a"));
  a.invalidate();
  EXPECT_FALSE(a.matched());
}

TEST(ParserFramework, BorrowedPartsAreNotFreedByTheComposite) {
  vp::basic_cu<char> a('a');
  {
    // The inner scope destroys the repetition while a lives on. An owning pointer would try to
    // delete an object on the stack.
    vp::basic_iterations<char> many(vp::borrow(a), 1);
    EXPECT_TRUE(run(many, "aa"));
  }
  EXPECT_TRUE(run(a, "a"));  // still alive
}

// There is no column for the end, because a successful match here is one unit long.
struct unit_case {
  const char* name;
  char unit;
  bool invert;
  std::string_view text;
  std::size_t start;
  vp::match_flags flags;
  bool matches;
};

TEST(BasicCu, MatchesOneCodeUnit) {
  const unit_case cases[] = {
      {"equal", 'a', false, "a", 0, 0, true},
      {"other", 'a', false, "b", 0, 0, false},
      {"capital without flag", 'a', false, "A", 0, 0, false},
      {"capital with flag", 'a', false, "A", 0, vp::match_case_insensitive, true},
      {"inverted other", 'a', true, "b", 0, 0, true},
      {"inverted equal", 'a', true, "a", 0, 0, false},
      {"inverted never takes NUL", 'a', true, std::string_view("\0", 1), 0, 0, false},
      {"at end", 'a', false, "a", 1, 0, false},
      {"second position", 'b', false, "ab", 1, 0, true},
  };
  for (const auto& c : cases) {
    vp::basic_cu<char> p(c.unit, c.invert);
    EXPECT_EQ(run(p, c.text, c.start, c.flags), c.matches) << c.name;
    if (c.matches) {
      EXPECT_EQ(p.interval, (match_interval{c.start, c.start + 1})) << c.name;
    }
  }
}

TEST(BasicAnyCu, TakesAnythingButNul) {
  vp::basic_any_cu<char> any;
  // This byte is negative where char is signed and must still count as an ordinary unit.
  EXPECT_TRUE(run(any, "\xff"));
  // The explicit length of 2 puts the NUL inside the limit, so the refusal comes from the NUL and
  // not from the end.
  EXPECT_FALSE(run(any, std::string_view("\0x", 2)));
  EXPECT_FALSE(run(any, ""));
  // The template is defined in the header and so also works for UTF-16, where this letter is a
  // single code unit.
  vp::basic_any_cu<char16_t> wide;
  const char16_t text[] = u"\u010d";
  EXPECT_TRUE(wide.match(text, 0, 1, 0));
}

TEST(BasicCuSet, HitIsTheFirstEqualMember) {
  vp::basic_cu_set<char> set("aA");
  // Without case, the text folds to "a" and equals member 0 before member 1 is tried; the next
  // run, with case, has to go on to member 1.
  EXPECT_TRUE(run(set, "A", 0, vp::match_case_insensitive));
  EXPECT_EQ(set.hit, 0u);
  EXPECT_TRUE(run(set, "A"));
  EXPECT_EQ(set.hit, 1u);
  EXPECT_FALSE(run(set, "b"));
  EXPECT_EQ(set.hit, no_hit);

  vp::basic_cu_set<char> inverted(".,", true);
  // The match means that no member was equal, so there is no index to report.
  EXPECT_TRUE(run(inverted, "x"));
  EXPECT_EQ(inverted.hit, no_hit);
  EXPECT_FALSE(run(inverted, ","));

  // A null list is an empty set: it matches nothing, and its inverse takes any unit but NUL.
  vp::basic_cu_set<char> empty(nullptr);
  EXPECT_FALSE(run(empty, "a"));
  vp::basic_cu_set<char> empty_inverted(nullptr, true);
  EXPECT_TRUE(run(empty_inverted, "a"));
}

// Byte 0x85 stays non-space even with match_multiline, as 0xA0 is the only byte above 0x7F that
// counts.
TEST(BasicSpaceCu, WhiteSpaceAndLineBreaks) {
  struct space_case {
    std::string_view text;
    vp::match_flags flags;
    bool space;
  } cases[] = {
      {" ", 0, true},
      {"\t", 0, true},
      {"\n", 0, false},
      {"\r", 0, false},
      {"\n", vp::match_multiline, true},
      {"\r", vp::match_multiline, true},
      {"\xa0", 0, true},
      {"\x85", 0, false},
      {"\x85", vp::match_multiline, false},
      {"x", 0, false},
      {std::string_view("\0", 1), 0, false},
  };
  for (const auto& c : cases) {
    vp::basic_space_cu<char> space;
    vp::basic_space_cu<char> not_space(true);
    EXPECT_EQ(run(space, c.text, 0, c.flags), c.space) << int(c.text[0]);
    // NUL is refused by both parsers, so their results are opposite for the other rows only.
    if (c.text[0] != '\0') {
      EXPECT_EQ(run(not_space, c.text, 0, c.flags), !c.space) << int(c.text[0]);
    }
  }
}

TEST(BasicEol, ZeroWidthAtLineEnds) {
  vp::basic_eol<char> eol;
  vp::basic_eol<char> not_eol(true);
  // Position 1 is in turn a line feed, a carriage return, a NUL and the end of the text.
  for (std::string_view text : {std::string_view("a\n", 2), std::string_view("a\r", 2),
                                std::string_view("a\0", 2), std::string_view("a", 1)}) {
    EXPECT_TRUE(run(eol, text, 1));
    EXPECT_EQ(eol.interval, (match_interval{1, 1}));
    EXPECT_FALSE(run(not_eol, text, 1));
  }
  // The parser compares start with end before it reads, so offset 5 in a text of 2 touches no
  // memory.
  EXPECT_TRUE(run(eol, "ab", 5));  // beyond the end
  EXPECT_FALSE(run(eol, "ab", 0));
  EXPECT_TRUE(run(not_eol, "ab", 0));
  EXPECT_EQ(not_eol.interval, (match_interval{0, 0}));
}

// In the row with "ab" and minimum 2, one element matches before the failure, and the interval
// grown so far must be dropped. With "aaaa" and maximum 2, the greedy loop stops at 2 and leaves
// the rest.
TEST(BasicIterations, GreedyAndLazyRepetition) {
  struct rep_case {
    std::size_t min, max;
    bool greedy;
    std::string_view text;
    bool matches;
    std::size_t end;
  } cases[] = {
      {2, no_hit, true, "aaa", true, 3}, {2, no_hit, false, "aaa", true, 2},
      {2, no_hit, true, "a", false, 0},  {2, no_hit, true, "ab", false, 0},
      {0, no_hit, true, "b", true, 0},   {1, 2, true, "aaaa", true, 2},
      {0, 0, true, "aaa", true, 0},      {3, no_hit, true, "aaab", true, 3},
  };
  for (const auto& c : cases) {
    vp::basic_iterations<char> rep(make<vp::basic_cu<char>>('a'), c.min, c.max, c.greedy);
    ASSERT_EQ(run(rep, c.text), c.matches) << c.text << " min " << c.min;
    // The end column is ignored in rows that fail.
    EXPECT_EQ(rep.interval, (c.matches ? match_interval{0, c.end} : none)) << c.text;
  }
}

// The inverted line-end parser matches at 0 with zero width. The loop returns success before
// counting it, though the minimum is 3, since further rounds would give the same result.
TEST(BasicIterations, EmptyElementEndsTheLoop) {
  vp::basic_iterations<char> rep(make<vp::basic_eol<char>>(true), 3);
  EXPECT_TRUE(run(rep, "abc"));
  EXPECT_EQ(rep.interval, (match_interval{0, 0}));
}

// The row with an embedded NUL differs from the literal at the third unit, so the remaining "p"
// does not matter.
TEST(BasicString, LiteralMatch) {
  struct string_case {
    const char* literal;
    std::string_view text;
    std::size_t start;
    vp::match_flags flags;
    bool matches;
    std::size_t end;
  } cases[] = {
      {"http", "http://", 0, 0, true, 4},
      {"http", "htt", 0, 0, false, 0},
      {"http", "HTTP", 0, 0, false, 0},
      {"http", "HTTP", 0, vp::match_case_insensitive, true, 4},
      {"http", "xhttp", 1, 0, true, 5},
      {"http", std::string_view("ht\0p", 4), 0, 0, false, 0},
      {"", "abc", 0, 0, true, 0},
      {"", "abc", 7, 0, true, 7},  // an empty literal matches even beyond the end
      {"a", "abc", 7, 0, false, 0},
  };
  for (const auto& c : cases) {
    vp::basic_string<char> p(c.literal);
    ASSERT_EQ(run(p, c.text, c.start, c.flags), c.matches) << c.literal << " in " << c.text;
    if (c.matches) {
      EXPECT_EQ(p.interval, (match_interval{c.start, c.end}));
    }
  }
  // The length limit cuts the literal before its NUL is reached.
  vp::basic_string<char> cut("https", 4);
  EXPECT_EQ(cut.literal, "http");
}

TEST(BasicStringBranch, FirstAlternativeWins) {
  // Two entries result, not three: the NUL that the compiler adds ends the list.
  vp::basic_string_branch<char, vp::basic_string<char>> short_first("http\0https\0");
  ASSERT_EQ(short_first.parts.size(), 2u);
  EXPECT_TRUE(run(short_first, "https://"));
  // The shorter literal comes first and wins, leaving the "s" unread; the reverse order below
  // takes all five units.
  EXPECT_EQ(short_first.interval, (match_interval{0, 4}));
  EXPECT_EQ(short_first.hit, 0u);

  vp::basic_string_branch<char, vp::basic_string<char>> long_first("https\0http\0");
  EXPECT_TRUE(run(long_first, "https://"));
  EXPECT_EQ(long_first.interval, (match_interval{0, 5}));
  EXPECT_EQ(long_first.hit, 0u);
  EXPECT_TRUE(run(long_first, "http://"));
  EXPECT_EQ(long_first.hit, 1u);
  // Part 0 matched in the run before, so its old interval must be gone once part 1 wins.
  EXPECT_FALSE(long_first.parts[0]->matched());

  EXPECT_FALSE(run(long_first, "ftp"));
  EXPECT_EQ(long_first.hit, no_hit);
  // Part 1 won the previous run; when every alternative fails, it must not keep that interval.
  EXPECT_FALSE(long_first.parts[1]->matched());

  vp::basic_string_branch<char, vp::basic_string<char>> empty(nullptr);
  EXPECT_TRUE(empty.parts.empty());
  EXPECT_FALSE(run(empty, "a"));
}

TEST(BasicInteger10, DecimalValues) {
  // The row with the embedded NUL is written as two adjacent literals, because "\03" would be read
  // as a single octal escape.
  struct int_case {
    std::string_view text;
    bool matches;
    std::uint64_t value;
    std::size_t end;
  } cases[] = {
      {"0042x", true, 42, 4},
      {"7", true, 7, 1},
      {"x1", false, 0, 0},
      {"", false, 0, 0},
      {std::string_view("12\0"
                        "3",
                        4),
       true, 12, 2},
      {"18446744073709551615", true, UINT64_MAX, 20},
  };
  // One parser serves all rows, so each value must start again from 0 and not build on the row
  // before.
  vp::basic_integer10<char> integer(vp::testing::decimal_digits());
  for (const auto& c : cases) {
    ASSERT_EQ(run(integer, c.text), c.matches) << c.text;
    if (!c.matches) {
      EXPECT_EQ(integer.value, 0u);
      continue;
    }
    EXPECT_EQ(integer.interval, (match_interval{0, c.end})) << c.text;
    EXPECT_EQ(integer.value, c.value) << c.text;
  }
  // Twenty-one nines wrap modulo 2^64 instead of failing.
  std::uint64_t wrapped = 0;
  // The expected value is built with the same unsigned steps, which wrap in the same way.
  for (int i = 0; i < 21; ++i) wrapped = wrapped * 10 + 9;
  ASSERT_TRUE(run(integer, "999999999999999999999"));
  EXPECT_EQ(integer.value, wrapped);

  // The limit is 3, so the digits 4 and 5 are not read although the text goes on.
  EXPECT_TRUE(integer.match("12345", 0, 3, 0));  // stops at the limit
  EXPECT_EQ(integer.value, 123u);
}

TEST(BasicInteger16, HexadecimalValues) {
  vp::basic_integer16<char> hex(vp::testing::hex_digits());
  // Both cases of the letter count as 15: 15 * 16 + 15 = 255, then 255 * 16 + 0 = 0xff0. The "g"
  // ends the number without failing it.
  EXPECT_TRUE(run(hex, "fF0g"));
  EXPECT_EQ(hex.value, 0xff0u);
  EXPECT_EQ(hex.interval, (match_interval{0, 3}));
  EXPECT_FALSE(run(hex, "g"));
  EXPECT_EQ(hex.value, 0u);
}

// Values 0x7ff and 0x800 lie on either side of the step from two to three UTF-8 bytes. A surrogate
// pair gives two three-byte sequences, six bytes in all, not one four-byte character.
TEST(BasicJsonString, DecodesEscapes) {
  struct json_case {
    std::string_view text;
    bool matches;
    std::string value;
    std::size_t end;
  } cases[] = {
      {R"("")", true, "", 2},
      {R"("abc" rest)", true, "abc", 5},
      {R"("a\u00e9")", true, "a\xC3\xA9", 9},
      {R"("\u00E9")", true, "\xC3\xA9", 8},
      {R"("\u0041\u07ff\u0800")", true, "A\xDF\xBF\xE0\xA0\x80", 20},
      {R"("\ud83d\ude00")", true, "\xED\xA0\xBD\xED\xB8\x80", 14},
      {R"("\"\\\/\b\f\n\r\t")", true, "\"\\/\b\f\n\r\t", 18},
      {R"("\x")", true, "\\x", 4},      // not an escape: the backslash stands for itself
      {R"("\u12")", true, "\\u12", 6},  // too few hex digits
      {R"("\u12345")", true,
       "\xE1\x88\xB4"
       "5",
       9},
      {R"("abc)", false, "", 0},
      {R"("ab\")", false, "", 0},
      {R"(abc")", false, "", 0},
      {"\"", false, "", 0},
  };
  auto json = vp::testing::plain_json_string();
  for (const auto& c : cases) {
    ASSERT_EQ(run(*json, c.text), c.matches) << c.text;
    // Checked for failing rows too, where the value must be empty even if some text was decoded
    // first.
    EXPECT_EQ(json->value, c.value) << c.text;
    if (c.matches) {
      EXPECT_EQ(json->interval, (match_interval{0, c.end})) << c.text;
    }
  }
}

TEST(BasicJsonString, FailureClearsTheValue) {
  auto json = vp::testing::plain_json_string();
  ASSERT_TRUE(run(*json, R"("abc")"));
  // The units after the opening quote are decoded before the end is reached, so there is partial
  // text to discard.
  EXPECT_FALSE(run(*json, R"("unterminated)"));
  EXPECT_EQ(json->value, "");
  EXPECT_EQ(json->interval, none);
  // The quote must come before the limit.
  EXPECT_FALSE(json->match("\"ab\"", 0, 3, 0));
}

// The counts are separate from the views and can be shorter: "abc" and "abd" are equal over 2
// units. Units past a count act as NUL, so "ab" followed by NULs equals "ab". Results are compared
// with exactly -1, 0 or 1.
TEST(StringCompare, CountedComparisons) {
  struct cmp_case {
    std::string_view a;
    std::size_t na;
    std::string_view b;
    std::size_t nb;
    int sensitive, insensitive;
  } cases[] = {
      {"abc", 3, std::string_view("ABC\0", 4), 4, 1, 0},
      {"abc", 3, "ABCD", 4, 1, -1},
      {"abc", 3, "abc", 3, 0, 0},
      {"ABC", 3, "abcd", 4, -1, -1},
      {std::string_view("ab\0\0\0", 5), 5, "ab", 2, 0, 0},
      {"", 0, "a", 1, -1, -1},
      {"a", 1, "", 0, 1, 1},
      {std::string_view("\0", 1), 1, "", 0, 0, 0},
      {"", 0, "", 0, 0, 0},
      {"\xe9", 1, "a", 1, 1, 1},  // unsigned bytes
      {"abc", 2, "abd", 2, 0, 0},
  };
  // Fixes the locale, so the folding does not depend on the global one.
  const std::locale c_locale = std::locale::classic();
  for (const auto& c : cases) {
    EXPECT_EQ(vantil::strncmp(c.a.data(), c.na, c.b.data(), c.nb), c.sensitive)
        << c.a << "|" << c.b;
    EXPECT_EQ(vantil::strnicmp(c.a.data(), c.na, c.b.data(), c.nb, c_locale), c.insensitive)
        << c.a << "|" << c.b;
  }
  // The fourth unit of the second string decides: NUL gives equal, a letter makes it greater.
  EXPECT_EQ(vantil::strnicmp("abc", 3, std::string("ABC\0\0", 5).data(), 5, c_locale), 0);
  EXPECT_EQ(vantil::strnicmp("abc", 3, "ABCDE", 5, c_locale), -1);
}

TEST(StringCompare, StricmpFoldsOnlyAsciiCapitals) {
  EXPECT_EQ(vantil::stricmp("Ultra", "uLTRA"), 0);
  EXPECT_EQ(vantil::stricmp("abc", "abd"), -1);
  // The first three letters are equal without case, and the "d" then stands against the
  // terminator, which makes the longer string greater.
  EXPECT_EQ(vantil::stricmp("abcd", "ABC"), 1);
  EXPECT_EQ(vantil::stricmp("", ""), 0);
  EXPECT_EQ(vantil::stricmp("\xc8", "\xe8"), -1);  // bytes above 0x7f keep their case
  EXPECT_EQ(vantil::stricmp("[", "a"), -1);        // "[" is not folded with the capitals
}

}  // namespace
