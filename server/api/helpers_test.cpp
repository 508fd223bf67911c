// Form and header helpers, the request language and localised texts, rule and category
// identifiers with their texts.
#include <gtest/gtest.h>

#include <string>

#include "server/api/catalogue.hpp"
#include "server/api/form.hpp"
#include "server/api/language.hpp"

namespace {

using namespace VexStr;
using vantil::charset_id;

// A null content_type leaves the header out, while an empty string adds an empty header. The tests
// need both: without the header the charset is UTF-8, with an empty one the request is refused.
http::request form_request(const char* content_type) {
  http::request r;
  r.method = "POST";
  if (content_type) r.headers.add("Content-Type", content_type);
  return r;
}

// Type, parameter and charset names match in either case, and quotes around the value are dropped.
// A charset name that gives no result does not refuse the request: after "nope" the second
// parameter still yields ASCII, and when neither koi8 nor big5 yields anything the result is
// UTF-8.
TEST(FormCharset, FromTheContentType) {
  const struct {
    const char* content_type;
    charset_id charset;
  } cases[] = {
      {nullptr, charset_id::utf8},
      {"application/x-www-form-urlencoded", charset_id::utf8},
      {"Application/X-WWW-Form-UrlEncoded; Charset=windows-1250", charset_id::cp1250},
      {"application/x-www-form-urlencoded; charset=koi8; charset=big5", charset_id::utf8},
      {"application/x-www-form-urlencoded; charset=utf8", charset_id::utf8},
      {"application/x-www-form-urlencoded; charset=\"CP1252\"", charset_id::cp1252},
      {"application/x-www-form-urlencoded; charset=nope; charset=US-ASCII", charset_id::ascii},
  };
  for (const auto& c : cases)
    EXPECT_EQ(get_form_charset(form_request(c.content_type)), c.charset) << c.content_type;
}

// Unlike an unknown name, which is passed over, these encodings end the request with a 400.
TEST(FormCharset, CharsetsThatAreNotAsciiAreRefused) {
  for (const char* name : {"utf-16", "UTF-16LE", "utf-32"}) {
    const std::string type = std::string("application/x-www-form-urlencoded; charset=") + name;
    try {
      get_form_charset(form_request(type.c_str()));
      // Reached only if nothing was thrown; without it a call that accepts the type would pass
      // unnoticed.
      ADD_FAILURE() << type;
    } catch (const http::error& e) {
      EXPECT_EQ(e.status(), 400);
      // The message repeats the name as the request spelled it, so "UTF-16LE" keeps its capitals.
      EXPECT_EQ(std::string(e.what()),
                std::string("Charset \"") + name + "\" is not supported for forms");
    }
  }
}

TEST(FormCharset, OtherContentTypesAreRefused) {
  for (const char* type :
       {"application/json", "text/plain", "", "application", "x-www-form-urlencoded/application"}) {
    try {
      get_form_charset(form_request(type));
      ADD_FAILURE() << type;
    } catch (const http::error& e) {
      EXPECT_EQ(e.status(), 400);
      EXPECT_STREQ(e.what(), "Content-Type not application/x-www-form-urlencoded");
    }
  }
}

// An escape needs two hex digits, in either case; otherwise its characters stay, so "%4g" and a
// final "%" come out unchanged. A raw NUL ends the input ("ab\0cd" gives "ab"), but an escaped one
// is data: "%00x" gives two bytes.
TEST(UrlDecode, EscapesAndMalformedEscapes) {
  const struct {
    // std::string and not a char pointer, because two of the cases hold a NUL that a C string
    // would end at.
    std::string in;
    std::string out;
  } cases[] = {
      {"a+b%41%4g%zz%", "a bA%4g%zz%"},
      {"%c4%8D", "\xc4\x8d"},
      {"%", "%"},
      {"%4", "%4"},
      {"100%", "100%"},
      {std::string("ab\0cd", 5), "ab"},
      {"%00x", std::string("\0x", 2)},
  };
  for (const auto& c : cases) EXPECT_EQ(url_decode(c.in), c.out) << c.in;
}

TEST(NormalizeCrlf, PairsBecomeLineFeedsLoneCarriageReturnsStay) {
  std::string text = "a\r\nb\rc\r\n\r\nd\r";
  normalize_crlf(text);
  EXPECT_EQ(text, "a\nb\rc\n\nd\r");
}

// Values come back still encoded, so a caller has to decode them. A name without "=" is found with
// an empty value, which differs from the null of a missing name.
TEST(FormFields, RawValuesFirstOneWins) {
  form_fields f("text=a%20b&language=sl&text=second&empty=&flag&=x");
  ASSERT_NE(f.find("text"), nullptr);
  EXPECT_EQ(*f.find("text"), "a%20b");
  EXPECT_EQ(*f.find("language"), "sl");
  EXPECT_EQ(*f.find("empty"), "");
  EXPECT_EQ(*f.find("flag"), "");
  EXPECT_EQ(f.find("missing"), nullptr);
}

// Any of "true", "1" or "12" counts as true, while "yes" does not. Both helpers take null as
// false, so the result of find can be passed on unchecked.
TEST(FormFields, BooleansAndKeywords) {
  const std::string values[] = {"true", "TRUE", "1", "12", "false", "0", "", "yes"};
  const bool expected[] = {true, true, true, true, false, false, false, false};
  for (std::size_t i = 0; i < std::size(values); ++i)
    EXPECT_EQ(form_boolean(&values[i]), expected[i]) << values[i];
  EXPECT_FALSE(form_boolean(nullptr));
  const std::string html = "HTML";
  EXPECT_TRUE(keyword_equals(&html, "html"));
  EXPECT_FALSE(keyword_equals(nullptr, "html"));
}

// The lookup by tag ignores case and takes "_" for "-", but does not shorten a tag: "sl-" is
// unknown although "sl" is listed. Several identifiers may share a tag, as 29740 and 2092 do, so
// going from identifier to tag and back need not return the same number.
TEST(LanguageTags, BothDirections) {
  EXPECT_EQ(language_of_tag("sl-SI"), 0x0424);
  EXPECT_EQ(language_of_tag("sl"), 0x0024);
  EXPECT_EQ(language_of_tag("EN_us"), 0x0409);
  EXPECT_EQ(language_of_tag("zh-CN"), 0x7804);  // the first of a tag listed twice
  EXPECT_EQ(language_of_tag("xx-YY"), unknown_language);
  EXPECT_EQ(language_of_tag(""), unknown_language);
  EXPECT_EQ(language_of_tag("sl-"), unknown_language);
  EXPECT_STREQ(language_tag_of(1060), "sl-SI");
  EXPECT_STREQ(language_tag_of(36), "sl");
  EXPECT_STREQ(language_tag_of(29740), "az-Cyrl-AZ");
  EXPECT_STREQ(language_tag_of(2092), "az-Cyrl-AZ");
  EXPECT_STREQ(language_tag_of(0x0804), "zh-CN");
  EXPECT_STREQ(language_tag_of(1281), "qps-ploc");
  EXPECT_EQ(language_tag_of(0x7fff), nullptr);
  // Every identifier of the table names a tag that leads back to an identifier with it.
  for (const auto& p : language_tag_pairs) EXPECT_STREQ(language_tag_of(p.identifier), p.tag);
}

TEST(LanguageTags, PunctuationSortsBelowLettersAndDigits) {
  language_tag_less less;
  EXPECT_TRUE(less("en-US", "en0"));
  EXPECT_TRUE(less("en", "en-US"));
  // Neither tag is less than the other, which makes them the same key for a sorted lookup.
  EXPECT_FALSE(less("en_US", "EN-us"));
  EXPECT_FALSE(less("EN-us", "en_US"));
}

// The item with the highest weight wins, and one without q weighs 1, so "en;q=0.5, sl" gives
// 0x0024. A "*" is passed over when a language follows, even one of weight 0.1. An unlisted tag
// gives unknown_language, a header naming no language no_language.
TEST(RequestLanguage, AcceptLanguageHeader) {
  const struct {
    const char* header;
    language_id id;
  } cases[] = {
      {"sl-SI,sl;q=0.9,en;q=0.8", 0x0424},
      {"en;q=0.5, sl", 0x0024},
      {"*", no_language},
      {"", no_language},
      {"xx-YY", unknown_language},
      {"sl_si", 0x0424},
      {"*, de;q=0.1", 0x0007},
      {"de;q=0, fr;q=0", 0x0007},  // equal weights keep the header's order
      {"en;q=0.5, sl;q=0.5, de", 0x0007},
      {"en, ;;;, sl;q=2", 0x0009},  // parsing ends at the first item that does not read
      {"  ,, sq-AL;Q = 0.7", 0x041c},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_accept_language(c.header), c.id) << c.header;

  // A missing header gives English here, where parsing an empty one gives no_language.
  http::request none;
  EXPECT_EQ(get_request_language(none), english);
  http::request r;
  r.headers.add("Accept-Language", "sl");
  EXPECT_EQ(get_request_language(r), 0x24);
}

// The steps are the exact identifier, the primary language plus 0x400, the primary language alone,
// English, and then the smallest identifier. For 0x0024 the second step finds 0x0424, which is
// 1060.
TEST(LocalisedTexts, FallbackChain) {
  const localised_table<std::string> names = {
      {1033, {{4, "Slovenian"}}}, {1060, {{4, "slovenščina"}}}, {1052, {{4, "sllovenisht"}}}};
  EXPECT_EQ(find_localised(names, 0x0424, 4), "slovenščina");
  EXPECT_EQ(find_localised(names, 0x0024, 4), "slovenščina");  // primary language + 0x400
  EXPECT_EQ(find_localised(names, 0x0407, 4), "Slovenian");    // German: English (US)
  EXPECT_EQ(find_localised(names, no_language, 4), "Slovenian");
  EXPECT_EQ(find_localised(names, 0x001c, 4), "sllovenisht");

  const localised_table<std::string> by_primary = {
      {9, {{1, "en"}}}, {0x24, {{1, "sl"}}}, {0x7c, {{1, "moh"}}}};
  EXPECT_EQ(find_localised(by_primary, 0x0424, 1), "sl");  // its primary language
  EXPECT_EQ(find_localised(by_primary, 0x0809, 1), "en");
  EXPECT_EQ(find_localised(by_primary, 0x0407, 1), "en");
  const localised_table<std::string> no_english = {{0x24, {{1, "sl"}}}, {0x7c, {{1, "moh"}}}};
  EXPECT_EQ(find_localised(no_english, 0x0407, 1), "sl");  // the smallest identifier

  EXPECT_THROW(find_localised(localised_table<std::string>{}, 9, 1), std::out_of_range);
  try {
    // The language is found but the key is not, and the exact exception text is checked, both
    // spaces after the colon included.
    find_localised(names, 1060, 99);
    ADD_FAILURE();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "map::at:  key not found");
  }
}

