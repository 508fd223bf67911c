/*
 * Exercises charset_encoder in its three unit type pairs, and cp1250_to_utf16, with real iconv
 * conversions. The cases cover opening, the limits on the source, replacement of bad characters,
 * errors in mid text, texts longer than the internal buffer and shift state. Several tests use one
 * encoder or one target repeatedly on purpose, to show that strcat appends and that a call leaves
 * nothing behind for the next.
 */
#include "vantil/charset.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace {

using vantil::charset_id;
using to_utf16 = vantil::charset_encoder<char, char16_t>;
using from_utf16 = vantil::charset_encoder<char16_t, char>;
using from_wide = vantil::charset_encoder<wchar_t, char>;

// As a count this sets no limit, so the conversion runs to the NUL.
constexpr std::size_t whole = static_cast<std::size_t>(-1);

TEST(Charset, EveryIdOpensInEveryDirection) {
  // The bound is the last charset_id value and has to grow with the enum.
  for (std::uint16_t raw = 0; raw <= 8; ++raw) {
    const auto id = static_cast<charset_id>(raw);
    SCOPED_TRACE(raw);
    to_utf16 a(id);
    from_utf16 b(id);
    from_wide c(id);
    EXPECT_EQ(a.from(), id);
    EXPECT_EQ(a.to(), charset_id::utf16le);
    EXPECT_EQ(b.from(), charset_id::utf16le);
    EXPECT_EQ(b.to(), id);
    EXPECT_EQ(c.from(), charset_id::utf32le);
    EXPECT_EQ(c.to(), id);
  }
}

TEST(Charset, UnknownIdFailsToOpen) {
  try {
    // 99 lies outside the name table, so the constructor throws before it calls iconv_open.
    to_utf16 encoder(static_cast<charset_id>(99));
    FAIL() << "no exception";
  } catch (const std::system_error& e) {
    EXPECT_NE(std::string(e.what()).find("iconv_open failed"), std::string::npos);
  }
}

TEST(Charset, Utf16ToSingleByteCharsets) {
  from_utf16 cp1250(charset_id::cp1250);
  EXPECT_EQ(cp1250.convert(u"Š€", 2), "\x8a\x80");
  from_utf16 ascii(charset_id::ascii);
  EXPECT_EQ(ascii.convert(u"Š€", 2), "??");
  // The "b" shows that conversion goes on after a replacement.
  EXPECT_EQ(ascii.convert(u"aŠb", 3), "a?b");
}

TEST(Charset, Cp1250ToUtf16) {
  to_utf16 encoder(charset_id::cp1250);
  EXPECT_EQ(encoder.convert("\x9a", 1), u"\u0161");
  EXPECT_EQ(encoder.convert("a\x81z", 3), u"a?z");  // 0x81 is undefined
}

TEST(Charset, CountAndNulBoundTheSource) {
  to_utf16 encoder(charset_id::utf8);
  std::u16string target = u"x";
  // The NUL comes first, so nothing is appended although the count is 3.
  encoder.strcat(target, "\0ab", 3);
  EXPECT_EQ(target, u"x");
  encoder.strcat(target, "ab", 0);
  EXPECT_EQ(target, u"x");
  encoder.strcat(target, "ab\0cd", 5);
  EXPECT_EQ(target, u"xab");
  // Here the count stops the conversion before the NUL: "ef" is left out.
  encoder.strcat(target, "cdef", 2);
  EXPECT_EQ(target, u"xabcd");
  encoder.strcat(target, "gh", whole);
  EXPECT_EQ(target, u"xabcdgh");
}

TEST(Charset, IncompleteSequenceFailsAfterAppendingTheRest) {
  to_utf16 encoder(charset_id::utf8);
  std::u16string target = u">";
  try {
    // 0xC5 opens a two-byte UTF-8 sequence whose second byte is missing, which iconv reports as
    // EINVAL rather than as an invalid character.
    encoder.strcat(target, "ab\xc5", 3);
    FAIL() << "no exception";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), EINVAL);
    EXPECT_NE(std::string(e.what()).find("iconv failed"), std::string::npos);
  }
  EXPECT_EQ(target, u">ab");
  // The encoder is still usable afterwards.
  EXPECT_EQ(encoder.convert("\xc5\xa1", 2), u"\u0161");
}

