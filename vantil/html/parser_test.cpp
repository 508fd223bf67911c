#include "vantil/html/parser.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "vantil/html/test_support.hpp"

namespace vh = vantil::html;
using vh::testing::u16;
using vh::testing::u8;

namespace {

// A token's text with every marker replaced by what it stands for:
//   {U:url}  {S:tag with markers}  {E:end tag}  {T<flags>:text}
std::string render(const vh::parser& p, const std::u16string& text);

std::string render_token(const vh::parser& p, const vh::token& t) {
  if (t.type == vh::token_url)
    return "{U:" + u8(static_cast<const vh::url_token<char16_t>&>(t).url) + "}";
  const auto& tt = static_cast<const vh::text_token<char16_t>&>(t);
  if (t.type == vh::token_start_tag) return "{S:" + render(p, tt.text) + "}";
  if (t.type == vh::token_end_tag) return "{E:" + u8(tt.text) + "}";
  return "{T" + std::to_string(tt.flags) + ":" + render(p, tt.text) + "}";
}

std::string render(const vh::parser& p, const std::u16string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != vh::marker_open) {
      out += u8(text.substr(i++, 1));
      continue;
    }
    const std::size_t close = text.find(vh::marker_close, i);
    std::uint64_t id = 0;
    for (std::size_t k = i + 1; k < close; ++k)
      id = id * 16 + (text[k] <= u'9' ? text[k] - u'0' : text[k] - u'A' + 10);
    const vh::token* t = p.find_token(id);
    out += t ? render_token(p, *t) : "{?}";
    i = close + 1;
  }
  return out;
}

struct walk {
  vh::document doc;
  std::unique_ptr<vh::parser> parser;
  vh::text_token<char16_t>* root = nullptr;

  explicit walk(const std::string& html, vantil::progress<unsigned long>* progress = nullptr) {
    const std::u16string text = u16(html);
    doc.load(text.data(), text.size());
    parser = std::make_unique<vh::parser>(doc, progress);
    root = parser->parse();
  }
  std::string text() const { return render(*parser, root->text); }
};

struct walk_case {
  const char* html;
  const char* text;
  std::uint32_t flags;
};

TEST(HtmlWalk, TextAndMarkers) {
  const walk_case cases[] = {
      {"", "", 0},
      {"Tom &amp; Jerry", "Tom & Jerry", 2},
      {"  \n ", "  \n ", 0},
      {"a<b>x</b>c", "a{S:<b>}x{E:</b>}c", 3},
      {"<br> <br/>", "{T0:<br>} {T0:<br/>}", 1},
      // Implicit paragraph closes: each p holds its own text.
      {"<p>a<p>b", "{S:<p>}{T2:a}{S:<p>}{T2:b}", 1},
      {"<ul><li>a<li>b</ul>", "{S:<ul>}{T11:{S:<li>}a{S:<li>}b}{E:</ul>}", 1},
      {"<h2>T<i>x</i></h2>", "{S:<h2>}{T7:T{S:<i>}x{E:</i>}}{E:</h2>}", 1},
      {"<div><p>a</div>b", "{S:<div>}{T1:{S:<p>}{T2:a}}{E:</div>}b", 3},
      {"<table><tbody><tr><td>x</table>",
       "{S:<table>}{T1:{S:<tbody>}{S:<tr>}{T1:{S:<td>}{T2:x}}}{E:</table>}", 1},
      // Script and style are raw text, kept whole in one marked token.
      {"a<script>if (a<b) x='</p>';</script>b",
       "a{S:<script>}{T0:if (a<b) x='</p>';}{E:</script>}b", 3},
      {"<code>x &amp; y</code>", "{S:<code>}{T0:x &amp; y}{E:</code>}", 1},
      {"x<![CDATA[<b>]]>y", "x{T0:<b>}y", 3},
      {"<![IGNORE[ hidden ]]>shown", "shown", 2},
      {"<!-- c -->a<?p?><!DOCTYPE html>", "{T0:<!-- c -->}a{T0:<?p?>}{T0:<!DOCTYPE html>}", 3},
      {"a<hr>b<base href=x>c", "a{T0:<hr>}b{T1:<base href={U:x}>}c", 3},
      {"<x>a</x>", "{S:<x>}a{E:</x>}", 3},
      {"a</p>", "a{E:</p>}", 3},
  };
  for (const auto& c : cases) {
    walk w(c.html);
    EXPECT_EQ(w.text(), c.text) << c.html;
    EXPECT_EQ(w.root->flags, c.flags) << c.html;
  }
}

