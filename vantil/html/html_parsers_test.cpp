/*
 * Runs the matchers for tags, marked sections, MIME types, CSS constructs and bare names and
 * values over short UTF-16 strings and compares the intervals they leave behind. The tables give a
 * row's text to u16, match it from position 0, and turn the resulting intervals back into strings
 * with cut, so expectations read as plain text. There "-" stands for no match, while "" is a match
 * of no length. One matcher object serves all rows of a table, so a failing row also checks that
 * nothing of an earlier row is left.
 */
#include "vantil/html/html_parsers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantil/html/test_support.hpp"

namespace vp = vantil::parser;
using vantil::html::testing::cut;
using vantil::html::testing::u16;

namespace {

struct tag_case {
  const char* text;
  // As the rows use it: 1 is a start tag closed by a slash, 2 an open start tag, 3 an end tag, 4 a
  // declaration, 5 a comment, 6 a processing instruction.
  std::int32_t type;  // -1: no match
  const char* match;
  // For a comment or an instruction this is the text between the delimiters, spaces included; for
  // a declaration it is empty, since its words are listed as attributes.
  const char* name;
  std::vector<std::string> attributes;  // "name=value", "name" without a value
};

// Renders attributes in the order the tag holds them. A value that is valid but empty still gets
// its "=", so "href=" (written with no value) stays distinct from "disabled" (no value interval at
// all).
std::vector<std::string> attributes_of(const std::u16string& text,
                                       const vp::basic_html_tag<char16_t>& tag) {
  std::vector<std::string> out;
  for (const auto& a : tag.attributes)
    out.push_back(cut(text, a.name) + (a.value.valid() ? "=" + cut(text, a.value) : std::string()));
  return out;
}

TEST(HtmlTag, Constructs) {
  // Edge cases worth keeping: in href=/x/ the last slash closes the tag, so the value is /x; a ">"
  // inside quotes does not end the tag; a "--" remark in a declaration is skipped, and one left
  // open hides the closing ">", so nothing matches.
  const tag_case cases[] = {
      {"<a href=x>", 2, "<a href=x>", "a", {"href=x"}},
      {"<br/>", 1, "<br/>", "br", {}},
      {"<br />", 1, "<br />", "br", {}},
      {"<p", -1, "-", "-", {}},
      {"<input disabled value='a b'>",
       2,
       "<input disabled value='a b'>",
       "input",
       {"disabled", "value=a b"}},
      {"<a title = \"x > y\" >t", 2, "<a title = \"x > y\" >", "a", {"title=x > y"}},
      {"<a href=/x/>", 1, "<a href=/x/>", "a", {"href=/x"}},
      {"<a href= >", 2, "<a href= >", "a", {"href="}},
      {"<a x=\"open>", 2, "<a x=\"open>", "a", {"x", "\"open"}},  // unterminated value: none
      {"</p>", 3, "</p>", "p", {}},
      {"</p />", 3, "</p />", "p", {}},
      {"</>", -1, "-", "-", {}},
      {"<!DOCTYPE html -- remark -- >",
       4,
       "<!DOCTYPE html -- remark -- >",
       "",
       {"DOCTYPE", "html"}},
      {"<!ENTITY % s 'IGNORE'>", 4, "<!ENTITY % s 'IGNORE'>", "", {"ENTITY", "%", "s", "'IGNORE'"}},
      {"<!x !>", 4, "<!x !>", "", {"x"}},
      {"<!x -- open >", -1, "-", "-", {}},
      {"<!-- x -->", 5, "<!-- x -->", " x ", {}},
      {"<!---->", 5, "<!---->", "", {}},
      {"<!-- x", -1, "-", "-", {}},
      {"<?xml version='1.0'?>", 6, "<?xml version='1.0'?>", "xml version='1.0'", {}},
      {"<?php x >", 6, "<?php x >", "php x ", {}},
      {"< p>", -1, "-", "-", {}},
      {"<", -1, "-", "-", {}},
      {"x<p>", -1, "-", "-", {}},
      {"<=p>", -1, "-", "-", {}},
  };
  vp::basic_html_tag<char16_t> tag;
  for (const auto& c : cases) {
    const std::u16string text = u16(c.text);
    const bool matched = tag.match(text.data(), 0, text.size(), 0);
    EXPECT_EQ(matched, c.type != -1) << c.text;
    EXPECT_EQ(tag.type, c.type) << c.text;
    EXPECT_EQ(cut(text, tag.interval), c.match) << c.text;
    EXPECT_EQ(cut(text, tag.name), c.name) << c.text;
    // Compared on failing rows too: a declaration that breaks off in an open remark must report no
    // attributes, although the word x stands before the failure.
    EXPECT_EQ(attributes_of(text, tag), c.attributes) << c.text;
  }
}

TEST(HtmlTag, StopsAtNulAndLimit) {
  const std::u16string text = u"<a\0b>";
  vp::basic_html_tag<char16_t> tag;
  EXPECT_FALSE(tag.match(text.data(), 0, text.size(), 0));
  const std::u16string cut_off = u"<ab>";
  // The limit is exclusive: with 3 the ">" at index 3 is out of reach and the tag is incomplete,
  // with 4 it is the last unit read.
  EXPECT_FALSE(tag.match(cut_off.data(), 0, 3, 0));
  EXPECT_TRUE(tag.match(cut_off.data(), 0, 4, 0));
  const std::u16string quoted = u"<a t='x\0'>";
  EXPECT_FALSE(tag.match(quoted.data(), 0, quoted.size(), 0));
}

// The keyword is trimmed at both ends but keeps inner spaces, as in "A B". It may be empty, yet
// the second "[" is required for a match.
TEST(HtmlMarkedSection, StartAndEnd) {
  struct section_case {
    const char* text;
    const char* match;
    const char* keyword;
  } cases[] = {
      {"<![ CDATA [x", "<![ CDATA [", "CDATA"},
      {"<![CDATA[x", "<![CDATA[", "CDATA"},
      {"<![%s;[", "<![%s;[", "%s;"},
      {"<![ A B [", "<![ A B [", "A B"},
      {"<![[", "<![[", ""},
      {"<![ CDATA", "-", "-"},
      {"<![", "-", "-"},
      {"<!CDATA[", "-", "-"},
  };
  vp::basic_html_declaration_condition_start<char16_t> start;
  for (const auto& c : cases) {
    const std::u16string text = u16(c.text);
    // The result is not checked here: a failure shows as "-" in both columns.
    start.match(text.data(), 0, text.size(), 0);
    EXPECT_EQ(cut(text, start.interval), c.match) << c.text;
    EXPECT_EQ(cut(text, start.keyword), c.keyword) << c.text;
  }
  vp::basic_html_declaration_condition_end<char16_t> end;
  const std::u16string text = u"]]>]]";
  EXPECT_TRUE(end.match(text.data(), 0, text.size(), 0));
  // The end is one past the ">" at index 2, so it can serve directly as the next start position.
  EXPECT_EQ(end.interval.end, 3u);
  // From 3 only "]]" is left, which without a ">" ends no section.
  EXPECT_FALSE(end.match(text.data(), 3, text.size(), 0));
}

// Only a charset parameter directly after the subtype counts. Another parameter, an unclosed quote
// or a space before "=" drops the parameter but not the match, which then ends after the subtype.
TEST(MimeType, TypeSubtypeCharset) {
  struct mime_case {
    const char* text;
    const char* match;
    const char* type;
    const char* subtype;
    // Without its quotes, which still belong to the whole match.
    const char* charset;
  } cases[] = {
      {"text/html; charset='UTF-8'", "text/html; charset='UTF-8'", "text", "html", "UTF-8"},
      {"text/html;charset=windows-1250", "text/html;charset=windows-1250", "text", "html",
       "windows-1250"},
      {"text/html; CharSet=\"x\" y", "text/html; CharSet=\"x\"", "text", "html", "x"},
      {"text/html; charset=utf-8 x", "text/html; charset=utf-8", "text", "html", "utf-8"},
      {"text/html; foo=bar; charset=utf-8", "text/html", "text", "html", "-"},
      {"text/html; charset='open", "text/html", "text", "html", "-"},
      {"text/html; charset =x", "text/html", "text", "html", "-"},
      {"text/html", "text/html", "text", "html", "-"},
      {"text/html x", "text/html", "text", "html", "-"},
      {"text/", "-", "-", "-", "-"},
      {"/html", "-", "-", "-", "-"},
      {"text;html", "-", "-", "-", "-"},
  };
  vp::basic_mime_type<char16_t> mime;
  for (const auto& c : cases) {
    const std::u16string text = u16(c.text);
    mime.match(text.data(), 0, text.size(), 0);
    EXPECT_EQ(cut(text, mime.interval), c.match) << c.text;
    EXPECT_EQ(cut(text, mime.type), c.type) << c.text;
    EXPECT_EQ(cut(text, mime.subtype), c.subtype) << c.text;
    EXPECT_EQ(cut(text, mime.charset), c.charset) << c.text;
  }
}

TEST(Css, Constructs) {
  struct css_case {
    const char* text;
    const char* match;
    const char* content;
  };
  // Takes the base class so that one check serves all CSS matchers. The content pointer leads into
  // the same object as p, so it is read only after match has filled it.
  auto check = [](vp::basic_parser<char16_t>& p, const vp::match_interval* content,
                  const css_case& c) {
    const std::u16string text = u16(c.text);
    p.match(text.data(), 0, text.size(), 0);
    EXPECT_EQ(cut(text, p.interval), c.match) << c.text;
    // Null for the matchers whose construct is a fixed delimiter and has no content.
    if (content) {
      EXPECT_EQ(cut(text, *content), c.content) << c.text;
    }
  };
  // Content is the raw source without quotes or outer spaces; backslashes stay in it, and the walk
  // in parser.cpp resolves them later with css_unescape. After a closing quote only white space
  // may precede the ")".
  vp::basic_css_uri<char16_t> uri;
  for (const auto& c : std::vector<css_case>{
           {"url( 'a\\'b.png' ) x", "url( 'a\\'b.png' )", "a\\'b.png"},
           {"url(a b.png)", "url(a b.png)", "a b.png"},
           {"URL( x.png  )", "URL( x.png  )", "x.png"},
           {"url(\"x\")", "url(\"x\")", "x"},
           {"url()", "url()", ""},
           {"url('x' y)", "-", "-"},
           {"url(x", "-", "-"},
           {"uri(x)", "-", "-"},
       })
    check(uri, &uri.content, c);
  // Accepts only the quoted form and ends at the closing quote, before any ";". An import written
  // with url( is refused here; the uri matcher is the one that reads that form.
  vp::basic_css_import<char16_t> import;
  for (const auto& c : std::vector<css_case>{
           {"@import 'x.css';", "@import 'x.css'", "x.css"},
           {"@IMPORT\"y.css\"", "@IMPORT\"y.css\"", "y.css"},
           {"@import url(x.css);", "-", "-"},
           {"@import 'open", "-", "-"},
       })
    check(import, &import.content, c);
  vp::basic_css_comment<char16_t> comment;
  for (const auto& c :
       std::vector<css_case>{{"/* a */b", "/* a */", " a "}, {"/* a", "-", "-"}, {"/ *", "-", "-"}})
    check(comment, &comment.content, c);
  // A backslash takes the next unit with it: an escaped quote does not close the string, but after
  // two backslashes the quote does.
  vp::basic_css_string<char16_t> string;
  for (const auto& c : std::vector<css_case>{{"'a\\'b' c", "'a\\'b'", "a\\'b"},
                                             {"\"a\\\\\"b", "\"a\\\\\"", "a\\\\"},
                                             {"'a", "-", "-"},
                                             {"a'", "-", "-"}})
    check(string, &string.content, c);
  vp::basic_css_cdo<char16_t> cdo;
  vp::basic_css_cdc<char16_t> cdc;
  check(cdo, nullptr, {"<!-- x", "<!--", ""});
  check(cdo, nullptr, {"<!- x", "-", ""});
  check(cdc, nullptr, {"--> x", "-->", ""});
  check(cdc, nullptr, {"-- >", "-", ""});
}

// Runs both matchers on the same text to show where they part: a name treats a quote as an
// ordinary unit and stops at the space, giving 'q, while a value reads to the closing quote,
// giving q q. Both keep an inner slash and leave out one that stands before ">".
TEST(HtmlIdentAndValue, Runs) {
  vp::basic_html_ident<char16_t> ident;
  vp::basic_html_value<char16_t> value;
  struct run_case {
    const char* text;
    const char* ident;
    // At ">" or a space the value is empty, "", where the name has no match, "-".
    const char* value;
  } cases[] = {
      {"abc=d", "abc", "abc=d"},  // "=" ends a name, not an unquoted value
      {"a/b/>", "a/b", "a/b"},   {"'q q'x", "'q", "q q"}, {"x>", "x", "x"}, {">", "-", ""},
      {" x", "-", ""},
  };
  for (const auto& c : cases) {
    const std::u16string text = u16(c.text);
    ident.match(text.data(), 0, text.size(), 0);
    EXPECT_EQ(cut(text, ident.interval), c.ident) << c.text;
    value.match(text.data(), 0, text.size(), 0);
    EXPECT_EQ(cut(text, value.content), c.value) << c.text;
  }
}

}  // namespace
