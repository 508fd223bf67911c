/*
 * Checks the character classes under chosen C locales and the char16_t facet under a chosen C++
 * global locale. Two guards switch the locale and put it back on scope exit, one for the calling
 * thread and one for the whole process. Tables of expected answers run first under "C" and then
 * under "C.UTF-8", which separates the fixed answers from those that follow the locale.
 */
#include "vantil/sl_ctype.hpp"

#include <gtest/gtest.h>
#include <locale.h>

#include <memory>
#include <type_traits>

namespace {

using vantil::sl_isalpha;
using vantil::sl_isalphabet;
using vantil::sl_iscntrl;
using vantil::sl_isdigit;
using vantil::sl_islower;
using vantil::sl_isupper;
using vantil::sl_isword;

// Switches the calling thread to a C locale for one test.
class ThreadLocale {
 public:
  // newlocale returns null when the system lacks the named locale; nothing is switched then, and
  // tests must check ok() before relying on it.
  explicit ThreadLocale(const char* name) : locale_(::newlocale(LC_ALL_MASK, name, nullptr)) {
    if (locale_) previous_ = ::uselocale(locale_);
  }
  ~ThreadLocale() {
    // The old locale is put back before the object is freed, because a locale still in use by a
    // thread must not be freed.
    if (locale_) {
      ::uselocale(previous_);
      ::freelocale(locale_);
    }
  }
  bool ok() const { return locale_ != nullptr; }

 private:
  locale_t locale_;
  locale_t previous_ = LC_GLOBAL_LOCALE;
};

struct Expect {
  std::uint32_t c;
  // Rows are filled by position, so this order must match the column heading in the tables.
  int lower, upper, alpha, alphabet, digit, cntrl;
};

void check(const Expect& e) {
  SCOPED_TRACE(testing::Message() << "U+" << std::hex << e.c);
  EXPECT_EQ(sl_islower(e.c), e.lower);
  EXPECT_EQ(sl_isupper(e.c), e.upper);
  EXPECT_EQ(sl_isalpha(e.c), e.alpha);
  // sl_isword has no column of its own, since it must agree with sl_isalpha.
  EXPECT_EQ(sl_isword(e.c), e.alpha);
  EXPECT_EQ(sl_isalphabet(e.c), e.alphabet);
  EXPECT_EQ(sl_isdigit(e.c), e.digit);
  EXPECT_EQ(sl_iscntrl(e.c), e.cntrl);
}

// Under the "C" locale the C library knows only ASCII; the Slovene letters still count.
TEST(SlCtype, ClassesUnderTheCLocale) {
  ThreadLocale c("C");
  ASSERT_TRUE(c.ok());
  // 0xF6 is no letter here, while 0x10D is, as it belongs to the fixed set. Tab and form feed
  // count as control characters, but the three line ends do not.
  const Expect cases[] = {
      // c        lower upper alpha alphabet digit cntrl
      {'a', 1, 0, 1, 1, 0, 0},    {'Z', 0, 1, 1, 1, 0, 0},    {'5', 0, 0, 0, 0, 1, 0},
      {'-', 0, 0, 0, 0, 0, 0},    {0x2013, 0, 0, 0, 0, 0, 0}, {0x2212, 0, 0, 0, 0, 0, 0},
      {0x2011, 0, 0, 0, 0, 0, 0}, {0x10D, 1, 0, 1, 1, 0, 0},  {0x10C, 0, 1, 1, 1, 0, 0},
      {0x110, 0, 1, 1, 1, 0, 0},  {0x111, 1, 0, 1, 1, 0, 0},  {0xE0, 1, 0, 1, 1, 0, 0},
      {0xDA, 0, 1, 1, 1, 0, 0},   {0x17D, 0, 1, 1, 1, 0, 0},  {0x161, 1, 0, 1, 1, 0, 0},
      {0xF6, 0, 0, 0, 0, 0, 0},   {0xD6, 0, 0, 0, 0, 0, 0},   {0x663, 0, 0, 0, 0, 0, 0},
      {'\n', 0, 0, 0, 0, 0, 0},   {'\r', 0, 0, 0, 0, 0, 0},   {'\v', 0, 0, 0, 0, 0, 0},
      {'\t', 0, 0, 0, 0, 0, 1},   {'\f', 0, 0, 0, 0, 0, 1},   {0x7F, 0, 0, 0, 0, 0, 1},
      {0xAD, 0, 0, 0, 0, 0, 1},   {0x0F0F, 0, 0, 1, 0, 0, 0}, {0x0602, 0, 0, 1, 0, 0, 0},
      {' ', 0, 0, 0, 0, 0, 0},
  };
  for (const auto& e : cases) check(e);
}

// Characters outside the fixed sets follow the current C locale.
TEST(SlCtype, OtherCharactersFollowTheCurrentLocale) {
  ThreadLocale utf8("C.UTF-8");
  ASSERT_TRUE(utf8.ok());
  // 0xF6 and 0xD6 now gain case and letter answers, yet their alphabet column stays 0. The rows
  // for 0x2013 and 0x10D read the same as under "C".
  const Expect cases[] = {
      {0xF6, 1, 0, 1, 0, 0, 0},
      {0xD6, 0, 1, 1, 0, 0, 0},
      {0x3B1, 1, 0, 1, 0, 0, 0},
      {0x80, 0, 0, 0, 0, 0, 1},
      {0x2013, 0, 0, 0, 0, 0, 0},
      {0x663, 0, 0, 1, 0, 0,
       0},  // glibc files the Arabic-Indic digits as letters; never a digit here
      {0x10D, 1, 0, 1, 1, 0, 0},
  };
  for (const auto& e : cases) check(e);
}

// The typographic classes hold under any C locale.
TEST(SlCtype, TypographicPunctuationAndSpaces) {
  ThreadLocale c("C");
  ASSERT_TRUE(c.ok());
  struct PunctCase {
    std::uint32_t c;
    int punct, space;
  };
  // U+2212 is punctuation although the letter tests refuse it as a hyphen, and U+202F must be a
  // space only, despite lying among the general punctuation.
  const PunctCase cases[] = {
      {'.', 1, 0},    {'@', 1, 0},    {'a', 0, 0},    {'7', 0, 0},    {' ', 0, 1},
      {'\n', 0, 1},   {0x7F, 0, 0},   {0xAB, 1, 0},   {0xBB, 1, 0},   {0xA7, 1, 0},
      {0xA0, 0, 1},   {0xAA, 0, 0},   {0xB5, 0, 0},   {0xD7, 1, 0},   {0x10D, 0, 0},
      {0x201E, 1, 0}, {0x201C, 1, 0}, {0x2013, 1, 0}, {0x2026, 1, 0}, {0x20AC, 1, 0},
      {0x2009, 0, 1}, {0x202F, 0, 1}, {0x3000, 0, 1}, {0x2212, 1, 0}, {0x3B1, 0, 0},
  };
  for (const auto& e : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << e.c);
    EXPECT_EQ(vantil::sl_ispunct(e.c), e.punct);
    EXPECT_EQ(vantil::sl_isspace(e.c), e.space);
  }
}

