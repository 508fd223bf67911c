// The check API's data types as the object mapper writes and reads them.
#include <gtest/gtest.h>

#include "server/api/dto.hpp"
#include "veskal/version.hpp"

namespace {

using namespace VexStr::RivivoroZodo::DTO;
using VexStr::http::object_mapper;

// Goes through the object mapper, so the expected texts below also pin how it treats null fields
// and key order.
std::string write(const json& j) { return object_mapper().write(j); }

TEST(DataTypes, SoftwareInfoDefaultsInKeyOrder) {
  // Converted straight to a JSON value without the writer, so fields that are not set can still be
  // in it as nulls.
  const json j = to_json(SoftwareInfo{});
  std::vector<std::string> keys;
  // Nulls are skipped because only keys that would reach the written text matter here; the
  // expected order is not alphabetical, so the JSON type has to keep insertion order.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!it.value().is_null()) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "version", "buildDate", "apiVersion", "status",
                                            "premium"}));
  EXPECT_EQ(j["name"], "Morvik Veskal");
  EXPECT_EQ(j["version"], veskal::version);
  EXPECT_EQ(j["apiVersion"], 1);
  EXPECT_EQ(j["status"], "");
  EXPECT_EQ(j["premium"], true);
  EXPECT_EQ(write(j).find("premiumHint"), std::string::npos);
  // "Mmm d yyyy": one blank between the parts.
  const std::string date = build_date();
  // The compiler's __DATE__ pads a one-digit day with a second blank, which must not show in the
  // date.
  EXPECT_EQ(date.find("  "), std::string::npos) << date;
  // "Jan 5 2030" has 10 characters and "Jan 15 2030" has 11.
  EXPECT_EQ(date.size() >= 10 && date.size() <= 11, true) << date;
}

TEST(DataTypes, NullFieldsAreLeftOutAndBaseFieldsComeFirst) {
  GrammarCheckLanguage l;
  l.name = "Slovenian";
  l.code = "sl";
  Language detected;
  detected.name = "Slovenian";
  detected.code = "sl";
  detected.confidence = 0.96f;
  // An empty string is a value, not an absent field, so "source" is written as "".
  detected.source = "";
  l.detectedLanguage = detected;
  // The float 0.96f has to come out as 0.96; widened to double first, it would show digits like
  // 0.9599999785.
  EXPECT_EQ(
      write(to_json(l)),
      R"({"name":"Slovenian","code":"sl","detectedLanguage":{"name":"Slovenian","code":"sl","confidence":0.96,"source":""}})");

  Match m;
  m.rule = Rule{};
  m.rule->id = "VESKAL_5";
  // A list that is set but empty is written as [], while the fields of the match left unset vanish
  // from the text.
  m.replacements = std::vector<StringValue>{};
  EXPECT_EQ(write(to_json(m)), R"({"replacements":[],"rule":{"id":"VESKAL_5"}})");
}

