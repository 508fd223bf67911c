/*
 * Checks the character helpers mostly through tables of inputs and expected results, run in a loop
 * that prints the failing input. Many rows sit on a boundary: a missing ";", a bound inside a
 * reference, capital against small hex digits, or the empty string. The functions that write in
 * place get a fresh std::string per row. The locale comparisons are also run with two alternating
 * locales, because they keep a table between calls.
 */
#include "engine/frame/sgml_chars.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <locale>
#include <string>

namespace {

TEST(SgmlChars, CharLengthAndCombiningReferences) {
  // The tab row shows that a blank ends a reference but a tab does not: "&a\tb;" is one character
  // of 5 bytes.
  const struct {
    const char* text;
    int length;
  } cases[] = {
      {"&ccaron;a", 8}, {"a&#x301;b", 8}, {"&amp x", 4},
      {"", 0},          {"a", 1},         {"&", 1},
      {"&abc", 4},      {"&#x300;", 7},   {"&amp;&#x301;&#x1dc4;x", 20},
      {".&#x20e3;", 9}, {"a&#x30A;", 1},  {"s&#x1ab0;ola", 9},
      {"x&tdot;y", 7},  {"a&#x301", 1},   {"&a\tb;", 5},
  };
  for (const auto& c : cases) EXPECT_EQ(CharLength(c.text), c.length) << c.text;

  // Five blocks of marks are probed at their last code point and the one after it, such as 36f and
  // 370. The rest are malformed, decimal or capital-hex forms and named references.
  const struct {
    const char* text;
    int length;
  } refs[] = {
      {"&#x300;", 7},  {"&#x36f;", 7},  {"&#x370;", 0},  {"&#x1dc0;", 8}, {"&#x1ddf;", 8},
      {"&#x1dff;", 8}, {"&#x1e00;", 0}, {"&#x1ab0;", 8}, {"&#x1aff;", 8}, {"&#x1aaf;", 0},
      {"&#x1b00;", 0}, {"&#x20d0;", 8}, {"&#x20ff;", 8}, {"&#x2100;", 0}, {"&#xfe20;", 8},
      {"&#xfe2f;", 8}, {"&#xfe30;", 0}, {"&#x30A;", 0},  {"&#x301", 0},   {"&#x", 0},
      {"&#x;", 0},     {"&#301;", 0},   {"&#x0301;", 8}, {"&acute;", 0},  {"&tdot;", 6},
      {"&DotDot;", 8}, {"&amp;", 0},    {"&tdot", 0},    {"&#x1ab0", 0},
  };
  for (const auto& c : refs) EXPECT_EQ(CombiningRefLength(c.text), c.length) << c.text;
}

TEST(SgmlChars, CountChars) {
  EXPECT_EQ(CountChars("&Scaron;ola", -1), 4);
  // "&Scaron;" fills bytes 0 to 7, so "o" starts at 8: outside a bound of 8, inside a bound of 9.
  EXPECT_EQ(CountChars("&Scaron;ola", 8), 1);
  EXPECT_EQ(CountChars("&Scaron;ola", 1), 1);  // the reference starts within the bound
  EXPECT_EQ(CountChars("&Scaron;ola", 9), 2);
  EXPECT_EQ(CountChars("abc", 0), 0);
  // Both marks belong to the "a", which leaves two characters.
  EXPECT_EQ(CountChars("a&#x301;&#x302;b", -1), 2);
  EXPECT_EQ(CountChars("", -1), 0);
}

TEST(SgmlChars, CharClass) {
  // Near twins show where the classes part: "&nbsp x" and "&nbspx;", "&#x20AC;" and "&#x20ac;",
  // "." and ".a". The Glagolitic rows lie on both sides of the gaps at 2C22 and 2C25 and of the
  // end at 2C2B.
  const struct {
    const char* text;
    int cls;
  } cases[] = {
      {"&nbsp;", 1},   {"&nbsp x", 1},  {"&nbspx;", 2},  {" ", 1},        {"\n", 1},
      {"\r", 1},       {"\v", 1},       {"\f", 1},       {"&emsp13;", 1}, {"&#x3000;", 1},
      {"&#x202f;", 1}, {"\t", 5},       {"a", 2},        {"Z", 2},        {"7", 2},
      {"&ccaron;", 2}, {"&#x2c00;", 2}, {"&#x2C00;", 3}, {"&#x2C21;", 3}, {"&#x2C22;", 2},
      {"&#x2C25;", 2}, {"&#x2C2B;", 3}, {"&#x2C2C;", 2}, {"&#x2C", 2},    {".", 4},
      {".a", 5},       {"...", 5},      {"!", 5},        {"?", 5},        {"&hellip;", 5},
      {"&ndash;", 3},  {"&amp;", 3},    {"&#038;", 3},   {"&bdquo;", 3},  {"&#x20AC;", 3},
      {"&#x20ac;", 2}, {"&", 2},        {"[", 3},        {",", 3},        {"\x12", 0},
      {"", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(CharClass(c.text), c.cls) << c.text;
}

TEST(SgmlChars, LetterTests) {
  const struct {
    const char* text;
    int lower;
  } lower
      [] =
          {
              {"&ccaron;", 1}, {"&Ccaron;", 0}, {"&ndash;", 0},  {"a", 1},
              {"A", 0},        {"&nbsp;", 0},   {"&hellip;", 0}, {"&ccaron", 1},
              {"&#x10d;", 0},  {"&nbsp x", 1},  // no ";": only the first letter counts
              {"1", 0},        {"", 0},
          };
  // "&#x10d;" gives 0 because the test reads the letter after "&", and there it finds "#".
  for (const auto& c : lower) EXPECT_EQ(IsLowerLetter(c.text), c.lower) << c.text;

  EXPECT_EQ(HasLowerLetter("ABc"), 1);
  EXPECT_EQ(HasLowerLetter("AB1"), 0);
  EXPECT_EQ(HasLowerLetter("&Ccaron;&scaron;"), 1);
  EXPECT_EQ(HasLowerLetter(""), 0);

  EXPECT_EQ(IsAllLower("&ccaron;ez", -1), 3);
  EXPECT_EQ(IsAllLower("&ccaron;eZ", -1), 0);
  // The bound of 2 keeps the capital "C" out of the test.
  EXPECT_EQ(IsAllLower("abC", 2), 2);
  // For empty text 0 means "no characters", the same value as a failed test.
  EXPECT_EQ(IsAllLower("", -1), 0);

  EXPECT_EQ(CountIfAllCapitals("&Ccaron;E", -1), 2);
  EXPECT_EQ(CountIfAllCapitals("AB1", -1), 0);
  EXPECT_EQ(CountIfCapitalsOrDigits("AB1", -1), 3);
  EXPECT_EQ(CountIfCapitalsOrDigits("AB1a", -1), 0);
  EXPECT_EQ(CountIfAllLetters("Ab&ccaron;", -1), 3);
  EXPECT_EQ(CountIfAllLetters("Ab-", -1), 0);
  EXPECT_EQ(CountIfAllLetters("Ab-", 2), 2);

  // The result counts characters, not bytes: the reference and three letters give 4.
  EXPECT_EQ(IsCapitalised("&Scaron;ola", -1), 4);
  EXPECT_EQ(IsCapitalised("&Scaron;Ola", -1), 0);
  EXPECT_EQ(IsCapitalised("sola", -1), 0);
  EXPECT_EQ(IsCapitalised("A", -1), 1);
}

// Results are byte offsets, so two 8-byte references before "ola" give 16. The 0 for "abc" is the
// start of its run, while the 0 for "1abc" and "A-bc" reports a character that is no letter.
TEST(SgmlChars, CapitalPrefixLength) {
  const struct {
    const char* text;
    int result;
  } cases[] = {
      {"ABcd", 2},   {"ABCD", -1}, {"1abc", 0},
      {"ABcDef", 4}, {"ABc1", -1}, {"", -1},
      {"abc", 0},    {"A-bc", 0},  {"&Scaron;&Scaron;ola", 16},
  };
  for (const auto& c : cases) EXPECT_EQ(CapitalPrefixLength(c.text), c.result) << c.text;
}

TEST(SgmlChars, VoicelessAndQuotes) {
  // The first character alone decides: "Hi&scaron;a" passes because of its "H".
  for (const char* w : {"kot", "Hi&scaron;a", "&ccaron;as", "&Scaron;ola", "q", "T"})
    EXPECT_EQ(IsVoiceless(w), 1) << w;
  // The numeric form of a letter is not recognised, and the empty word must not match the
  // terminator of the letter list.
  for (const char* w : {"bor", "&zcaron;aba", "&#x10d;", "", "&cacute;"})
    EXPECT_EQ(IsVoiceless(w), 0) << w;

  // Several marks answer 1 to both questions. "&lsquor;" answers 0 to both, although it begins
  // like "&lsquo;", because the ";" is part of what is compared.
  const struct {
    const char* text;
    int opening, closing;
  } quotes[] = {
      {"&bdquo;", 1, 0}, {"&ldquo;", 1, 1}, {"&lsaquo;", 0, 1}, {"&rsaquo;", 1, 0},
      {"\"", 1, 1},      {"'", 1, 1},       {"&raquo;", 1, 0},  {"&laquo;", 1, 1},
      {"&lsqb;", 1, 0},  {"&quot;", 1, 1},  {"a", 0, 0},        {"&lsquor;", 0, 0},
  };
  for (const auto& q : quotes) {
    EXPECT_EQ(IsOpeningQuote(q.text), q.opening) << q.text;
    EXPECT_EQ(IsClosingQuote(q.text), q.closing) << q.text;
  }
}

TEST(SgmlChars, CaseChanges) {
  const struct {
    const char* in;
    const char* out;
  } first[] = {
      {"&euro;5", "&euro;5"},   {"&ccaron;as", "&Ccaron;as"},
      {"miza", "Miza"},         {"&#x10d;", "&#x10d;"},
      {"&ndash;x", "&ndash;x"}, {"1a", "1a"},
      {"&szlig;", "&szlig;"},   {"", ""},
  };
  for (const auto& c : first) {
    // A writable copy, as the function changes the text in place. Comparing the whole string would
    // also reveal a changed length.
    std::string w = c.in;
    CapitaliseFirst(w.data());
    EXPECT_EQ(w, c.out) << c.in;
  }

  // A bound of 1 still raises the whole first reference, since it starts within the bound, and
  // leaves "ola" alone. In "&ccaron;&#x301;e" the mark has to come through unchanged.
  const struct {
    const char* in;
    int len;
    const char* out;
  } upper[] = {
      {"&scaron;ola", -1, "&Scaron;OLA"},
      {"stra&szlig;e", -1, "STRA&szlig;E"},
      {"abc", 2, "ABc"},
      {"a&ndash;b", -1, "A&ndash;B"},
      {"&ccaron;&#x301;e", -1, "&Ccaron;&#x301;E"},
      {"&scaron;ola", 1, "&Scaron;ola"},
  };
  for (const auto& c : upper) {
    std::string w = c.in;
    UppercaseWord(w.data(), c.len);
    EXPECT_EQ(w, c.out) << c.in;
  }

  // "&ABCDEFG;X" shows the limit of four lowered bytes after the "&", and that plain letters
  // behind the reference are lowered again. "&ABC" ends at the NUL without a ";".
  const struct {
    const char* in;
    const char* out;
  } lower[] = {
      {"&Ccaron;ESTA", "&ccaron;esta"}, {"&AElig;", "&aelig;"},     {"&SHCHcy;", "&shchcy;"},
      {"&Idot;A", "&Idot;a"},           {"&b.Gamma;", "&b.gamma;"}, {"&ABCDEFG;X", "&abcdEFG;x"},
      {"&#x2C00;", "&#x2c00;"},         {"&Amp xY", "&amp xy"},     {"&ABC", "&abc"},
  };
  for (const auto& c : lower) {
    std::string w = c.in;
    LowercaseEntityWord(w.data());
    EXPECT_EQ(w, c.out) << c.in;
  }
}

TEST(SgmlChars, WordDistance) {
  // From 50 characters on, words are only compared for equality without case. The last row would
  // cost 9 in the matrix, for one substitution, but has to give 100.
  const std::string fifty(50, 'a');
  const std::string fifty_upper(50, 'A');
  const std::string fifty_other = std::string(49, 'a') + "b";
  const struct {
    const char* a;
    int a_length;
    const char* b;
    // Expected values include the surcharge for short words. "&ccaron;e" against "ce" is 1 + 5 =
    // 6, and the reverse is 9 + 5 = 14. "abcde" against "abdce" is a bare swap of 5, as five
    // characters carry no surcharge.
    int distance;
  } cases[] = {
      {"&ccaron;e", -1, "ce", 6},  // caron against plain letter, short words
      {"&Ccaron;e", -1, "ce", 6},
      {"ce", -1, "&ccaron;e", 14},  // the caron cost only counts one way
      {"miza", -1, "mize", 10},
      {"abc", -1, "abcdef", 100},
      {"miza", -1, "miza", 0},
      {"Miza", -1, "miza", 0},
      {"ab", -1, "ba", 10},
      {"abcde", -1, "abdce", 5},
      {"miza", -1, "mizah", 11},  // insertion 10
      {"mizah", -1, "miza", 10},  // deletion 9
      {"mizaXX", 4, "miza", 0},
      {".", -1, ".", 0},
      {".", -1, ",", 100},
      {"a", -1, ",", 100},
      {fifty.c_str(), -1, fifty_upper.c_str(), 0},
      {fifty.c_str(), -1, fifty_other.c_str(), 100},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WordDistance(c.a, c.a_length, c.b, -1), c.distance) << c.a << " / " << c.b;
}

TEST(SgmlChars, MatchWildcard) {
  // In the first 19-byte row the surplus is in the pattern and is ignored; in the second it is in
  // the text and prevents the match.
  const struct {
    const char* pattern;
    const char* text;
    int match;
  } cases[] = {
      {"?a?", "bar", 1},
      {"ab", "abc", 0},
      {"abc", "ab", 0},
      {"a?c", "a", 0},  // "?" does not match the end of the text
      {"ab", "a?", 1},
      {"", "", 1},
      {"abcdefghijklmnopqrX", "abcdefghijklmnopqr", 1},  // compared for 18 bytes only
      {"abcdefghijklmnopqr", "abcdefghijklmnopqrs", 0},
      {"abcdefghijklmnopqr", "abcdefghijklmnopqr", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchWildcard(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

TEST(SgmlChars, Comparisons) {
  EXPECT_EQ(StrNCmpBytes("abc", "abd", 3), -1);
  EXPECT_EQ(StrNCmpBytes("abd", "abc", 3), 1);
  EXPECT_EQ(StrNCmpBytes("abc", "abd", 2), 0);
  // The strings end together at index 2, so the differing bytes behind the NUL must not count
  // although n is 4.
  EXPECT_EQ(StrNCmpBytes("ab\0x", "ab\0y", 4), 0);
  // Holds only if bytes are compared as unsigned; as a signed char, 0xE8 would be negative and
  // below "a".
  EXPECT_EQ(StrNCmpBytes("\xe8", "a", 1), 1);
  EXPECT_EQ(StrNCmpBytes("a", "", 1), 1);
  EXPECT_EQ(StrNCmpBytes("A", "a", 1), -1);

  const std::locale& c = std::locale::classic();
  EXPECT_EQ(StrNICmpLocale("ABC", "abd", 3, c), -1);
  EXPECT_EQ(StrNICmpLocale("ABC", "abc", 3, c), 0);
  EXPECT_EQ(StrNICmpLocale("&Ccaron;", "&ccaron;", 8, c), 0);
  EXPECT_EQ(StrNICmpLocale("ab\0x", "AB\0y", 4, c), 0);
  EXPECT_EQ(StrICmpLocale("Miza", "MIZA", c), 0);
  EXPECT_EQ(StrICmpLocale("miza", "mize", c), -1);
  EXPECT_EQ(StrICmpLocale("ab", "a", c), 1);

  // Each call folds by its own locale, also when the locales alternate.
  struct one_as_ell : std::ctype<char> {
    // The public tolower of the facet calls this virtual, so the override reaches the table built
    // for the locale. Other characters keep the usual folding, which "M" against "m" needs.
    char do_tolower(char ch) const override {
      return ch == '1' ? 'l' : std::ctype<char>::do_tolower(ch);
    }
  };
  // The locale takes over the facet and deletes it with its last copy, so there is no delete here.
  // It replaces the ctype facet, as it inherits that facet's id.
  const std::locale own(c, new one_as_ell);
  // The calls go own, classic, own, so the cached table has to be rebuilt between them. A stale
  // one would make "1" equal "l" under the classic locale, or different under the other.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(StrNICmpLocale("M1ZA", "mlza", 4, own), 0);
    EXPECT_NE(StrNICmpLocale("M1ZA", "mlza", 4, c), 0);
    EXPECT_EQ(StrICmpLocale("1", "L", own), 0);
  }
}

TEST(SgmlChars, TodayJulianDay) {
  using namespace std::chrono;
  // The day is taken before and after the call, so the test also holds when midnight UTC falls in
  // between. Adding 2440588 turns days since 1970 into Julian days.
  const auto before = floor<days>(system_clock::now()).time_since_epoch().count() + 2440588;
  const std::int32_t today = TodayJulianDay();
  const auto after = floor<days>(system_clock::now()).time_since_epoch().count() + 2440588;
  EXPECT_GE(today, before);
  EXPECT_LE(today, after);
}

}  // namespace