TEST(HtmlWalk, Attributes) {
  const walk_case cases[] = {
      {"<img src=a.png alt=Slika>", "{T1:<img src={U:a.png} alt={T6:Slika}>}", 1},
      {"<a href=\"x?a=1&amp;b=2\" title='T &lt; U'>l</a>",
       "{S:<a href=\"{U:x?a=1&b=2}\" title='{T6:T < U}'>}l{E:</a>}", 3},
      {"<p title=\" \" class=x alt=y>", "{S:<p title=\" \" class=x alt=y>}{T0:}", 1},
      {"<td abbr=Kr background=b.gif>", "{S:<td abbr={T6:Kr} background={U:b.gif}>}{T0:}", 1},
      {"<table summary=S>", "{S:<table summary={T6:S}>}{T0:}", 1},
      {"<object data=o codebase=c alt=A>", "{S:<object data={U:o} codebase={U:c} alt={T6:A}>}", 1},
      {"<INPUT SRC=i USEMAP=#m>", "{T1:<INPUT SRC={U:i} USEMAP={U:#m}>}", 1},
      {"<blockquote cite=c>q</blockquote>", "{S:<blockquote cite={U:c}>}{T2:q}{E:</blockquote>}",
       1},
      {"<form action=/send>", "{S:<form action={U:/send}>}{T0:}", 1},
      {"<span href=x>", "{S:<span href=x>}", 1},
  };
  for (const auto& c : cases) {
    walk w(c.html);
    EXPECT_EQ(w.text(), c.text) << c.html;
    EXPECT_EQ(w.root->flags, c.flags) << c.html;
  }
}

TEST(HtmlWalk, StyleSheets) {
  const walk_case cases[] = {
      {"<style>body{background:url('x.png')}</style>",
       "{S:<style>}{T1:body{background:url('{U:x.png}')}}{E:</style>}", 1},
      {"<style>@import 'a.css'; @import url(b.css);</style>",
       "{S:<style>}{T1:@import '{U:a.css}'; @import url({U:b.css});}{E:</style>}", 1},
      {"<style><!-- /* url(no) */ p{content:'url(no)'} --></style>",
       "{S:<style>}{T0:<!-- /* url(no) */ p{content:'url(no)'} -->}{E:</style>}", 1},
      {"<style>a{b:url(\\41 x\\n\\t)}</style>", "{S:<style>}{T1:a{b:url({U:Ax\n\t})}}{E:</style>}",
       1},
      {"<style>a{b:url(\\1F600)}</style>",
       "{S:<style>}{T1:a{b:url({U:\xF0\x9F\x98\x80})}}{E:</style>}", 1},
      {"<style>a{b:url(\\0)}</style>", "{S:<style>}{T1:a{b:url({U:\xEF\xBF\xBD})}}{E:</style>}", 1},
      {"<style>url(open", "{S:<style>}{T0:url(open}", 1},
      // What finds no end once is given up, and what does end later is still read.
      {"<style>/* a /* b url(x) 'c</style>", "{S:<style>}{T1:/* a /* b url({U:x}) 'c}{E:</style>}",
       1},
      {"<style>' url(x) ' url(y) 'z</style>",
       "{S:<style>}{T1:' url(x) ' url({U:y}) 'z}{E:</style>}", 1},
      {"<style>url( url('a') url(b</style>", "{S:<style>}{T1:url( {U:url('a'}) url(b}{E:</style>}",
       1},
      {"<style>url( 'a' url(b</style>", "{S:<style>}{T0:url( 'a' url(b}{E:</style>}", 1},
      {"<style>@import 'a; @import \"b\"</style>",
       "{S:<style>}{T1:@import 'a; @import \"{U:b}\"}{E:</style>}", 1},
  };
  for (const auto& c : cases) {
    walk w(c.html);
    EXPECT_EQ(w.text(), c.text) << c.html;
  }
}

