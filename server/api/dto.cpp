#include "server/api/dto.hpp"

#include <stdexcept>

namespace VexStr::RivivoroZodo::DTO {

namespace {

template <class T>
json value_of(const T& v) {
  if constexpr (requires { to_json(v); })
    return to_json(v);
  else
    return json(v);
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

void put_language(json& o, const Language& v) {
  put(o, "name", v.name);
  put(o, "code", v.code);
  put(o, "longCode", v.longCode);
  put(o, "confidence", v.confidence);
  put(o, "source", v.source);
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

json to_json(const Language& v) {
  json o = json::object();
  put_language(o, v);
  return o;
}

json to_json(const GrammarCheckLanguage& v) {
  json o = json::object();
  put_language(o, v);
  put(o, "detectedLanguage", v.detectedLanguage);
  return o;
}

json to_json(const SoftwareInfo& v) {
  json o = json::object();
  put(o, "name", v.name);
  put(o, "version", v.version);
  put(o, "buildDate", v.buildDate);
  put(o, "apiVersion", v.apiVersion);
  put(o, "status", v.status);
  put(o, "premium", v.premium);
  put(o, "premiumHint", v.premiumHint);
  return o;
}

json to_json(const ConfigInfoParameters& v) {
  json o = json::object();
  put(o, "maxTextLength", v.maxTextLength);
  return o;
}

json to_json(const ConfigInfoRule& v) {
  json o = json::object();
  put(o, "ruleId", v.ruleId);
  put(o, "description", v.description);
  put(o, "x-message", v.x_message);
  put(o, "x-enabledByDefault", v.x_enabledByDefault);
  put(o, "locQualityIssueType", v.locQualityIssueType);
  put(o, "categoryId", v.categoryId);
  put(o, "categoryName", v.categoryName);
  return o;
}

json to_json(const ConfigInfo& v) {
  json o = json::object();
  put(o, "software", v.software);
  put(o, "parameter", v.parameter);
  put(o, "rules", v.rules);
  return o;
}

json to_json(const StringValue& v) {
  json o = json::object();
  put(o, "value", v.value);
  return o;
}

json to_json(const Context& v) {
  json o = json::object();
  put(o, "text", v.text);
  put(o, "offset", v.offset);
  put(o, "length", v.length);
  return o;
}

json to_json(const RuleCategory& v) {
  json o = json::object();
  put(o, "id", v.id);
  put(o, "name", v.name);
  return o;
}

json to_json(const Rule& v) {
  json o = json::object();
  put(o, "id", v.id);
  put(o, "subId", v.subId);
  put(o, "description", v.description);
  put(o, "urls", v.urls);
  put(o, "issueType", v.issueType);
  put(o, "category", v.category);
  put(o, "tags", v.tags);
  put(o, "isPremium", v.isPremium);
  return o;
}

json to_json(const MatchType& v) {
  json o = json::object();
  put(o, "typeName", v.typeName);
  return o;
}

json to_json(const Match& v) {
  json o = json::object();
  put(o, "message", v.message);
  put(o, "shortMessage", v.shortMessage);
  put(o, "offset", v.offset);
  put(o, "length", v.length);
  put(o, "replacements", v.replacements);
  put(o, "context", v.context);
  put(o, "sentence", v.sentence);
  put(o, "rule", v.rule);
  put(o, "ignoreForIncompleteSentence", v.ignoreForIncompleteSentence);
  put(o, "type", v.type);
  return o;
}

json to_json(const Warnings& v) {
  json o = json::object();
  put(o, "incompleteResults", v.incompleteResults);
  return o;
}

json to_json(const CheckResult& v) {
  json o = json::object();
  put(o, "software", v.software);
  put(o, "language", v.language);
  put(o, "matches", v.matches);
  put(o, "sentenceRanges", v.sentenceRanges);
  put(o, "warnings", v.warnings);
  put(o, "x-consistencyData", v.x_consistencyData);
  return o;
}

json to_json(const Term& v) {
  json o = json::object();
  put(o, "term", v.term);
  return o;
}

json to_json(const SynSet& v) {
  json o = json::object();
  put(o, "terms", v.terms);
  return o;
}

json to_json(const DataSource& v) {
  json o = json::object();
  put(o, "licenseUrl", v.licenseUrl);
  put(o, "sourceName", v.sourceName);
  put(o, "sourceUrl", v.sourceUrl);
  return o;
}

json to_json(const SynonymsResult& v) {
  json o = json::object();
  put(o, "synsets", v.synsets);
  put(o, "dataSource", v.dataSource);
  return o;
}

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