TEST(Charset, InvalidBytesBecomeReplacements) {
  to_utf16 encoder(charset_id::utf8);
  // 0xFF never occurs in UTF-8 and 0x80 is a continuation byte without a lead. The literal is
  // split because "b" and "c" would otherwise be read as further hex digits of the escapes.
  EXPECT_EQ(encoder.convert("a\xff"
                            "b\x80"
                            "c",
                            5),
            u"a?b?c");
}

TEST(Charset, LongTextsCrossManyCalls) {
  std::string utf8;
  std::u16string utf16;
  // 3000 rounds make 6000 UTF-16 units and 9000 UTF-8 bytes, well past the 1024-byte buffer in
  // both directions.
  for (int i = 0; i < 3000; ++i) {
    utf8 +=
        "\xc4\x8d"
        "a";  // "ča"
    utf16 += u"\u010da";
  }
  to_utf16 in(charset_id::utf8);
  EXPECT_EQ(in.convert(utf8.data(), utf8.size()), utf16);
  from_utf16 out(charset_id::utf8);
  EXPECT_EQ(out.convert(utf16.data(), utf16.size()), utf8);
  std::u16string mixed = utf16;
  // Even places hold "č" and odd ones "a", so 1500 replaces a "č", while 1498 and 1501 check its
  // neighbours.
  mixed[1500] = u'\u4e00';  // unconvertible in the middle of a long text
  from_utf16 cp1250(charset_id::cp1250);
  const std::string bytes = cp1250.convert(mixed.data(), mixed.size());
  ASSERT_EQ(bytes.size(), mixed.size());
  EXPECT_EQ(bytes[1500], '?');
  EXPECT_EQ(bytes[1498], '\xe8');
  EXPECT_EQ(bytes[1501], 'a');
}

TEST(Charset, SurrogatePairs) {
  const std::u16string grin = u"a\U0001F600b";
  from_utf16 utf8(charset_id::utf8);
  EXPECT_EQ(utf8.convert(grin.data(), grin.size()),
            "a\xf0\x9f\x98\x80"
            "b");
  from_utf16 cp1250(charset_id::cp1250);
  EXPECT_EQ(cp1250.convert(grin.data(), grin.size()), "a?b");  // one character, one replacement
  // A low surrogate without a high one is skipped as a single unit, so the "b" after it survives.
  const char16_t lone_low[] = {u'a', 0xDC00, u'b', 0};
  EXPECT_EQ(utf8.convert(lone_low, whole), "a?b");
}

TEST(Charset, WideToEightBit) {
  from_wide utf8(charset_id::utf8);
  std::string target = "=";
  utf8.strcat(target, L"Čas \U0001F600", whole);
  EXPECT_EQ(target,
            "=\xc4\x8c"
            "as \xf0\x9f\x98\x80");
  from_wide cp1250(charset_id::cp1250);
  target.clear();
  // A UTF-32 unit is a whole character, so the emoji gives one "?" without any pairing.
  cp1250.strcat(target, L"Čas \U0001F600!", whole);
  EXPECT_EQ(target,
            "\xc8"
            "as ?!");
}

TEST(Charset, StatefulTargetIsCompletePerCall) {
  from_utf16 utf7(charset_id::utf7);
  // U+00E9 padded to 18 bits is 000000 001110 100100, that is 0, 14 and 36, or "AOk" in base64.
  // The second call gives the same text only because the state was reset.
  EXPECT_EQ(utf7.convert(u"é", 1), "+AOk-");
  EXPECT_EQ(utf7.convert(u"é", 1), "+AOk-");
  to_utf16 back(charset_id::utf7);
  EXPECT_EQ(back.convert("+AOk-x", whole), u"éx");
}

TEST(Charset, Cp1250ToUtf16Array) {
  char16_t out[8];
  vantil::cp1250_to_utf16(
      "\xc8"
      "as",
      out);
  EXPECT_EQ(std::u16string(out),
            u"\u010c"
            "as");
  // Three characters were written, so the terminator stands at index 3.
  EXPECT_EQ(out[3], 0);
  vantil::cp1250_to_utf16("\x81x", out);
  EXPECT_EQ(std::u16string(out), u"?x");
  vantil::cp1250_to_utf16("", out);
  // An empty text still writes the terminator over the earlier result.
  EXPECT_EQ(out[0], 0);
}

}  // namespace
