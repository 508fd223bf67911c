/*
 * Checks the conversion to entity text, the position map in both directions, the reuse of
 * block_data and the single-byte form of entities. Most conversion tests go through convert, which
 * uses a fresh block_data and returns only text and map; the span tests call to_entity_text
 * themselves to look at the list it leaves. The sample text mixed and the helper boundaries are
 * shared by the round-trip and remapping tests.
 */
#include "engine/frame/block_data.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using lxt::block_data;
using lxt::position_pair;
using P = std::vector<position_pair>;

struct Converted {
  std::string text;
  P map;
};

// The end is clamped to the string, so the default ~0 means "to its end". No reset is needed,
// because to_entity_text clears text and map itself.
Converted convert(const std::u16string& s, std::uint64_t start = 0, std::uint64_t end = ~0ull,
                  bool markers = true) {
  block_data d;
  lxt::to_entity_text(d, s.c_str(), start, std::min<std::uint64_t>(end, s.size()), nullptr, 0,
                      markers);
  return {d.text, d.position_map};
}

struct ConversionCase {
  const char* what;
  std::u16string input;
  std::string text;
  P map;
};

// Pairs are {units, bytes} after a converted character. In "the other escapes" two plain units
// come first, then the quote ends at 2 + 6 = 8 bytes, the dollar sign at 16 and the percent sign
// at 24.
TEST(EntityConversion, Cases) {
  const ConversionCase cases[] = {
      {"escaped ASCII", u"a&b", "a&amp;b", {{2, 6}}},
      {"named letter", u"\u010d", "&ccaron;", {{1, 8}}},
      {"the other escapes", u"x \"$%", "x &quot;&dollar;&percnt;", {{3, 8}, {4, 16}, {5, 24}}},
      {"plain text has no pairs", u"plain text, no pairs.", "plain text, no pairs.", {}},
      {"letter and mark with one name", u"ce\u0301", "c&eacute;", {{3, 9}}},
      {"no name for the pair: one by one", u"(\u0301x", "&lpar;&#x301;x", {{1, 6}, {2, 13}}},
      {"plain base and two marks", u"7\u0301\u0302", "7&#x301;&#x302;", {{1, 1}, {2, 8}, {3, 15}}},
      {"surrogate pair", u"a\U0001F600b", "a&#x1f600;b", {{3, 10}}},
      {"surrogate pair with a mark stays one code point",
       u"\U0001F600\u0301",
       "&#x1f600;&#x301;",
       {{2, 9}, {3, 16}}},
      {"lone surrogate", std::u16string(u"x") + char16_t(0xd83d) + u"y", "x&#xd83d;y", {{2, 9}}},
      {"whole marker",
       u"a\u00121F\u0013b",
       "a\x12"
       "1F\x13"
       "b",
       {}},
      {"16-digit marker",
       u"\u00121234567890ABCDEF\u0013",
       "\x12"
       "1234567890ABCDEF\x13",
       {}},
      // The caller's own control units: a start without its end, other units inside,
      // a leading zero, too many digits.
      {"marker start without end", u"a\u0012ABC", "a&#x12;ABC", {{2, 7}}},
      {"not hexadecimal", u"\u0012ab\u0013", "&#x12;ab&#x13;", {{1, 6}, {4, 14}}},
      {"leading zero", u"\u00120\u0013", "&#x12;0&#x13;", {{1, 6}, {3, 13}}},
      {"17 digits",
       u"\u001212345678901234567\u0013",
       "&#x12;12345678901234567&#x13;",
       {{1, 6}, {19, 29}}},
  };
  for (const ConversionCase& c : cases) {
    const Converted got = convert(c.input);
    EXPECT_EQ(got.text, c.text) << c.what;
    EXPECT_EQ(got.map, c.map) << c.what;
  }
}