TEST(DataTypes, CheckResultKeys) {
  CheckResult r;
  r.sentenceRanges = std::vector<std::vector<std::uint32_t>>{{0, 5}, {6, 12}};
  // The member prefix x_ stands for the key prefix "x-", since a hyphen cannot be part of a C++
  // name.
  r.x_consistencyData = "";
  EXPECT_EQ(write(to_json(r)), R"({"sentenceRanges":[[0,5],[6,12]],"x-consistencyData":""})");
  ConfigInfoRule rule;
  rule.x_message = "m";
  rule.x_enabledByDefault = true;
  EXPECT_EQ(write(to_json(rule)), R"({"x-message":"m","x-enabledByDefault":true})");
  // The unset first member leaves no key behind, and a default DataSource brings its own three
  // values.
  EXPECT_EQ(
      write(to_json(SynonymsResult{std::nullopt, DataSource{}})),
      R"({"dataSource":{"licenseUrl":"https://www.morvik.si/veskal/","sourceName":"Morvik Veskal","sourceUrl":"https://www.morvik.si/veskal/"}})");
}

// The direct writer gives the mapper's text: strings with escapes, UTF-8 kept and ill-formed
// UTF-8 replaced, floats in the library's form, nested objects and lists, absent fields.
TEST(DataTypes, DirectWriterWritesWhatTheMapperWrites) {
  // The text with the NUL is built with its length, 13, because a plain literal would end at the
  // NUL. The ill-formed cases differ in kind: \xc0\x80 is a two-byte spelling of NUL, \xed\xa0\x80
  // is the surrogate U+D800, \xe2\x82 lacks its third byte, and \xf4\x90\x80\x80 would be
  // U+110000, one past the last code point.
  const std::vector<std::string> texts = {"",
                                          "plain",
                                          "quote \" backslash \\ slash /",
                                          "\b\f\n\r\t",
                                          std::string("nul \0 and \x01\x1f\x7f", 13),
                                          "črka šum žaba €",
                                          "\xf0\x9f\x98\x80 astral",
                                          "lone \xff byte",
                                          "overlong \xc0\x80",
                                          "surrogate \xed\xa0\x80",
                                          "cut \xe2\x82",
                                          "past U+10FFFF \xf4\x90\x80\x80",
                                          "stray \x80 continuation"};
  for (const std::string& t : texts) {
    Match m;
    m.message = t;
    m.sentence = t;
    // Above 2147483647, so a writer that went through a signed 32-bit integer would print a
    // negative number.
    m.offset = 4000000000u;
    // The middle replacement has no value, which tests an object without fields between two that
    // have one.
    m.replacements = std::vector<StringValue>{{t}, {std::nullopt}, {"x"}};
    m.rule = Rule{};
    m.rule->tags = std::vector<std::string>{t, ""};
    m.rule->isPremium = false;
    std::string out;
    write_json(out, m);
    EXPECT_EQ(out, write(to_json(m))) << t;
  }
  // Covers zero, a whole number, short fractions, and magnitudes small and large enough that the
  // form of the number may change.
  for (float f : {0.0f, 0.96f, 1.0f, 0.01f, 1e-7f, 123456789.0f}) {
    GrammarCheckLanguage l;
    l.confidence = f;
    l.detectedLanguage = Language{};
    std::string out;
    write_json(out, l);
    EXPECT_EQ(out, write(to_json(l))) << f;
  }
  CheckResult r;
  r.software = SoftwareInfo{};
  // Two matches without any field set and an empty range between full ones test the commas around
  // empty objects and lists.
  r.matches = std::vector<Match>{Match{}, Match{}};
  r.sentenceRanges = std::vector<std::vector<std::uint32_t>>{{0, 5}, {}, {6, 12}};
  r.warnings = Warnings{false};
  r.x_consistencyData = "1\t2\n";
  // write_json appends: what the string already holds must stay in front of the JSON.
  std::string out = "prefix ";
  write_json(out, r);
  EXPECT_EQ(out, "prefix " + write(to_json(r)));
}

TEST(DataTypes, ReadingIgnoresUndeclaredKeys) {
  // "extra" and "other" are not fields of the types read here; they must neither fail the read nor
  // disturb the fields beside them.
  const json j = object_mapper().read(
      R"({"annotation":[{"text":"A ","extra":1},{"markup":"<br/>","interpretAs":"\n"}],"other":true})");
  const AnnotatedText t = annotated_text_from_json(j);
  EXPECT_FALSE(t.text);
  // The ASSERT lines stop the test before an unset optional or a missing element is accessed
  // below.
  ASSERT_TRUE(t.annotation);
  ASSERT_EQ(t.annotation->size(), 2u);
  EXPECT_EQ((*t.annotation)[0].text, "A ");
  EXPECT_EQ((*t.annotation)[1].markup, "<br/>");
  EXPECT_EQ((*t.annotation)[1].interpretAs, "\n");

  const auto list = language_list_from_json(
      object_mapper().read(R"([{"name":"German","code":"de","longCode":"de-DE","x":2}])"));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].longCode, "de-DE");
  // Unknown keys are ignored, but a wrong shape is not: an object in place of the list, or a
  // number in place of "annotation", throws.
  EXPECT_THROW(language_list_from_json(object_mapper().read(R"({"name":"x"})")),
               std::invalid_argument);
  EXPECT_THROW(annotated_text_from_json(object_mapper().read(R"({"annotation":5})")),
               std::invalid_argument);
}

}  // namespace