TEST(LocalisedTexts, SpellingTextsAreSlovenianForEveryLanguage) {
  // The casts give the braced list one element type, which the loop needs to deduce it.
  for (language_id l : {language_id(9), language_id(1033), language_id(1060), no_language})
    EXPECT_EQ(to_utf8(find_message_text(l, spelling_category_text)), "Mogoče zatipkana");
  EXPECT_EQ(to_utf8(find_message_text(9, spelling_rule_text)), "Črkovanje");
}

TEST(RuleIdentifiers, FormsAndParsers) {
  EXPECT_EQ(rule_id(5), "VESKAL_5");
  EXPECT_EQ(rule_id(180), "VESKAL_180");
  EXPECT_EQ(category_id(0), "VESKAL_CAT_0");

  rule_id_parser kinds(rule_prefix);
  category_id_parser categories(category_prefix);
  // Returns -1 for a failed match. The parser stays outside the lambda so that the checks below
  // can look at the state its last match left behind.
  auto kind = [&](const std::string& text) {
    return kinds.match(text.c_str(), 0, text.size(), 0) ? int(kinds.value) : -1;
  };
  auto category = [&](const std::string& text) {
    return categories.match(text.c_str(), 0, text.size(), 0) ? int(categories.value) : -1;
  };
  EXPECT_EQ(kind("VESKAL_180"), 180);
  EXPECT_EQ(kind("VESKAL_181"), -1);
  // Rule 0 is accepted, whereas category 0 is refused below although category_id can format it.
  EXPECT_EQ(kind("VESKAL_0"), 0);
  EXPECT_EQ(kind("veskal_5"), -1);
  EXPECT_EQ(kind("VESKAL_"), -1);
  EXPECT_EQ(kind("VESKAL_18446744073709551621"), -1);  // would wrap to 5
  EXPECT_EQ(kind("VESKAL_0000000000000000000000005"), 5);
  EXPECT_EQ(kind("VESKAL_12abc"), 12);
  // Belongs to the match just above: seven characters of prefix and two digits end at 9, and "abc"
  // is left unread. Another match in between would change the interval.
  EXPECT_EQ(kinds.interval.end, 9u);
  EXPECT_EQ(kind("VESKAL_CAT_1"), -1);
  EXPECT_EQ(category("VESKAL_CAT_1"), 1);
  EXPECT_EQ(category("VESKAL_CAT_6"), 6);
  EXPECT_EQ(category("VESKAL_CAT_0"), -1);
  EXPECT_EQ(category("VESKAL_CAT_7"), -1);
  // The failed match of category 7 just above resets the value, so no earlier number remains.
  EXPECT_EQ(categories.value, 0);  // invalidated
}

