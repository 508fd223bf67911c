/*
 * Loads short pieces of markup into a document and compares the resulting sequence list, links
 * included, with the list written out in each case. The case tables go through read, which builds
 * a fresh document per input, and dump, which turns each sequence into one line of text so that a
 * mismatch can be read directly. The other document tests keep the object itself, to look at the
 * typed parts of the sequences, the entity table, the declared character set or the nesting bound,
 * or to load a second text into it. The name lookup test needs no document and calls find_charset
 * directly.
 */
#include "vantil/html/document.hpp"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "vantil/html/charset_names.hpp"
#include "vantil/html/elements.hpp"
#include "vantil/html/test_support.hpp"

namespace vh = vantil::html;
using vh::testing::cut;
using vh::testing::u16;

namespace {

// One line per sequence: "type|source|^parent", then "|>end" for start tags and "|<start" for
// end tags; indexes into the list, "-" for none.
std::vector<std::string> dump(const vh::document& d) {
  // The index is complete before the first line is written, because end links point forward: in
  // "<p>a<p>b" sequence 0 is ended by sequence 2.
  std::map<const vh::sequence*, std::size_t> index;
  for (std::size_t i = 0; i < d.sequences.size(); ++i) index[d.sequences[i].get()] = i;
  auto ref = [&index](const vh::sequence* s) {
    // at throws for a pointer that is not in the list, so a link to a sequence the document does
    // not hold fails the test instead of printing a made-up number.
    return s ? std::to_string(index.at(s)) : std::string("-");
  };
  std::vector<std::string> out;
  for (const auto& s : d.sequences) {
    std::string line =
        std::to_string(s->type) + "|" + cut(d.source, s->range) + "|^" + ref(s->parent);
    // The type decides which cast is valid. Type 1 is an element without an end link, so "<br/>"
    // prints no ">" part, while "<br>" is type 2 and prints itself as its end.
    if (s->type == vh::sequence_start_tag)
      line += "|>" + ref(static_cast<const vh::element_start&>(*s).end);
    if (s->type == vh::sequence_end_tag)
      line += "|<" + ref(static_cast<const vh::element_end&>(*s).start);
    out.push_back(line);
  }
  return out;
}

// The document dies with this call; the lines are copies of its text, so they stay valid.
std::vector<std::string> read(const std::string& html) {
  vh::document d;
  const std::u16string text = u16(html);
  d.load(text.data(), text.size());
  return dump(d);
}

// The input is a NUL-terminated string, so a text with a NUL inside cannot be a case here and has
// its own test.
struct reading_case {
  const char* html;
  std::vector<std::string> sequences;
};

// An element is ended by the first new one its content model refuses: p holds only inline
// elements, so in "<p>a<p>b" the second p is the end of the first and stays open itself. In the
// same way the p in "<b><p>" ends the b, and the later "</b>" finds nothing to close.
TEST(Document, ImpliedEndsAndContentModels) {
  // An end tag that closes an element prints that element's parent; one that closes nothing prints
  // the innermost open element. Elements skipped on the way out keep a null end: "</ul>" closes
  // the ul, and the second li stays at "-". The model of p would refuse comment as well, yet
  // "<p><comment>" is expected to leave the p open around it.
  const reading_case cases[] = {
      {"", {}},
      {"plain text", {"0|plain text|^-"}},
      {"<p>a<p>b", {"2|<p>|^-|>2", "0|a|^0", "2|<p>|^-|>-", "0|b|^2"}},
      {"<ul><li>a<li>b</ul>",
       {"2|<ul>|^-|>5", "2|<li>|^0|>3", "0|a|^1", "2|<li>|^0|>-", "0|b|^3", "3|</ul>|^-|<0"}},
      {"<b><p>x</p></b>", {"2|<b>|^-|>1", "2|<p>|^-|>3", "0|x|^1", "3|</p>|^-|<1", "3|</b>|^-|<-"}},
      // A table holds no tr directly: the tr ends the table and stands beside it.
      {"<table><tr><td>x</table>",
       {"2|<table>|^-|>1", "2|<tr>|^-|>-", "2|<td>|^1|>-", "0|x|^2", "3|</table>|^2|<-"}},
      {"<table><tbody><tr><td>x</table>",
       {"2|<table>|^-|>5", "2|<tbody>|^0|>-", "2|<tr>|^1|>-", "2|<td>|^2|>-", "0|x|^3",
        "3|</table>|^-|<0"}},
      {"<b>t</i>u</b>", {"2|<b>|^-|>4", "0|t|^0", "3|</i>|^0|<-", "0|u|^0", "3|</b>|^-|<0"}},
      {"<foo>x</FOO>", {"2|<foo>|^-|>2", "0|x|^0", "3|</FOO>|^-|<0"}},
      {"<foo><bar>x</foo>y",
       {"2|<foo>|^-|>3", "2|<bar>|^0|>-", "0|x|^1", "3|</foo>|^-|<0", "0|y|^-"}},
      {"<br><br/>", {"2|<br>|^-|>0", "1|<br/>|^-"}},
      {"<p>a<br>b<hr>c",
       {"2|<p>|^-|>4", "0|a|^0", "2|<br>|^0|>2", "0|b|^0", "2|<hr>|^-|>4", "0|c|^-"}},
      {"<p>a<hr/>", {"2|<p>|^-|>2", "0|a|^0", "1|<hr/>|^-"}},
      {"a < b <p x", {"0|a < b <p x|^-"}},
      {"<!-- a <b>x<!-- -->", {"5|<!-- a <b>x<!-- -->|^-"}},
      {"<!-- a <b>x", {"0|<!-- a |^-", "2|<b>|^-|>-", "0|x|^1"}},
      {"<div>a<!-- c --><?pi?><!DOCTYPE x></div>",
       {"2|<div>|^-|>5", "0|a|^0", "5|<!-- c -->|^0", "6|<?pi?>|^0", "4|<!DOCTYPE x>|^0",
        "3|</div>|^-|<0"}},
      {"<comment><p>x</comment>", {"2|<comment>|^-|>2", "0|<p>x|^0", "3|</comment>|^-|<0"}},
      {"<p><comment>", {"2|<p>|^-|>-", "2|<comment>|^0|>-"}},
      {"<x-y>a</x-y>", {"2|<x-y>|^-|>2", "0|a|^0", "3|</x-y>|^-|<0"}},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.html), c.sequences) << c.html;
}

