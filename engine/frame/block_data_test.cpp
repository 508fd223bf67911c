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

Converted convert(const std::u16string& s, std::uint64_t start = 0, std::uint64_t end = ~0ull) {
  block_data d;
  lxt::to_entity_text(d, s.c_str(), start, std::min<std::uint64_t>(end, s.size()), nullptr, 0);
  return {d.text, d.position_map};
}

TEST(EntityConversion, AsciiAndEscapedCharacters) {
  Converted c = convert(u"a&b");
  EXPECT_EQ(c.text, "a&amp;b");
  EXPECT_EQ(c.map, (P{{2, 6}}));
  c = convert(u"\u010d");
  EXPECT_EQ(c.text, "&ccaron;");
  EXPECT_EQ(c.map, (P{{1, 8}}));
  c = convert(u"x \"$%");
  EXPECT_EQ(c.text, "x &quot;&dollar;&percnt;");
  EXPECT_EQ(c.map, (P{{3, 8}, {4, 16}, {5, 24}}));
  c = convert(u"plain text, no pairs.");
  EXPECT_EQ(c.text, "plain text, no pairs.");
  EXPECT_TRUE(c.map.empty());
}

TEST(EntityConversion, CombiningMarks) {
  // A letter and its mark have one name.
  Converted c = convert(u"ce\u0301");
  EXPECT_EQ(c.text, "c&eacute;");
  EXPECT_EQ(c.map, (P{{3, 9}}));
  // Without a name for the pair, the base and the mark go one by one.
  c = convert(u"(\u0301x");
  EXPECT_EQ(c.text, "&lpar;&#x301;x");
  EXPECT_EQ(c.map, (P{{1, 6}, {2, 13}}));
  c = convert(u"7\u0301\u0302");
  EXPECT_EQ(c.text, "7&#x301;&#x302;");
  EXPECT_EQ(c.map, (P{{1, 1}, {2, 8}, {3, 15}}));
}

TEST(EntityConversion, SurrogatesStayOneCodePoint) {
  Converted c = convert(u"a\U0001F600b");
  EXPECT_EQ(c.text, "a&#x1f600;b");
  EXPECT_EQ(c.map, (P{{3, 10}}));
  // With a combining mark after it the pair still gives one reference.
  c = convert(u"\U0001F600\u0301");
  EXPECT_EQ(c.text, "&#x1f600;&#x301;");
  EXPECT_EQ(c.map, (P{{2, 9}, {3, 16}}));
  // A lone surrogate is written as its own value.
  c = convert(std::u16string(u"x") + char16_t(0xd83d) + u"y");
  EXPECT_EQ(c.text, "x&#xd83d;y");
  EXPECT_EQ(c.map, (P{{2, 9}}));
}

TEST(EntityConversion, OnlyWholeMarkersKeepTheirControlUnits) {
  Converted c = convert(u"a\u00121F\u0013b");
  EXPECT_EQ(c.text, "a\x12" "1F\x13" "b");
  EXPECT_TRUE(c.map.empty());
  // A marker start without its end, or with other units inside, is the caller's own text.
  c = convert(u"a\u0012ABC");
  EXPECT_EQ(c.text, "a&#x12;ABC");
  EXPECT_EQ(c.map, (P{{2, 7}}));
  c = convert(u"\u0012ab\u0013");
  EXPECT_EQ(c.text, "&#x12;ab&#x13;");
  c = convert(u"\u00120\u0013");  // leading zero
  EXPECT_EQ(c.text, "&#x12;0&#x13;");
  c = convert(u"\u001212345678901234567\u0013");  // 17 digits
  EXPECT_EQ(c.text.substr(0, 6), "&#x12;");
  c = convert(u"\u00121234567890ABCDEF\u0013");  // 16 digits
  EXPECT_EQ(c.text, "\x12" "1234567890ABCDEF\x13");
  // A block end inside a marker leaves no unterminated marker.
  c = convert(u"\u00121F\u0013", 0, 3);
  EXPECT_EQ(c.text, "&#x12;1F");
}

TEST(EntityConversion, ZeroUnitAndRangeEndTheBlock) {
  Converted c = convert(std::u16string(u"ab\0cd", 5));
  EXPECT_EQ(c.text, "ab");
  c = convert(u"xx\u010dyy", 2, 4);
  EXPECT_EQ(c.text, "&ccaron;y");
  EXPECT_EQ(c.map, (P{{1, 8}}));
}

lxt::marked_span span(std::uint64_t start, std::uint64_t end, const char* text) {
  lxt::marked_span s;
  s.start = start;
  s.end = end;
  std::strncpy(s.text, text, sizeof s.text);
  return s;
}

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
  d.spans.push_back({});
  d.spans.push_back({9, 9, "after the end"});
  lxt::to_entity_text(d, s.c_str(), 0, s.size(), spans, std::size(spans));
  EXPECT_EQ(d.text, "&ccaron;abcdefghij");
  ASSERT_EQ(d.spans.size(), 5u);
  EXPECT_EQ(d.spans[0].start, 3);
  EXPECT_EQ(d.spans[1].start, 11);
  EXPECT_EQ(d.spans[1].length, 4);
  EXPECT_STREQ(d.spans[1].text, "Somei");
  EXPECT_EQ(d.spans[2].start, 16);
  EXPECT_EQ(d.spans[2].length, 2);
  EXPECT_EQ(d.spans[3].start, 0);
  EXPECT_EQ(d.spans[3].length, 9);
  EXPECT_STREQ(d.spans[3].text, "a19-characters-long");
  EXPECT_EQ(d.spans[4].start, 0);
  EXPECT_EQ(d.spans[4].length, 0);
}