TEST(CatalogueTexts, CategoryAndLanguageNames) {
  EXPECT_EQ(to_utf8(find_category_name(1060, 5)), "slovnična");
  EXPECT_EQ(to_utf8(find_category_name(36, 5)), "slovnična");
  EXPECT_EQ(to_utf8(find_category_name(1031, 5)), "Grammar");
  EXPECT_EQ(to_utf8(find_category_name(no_language, 0)), "Unreliable");
  EXPECT_EQ(to_utf8(find_category_name(1052, 2)), "Stili");
  EXPECT_EQ(to_utf8(find_category_name(1052, 1)), "Strictly style");

  EXPECT_EQ(to_utf8(find_language_name(no_language, 4)), "Slovenian");
  EXPECT_EQ(to_utf8(find_language_name(0x24, 4)), "slovenščina");
  EXPECT_EQ(to_utf8(find_language_name(0x1c, 4)), "sllovenisht");
  EXPECT_EQ(to_utf8(find_language_name(0x0407, 4)), "Slovenian");
}

// The addresses are compared, so each language must get the very same entry and not an equal copy.
TEST(CatalogueTexts, RuleTextsAreSlovenianForEveryLanguage) {
  const auto& sl = find_rule_text(1060, 1);
  EXPECT_EQ(&find_rule_text(9, 1), &sl);
  EXPECT_EQ(&find_rule_text(no_language, 1), &sl);
  EXPECT_FALSE(sl.first.empty());
  // A number the rule parser accepts need not have a text: 176 lies below its limit of 180 and
  // still throws.
  EXPECT_THROW(find_rule_text(1060, 176), std::out_of_range);
  EXPECT_THROW(find_rule_text(1060, 181), std::out_of_range);
  // Descriptions keep their CR LF; the answer makes them LF.
  EXPECT_EQ(to_utf8(L"a\r\nb", true), "a\nb");
}

}  // namespace