// The first three cases pin down that a tag reaches to the last ">" it can take, even one within
// quotes, which leaves the closing quote behind as text. In the script cases the end tag must
// carry the whole name, so "</scriptx>" is text, while other capitals and a space before ">" are
// accepted.
TEST(Document, TagsReadFarAhead) {
  // A quoted value may hold the last ">"; inside raw text only the element's own end tag is
  // read, however far other tags would reach.
  const reading_case cases[] = {
      {"<a b='>'<a b='>'", {"2|<a b='>'<a b='>|^-|>-", "0|'|^0"}},
      {"<x y='<z>'", {"2|<x y='<z>|^-|>-", "0|'|^0"}},
      {"<! a='>'<! a='>'", {"4|<! a='>'<! a='>|^-", "0|'|^-"}},
      {"<script><a b='>'<a b='>'</script>x",
       {"2|<script>|^-|>2", "0|<a b='>'<a b='>'|^0", "3|</script>|^-|<0", "0|x|^-"}},
      {"<script></scriptx></SCRIPT >",
       {"2|<script>|^-|>2", "0|</scriptx>|^0", "3|</SCRIPT >|^-|<0"}},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.html), c.sequences) << c.html;
}

// Raw text elements swallow tags and foreign end tags until their own end tag, but a CDATA section
// inside a script is still honoured and can hide "</script>". The delimiters of a marked section
// belong to no sequence, and an empty CDATA section still yields one of zero length.
TEST(Document, RawTextAndMarkedSections) {
  // Sections end at the first "]]>" and IGNORE does not count nested openings, so "b]]>" is left
  // as text. An unfinished CDATA section yields ordinary text. The SYSTEM declaration defines no
  // entity: if it did, it would win over the later 'IGNORE' and the "a" would not vanish.
  const reading_case cases[] = {
      {"<script>if (a<b) x='</p>';</script>",
       {"2|<script>|^-|>2", "0|if (a<b) x='</p>';|^0", "3|</script>|^-|<0"}},
      {"<SCRIPT>a<b>c</b></Script>d",
       {"2|<SCRIPT>|^-|>2", "0|a<b>c</b>|^0", "3|</Script>|^-|<0", "0|d|^-"}},
      {"<style>p{}</style>", {"2|<style>|^-|>2", "0|p{}|^0", "3|</style>|^-|<0"}},
      {"<code>x</p></code>", {"2|<code>|^-|>2", "0|x</p>|^0", "3|</code>|^-|<0"}},
      {"<script>x<b>", {"2|<script>|^-|>-", "0|x<b>|^0"}},
      {"x<![CDATA[<b>]]>y", {"0|x|^-", "8|<b>|^-", "0|y|^-"}},
      {"<![CDATA[]]>", {"8||^-"}},
      {"<p><![RCDATA[&amp;]]>", {"2|<p>|^-|>-", "7|&amp;|^0"}},
      {"<![CDATA[a]]>b]]>c", {"8|a|^-", "0|b]]>c|^-"}},
      {"<![CDATA[<b>", {"0|<b>|^-"}},
      {"<![IGNORE[ hidden <b> ]]>shown", {"0|shown|^-"}},
      {"a<![IGNORE[<![INCLUDE[x]]>b]]>", {"0|a|^-", "0|b]]>|^-"}},
      {"<![INCLUDE[<b>t</b>]]>", {"2|<b>|^-|>2", "0|t|^0", "3|</b>|^-|<0"}},
      {"<![ [x]]>y", {"0|x|^-", "0|y|^-"}},
      {"<script><![CDATA[</script>]]></script>",
       {"2|<script>|^-|>2", "8|</script>|^0", "3|</script>|^-|<0"}},
      {"<!ENTITY % s 'IGNORE'><![%s;[ hidden ]]>shown",
       {"4|<!ENTITY % s 'IGNORE'>|^-", "0|shown|^-"}},
      {"<!ENTITY % s \"CDATA\"><![%s;[<b>]]>", {"4|<!ENTITY % s \"CDATA\">|^-", "8|<b>|^-"}},
      {"<!ENTITY % s SYSTEM 'x'><!ENTITY % s 'IGNORE'><![%s;[a]]>",
       {"4|<!ENTITY % s SYSTEM 'x'>|^-", "4|<!ENTITY % s 'IGNORE'>|^-"}},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.html), c.sequences) << c.html;
}

