#include "server/api/dto.hpp"

#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <type_traits>

namespace VexStr::RivivoroZodo::DTO {

namespace {

template <class T>
json value_of(const T& v) {
  if constexpr (requires { to_json(v); }) {
    return to_json(v);
  } else if constexpr (std::is_same_v<T, float>) {
    // The shortest decimal form of the float (0.96, not 0.9599999785423279).
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text - 1, v).ptr;
    *end = '\0';
    return json(std::strtod(text, nullptr));
  } else {
    return json(v);
  }
}

template <class T>
json value_of(const std::vector<T>& list) {
  json out = json::array();
  for (const T& item : list) out.push_back(value_of(item));
  return out;
}

template <class T>
void put(json& object, const char* key, const std::optional<T>& field) {
  object[key] = field ? value_of(*field) : json(nullptr);
}

void add_fields(json&) {}

template <class T, class... Rest>
void add_fields(json& object, const char* key, const std::optional<T>& field, const Rest&... rest) {
  put(object, key, field);
  add_fields(object, rest...);
}

// An object of (key, field) pairs, in that order.
template <class... Fields>
json object_of(const Fields&... fields) {
  json o = json::object();
  add_fields(o, fields...);
  return o;
}

json language_fields(const Language& v) {
  return object_of("name", v.name, "code", v.code, "longCode", v.longCode, "confidence", v.confidence, "source",
                   v.source);
}

std::optional<std::string> read_text(const json& object, const char* key) {
  return http::get_field<std::string>(object, key);
}

}  // namespace

std::string build_date() {
  // __DATE__ pads a one-digit day with a blank.
  std::string date = __DATE__;
  if (date.size() > 4 && date[4] == ' ') date.erase(4, 1);
  return date;
}

json to_json(const Language& v) { return language_fields(v); }

json to_json(const GrammarCheckLanguage& v) {
  json o = language_fields(v);
  put(o, "detectedLanguage", v.detectedLanguage);
  return o;
}

json to_json(const SoftwareInfo& v) {
  return object_of("name", v.name, "version", v.version, "buildDate", v.buildDate, "apiVersion", v.apiVersion, "status",
                   v.status, "premium", v.premium, "premiumHint", v.premiumHint);
}

json to_json(const ConfigInfoParameters& v) { return object_of("maxTextLength", v.maxTextLength); }

json to_json(const ConfigInfoRule& v) {
  return object_of("ruleId", v.ruleId, "description", v.description, "x-message", v.x_message, "x-enabledByDefault",
                   v.x_enabledByDefault, "locQualityIssueType", v.locQualityIssueType, "categoryId", v.categoryId,
                   "categoryName", v.categoryName);
}

json to_json(const ConfigInfo& v) {
  return object_of("software", v.software, "parameter", v.parameter, "rules", v.rules);
}

json to_json(const StringValue& v) { return object_of("value", v.value); }

json to_json(const Context& v) { return object_of("text", v.text, "offset", v.offset, "length", v.length); }

json to_json(const RuleCategory& v) { return object_of("id", v.id, "name", v.name); }

json to_json(const Rule& v) {
  return object_of("id", v.id, "subId", v.subId, "description", v.description, "urls", v.urls, "issueType", v.issueType,
                   "category", v.category, "tags", v.tags, "isPremium", v.isPremium);
}

json to_json(const MatchType& v) { return object_of("typeName", v.typeName); }

json to_json(const Match& v) {
  return object_of("message", v.message, "shortMessage", v.shortMessage, "offset", v.offset, "length", v.length,
                   "replacements", v.replacements, "context", v.context, "sentence", v.sentence, "rule", v.rule,
                   "ignoreForIncompleteSentence", v.ignoreForIncompleteSentence, "type", v.type);
}

json to_json(const Warnings& v) { return object_of("incompleteResults", v.incompleteResults); }

json to_json(const CheckResult& v) {
  return object_of("software", v.software, "language", v.language, "matches", v.matches, "sentenceRanges",
                   v.sentenceRanges, "warnings", v.warnings, "x-consistencyData", v.x_consistencyData);
}

json to_json(const Term& v) { return object_of("term", v.term); }

json to_json(const SynSet& v) { return object_of("terms", v.terms); }

json to_json(const DataSource& v) {
  return object_of("licenseUrl", v.licenseUrl, "sourceName", v.sourceName, "sourceUrl", v.sourceUrl);
}

json to_json(const SynonymsResult& v) { return object_of("synsets", v.synsets, "dataSource", v.dataSource); }

json to_json(const std::vector<Language>& v) { return value_of(v); }

Language language_from_json(const json& value) {
  if (!value.is_object()) throw std::invalid_argument("Language: JSON object expected");
  Language l;
  l.name = read_text(value, "name");
  l.code = read_text(value, "code");
  l.longCode = read_text(value, "longCode");
  l.confidence = http::get_field<float>(value, "confidence");
  l.source = read_text(value, "source");
  return l;
}

std::vector<Language> language_list_from_json(const json& value) {
  if (!value.is_array()) throw std::invalid_argument("List of Language: JSON array expected");
  std::vector<Language> out;
  for (const json& item : value) out.push_back(language_from_json(item));
  return out;
}

AnnotatedText annotated_text_from_json(const json& value) {
  if (!value.is_object()) throw std::invalid_argument("AnnotatedText: JSON object expected");
  AnnotatedText t;
  t.text = read_text(value, "text");
  const auto it = value.find("annotation");
  if (it != value.end() && !it->is_null()) {
    if (!it->is_array()) throw std::invalid_argument("invalid value of field \"annotation\"");
    t.annotation.emplace();
    for (const json& item : *it) {
      if (!item.is_object()) throw std::invalid_argument("Annotation: JSON object expected");
      t.annotation->push_back({read_text(item, "text"), read_text(item, "markup"), read_text(item, "interpretAs")});
    }
  }
  return t;
}

}  // namespace VexStr::RivivoroZodo::DTO