// The position maps of the root (identity -1) or of one token: a pair at the start of every
// piece of text and on both sides of each decoded reference.
TEST(HtmlWalk, PositionMaps) {
  struct map_case {
    const char* html;
    int identity;
    vh::position_map map;
  } cases[] = {
      {"Tom &amp; Jerry", -1, {{0, 0}, {4, 4}, {9, 5}}},
      // Implicit paragraph close: tag, block, tag, block.
      {"<p>a<p>b", -1, {{0, 0}, {3, 3}, {4, 6}, {7, 9}}},
      {"<p>a<p>b", 1, {{3, 0}}},
      {"a<script>x<y</script>b", -1, {{0, 0}, {1, 1}, {9, 4}, {12, 7}, {21, 10}}},
      {"a<script>x<y</script>b", 1, {{9, 0}}},
      {"x<![CDATA[<b>]]>y", -1, {{0, 0}, {10, 1}, {16, 4}}},
      {"a<![IGNORE[ z ]]>b", -1, {{0, 0}, {17, 1}}},
      {"<img alt='x&amp;y'>", 0, {{10, 0}, {11, 1}, {16, 2}}},
      {"<a href='u'>t</a>", -1, {{0, 0}, {12, 3}, {13, 4}}},
      {"<a href='u'>t</a>", 1, {{0, 0}, {9, 9}, {10, 12}}},
      {"<style>a{b:url(x)}</style>", -1, {{0, 0}, {7, 3}, {18, 6}}},
      {"<style>a{b:url(x)}</style>", 2, {{7, 0}, {15, 8}, {16, 11}}},
      // Nested blocks: the div holds a, the p's tag and the p's block.
      {"<div>a<p>b &lt;c</div>", -1, {{0, 0}, {5, 3}, {16, 6}}},
      {"<div>a<p>b &lt;c</div>", 3, {{5, 0}, {6, 1}, {9, 4}}},
      {"<div>a<p>b &lt;c</div>", 2, {{9, 0}, {11, 2}, {15, 3}}},
  };
  for (const auto& c : cases) {
    walk w(c.html);
    const vh::token* t =
        c.identity < 0 ? w.root : w.parser->find_token(static_cast<std::uint64_t>(c.identity));
    ASSERT_NE(t, nullptr) << c.html;
    ASSERT_NE(t->type, vh::token_url) << c.html;
    EXPECT_EQ(static_cast<const vh::text_token<char16_t>&>(*t).map, c.map)
        << c.html << " " << c.identity;
  }
  walk nested("<div>a<p>b &lt;c</div>");
  EXPECT_EQ(static_cast<const vh::text_token<char16_t>&>(*nested.parser->find_token(2)).text,
            u"b <c");
  walk attribute("<img alt='x&amp;y'>");
  const auto& alt = static_cast<const vh::text_token<char16_t>&>(*attribute.parser->find_token(0));
  EXPECT_EQ(alt.text, u"x&y");
  EXPECT_EQ(alt.flags, vh::text_visible | vh::text_heading);
}

TEST(HtmlWalk, TokensAndMarkers) {
  walk w("<p><a href=u>x</a></p>");
  // Every child before its parent, the root last; identities are places in the list.
  ASSERT_FALSE(w.parser->tokens.empty());
  EXPECT_EQ(w.parser->tokens.back().get(), w.root);
  for (std::size_t i = 0; i < w.parser->tokens.size(); ++i)
    EXPECT_EQ(w.parser->tokens[i]->identity, i);
  EXPECT_EQ(w.parser->find_token(w.parser->tokens.size()), nullptr);
  const auto& p = static_cast<const vh::starting_token<char16_t>&>(*w.parser->tokens[0]);
  EXPECT_EQ(p.name, u"p");
  ASSERT_NE(p.end, nullptr);
  EXPECT_EQ(p.end->type, vh::sequence_end_tag);
  EXPECT_EQ(p.sequence, w.doc.sequences[0].get());

  vh::text_token<char16_t> t(vh::token_text, nullptr);
  t.identity = 0x1A2B;
  std::u16string text = u"x";
  EXPECT_EQ(vh::append_token_marker(t, text), 6u);
  EXPECT_EQ(text,
            u"x\x12"
            u"1A2B\x13");
}

TEST(HtmlWalk, AppendDecoded) {
  struct decode_case {
    const char* text;
    const char* decoded;
  } cases[] = {
      {"a &amp; b", "a & b"},
      {"&Ccaron;&scaron;", "\xC4\x8C\xC5\xA1"},
      {"&#65;&#x42;&#X43;", "ABC"},
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"&AMP; &amp x &;", "&AMP; &amp x &;"},
      {"&amp&lt;", "&amp<"},
      {"&#0;x", "x"},
      {"&#;", "&#;"},
      {"&#65\xC5\xA1;", "A"},
      {"&\xC5\xA1;", "&\xC5\xA1;"},
  };
  for (const auto& c : cases) {
    std::u16string out;
    const std::u16string in = u16(c.text);
    vh::append_decoded(out, in.data(), in.size(), 0, nullptr);
    EXPECT_EQ(u8(out), c.decoded) << c.text;
  }
  std::u16string out = u"__";
  vh::position_map map;
  const std::u16string in(u"x&lt;\0&gt;", 10);
  vh::append_decoded(out, in.data(), in.size(), 100, &map);
  EXPECT_EQ(out, u"__x<");
  EXPECT_EQ(map, (vh::position_map{{101, 3}, {105, 4}}));
}