TEST(Document, NulEndsTheSource) {
  vh::document d;
  // The length is given because construction from the bare literal would stop at the NUL; the nine
  // units include the NUL and the "c<i>" behind it, which must not be read.
  const std::u16string text(u"a<b>\0c<i>", 9);
  d.load(text.data(), text.size());
  EXPECT_EQ(d.source, u"a<b>");
  EXPECT_EQ(dump(d), (std::vector<std::string>{"0|a|^-", "2|<b>|^-|>-"}));
  // The length bounds the text as well: two units leave "a<", and a "<" that begins no tag stays
  // text. The list of the first load must be gone.
  d.load(text.data(), 2);
  EXPECT_EQ(dump(d), (std::vector<std::string>{"0|a<|^-"}));
}

TEST(Document, ItemsKeepTheirParts) {
  vh::document d;
  const std::u16string text =
      u16("<a href='x' title=t disabled>l</a><!-- c --><?p q?><!DOCTYPE html PUBLIC \"-//W3C\">");
  d.load(text.data(), text.size());
  // Stops the test here on a wrong count, since the indexes and downcasts below rely on exactly
  // this order: start tag, text, end tag, comment, instruction, declaration.
  ASSERT_EQ(d.sequences.size(), 6u);
  const auto& a = static_cast<const vh::element_start&>(*d.sequences[0]);
  EXPECT_EQ(a.code, vh::code::a);
  EXPECT_EQ(cut(d.source, a.name), "a");
  ASSERT_EQ(a.attributes.size(), 3u);
  EXPECT_EQ(cut(d.source, a.attributes[0].value), "x");
  EXPECT_EQ(cut(d.source, a.attributes[1].value), "t");
  // The attribute disabled has no value, which is the range (1, 0) and differs from an empty
  // value.
  EXPECT_FALSE(a.attributes[2].value.valid());
  EXPECT_TRUE(d.tag.attributes.empty());  // taken over by the items
  const auto& end = static_cast<const vh::element_end&>(*d.sequences[2]);
  EXPECT_EQ(end.code, vh::code::a);
  EXPECT_EQ(cut(d.source, static_cast<const vh::comment&>(*d.sequences[3]).content), " c ");
  EXPECT_EQ(cut(d.source, static_cast<const vh::instruction&>(*d.sequences[4]).content), "p q");
  const auto& decl = static_cast<const vh::declaration&>(*d.sequences[5]);
  // Directly after "<!" the name is empty, so DOCTYPE is the first of the words. A quoted word
  // keeps its quotes.
  EXPECT_EQ(decl.name.length(), 0u);
  std::vector<std::string> words;
  for (const auto& w : decl.words) words.push_back(cut(d.source, w.name));
  EXPECT_EQ(words, (std::vector<std::string>{"DOCTYPE", "html", "PUBLIC", "\"-//W3C\""}));
  // A second load starts afresh.
  const std::u16string other = u"x";
  d.load(other.data(), other.size());
  EXPECT_EQ(dump(d), (std::vector<std::string>{"0|x|^-"}));
  EXPECT_TRUE(d.entities.empty());
}