// The same input as "whole marker" above, but without the markers flag: U+0012 and U+0013 now take
// 6 bytes instead of 1, and each gets a pair.
TEST(EntityConversion, PlainTextCarriesNoMarkers) {
  // A caller's plain text that spells a whole marker: ordinary characters, escaped so that
  // the tokenizer cannot take them for one.
  const Converted got = convert(u"a\u00121F\u0013b", 0, ~0ull, false);
  EXPECT_EQ(got.text, "a&#x12;1F&#x13;b");
  EXPECT_EQ(got.map, (P{{2, 7}, {5, 15}}));
  // A block end inside a marker leaves no unterminated marker.
  EXPECT_EQ(convert(u"\u00121F\u0013", 0, 3).text, "&#x12;1F");
}

TEST(EntityConversion, ZeroUnitAndRangeEndTheBlock) {
  // The length 5 is given explicitly, since a constructor from the literal alone would stop at the
  // 0 unit and leave nothing to test.
  Converted c = convert(std::u16string(u"ab\0cd", 5));
  EXPECT_EQ(c.text, "ab");
  c = convert(u"xx\u010dyy", 2, 4);
  EXPECT_EQ(c.text, "&ccaron;y");
  // Counted from the block start at 2, not from the start of the string, where the pair would read
  // {3, 8}.
  EXPECT_EQ(c.map, (P{{1, 8}}));
}

lxt::marked_span span(std::uint64_t start, std::uint64_t end, const char* text) {
  lxt::marked_span s;
  s.start = start;
  s.end = end;
  // A text of 20 characters or more fills the array without a terminator, which the conversion
  // then has to cope with.
  std::strncpy(s.text, text, sizeof s.text);
  return s;
}

// The block has 11 units, and its first letter takes 8 bytes, so each later unit stands 7 bytes
// further on: unit 4 at byte 11, unit 9 at byte 16.
TEST(EntityConversion, MarkedSpansBecomeBlockSpans) {
  const std::u16string s = u"\u010dabcdefghij";
  const lxt::marked_span spans[] = {
      span(4, 8, "Somei"),
      span(20, 30, "Xx"),  // after the block
      span(6, 6, "Yy"),    // empty
      span(9, 40, "Zz"),   // reaches past the block: cut at its end
      span(0, 2, "a19-characters-long-text"),
  };
  block_data d;
  d.spans.push_back({3, 3, "old"});
  // An end record in the middle: "old" before it must survive, and the record after it must go.
  d.spans.push_back({});
  d.spans.push_back({9, 9, "after the end"});
  lxt::to_entity_text(d, s.c_str(), 0, s.size(), spans, std::size(spans), true);
  EXPECT_EQ(d.text, "&ccaron;abcdefghij");
  // "old", the three spans with text inside the block, and the new end record.
  ASSERT_EQ(d.spans.size(), 5u);
  EXPECT_EQ(d.spans[0].start, 3);
  EXPECT_EQ(d.spans[1].start, 11);
  EXPECT_EQ(d.spans[1].length, 4);
  EXPECT_STREQ(d.spans[1].text, "Somei");
  EXPECT_EQ(d.spans[2].start, 16);
  EXPECT_EQ(d.spans[2].length, 2);
  EXPECT_EQ(d.spans[3].start, 0);
  EXPECT_EQ(d.spans[3].length, 9);
  // Cut to 19 characters to leave room for the terminator.
  EXPECT_STREQ(d.spans[3].text, "a19-characters-long");
  EXPECT_EQ(d.spans[4].start, 0);
  EXPECT_EQ(d.spans[4].length, 0);
}

// Units 1 to 6 of the string meet a block starting at 3, which leaves its units 0 to 3: "x" with 1
// byte, the reference with 8 and one "y", 10 bytes in all.
TEST(EntityConversion, SpansBeginningBeforeTheBlockAreCut) {
  const std::u16string s = u"xxxx\u010dyyyy";
  const lxt::marked_span spans[] = {span(1, 6, "A")};
  block_data d;
  lxt::to_entity_text(d, s.c_str(), 3, s.size(), spans, 1, true);
  EXPECT_EQ(d.text, "x&ccaron;yyyy");
  ASSERT_EQ(d.spans.size(), 2u);
  EXPECT_EQ(d.spans[0].start, 0);
  EXPECT_EQ(d.spans[0].length, 10);
}