TEST(EntityConversion, SpansBeginningBeforeTheBlockAreCut) {
  const std::u16string s = u"xxxx\u010dyyyy";
  const lxt::marked_span spans[] = {span(1, 6, "A")};
  block_data d;
  lxt::to_entity_text(d, s.c_str(), 3, s.size(), spans, 1);
  EXPECT_EQ(d.text, "x&ccaron;yyyy");
  ASSERT_EQ(d.spans.size(), 2u);
  EXPECT_EQ(d.spans[0].start, 0);
  EXPECT_EQ(d.spans[0].length, 10);
}

// Mixed text: entities, a named pair with a mark, a pair without a name, a surrogate pair
// with a mark, plain runs and a marker.
const std::u16string mixed =
    u"Ko\u017eu\u0161\u010dek & \"ce\u0301\" (\u0301) \U0001F600\u0301 ok \u00121A\u0013 konec";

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
  ASSERT_FALSE(c.map.empty());
  std::size_t hint = 0;
  for (std::int64_t a : boundaries(mixed)) {
    const std::int64_t target = block_data::map_source_offset(c.map, a);
    ASSERT_GE(target, 0);
    ASSERT_LE(target, static_cast<std::int64_t>(c.text.size()));
    EXPECT_EQ(block_data::map_offset(c.map, target, hint), a) << a;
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
  EXPECT_EQ(block_data::map_offset(map, 3, hint), 2);  // inside the first reference
  EXPECT_EQ(block_data::map_offset(map, 10, hint), 6);  // extrapolated from {2, 6}
  EXPECT_EQ(hint, 0u);
  EXPECT_EQ(block_data::map_offset(map, 20, hint), 9);
  EXPECT_EQ(hint, 1u);
  EXPECT_EQ(block_data::map_offset(map, 6, hint), 2);  // backwards through the search
  EXPECT_EQ(hint, 0u);
  std::size_t far = 99;
  EXPECT_EQ(block_data::map_offset(map, 14, far), 3);
  EXPECT_EQ(block_data::map_offset({}, 42, far), 42);
  EXPECT_EQ(block_data::map_source_offset(map, 1), 1);
  EXPECT_EQ(block_data::map_source_offset(map, 5), 16);
  EXPECT_EQ(block_data::map_source_offset({}, 7), 7);
}

TEST(BlockData, RemapPositionsGivesCallerOffsets) {
  block_data d;
  d.reset();
  lxt::to_entity_text(d, mixed.c_str(), 0, mixed.size(), nullptr, 0);
  // One token per character boundary pair.
  const auto at = boundaries(mixed);
  using D = PrPodatkiBesedila;
  for (std::size_t i = 0; i + 1 < at.size(); ++i) {
    const auto from = block_data::map_source_offset(d.position_map, at[i]);
    const auto to = block_data::map_source_offset(d.position_map, at[i + 1]);
    d.analysed.token(D::token_start)[d.analysed.token_count] = static_cast<int>(from);
    d.analysed.token(D::token_length)[d.analysed.token_count] = static_cast<int>(to - from);
    d.analysed.AddToken();
  }
  d.remap_positions();
  for (std::size_t i = 0; i + 1 < at.size(); ++i) {
    EXPECT_EQ(d.analysed.token(D::token_start)[i], at[i]);
    EXPECT_EQ(d.analysed.token(D::token_length)[i], at[i + 1] - at[i]);
  }
  EXPECT_EQ(d.length, static_cast<std::int64_t>(mixed.size()));
}

TEST(BlockData, ResetAndShrinkEmptyEverything) {
  block_data d;
  d.reset();
  lxt::to_entity_text(d, mixed.c_str(), 0, mixed.size(), nullptr, 0);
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
  EXPECT_EQ(d.analysed.pool_used(), 1);
  d.text.assign(10000, 'x');
  d.shrink();
  EXPECT_TRUE(d.text.empty());
  EXPECT_LT(d.text.capacity(), 10000u);
}

TEST(SingleBytes, CommonEntitiesBecomeWindows1250Bytes) {
  const char* text = "&ccaron;&Scaron;&zcaron;&amp;&euro;&ohm;&yen;&Dot;&rcaron; &foo; &ccaron x";
  std::vector<char> out(std::strlen(text) + 1, '?');
  EntitiesToSingleBytes(text, out.data());
  EXPECT_EQ(std::string(out.data()),
            "\xe8\x8a\x9e&\x80\x01\x01\xa8\xf8 &foo; &ccaron x");
}

TEST(SingleBytes, EveryNameButOhmAndYenHasItsOwnByte) {
  const char* names[] = {"lt", "gt", "apos", "percnt", "dollar", "dstrok", "Dstrok", "szlig",
                         "nbsp", "hellip", "bdquo", "ldquo", "permil", "lstrok", "Lstrok",
                         "scedil", "ecaron", "Ecaron", "Zacute", "Nacute", "micro", "deg"};
  for (const char* n : names) {
    const std::string entity = std::string("&") + n + ";";
    char out[16];
    EntitiesToSingleBytes(entity.c_str(), out);
    EXPECT_EQ(std::strlen(out), 1u) << n;
    EXPECT_NE(out[0], '\x01') << n;
    EXPECT_NE(out[0], '?') << n;
  }
}

}  // namespace
