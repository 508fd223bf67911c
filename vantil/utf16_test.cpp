/*
 * Checks both directions of surrogate handling: splitting code points into UTF-16 units, and
 * merging halves that were each written as three UTF-8 bytes.
 */
#include "vantil/utf16.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf16, AppendSplitsCodePointsPastTheBasicPlane) {
  const struct {
    std::uint32_t code_point;
    std::u16string units;
  } cases[] = {
      {0x41, u"A"},
      {0xFFFF, u"\xFFFF"},
      {0x10000, {0xD800, 0xDC00}},
      {0x1F600, {0xD83D, 0xDE00}},
      {0x10FFFF, {0xDBFF, 0xDFFF}},
  };
  for (const auto& c : cases) {
    // Starting with a non-empty string shows that units are appended and earlier text is kept.
    std::u16string out = u"x";
    vantil::append_utf16(out, c.code_point);
    EXPECT_EQ(out, u"x" + c.units) << c.code_point;
    // Two units mean a pair, which must join back: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200
    // = 0x1F600.
    if (c.units.size() == 2) {
      EXPECT_EQ(vantil::join_surrogates(c.units[0], c.units[1]), c.code_point);
    }
  }
}

TEST(Utf16, JoinsEscapedPairsWrittenAsUtf8Halves) {
  // ED 9F BF encodes U+D7FF, one below the first high half, so the low half after it stays alone.
  const struct {
    std::string text, joined;
  } cases[] = {
      {"\xED\xA0\xBD\xED\xB8\x80", "\xF0\x9F\x98\x80"},
      {"a\xED\xA0\x80\xED\xB0\x80z", "a\xF0\x90\x80\x80z"},
      {"\xED\xAF\xBF\xED\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      // Two highs: only the second has its low half.
      {"\xED\xA0\xBD\xED\xA0\xBD\xED\xB8\x80", "\xED\xA0\xBD\xF0\x9F\x98\x80"},
      // Lone, reversed, cut short or with a broken continuation byte: unchanged.
      {"\xED\xA0\xBD.", "\xED\xA0\xBD."},
      {"\xED\xB8\x80\xED\xA0\xBD", "\xED\xB8\x80\xED\xA0\xBD"},
      {"\xED\xA0\xBD\xED\xB8", "\xED\xA0\xBD\xED\xB8"},
      {"\xED\xA0(\xED\xB8\x80", "\xED\xA0(\xED\xB8\x80"},
      {"\xED\x9F\xBF\xED\xB8\x80", "\xED\x9F\xBF\xED\xB8\x80"},
      {"", ""},
  };
  for (const auto& c : cases) {
    // The join rewrites its argument, so it works on a copy.
    std::string text = c.text;
    vantil::join_utf8_surrogate_pairs(text);
    EXPECT_EQ(text, c.joined) << c.text;
  }
}

}  // namespace
