/*
 * Checks the HTTP header parsers against tables of texts, each row giving the exact range expected
 * and, where a parser has parts, the ranges of those parts. Ranges are compared as text through
 * cut, with "-" standing for no match. Some tests build a new parser for each row; the media type
 * and weighted item tests reuse one on purpose, so that leftovers of an earlier row would show.
 * Limits, NUL characters and overflow are tested apart from the tables.
 */
#include "vantil/parser/http_header.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "vantil/parser/test_graphs.hpp"

namespace vp = vantil::parser;
using vp::match_interval;
using vp::testing::cut;

namespace {

template <class P>
bool run(P& p, std::string_view text, std::size_t start = 0) {
  // The end is an offset from the beginning of the text, not a length counted from start, and no
  // match flags are set.
  return p.match(text.data(), start, text.size(), 0);
}

TEST(HttpSpace, LineBreaksAndRuns) {
  struct space_case {
    std::string_view text;
    std::string_view match;  // "-" for none
  } cases[] = {
      {" \t x", " \t "}, {"\r\n x", "\r\n "}, {"\n\t\tx", "\n\t\t"},
      {"\r\nx", "-"},  // a bare line break is no white space
      {"\nx", "-"},      {"\r\n", "-"},       {"x", "-"},
      {"", "-"},
  };
  for (const auto& c : cases) {
    vp::http_space s;
    run(s, c.text);
    EXPECT_EQ(cut(c.text, s.interval), c.match) << c.text;
  }
  vp::http_line_break lb;
  // A carriage return counts only together with the line feed behind it; both units then belong to
  // the match, hence the end of 2 below.
  EXPECT_FALSE(run(lb, "\rx"));
  EXPECT_TRUE(run(lb, "\r\n"));
  EXPECT_EQ(lb.interval.end, 2u);
}

TEST(HttpToken, StopsAtSeparatorsAndControls) {
  struct token_case {
    std::string_view text;
    std::string_view match;
  } cases[] = {
      {"text/html", "text"},
      {"utf-8;", "utf-8"},
      {"a b", "a"},
      {"\xc5\xa1t x", "\xc5\xa1t"},  // bytes from 0x80 up belong to tokens
      {"x\x7fy", "x"},
      {"x\ty", "x"},
      {"\"q\"", "-"},
      {"@", "-"},
      {"", "-"},
  };
  for (const auto& c : cases) {
    vp::http_token t;
    run(t, c.text);
    EXPECT_EQ(cut(c.text, t.interval), c.match) << c.text;
  }
  // The token stops at the limit and at NUL.
  vp::http_token t;
  // The letters go on behind the limit, so nothing but the end argument can stop the token at 2.
  EXPECT_TRUE(t.match("abcd", 0, 2, 0));
  EXPECT_EQ(t.interval.end, 2u);
  const char with_nul[] = {'a', 'b', '\0', 'c'};
  EXPECT_TRUE(t.match(with_nul, 0, 4, 0));
  EXPECT_EQ(t.interval.end, 2u);
}

TEST(HttpQuotedString, ContentAndEscapes) {
  struct quoted_case {
    std::string_view text;
    std::string_view match, content;
  } cases[] = {
      {R"("utf-8" x)", R"("utf-8")", "utf-8"},
      {R"("a\"b")", R"("a\"b")", R"(a\"b)"},  // escapes are not decoded
      {R"("")", R"("")", ""},
      {"\"a \r\n b\"", "\"a \r\n b\"", "a \r\n b"},
      {"\"a\r\nb\"", "-", "-"},    // a bare line break inside
      {"\"\xc3\xa9\"", "-", "-"},  // a byte from 0x80 up
      {R"("open)", "-", "-"},
      {R"("a\)", "-", "-"},  // an escape at the end
      {"x", "-", "-"},
  };
  for (const auto& c : cases) {
    vp::http_quoted_string q;
    run(q, c.text);
    EXPECT_EQ(cut(c.text, q.interval), c.match) << c.text;
    EXPECT_EQ(cut(c.text, q.content), c.content) << c.text;
  }
  // The quotes at both ends are in place and the length is passed on its own, so the NUL is the
  // one reason left for the match to fail.
  const char nul_inside[] = {'"', 'a', '\0', '"'};
  vp::http_quoted_string q;
  EXPECT_FALSE(q.match(nul_inside, 0, 4, 0));
  // A backslash does not make the NUL acceptable.
  const char escaped_nul[] = {'"', '\\', '\0', '"'};
  EXPECT_FALSE(q.match(escaped_nul, 0, 4, 0));
}

TEST(HttpParameter, NameAndValue) {
  // White space may stand before the "=" or replace it, but not follow it: "charset =utf-8"
  // matches in full while "charset = utf-8" fails. A quoted value is expected with its quotes, as
  // the range of the value covers them.
  struct parameter_case {
    std::string_view text;
    std::string_view match, name, value;
    bool quoted;
  } cases[] = {
      {"charset=utf-8", "charset=utf-8", "charset", "utf-8", false},
      {R"(charset="utf-8";x)", R"(charset="utf-8")", "charset", R"("utf-8")", true},
      {"charset = utf-8", "-", "-", "-", false},  // no white space after "="
      {"charset utf-8", "charset utf-8", "charset", "utf-8", false},
      {"charset =utf-8", "charset =utf-8", "charset", "utf-8", false},
      {"charset=", "-", "-", "-", false},
      {"=x", "-", "-", "-", false},
  };
  for (const auto& c : cases) {
    vp::http_parameter p;
    run(p, c.text);
    EXPECT_EQ(cut(c.text, p.interval), c.match) << c.text;
    EXPECT_EQ(cut(c.text, p.name.interval), c.name) << c.text;
    EXPECT_EQ(cut(c.text, p.value.interval), c.value) << c.text;
    // In a row that fails there is no value, so the kind of value has no meaning there.
    if (p.matched()) {
      EXPECT_EQ(p.value.quoted_string.matched(), c.quoted) << c.text;
      EXPECT_EQ(p.value.token.matched(), !c.quoted) << c.text;
    }
  }
}

TEST(HttpMediaType, RangeAndParameters) {
  // A ";" is taken only with a complete parameter behind it. So "text/html ; " ends after the
  // subtype, and "a/b;x=1;=2" keeps x and ends before the second ";".
  struct media_case {
    std::string_view text;
    std::string_view match, type, subtype;
    std::vector<std::pair<std::string_view, std::string_view>> params;
  } cases[] = {
      {"text / html", "text / html", "text", "html", {}},
      {"text/html; charset=utf-8",
       "text/html; charset=utf-8",
       "text",
       "html",
       {{"charset", "utf-8"}}},
      {"text/html;", "text/html", "text", "html", {}},
      {"text/html ; ", "text/html", "text", "html", {}},
      {"a/b;x=1;y=\"2\" ;z=3 q",
       "a/b;x=1;y=\"2\" ;z=3",
       "a",
       "b",
       {{"x", "1"}, {"y", "\"2\""}, {"z", "3"}}},
      {"a/b;x=1;=2", "a/b;x=1", "a", "b", {{"x", "1"}}},
      {"a/b x=1", "a/b", "a", "b", {}},
      {"application/x-www-form-urlencoded;Charset=windows-1250",
       "application/x-www-form-urlencoded;Charset=windows-1250",
       "application",
       "x-www-form-urlencoded",
       {{"Charset", "windows-1250"}}},
      {"text", "-", "-", "-", {}},
      {"text/", "-", "-", "-", {}},
      {"/html", "-", "-", "-", {}},
  };
  // One parser serves all rows. The row with x, y and z comes right before one with x alone, so
  // parameters that were not cleared would make the lists differ.
  vp::http_media_type m;
  for (const auto& c : cases) {
    run(m, c.text);
    EXPECT_EQ(cut(c.text, m.interval), c.match) << c.text;
    EXPECT_EQ(cut(c.text, m.type.interval), c.type) << c.text;
    EXPECT_EQ(cut(c.text, m.subtype.interval), c.subtype) << c.text;
    // The pairs are compared in text order, names in their own case and quoted values with their
    // quotes.
    std::vector<std::pair<std::string_view, std::string_view>> got;
    for (const auto& p : m.params)
      got.emplace_back(cut(c.text, p.name.interval), cut(c.text, p.value.interval));
    EXPECT_EQ(got, c.params) << c.text;
  }
  // A failed match after a good one leaves nothing behind.
  ASSERT_TRUE(run(m, std::string_view("a/b;c=d")));
  EXPECT_FALSE(run(m, std::string_view("a")));
  EXPECT_TRUE(m.params.empty());
  EXPECT_FALSE(m.type.matched());
}

TEST(HttpLanguage, Subtags) {
  // A "-" belongs to the range only when a letter follows it, so "en-" and "es-419" both end after
  // two letters.
  struct language_case {
    std::string_view text;
    std::string_view match;
    std::vector<std::string_view> components;
  } cases[] = {
      {"en-GB", "en-GB", {"en", "GB"}},
      {"sl", "sl", {"sl"}},
      {"es-419", "es", {"es"}},  // digits end the range before the "-"
      {"en-", "en", {"en"}},
      {"zh-Hant-TW;q=1", "zh-Hant-TW", {"zh", "Hant", "TW"}},
      {"1en", "-", {}},
      {"", "-", {}},
  };
  for (const auto& c : cases) {
    vp::http_language l;
    run(l, c.text);
    EXPECT_EQ(cut(c.text, l.interval), c.match) << c.text;
    std::vector<std::string_view> got;
    for (const auto& i : l.components) got.push_back(cut(c.text, i));
    EXPECT_EQ(got, c.components) << c.text;
  }
}

TEST(HttpWeight, Values) {
  // The end counts the units taken, so "0.25x" stops at 4. A single "." is accepted and gives 0,
  // and values above 1 are not cut back.
  struct weight_case {
    std::string_view text;
    bool matches;
    float value;
    std::size_t end;
  } cases[] = {
      {"1", true, 1.0f, 1},
      {"0.5", true, 0.5f, 3},
      {".", true, 0.0f, 1},
      {"2", true, 2.0f, 1},
      {"0.25x", true, 0.25f, 4},
      {".75", true, 0.75f, 3},
      {"x", false, 1.0f, 0},
      {"", false, 1.0f, 0},
      // A fraction longer than a double can hold stays a number.
      {"0.99999999999999999999999999999999999999999999999999", true, 1.0f, 52},
  };
  for (const auto& c : cases) {
    vp::http_weight w;
    EXPECT_EQ(run(w, c.text), c.matches) << c.text;
    // The value is compared after a failed match too, where it must be the default of 1.
    EXPECT_FLOAT_EQ(w.value, c.value) << c.text;
    if (c.matches) {
      EXPECT_EQ(w.interval.end, c.end) << c.text;
    }
  }
  // 400 nines are beyond the largest double (about 1.8e308), so the value becomes infinite, yet
  // the text still matches.
  std::string huge(400, '9');
  vp::http_weight w;
  ASSERT_TRUE(run(w, huge));
  EXPECT_TRUE(std::isinf(w.value));
  // The same number of digits behind the point must not overflow, as the result is a number just
  // below 1.
  std::string long_fraction = "0." + std::string(400, '9');
  ASSERT_TRUE(run(w, long_fraction));
  EXPECT_FLOAT_EQ(w.value, 1.0f);
}

TEST(HttpWeightedValue, AcceptLanguageItems) {
  using item = vp::http_weighted_value<vp::http_language, vp::http_asterisk>;
  // The weighted flag tells a written weight from the default: "en-GB;q=" also has the value 1,
  // but its weight is not matched and the range ends before the ";".
  struct item_case {
    std::string_view text;
    std::string_view match;
    bool asterisk;
    std::string_view language;
    float weight;
    bool weighted;
  } cases[] = {
      {"*;q=0.5", "*;q=0.5", true, "-", 0.5f, true},
      {"sl ; Q = 0.8, en", "sl ; Q = 0.8", false, "sl", 0.8f, true},
      {"en-GB;q=", "en-GB", false, "en-GB", 1.0f, false},
      {"en;x=1", "en", false, "en", 1.0f, false},
      {"de ", "de", false, "de", 1.0f, false},
      {"fr;q=2", "fr;q=2", false, "fr", 2.0f, true},
      {"-", "-", false, "-", 1.0f, false},
  };
  // The item is reused, so the row after "*;q=0.5" also shows that the asterisk is reset once a
  // language matches.
  item it;
  for (const auto& c : cases) {
    run(it, c.text);
    EXPECT_EQ(cut(c.text, it.interval), c.match) << c.text;
    EXPECT_EQ(it.asterisk.matched(), c.asterisk) << c.text;
    EXPECT_EQ(cut(c.text, it.value.interval), c.language) << c.text;
    EXPECT_FLOAT_EQ(it.weight.value, c.weight) << c.text;
    EXPECT_EQ(it.weight.matched(), c.weighted) << c.text;
  }
  ASSERT_TRUE(run(it, std::string_view("en-US;q=0.1")));
  EXPECT_EQ(it.value.components.size(), 2u);
  // Nothing stands before the ";", so the item fails, and both the two subtags and the weight of
  // 0.1 from the match above must be gone.
  EXPECT_FALSE(run(it, std::string_view(";q=1")));
  EXPECT_TRUE(it.value.components.empty());
  EXPECT_FLOAT_EQ(it.weight.value, 1.0f);
}

}  // namespace
