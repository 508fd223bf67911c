#pragma once
// The data types of the check protocol's answers and of its annotated text. Every field may be
// absent (null); a new object has only the defaults declared here. Written as JSON objects with
// the keys in the order of the fields (a derived type's base fields first); absent fields are
// left out by the object mapper. Reading ignores keys a type does not declare.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/core/json_mapping.hpp"
#include "veskal/version.hpp"

namespace VexStr::RivivoroZodo::DTO {

using http::json;

struct Language {
  std::optional<std::string> name;      // "Language name in English"
  std::optional<std::string> code;      // "Short language code in ISO639[-ISO3166] format"
  std::optional<std::string> longCode;  // "Language code in ISO639-ISO3166 format"
  std::optional<float> confidence;      // "Confidence in detected language on 0.0 to 1.0 interval"
  std::optional<std::string> source;
};

struct GrammarCheckLanguage : Language {
  std::optional<Language> detectedLanguage;  // "Auto-detected language"
};

// The build date, "Mmm d yyyy".
std::string build_date();

struct SoftwareInfo {
  std::optional<std::string> name = "Morvik Veskal";
  std::optional<std::string> version = veskal::version;
  std::optional<std::string> buildDate = build_date();
  std::optional<std::uint32_t> apiVersion = 1;
  std::optional<std::string> status = "";
  std::optional<bool> premium = true;
  std::optional<std::string> premiumHint;
};

struct ConfigInfoParameters {
  std::optional<std::uint32_t> maxTextLength;  // "Maximum input text length allowed"
};

struct ConfigInfoRule {
  std::optional<std::string> ruleId;
  std::optional<std::string> description;
  std::optional<std::string> x_message;            // "x-message"
  std::optional<bool> x_enabledByDefault;          // "x-enabledByDefault"
  std::optional<std::string> locQualityIssueType;  // "grammar" | "misspelling"
  std::optional<std::string> categoryId;
  std::optional<std::string> categoryName;
};

struct ConfigInfo {
  std::optional<SoftwareInfo> software;
  std::optional<ConfigInfoParameters> parameter;
  std::optional<std::vector<ConfigInfoRule>> rules;
};

struct StringValue {
  std::optional<std::string> value;
};

struct Context {
  std::optional<std::string> text;      // "Section of the text"
  std::optional<std::uint32_t> offset;  // "Index of the character in @text where context starts"
  std::optional<std::uint32_t> length;  // "Number of characters in context"
};

struct RuleCategory {
  std::optional<std::string> id;
  std::optional<std::string> name;
};

struct Rule {
  std::optional<std::string> id;
  std::optional<std::string> subId;
  std::optional<std::string> description;
  std::optional<std::vector<StringValue>> urls;
  std::optional<std::string> issueType;
  std::optional<RuleCategory> category;
  std::optional<std::vector<std::string>> tags;
  std::optional<bool> isPremium;
};

struct MatchType {
  std::optional<std::string> typeName;
};

struct Match {
  std::optional<std::string> message;
  std::optional<std::string> shortMessage;
  std::optional<std::uint32_t> offset;
  std::optional<std::uint32_t> length;
  std::optional<std::vector<StringValue>> replacements;
  std::optional<Context> context;
  std::optional<std::string> sentence;
  std::optional<Rule> rule;
  std::optional<bool> ignoreForIncompleteSentence;
  std::optional<MatchType> type;
};

struct Warnings {
  std::optional<bool> incompleteResults;  // "Are grammar-checking results incomplete?"
};

struct CheckResult {
  std::optional<SoftwareInfo> software;
  std::optional<GrammarCheckLanguage> language;
  std::optional<std::vector<Match>> matches;
  std::optional<std::vector<std::vector<std::uint32_t>>> sentenceRanges;
  std::optional<Warnings> warnings;
  std::optional<std::string> x_consistencyData;  // "x-consistencyData"
};

struct Annotation {
  std::optional<std::string> text;         // "Natural text"
  std::optional<std::string> markup;       // "Markup text"
  std::optional<std::string> interpretAs;  // how the markup reads in the natural text
};

struct AnnotatedText {
  std::optional<std::string> text;
  std::optional<std::vector<Annotation>> annotation;
};

struct Term {
  std::optional<std::string> term;
};

struct SynSet {
  std::optional<std::vector<Term>> terms;
};

// The product's web page.
inline constexpr const char* product_web_page = "https://www.morvik.si/veskal/";

struct DataSource {
  std::optional<std::string> licenseUrl = product_web_page;
  std::optional<std::string> sourceName = "Morvik Veskal";
  std::optional<std::string> sourceUrl = product_web_page;
};

struct SynonymsResult {
  std::optional<std::vector<SynSet>> synsets;
  std::optional<DataSource> dataSource;
};

// JSON objects with every declared key, null where a field is absent.
json to_json(const Language& v);
json to_json(const GrammarCheckLanguage& v);
json to_json(const SoftwareInfo& v);
json to_json(const ConfigInfoParameters& v);
json to_json(const ConfigInfoRule& v);
json to_json(const ConfigInfo& v);
json to_json(const StringValue& v);
json to_json(const Context& v);
json to_json(const RuleCategory& v);
json to_json(const Rule& v);
json to_json(const MatchType& v);
json to_json(const Match& v);
json to_json(const Warnings& v);
json to_json(const CheckResult& v);
json to_json(const Term& v);
json to_json(const SynSet& v);
json to_json(const DataSource& v);
json to_json(const SynonymsResult& v);
json to_json(const std::vector<Language>& v);

// Appends the JSON text that the object mapper writes for to_json(v) (absent fields left out)
// without building the tree: the check answer of a long text has thousands of matches.
void write_json(std::string& out, const GrammarCheckLanguage& v);
void write_json(std::string& out, const SoftwareInfo& v);
void write_json(std::string& out, const Match& v);
// As above, with the sentence field present and its value appended by `sentence` (whatever
// `v.sentence` holds): a long sentence that many matches quote is placed rather than copied.
void write_json(std::string& out, const Match& v,
                const std::function<void(std::string& out)>& sentence);
void write_json(std::string& out, const Warnings& v);
void write_json(std::string& out, const CheckResult& v);
// A JSON string as the mapper writes it: UTF-8 kept, ill-formed UTF-8 as U+FFFD.
void write_json_string(std::string& out, std::string_view text);

// Reading raises std::invalid_argument when the value is not an object of the type (or a
// declared field has a value of another type).
Language language_from_json(const json& value);
std::vector<Language> language_list_from_json(const json& value);
AnnotatedText annotated_text_from_json(const json& value);

}  // namespace VexStr::RivivoroZodo::DTO