// Marker units in the source, written or referenced, in text and in attribute texts: one
// U+FFFD each, so that the caller's text never reads as a marker and positions do not move.
TEST(HtmlWalk, TheSourcesMarkerUnitsAreNoMarkers) {
  const walk_case cases[] = {
      {"a\x12"
       "1\x13"
       "b",
       "a\xEF\xBF\xBD"
       "1\xEF\xBF\xBD"
       "b",
       2},
      {"&#18;1F&#x13;<i>\x12"
       "2\x13</i>",
       "\xEF\xBF\xBD"
       "1F\xEF\xBF\xBD{S:<i>}\xEF\xBF\xBD"
       "2\xEF\xBF\xBD{E:</i>}",
       3},
      {"<img alt='\x12"
       "1\x13'>",
       "{T1:<img alt='{T6:\xEF\xBF\xBD"
       "1\xEF\xBF\xBD}'>}",
       1},
  };
  for (const auto& c : cases) {
    walk w(c.html);
    EXPECT_EQ(w.text(), c.text) << c.html;
    EXPECT_EQ(w.root->flags, c.flags) << c.html;
  }
  walk literal(
      "a\x12"
      "1\x13"
      "b");
  EXPECT_EQ(literal.root->text.size(), 5u);
  EXPECT_EQ(literal.root->map, (vh::position_map{{0, 0}}));
}

TEST(HtmlWalk, Failures) {
  EXPECT_THROW(walk("<frameset><frame src=x></frameset>"), std::invalid_argument);
  try {
    walk("a<frameset>");
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "<frameset> detected");
  }
  vh::document doc;
  const std::u16string text = u"<frameset>";
  doc.load(text.data(), text.size());
  vh::parser p(doc);
  p.allow_framesets = true;
  EXPECT_EQ(render(p, p.parse()->text), "{S:<frameset>}{T0:}");
}

struct recording_progress : vantil::progress<unsigned long> {
  void set_text(std::string_view) override {}
  void set_range(unsigned long s, unsigned long e) override { range = {s, e}; }
  void set(unsigned long v) override { values.push_back(v); }
  void show(bool) override {}
  bool cancel() override { return --calls_left < 0; }
  std::pair<unsigned long, unsigned long> range;
  std::vector<unsigned long> values;
  int calls_left = 1000;
};

TEST(HtmlWalk, ALongStyleSheetIsCancelledInside) {
  // The sheet is one sequence of the walk: it asks the progress again while it is read.
  recording_progress cancelling;
  cancelling.calls_left = 3;
  EXPECT_THROW(walk("<style>" + std::string(20000, 'a') + "</style>", &cancelling),
               vantil::user_cancelled);
}

TEST(HtmlWalk, ProgressAndCancel) {
  recording_progress progress;
  walk w("a<b>c</b>", &progress);
  EXPECT_EQ(progress.range, (std::pair<unsigned long, unsigned long>{0, 9}));
  EXPECT_EQ(progress.values, (std::vector<unsigned long>{0, 0, 1, 4, 5}));
  recording_progress cancelling;
  cancelling.calls_left = 2;
  try {
    walk("a<b>c</b>", &cancelling);
    ADD_FAILURE() << "not cancelled";
  } catch (const vantil::user_cancelled& e) {
    EXPECT_STREQ(e.what(), "operation cancelled");
  }
}

TEST(HtmlWalk, PartialWalk) {
  vh::document doc;
  const std::u16string text = u"a<i>b</i>c";
  doc.load(text.data(), text.size());
  vh::parser p(doc);
  const auto middle = doc.sequences.begin() + 3;
  auto* first = p.parse(middle, vh::text_heading);
  EXPECT_EQ(render(p, first->text), "a{S:<i>}b");
  EXPECT_EQ(first->flags, vh::text_heading | vh::text_visible | vh::text_has_markers);
  EXPECT_EQ(p.position, middle);
  EXPECT_EQ(render(p, p.parse(doc.sequences.end(), 0)->text), "{E:</i>}c");
}

// Content that never closes ends where the walked range ends, not at the end of the source:
// nothing is in two tokens.
TEST(HtmlWalk, UnclosedContentStaysInItsBlock) {
  const walk_case cases[] = {
      {"<div><cite>x</div>y", "{S:<div>}{T1:{S:<cite>}{T0:x}}{E:</div>}y", 3},
      {"<p><kbd>x<p>y", "{S:<p>}{T1:{S:<kbd>}{T0:x}}{S:<p>}{T2:y}", 1},
      {"<script>x", "{S:<script>}{T0:x}", 1},
      {"<ol><li>a", "{S:<ol>}{T11:{S:<li>}a}", 1},
  };
  for (const auto& c : cases) {
    walk w(c.html);
    EXPECT_EQ(w.text(), c.text) << c.html;
    EXPECT_EQ(w.root->flags, c.flags) << c.html;
  }
}

TEST(HtmlWalk, DeepNestingWalksWithoutRecursion) {
  std::string html;
  for (int i = 0; i < 20000; ++i) html += "<div>";
  html += "x";
  walk w(html);
  EXPECT_EQ(w.parser->tokens.size(), 40001u);
  EXPECT_EQ(w.root->flags, vh::text_has_markers);
}

}  // namespace