// The ENTITY keyword is accepted in small letters, and a value may stand in single quotes, in
// double quotes or bare. References in a value are expanded when the declaration is read: b
// becomes "XX" at once.
TEST(Document, ParameterEntities) {
  vh::document d;
  const std::u16string text =
      u16("<!entity % a 'X'><!ENTITY % a 'Y'><!ENTITY % b '%a;%a;'><!ENTITY % c \"two "
          "words\"><!ENTITY % d e>");
  d.load(text.data(), text.size());
  // The repeated declaration of a is kept as an entry of its own; lookup simply finds the earlier
  // one.
  ASSERT_EQ(d.entities.size(), 5u);
  EXPECT_EQ(cut(d.source, d.entities[0].name), "a");
  EXPECT_EQ(d.entities[2].value, u"XX");  // the first declaration of a name wins
  EXPECT_EQ(d.entities[3].value, u"two words");
  EXPECT_EQ(d.entities[4].value, u"e");
  const std::u16string keyword = u"[%b;%c;]";
  EXPECT_EQ(vh::document::replace_entities(d, keyword.data(), keyword.size()), u"[XXtwo words]");
  // The undefined zz lies behind the NUL, so it is never looked up and nothing is thrown.
  const std::u16string cut_by_nul(u"%a;\0%zz;", 8);
  EXPECT_EQ(vh::document::replace_entities(d, cut_by_nul.data(), cut_by_nul.size()), u"X");
  // In turn: a name never declared, a reference without ";", a lone "%", and a name of which only
  // the first letter matches a declared one.
  for (const std::u16string bad : {u"%z;", u"%a", u"%", u"%ab;"}) {
    try {
      vh::document::replace_entities(d, bad.data(), bad.size());
      // Reached only when nothing was thrown; without it a missing exception would pass unnoticed.
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "undefined entity");
    }
  }
}

// The exception leaves load itself, whether the reference stands in a section keyword or in an
// entity value, and also when the "%" is followed by no name.
TEST(Document, UndefinedEntitiesFail) {
  for (const char* html : {"<![%x;[a]]>", "<!ENTITY % a '%b;'>", "<![%[a]]>"}) {
    vh::document d;
    const std::u16string text = u16(html);
    try {
      d.load(text.data(), text.size());
      ADD_FAILURE() << html;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "undefined entity") << html;
    }
  }
}

TEST(Document, EntitiesCannotBlowUp) {
  // Each entity doubles the one before: the values stop growing at the cap.
  std::string html = "<!ENTITY % e0 'abcdefgh'>";
  // Entity n would have 8 * 2^n units: number 9 has exactly 4096 and fits uncut, number 10 would
  // need 8192 and is cut. Uncut, number 39 would need 2^42 units.
  for (int i = 1; i < 40; ++i)
    html += "<!ENTITY % e" + std::to_string(i) + " '%e" + std::to_string(i - 1) + ";%e" +
            std::to_string(i - 1) + ";'>";
  html += "<![%e39;[<b>x</b>]]>";
  vh::document d;
  std::u16string text = u16(html);
  d.load(text.data(), text.size());
  ASSERT_EQ(d.entities.size(), 40u);
  EXPECT_EQ(d.entities[9].value.size(), 4096u);
  for (const auto& e : d.entities) EXPECT_LE(e.value.size(), vh::document::max_entity_length);
  // A keyword that long is none of CDATA, RCDATA and IGNORE: an included section.
  EXPECT_EQ(d.sequences.back()->type, vh::sequence_end_tag);
  // Two values of 4096 units each show that the cap holds for the whole result and not just for
  // each value put in.
  const std::u16string keyword = u"%e39;%e39;";
  EXPECT_EQ(vh::document::replace_entities(d, keyword.data(), keyword.size()).size(),
            vh::document::max_entity_length);

  // Declarations past the limit are not taken.
  std::string many;
  for (int i = 0; i < 300; ++i) many += "<!ENTITY % n" + std::to_string(i) + " 'v'>";
  text = u16(many);
  d.load(text.data(), text.size());
  EXPECT_EQ(d.entities.size(), vh::document::max_entities);
}

