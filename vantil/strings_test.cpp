/*
 * Exercises formatting, comparison, scanning, trimming, exception text and locale ownership with
 * inputs chosen at the edges of each rule. The comparison and scanner tests run over tables, and
 * one scanner table feeds both the 8-bit and the 16-bit reader so that the two must agree.
 * Formatting tests pick lengths around the stack buffers to reach both the direct and the growing
 * path. Results that depend on the machine's locales are built from the decimal sign that
 * test_locale reports.
 */
#include "vantil/strings.hpp"

#include <gtest/gtest.h>

#include <cstdarg>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The Slovene locale when the machine has it (decimal comma), else C.UTF-8.
struct test_locale {
  vantil::locale_holder holder;
  bool slovene = false;
  test_locale() {
    // newlocale returns null when the locale is not installed, which leads to the fallback. That
    // one can fail as well, so the holder may end up empty.
    holder.reset(::newlocale(LC_ALL_MASK, "sl_SI.UTF-8", nullptr));
    slovene = holder != nullptr;
    if (!holder) holder.reset(::newlocale(LC_ALL_MASK, "C.UTF-8", nullptr));
  }
  const char* decimal() const { return slovene ? "," : "."; }
};

TEST(Format, SprintfReplacesAndAppendfAppends) {
  std::string s = "old";
  vantil::sprintf(s, "%d-%s", nullptr, 42, "x");
  EXPECT_EQ(s, "42-x");
  vantil::appendf(s, "|%05.1f", nullptr, 3.25);
  // 3.25 is exact in binary, so one decimal is a tie and goes to the even digit: 3.2, padded with
  // zeros to five characters.
  EXPECT_EQ(s, "42-x|003.2");
  EXPECT_EQ(vantil::sprintf("%u/%c", nullptr, 7u, 'z'), "7/z");
}

// Results around the first buffer's size take the stack path or the growth path.
TEST(Format, LongResultsAroundTheFirstBuffer) {
  // The "!" adds one character. Length 1023 therefore makes 1024, the first size that no longer
  // fits the 1024-unit buffer with its terminator, while the plain "%s" below still fits with
  // 1023.
  for (std::size_t length : {0u, 1u, 1023u, 1024u, 1025u, 5000u, 70000u}) {
    SCOPED_TRACE(length);
    const std::string text(length, 'k');
    // The prefix shows that growth keeps what was there and writes behind it.
    std::string s = "prefix:";
    vantil::appendf(s, "%s!", nullptr, text.c_str());
    EXPECT_EQ(s, "prefix:" + text + "!");
    vantil::sprintf(s, "%s", nullptr, text.c_str());
    EXPECT_EQ(s, text);
  }
}

TEST(Format, UsesTheGivenLocaleAndLeavesTheThreadsLocale) {
  test_locale loc;
  ASSERT_TRUE(loc.holder);
  std::string s;
  vantil::sprintf(s, "%.2f", loc.holder.get(), 2.5);
  EXPECT_EQ(s, std::string("2") + loc.decimal() + "50");
  // Run right after the call with an explicit locale: a decimal comma here would mean that locale
  // had stayed active in the thread.
  vantil::sprintf(s, "%.2f", nullptr, 2.5);
  EXPECT_EQ(s, "2.50");
}

TEST(Format, EncodingErrorKeepsTheString) {
  vantil::locale_holder c(::newlocale(LC_ALL_MASK, "C", nullptr));
  ASSERT_TRUE(c);
  // A lone surrogate has no multibyte form, so converting it fails with EILSEQ.
  const wchar_t surrogate[] = {static_cast<wchar_t>(0xD800), 0};
  std::string s = "keep";
  try {
    vantil::appendf(s, "%ls", c.get(), surrogate);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "encoding error");
  }
  // The failed append must leave the earlier text as it was.
  EXPECT_EQ(s, "keep");
}

// Turns a variadic call into the va_list that the wide function takes.
void wide_append(std::wstring& out, locale_t locale, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  vantil::vswprintf_append(out, format, locale, args);
  va_end(args);
}