// Mixed text: entities, a named pair with a mark, a pair without a name, a surrogate pair
// with a mark, plain runs and a marker.
const std::u16string mixed =
    u"Ko\u017eu\u0161\u010dek & \"ce\u0301\" (\u0301) \U0001F600\u0301 ok \u00121A\u0013 konec";

// Steps through the text as to_entity_text does, trying a marker before a cluster, and adds the
// end of the text. Offsets within a cluster are left out, as they need not survive a round trip.
std::vector<std::int64_t> boundaries(const std::u16string& s) {
  std::vector<std::int64_t> at;
  std::uint64_t pos = 0;
  while (pos < s.size()) {
    at.push_back(static_cast<std::int64_t>(pos));
    std::size_t n = lxt::marker_length(s.c_str(), pos, s.size());
    if (n == 0) n = lxt::cluster_length(s.c_str(), pos, s.size());
    pos += n;
  }
  at.push_back(static_cast<std::int64_t>(s.size()));
  return at;
}

TEST(PositionMap, BothWaysOnCharacterBoundaries) {
  const Converted c = convert(mixed);
  const std::string decoded_check = c.text;
  // An empty map would pass offsets through unchanged and make the last index below wrap around.
  ASSERT_FALSE(c.map.empty());
  std::size_t hint = 0;
  for (std::int64_t a : boundaries(mixed)) {
    const std::int64_t target = block_data::map_source_offset(c.map, a);
    ASSERT_GE(target, 0);
    ASSERT_LE(target, static_cast<std::int64_t>(c.text.size()));
    EXPECT_EQ(block_data::map_offset(c.map, target, hint), a) << a;
    // A hint at the last pair forces the backward search, while the shared hint above moves
    // forward with the offsets.
    std::size_t fresh = c.map.size() - 1;
    EXPECT_EQ(block_data::map_offset(c.map, target, fresh), a) << a;
  }
  EXPECT_EQ(block_data::map_source_offset(c.map, static_cast<std::int64_t>(mixed.size())),
            static_cast<std::int64_t>(c.text.size()));
}

TEST(PositionMap, InsideAndBeforeReferences) {
  const P map{{2, 6}, {3, 14}};  // "a&amp;&ccaron;"
  std::size_t hint = 0;
  EXPECT_EQ(block_data::map_offset(map, 0, hint), 0);
  EXPECT_EQ(block_data::map_offset(map, 3, hint), 2);   // inside the first reference
  EXPECT_EQ(block_data::map_offset(map, 10, hint), 6);  // extrapolated from {2, 6}
  EXPECT_EQ(hint, 0u);
  // Past the last pair: 20 + 3 - 14 = 9, and the hint moves on with it.
  EXPECT_EQ(block_data::map_offset(map, 20, hint), 9);
  EXPECT_EQ(hint, 1u);
  EXPECT_EQ(block_data::map_offset(map, 6, hint), 2);  // backwards through the search
  EXPECT_EQ(hint, 0u);
  // A hint beyond the map is brought back to the last pair, whose target is 14.
  std::size_t far = 99;
  EXPECT_EQ(block_data::map_offset(map, 14, far), 3);
  // An empty map returns the offset before the hint is looked at.
  EXPECT_EQ(block_data::map_offset({}, 42, far), 42);
  EXPECT_EQ(block_data::map_source_offset(map, 1), 1);
  EXPECT_EQ(block_data::map_source_offset(map, 5), 16);
  EXPECT_EQ(block_data::map_source_offset({}, 7), 7);
}