// A charset counts only beside http-equiv content-type, in either attribute order and any case; a
// charset attribute alone is ignored. An unknown name leaves the way open for a later meta,
// whereas the first known one is kept. In the case with two content attributes no charset is
// taken.
TEST(Document, MetaCharset) {
  struct charset_case {
    const char* html;
    vantil::charset_id charset;
  } cases[] = {
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">",
       vantil::charset_id::cp1250},
      {"<META CONTENT='text/html;charset=UTF-8' HTTP-EQUIV='content-type'>",
       vantil::charset_id::utf8},
      {"<meta charset=\"utf-8\">", vantil::charset_id::system},
      {"<meta http-equiv=refresh content=\"text/html; charset=utf-8\">",
       vantil::charset_id::system},
      {"<meta http-equiv=content-type content=\"text/html; charset=x-unknown\">"
       "<meta http-equiv=content-type content=\"text/html; charset=cp1251\">",
       vantil::charset_id::cp1251},
      {"<meta http-equiv=content-type content=\"text/html; charset=cp1251\">"
       "<meta http-equiv=content-type content=\"text/html; charset=utf-8\">",
       vantil::charset_id::cp1251},
      {"<meta http-equiv=content-type content=\"text/html; charset=ascii\" content='text/plain'>",
       vantil::charset_id::system},
      {"<meta http-equiv=content-type content=text/html>", vantil::charset_id::system},
  };
  for (const auto& c : cases) {
    vh::document d;
    const std::u16string text = u16(c.html);
    d.load(text.data(), text.size());
    EXPECT_EQ(d.charset, c.charset) << c.html;
  }
}

// Aliases match in any case but only as whole names: a trailing space, a mere prefix, an empty
// name and null all give system. Plain utf-16 means the little-endian form.
TEST(CharsetNames, Lookup) {
  using vantil::charset_id;
  struct name_case {
    const char* name;
    charset_id id;
  } cases[] = {
      {"UTF-8", charset_id::utf8},           {"utf8", charset_id::utf8},
      {"windows-1250", charset_id::cp1250},  {"Ms-Ee", charset_id::cp1250},
      {"us-ascii", charset_id::ascii},       {"ISO_646.IRV:1991", charset_id::ascii},
      {"utf-16", charset_id::utf16le},       {"UTF-32LE", charset_id::utf32le},
      {"csunicode11utf7", charset_id::utf7}, {"cp1252", charset_id::cp1252},
      {"MS-CYRL", charset_id::cp1251},       {"utf-8 ", charset_id::system},
      {"UTF", charset_id::system},           {"", charset_id::system},
  };
  for (const auto& c : cases) EXPECT_EQ(VexStr::find_charset(c.name), c.id) << c.name;
  EXPECT_EQ(VexStr::find_charset(nullptr), charset_id::system);
}

// A div may hold a div, so no start tag ends another, and "</y>" matches no open element. The
// count is 2000 start tags, one text and 2000 end tags.
TEST(Document, DeepNestingIsBounded) {
  std::u16string text;
  for (int i = 0; i < 2000; ++i) text += u"<div>";
  text += u"x";
  for (int i = 0; i < 2000; ++i) text += u"</y>";
  vh::document d;
  d.load(text.data(), text.size());
  ASSERT_EQ(d.sequences.size(), 4001u);
  // With a bound of 1024, sequence 1023 is the last div opened. Number 1024 and those after it
  // become its children, side by side, and so does the text at 2000.
  const auto& last_open =
      static_cast<const vh::element_start&>(*d.sequences[vh::document::max_open_elements - 1]);
  const auto& first_closed =
      static_cast<const vh::element_start&>(*d.sequences[vh::document::max_open_elements]);
  EXPECT_EQ(d.sequences[2000]->parent, &last_open);  // deeper elements are not opened
  EXPECT_EQ(first_closed.parent, &last_open);
  // No div was ever closed, so the stack is empty only because load clears it at the end.
  EXPECT_TRUE(d.open.empty());
}

}  // namespace