TEST(Format, WideAppendGrowsPastTheFirstBuffer) {
  // The "9" adds one unit, so 255 already makes 256 and misses the first buffer. 5000 needs
  // repeated doubling: 512, 1024, 2048, 4096, then 8192.
  for (std::size_t length : {0u, 255u, 256u, 600u, 5000u}) {
    SCOPED_TRACE(length);
    const std::wstring text(length, L'w');
    std::wstring s = L"p";
    wide_append(s, nullptr, L"%ls%d", text.c_str(), 9);
    EXPECT_EQ(s, L"p" + text + L"9");
  }
}

TEST(Format, WideAppendUsesTheGivenLocale) {
  test_locale loc;
  std::wstring s;
  wide_append(s, loc.holder.get(), L"%.1f", 0.5);
  const std::string narrow = std::string("0") + loc.decimal() + "5";
  // Copying char by char into wide units is enough because the expected text is plain ASCII.
  EXPECT_EQ(s, std::wstring(narrow.begin(), narrow.end()));
}

// Lengths are given apart from the pointers because several cases hold NUL bytes inside the
// counted part.
struct compare_case {
  const char* a;
  std::size_t a_length;
  const char* b;
  std::size_t b_length;
  int expected;
};

TEST(Compare, Strnicmp) {
  const std::vector<compare_case> cases = {
      {"ABC", 3, "abcd", 4, -1},  {"abcd", 4, "ABC", 3, 1},
      {"abc", 3, "ABC", 3, 0},    {"ab\0xx", 5, "ab", 2, 0},  // the longer one ends at a NUL
      {"ab", 2, "AB\0z", 4, 0},   {"abc", 3, "ABC\0", 5, 0},
      {"abc", 3, "ABCD", 5, -1},  {"a\0x", 3, "a\0y", 3, 0},  // NUL in both stops before x and y
      {"abd", 3, "abc", 3, 1},    {"", 0, "", 0, 0},
      {"", 0, "a", 1, -1},        {"\xe8", 1, "z", 1, 1},  // bytes compare unsigned
      {"[", 1, "a", 1, -1},                                // '[' follows 'Z' but only A-Z fold
      {"\xc8", 1, "\xe8", 1, -1},                          // no folding beyond ASCII
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a, c.a_length) + " / " + std::string(c.b, c.b_length));
    EXPECT_EQ(vantil::strnicmp(c.a, c.a_length, c.b, c.b_length), c.expected);
  }
}

TEST(Compare, StrnicmpAscii) {
  EXPECT_EQ(vantil::strnicmp_ascii("Content-Type", "content-type", 12), 0);
  // 14 covers only the header name, so the differing tail is not compared.
  EXPECT_EQ(vantil::strnicmp_ascii("Content-Length: 5", "CONTENT-LENGTH", 14), 0);
  EXPECT_EQ(vantil::strnicmp_ascii("abc", "abd", 2), 0);
  EXPECT_EQ(vantil::strnicmp_ascii("abc", "abd", 3), -1);
  // The count exceeds both strings, but the shared NUL at index 2 ends the loop before anything
  // behind it is read.
  EXPECT_EQ(vantil::strnicmp_ascii("ab", "ab", 50), 0);  // stops where both end
  EXPECT_EQ(vantil::strnicmp_ascii("ab", "abc", 3), -1);
  EXPECT_EQ(vantil::strnicmp_ascii("abc", "ab", 3), 1);
  EXPECT_EQ(vantil::strnicmp_ascii("x", "y", 0), 0);
  EXPECT_EQ(vantil::strnicmp_ascii("&Ccaron;im", "&ccaron;IM", 10), 0);
}

// end is the index of the first unit not consumed, and flags must match exactly, not just contain
// the bits.
struct scan_case {
  std::string text;
  int base;
  std::uint32_t value;
  std::size_t end;
  std::uint8_t flags;
};