TEST(BlockData, RemapPositionsGivesCallerOffsets) {
  block_data d;
  // Gives the token arrays their capacity, as the loop below writes rows directly.
  d.reset();
  lxt::to_entity_text(d, mixed.c_str(), 0, mixed.size(), nullptr, 0, true);
  // One token per character boundary pair.
  const auto at = boundaries(mixed);
  using D = PrPodatkiBesedila;
  for (std::size_t i = 0; i + 1 < at.size(); ++i) {
    const auto from = block_data::map_source_offset(d.position_map, at[i]);
    const auto to = block_data::map_source_offset(d.position_map, at[i + 1]);
    // The row at token_count is filled first, and AddToken then takes it into the count.
    d.analysed.token(D::token_start)[d.analysed.token_count] = static_cast<int>(from);
    d.analysed.token(D::token_length)[d.analysed.token_count] = static_cast<int>(to - from);
    d.analysed.AddToken();
  }
  d.remap_positions();
  for (std::size_t i = 0; i + 1 < at.size(); ++i) {
    EXPECT_EQ(d.analysed.token(D::token_start)[i], at[i]);
    EXPECT_EQ(d.analysed.token(D::token_length)[i], at[i + 1] - at[i]);
  }
  // Derived from the end of the entity text, not from the last token.
  EXPECT_EQ(d.length, static_cast<std::int64_t>(mixed.size()));
}

TEST(BlockData, ResetAndShrinkEmptyEverything) {
  block_data d;
  d.reset();
  lxt::to_entity_text(d, mixed.c_str(), 0, mixed.size(), nullptr, 0, true);
  d.consistency_text = "1\t2\t3\t4\tx\n";
  d.length = 5;
  d.differences.Add(1, 2, 3, 4, "x");
  d.reset();
  EXPECT_EQ(d.length, 0);
  EXPECT_TRUE(d.text.empty());
  EXPECT_TRUE(d.position_map.empty());
  EXPECT_TRUE(d.spans.empty());
  EXPECT_TRUE(d.consistency_text.empty());
  EXPECT_EQ(d.differences.count(), 0);
  EXPECT_EQ(d.errors.language, -1);
  EXPECT_EQ(d.errors.sentence_capacity(), 100);
  EXPECT_EQ(d.tagged.token_capacity(), 2000);
  // One pool unit is in use even when empty, which keeps 0 free to mean "no string", as
  // append_block reads it.
  EXPECT_EQ(d.analysed.pool_used(), 1);
  d.text.assign(10000, 'x');
  d.shrink();
  EXPECT_TRUE(d.text.empty());
  // The standard makes shrink_to_fit a mere request, so this also relies on the library acting on
  // it.
  EXPECT_LT(d.text.capacity(), 10000u);
}

TEST(SingleBytes, CommonEntitiesBecomeWindows1250Bytes) {
  // The last two are to stay as they are: an unknown name, and a known one without its semicolon.
  const char* text = "&ccaron;&Scaron;&zcaron;&amp;&euro;&ohm;&yen;&Dot;&rcaron; &foo; &ccaron x";
  std::vector<char> out(std::strlen(text) + 1, '?');
  EntitiesToSingleBytes(text, out.data());
  EXPECT_EQ(std::string(out.data()), "\xe8\x8a\x9e&\x80\x01\x01\xa8\xf8 &foo; &ccaron x");
}

TEST(SingleBytes, EveryNameButOhmAndYenHasItsOwnByte) {
  const char* names[] = {"lt",     "gt",     "apos",   "percnt", "dollar", "dstrok",
                         "Dstrok", "szlig",  "nbsp",   "hellip", "bdquo",  "ldquo",
                         "permil", "lstrok", "Lstrok", "scedil", "ecaron", "Ecaron",
                         "Zacute", "Nacute", "micro",  "deg"};
  for (const char* n : names) {
    const std::string entity = std::string("&") + n + ";";
    // The longest name here has 6 letters, so even a reference copied unchanged fits with its
    // terminator.
    char out[16];
    EntitiesToSingleBytes(entity.c_str(), out);
    // A name that was not recognised would be copied whole and give a longer string.
    EXPECT_EQ(std::strlen(out), 1u) << n;
    EXPECT_NE(out[0], '\x01') << n;
    EXPECT_NE(out[0], '?') << n;
  }
}

}  // namespace