class GlobalLocale {
 public:
  // std::locale::global installs the new locale and returns the one it replaces, which the
  // destructor needs.
  explicit GlobalLocale(const std::locale& l) : previous_(std::locale::global(l)) {}
  ~GlobalLocale() { std::locale::global(previous_); }

 private:
  std::locale previous_;
};

TEST(Char16Ctype, AsksTheWideFacetOfItsMoment) {
  std::locale utf16;
  {
    GlobalLocale g(std::locale("C.UTF-8"));
    // The facet must be created while the guard is alive, because its constructor copies the
    // global locale. The new locale owns it, so nothing here deletes it.
    utf16 = std::locale(std::locale::classic(), new std::ctype<char16_t>);
  }
  // The global locale is back to what it was; the facet keeps the one it was made under.
  ASSERT_TRUE(std::has_facet<std::ctype<char16_t>>(utf16));
  const auto& ct = std::use_facet<std::ctype<char16_t>>(utf16);
  EXPECT_TRUE(ct.is(std::ctype_base::upper, u'\u010c'));
  EXPECT_TRUE(ct.is(std::ctype_base::alpha, u'\u00f6'));
  EXPECT_FALSE(ct.is(std::ctype_base::alpha, u'-'));
  EXPECT_TRUE(ct.is(std::ctype_base::space, u' '));
  EXPECT_EQ(ct.tolower(u'\u010c'), u'\u010d');
  EXPECT_EQ(ct.toupper(u'\u017e'), u'\u017d');

  std::u16string word = u"\u010ce\u0160\u017dA";
  // Converts in place. The second letter starts out small, so the later toupper call yields a
  // capital "E" and not the starting text.
  ct.tolower(word.data(), word.data() + word.size());
  EXPECT_EQ(word, u"\u010de\u0161\u017ea");
  ct.toupper(word.data(), word.data() + word.size());
  EXPECT_EQ(word, u"\u010cE\u0160\u017dA");

  const char16_t text[] = u"a1 ";
  // One mask for each unit passed; the literal's closing NUL is left out of the range.
  std::ctype_base::mask masks[3];
  ct.is(text, text + 3, masks);
  EXPECT_TRUE(masks[0] & std::ctype_base::lower);
  EXPECT_TRUE(masks[1] & std::ctype_base::digit);
  EXPECT_TRUE(masks[2] & std::ctype_base::space);
  EXPECT_FALSE(masks[0] & std::ctype_base::digit);
}

}  // namespace