const std::vector<scan_case>& scan_cases() {
  // The text is a std::string so that embedded NULs count. Literals with a NUL before a digit are
  // split in two, since "\034" would be read as one octal escape. In "101102" the base 2 digits
  // stop at the final 2, leaving 10110, which is 22 with end 5. White space alone is consumed too,
  // so end is 4 with value 0.
  static const std::vector<scan_case> cases = {
      {"  0x1F", 16, 31, 6, 0},
      {"-12", 10, 12, 3, vantil::scan_negative},
      {"4294967295", 10, 4294967295u, 10, 0},
      {"4294967296", 10, 429496729, 10, vantil::scan_overflow},
      {"99999999999x", 10, 999999999, 11, vantil::scan_overflow},
      {"12abc", 10, 12, 2, 0},
      {"+", 10, 0, 1, 0},
      {"-", 10, 0, 1, vantil::scan_negative},
      {"+x", 10, 0, 1, 0},
      {"", 10, 0, 0, 0},
      {" \t\r\n", 10, 0, 4, 0},
      {"0x", 16, 0, 2, 0},
      {"0X", 16, 0, 2, 0},
      {"0xg", 16, 0, 2, 0},
      {"0x1F", 10, 0, 1, 0},  // "0x" is a prefix in base 16 only
      {"fFz", 16, 255, 2, 0},
      {"-0xff", 16, 255, 5, vantil::scan_negative},
      {"zZ", 36, 35 * 36 + 35, 2, 0},
      {"789", 8, 7, 1, 0},
      {"101102", 2, 22, 5, 0},
      {" +-1", 10, 0, 2, 0},  // one sign only
      {std::string("12\0"
                   "34",
                   5),
       10, 12, 2, 0},
      {std::string("\0"
                   "5",
                   2),
       10, 0, 0, 0},
  };
  return cases;
}

TEST(Scan, Strtoui32) {
  for (const auto& c : scan_cases()) {
    SCOPED_TRACE(c.text);
    // Starting values that no case expects prove that both outputs are written, even when the
    // result is 0.
    std::size_t end = 99;
    std::uint8_t flags = 0xff;
    EXPECT_EQ(vantil::strtoui(c.text.data(), c.text.size(), &end, c.base, &flags), c.value);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(flags, c.flags);
  }
}

TEST(Scan, Strtoui32OverUtf16) {
  for (const auto& c : scan_cases()) {
    SCOPED_TRACE(c.text);
    // Widening unit by unit is exact here, as the table holds only ASCII, so the same ends and
    // flags apply.
    const std::u16string text(c.text.begin(), c.text.end());
    std::size_t end = 99;
    std::uint8_t flags = 0xff;
    EXPECT_EQ(vantil::strtoui(text.data(), text.size(), &end, c.base, &flags), c.value);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(flags, c.flags);
  }
  const std::u16string arabic_digit = u"7\u0661";  // not an ASCII digit
  std::size_t end = 0;
  EXPECT_EQ(vantil::strtoui(arabic_digit.data(), arabic_digit.size(), &end, 10, nullptr), 7u);
  EXPECT_EQ(end, 1u);
}

TEST(Scan, LengthBoundsTheText) {
  std::size_t end = 0;
  // The digits after index 2 are present in memory but lie outside the count, so they must be
  // ignored.
  EXPECT_EQ(vantil::strtoui("12345", 3, &end, 10, nullptr), 123u);
  EXPECT_EQ(end, 3u);
  EXPECT_EQ(vantil::strtoui("0x1", 1, &end, 16, nullptr), 0u);  // "0" alone, no prefix
  EXPECT_EQ(end, 1u);
  EXPECT_EQ(vantil::strtoui("-7", 1, &end, 10, nullptr), 0u);
  EXPECT_EQ(end, 1u);
}

TEST(Scan, Strtoui64) {
  std::size_t end = 0;
  std::uint8_t flags = 0;
  // The largest 64-bit value must pass without the overflow flag.
  EXPECT_EQ(vantil::strtoui64("18446744073709551615", 20, &end, &flags), ~std::uint64_t{0});
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(end, 20u);
  // One more overflows: the last 6 is dropped, leaving the first 19 digits, while end would still
  // cover all 20.
  EXPECT_EQ(vantil::strtoui64("18446744073709551616", 20, &end, &flags), 1844674407370955161u);
  EXPECT_EQ(flags, vantil::scan_overflow);
  // The magnitude is 2^32, too wide for the 32-bit reader, and the sign appears only in the flags.
  EXPECT_EQ(vantil::strtoui64(" -4294967296", 12, &end, &flags), 4294967296u);
  EXPECT_EQ(flags, vantil::scan_negative);
  EXPECT_EQ(vantil::strtoui64("ff", 2, &end, &flags), 0u);  // decimal only
  EXPECT_EQ(end, 0u);
}

TEST(Scan, ConvenienceForm) {
  // Twenty nines are above the 64-bit maximum of about 1.8e19, so both signs take the overflow
  // path.
  const std::string nines(20, '9');
  const std::string minus_nines = "-" + nines;
  EXPECT_EQ(vantil::strtoui("5", 1), 5u);
  EXPECT_EQ(vantil::strtoui("-5", 2), ~std::uint64_t{5});
  EXPECT_EQ(vantil::strtoui(nines.data(), nines.size()), ~std::uint64_t{0});
  EXPECT_EQ(vantil::strtoui(minus_nines.data(), minus_nines.size()), 0u);
  // Trailing white space simply stops the scan; this form does not report where it ended.
  EXPECT_EQ(vantil::strtoui(" 1234\r\n", 7), 1234u);
  EXPECT_EQ(vantil::strtoui("", 0), 0u);
  // The complement of 0 is all ones, the same answer as a positive overflow, so callers of this
  // form cannot tell them apart.
  EXPECT_EQ(vantil::strtoui("-0", 2), ~std::uint64_t{0});
}

TEST(Trim, BothEndsAndRightOnly) {
  // Bytes 1 and 14 stay: 14 lies just past the range 9 to 13, and other control bytes are not
  // white space.
  const std::vector<std::pair<std::string, std::string>> both = {{" \t a b \r\n", "a b"},
                                                                 {"", ""},
                                                                 {" \v\f\r\n\t", ""},
                                                                 {"x", "x"},
                                                                 {"\x01x\x0e", "\x01x\x0e"}};
  for (const auto& [in, out] : both) {
    std::string s = in;
    vantil::trim(s);
    EXPECT_EQ(s, out);
  }
  std::string s = "  a b \t\r\n";
  vantil::rtrim(s);
  EXPECT_EQ(s, "  a b");
  s = "\n\n";
  vantil::rtrim(s);
  EXPECT_EQ(s, "");
}

// The returned pointer keeps the exception alive after the handler ends, so it can be thrown again
// later. It is null when f throws nothing.
std::exception_ptr capture(const std::function<void()>& f) {
  try {
    f();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// Needs a non-null pointer, since rethrowing a null one is undefined. The initial "stale" must
// vanish, which shows that the output is replaced and not appended to.
std::string text_of(const std::exception_ptr& p) {
  std::string out = "stale";
  try {
    std::rethrow_exception(p);
  } catch (const std::exception& e) {
    vantil::get_exception_text(out, e);
  }
  return out;
}

TEST(ExceptionText, JoinsNestedTexts) {
  auto plain = capture([] { throw std::invalid_argument("A"); });
  auto one = capture([] {
    try {
      throw std::runtime_error("B");
    } catch (...) {
      // throw_with_nested stores the exception being handled at that moment, so it has to be
      // called inside the catch block.
      std::throw_with_nested(std::runtime_error("A"));
    }
  });
  // Built from the inside out: C is wrapped by B, then that pair by A, so the text reads from the
  // outermost inwards.
  auto two = capture([] {
    try {
      try {
        throw std::logic_error("C");
      } catch (...) {
        std::throw_with_nested(std::runtime_error("B"));
      }
    } catch (...) {
      std::throw_with_nested(std::runtime_error("A"));
    }
  });
  // An int can be nested but has no what(), so the text ends after "A" without a separator.
  auto foreign = capture([] {
    try {
      throw 5;
    } catch (...) {
      std::throw_with_nested(std::runtime_error("A"));
    }
  });
  EXPECT_EQ(text_of(plain), "A");
  EXPECT_EQ(text_of(one), "A: B");
  EXPECT_EQ(text_of(two), "A: B: C");
  EXPECT_EQ(text_of(foreign), "A");
}

TEST(LocaleHolder, ResetFreesThePreviousHandle) {
  vantil::locale_holder holder;
  holder.reset(::newlocale(LC_ALL_MASK, "C", nullptr));
  holder.reset(::newlocale(LC_ALL_MASK, "C.UTF-8",
                           nullptr));  // the first is freed (checked by the leak checker)
  // Holds whether the second locale exists, and so whether the format below really uses it.
  ASSERT_TRUE(holder);
  EXPECT_EQ(vantil::sprintf("%.1f", holder.get(), 1.5), "1.5");
  // Resetting without an argument frees the handle and leaves the holder empty.
  holder.reset();
  EXPECT_FALSE(holder);
}

}  // namespace
