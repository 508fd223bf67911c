/*
 * Turns the protocol's data types into JSON and reads some of them back. One list of keys and
 * fields for each written type drives two writers: value_of builds a tree in which absent fields
 * are null, and write_object appends text directly and leaves absent fields out. Both recurse
 * through nested objects and lists, so a field added to a type's list appears in both outputs. The
 * two must agree on number and string forms, which is why they share the float rounding and why
 * the string writer falls back to the library for ill-formed UTF-8. The readers do not use the
 * lists; they name their keys themselves and throw on a value of the wrong shape.
 */
#include "server/api/dto.hpp"

#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <type_traits>

namespace VexStr::RivivoroZodo::DTO {

namespace {

// Each type's fields in the order they are written, given to `f` as (key, optional value); a
// derived type's base fields come first. to_json and write_json both read these lists.
template <class F>
void fields(const Language& v, F&& f) {
  f("name", v.name);
  f("code", v.code);
  f("longCode", v.longCode);
  f("confidence", v.confidence);
  f("source", v.source);
}
template <class F>
void fields(const GrammarCheckLanguage& v, F&& f) {
  // The cast selects the overload for the base type; without it the call would choose this same
  // function and recurse without end. `f` is passed on as an lvalue because it is called again
  // afterwards.
  fields(static_cast<const Language&>(v), f);
  f("detectedLanguage", v.detectedLanguage);
}
template <class F>
void fields(const SoftwareInfo& v, F&& f) {
  f("name", v.name);
  f("version", v.version);
  f("buildDate", v.buildDate);
  f("apiVersion", v.apiVersion);
  f("status", v.status);
  f("premium", v.premium);
  f("premiumHint", v.premiumHint);
}
template <class F>
void fields(const ConfigInfoParameters& v, F&& f) {
  f("maxTextLength", v.maxTextLength);
}
template <class F>
void fields(const ConfigInfoRule& v, F&& f) {
  f("ruleId", v.ruleId);
  f("description", v.description);
  // The key is spelled out because a hyphen cannot stand in a C++ name; the member has an
  // underscore instead.
  f("x-message", v.x_message);
  f("x-enabledByDefault", v.x_enabledByDefault);
  f("locQualityIssueType", v.locQualityIssueType);
  f("categoryId", v.categoryId);
  f("categoryName", v.categoryName);
}
template <class F>
void fields(const ConfigInfo& v, F&& f) {
  f("software", v.software);
  f("parameter", v.parameter);
  f("rules", v.rules);
}
template <class F>
void fields(const StringValue& v, F&& f) {
  f("value", v.value);
}
template <class F>
void fields(const Context& v, F&& f) {
  f("text", v.text);
  f("offset", v.offset);
  f("length", v.length);
}
template <class F>
void fields(const RuleCategory& v, F&& f) {
  f("id", v.id);
  f("name", v.name);
}
template <class F>
void fields(const Rule& v, F&& f) {
  f("id", v.id);
  f("subId", v.subId);
  f("description", v.description);
  f("urls", v.urls);
  f("issueType", v.issueType);
  f("category", v.category);
  f("tags", v.tags);
  f("isPremium", v.isPremium);
}
template <class F>
void fields(const MatchType& v, F&& f) {
  f("typeName", v.typeName);
}
template <class F>
void fields(const Match& v, F&& f) {
  f("message", v.message);
  f("shortMessage", v.shortMessage);
  f("offset", v.offset);
  f("length", v.length);
  f("replacements", v.replacements);
  f("context", v.context);
  f("sentence", v.sentence);
  f("rule", v.rule);
  f("ignoreForIncompleteSentence", v.ignoreForIncompleteSentence);
  f("type", v.type);
}
template <class F>
void fields(const Warnings& v, F&& f) {
  f("incompleteResults", v.incompleteResults);
}
template <class F>
void fields(const CheckResult& v, F&& f) {
  f("software", v.software);
  f("language", v.language);
  f("matches", v.matches);
  f("sentenceRanges", v.sentenceRanges);
  f("warnings", v.warnings);
  f("x-consistencyData", v.x_consistencyData);
}
template <class F>
void fields(const Term& v, F&& f) {
  f("term", v.term);
}
template <class F>
void fields(const SynSet& v, F&& f) {
  f("terms", v.terms);
}
template <class F>
void fields(const DataSource& v, F&& f) {
  f("licenseUrl", v.licenseUrl);
  f("sourceName", v.sourceName);
  f("sourceUrl", v.sourceUrl);
}
template <class F>
void fields(const SynonymsResult& v, F&& f) {
  f("synsets", v.synsets);
  f("dataSource", v.dataSource);
}

// True for a type that has a `fields` overload above. The overloads are in an unnamed namespace,
// which argument-dependent lookup does not search, so a new one must be placed before this concept
// or its type will not count as an object.
template <class T>
concept data_type = requires(const T& v) {
  fields(v, [](const char*, const auto&) {});
};

// The float as the shortest decimal that reads back as it (0.96, not 0.9599999785423279).
double shortest(float v) {
  char text[32];
  // The float overload of to_chars gives the fewest digits that identify the float. One byte of
  // the buffer is held back for the terminator that strtod needs.
  const auto end = std::to_chars(text, text + sizeof text - 1, v).ptr;
  *end = '\0';
  return std::strtod(text, nullptr);
}

// Declared ahead so that an object's list field finds this overload; otherwise the general
// template below would take the vector and hand it to the library's own conversion.
template <class T>
json value_of(const std::vector<T>& list);

template <class T>
json value_of(const T& v) {
  if constexpr (data_type<T>) {
    json o = json::object();
    fields(v, [&](const char* key, const auto& field) {
      // An absent field still gets its key, with null as the value; dropping nulls is left to the
      // object mapper.
      o[key] = field ? value_of(*field) : json(nullptr);
    });
    return o;
  } else if constexpr (std::is_same_v<T, float>) {
    // The library stores numbers with a fraction as double, so the float is first changed to the
    // double that prints with the same short digits.
    return json(shortest(v));
  } else {
    return json(v);
  }
}

template <class T>
json value_of(const std::vector<T>& list) {
  // Starts as an array, so an empty list becomes [] and not null.
  json out = json::array();
  for (const T& item : list) out.push_back(value_of(item));
  return out;
}

// Well-formed UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool is_utf8(std::string_view text) {
  // Unsigned bytes are needed for the range tests below; a plain char may be negative from 0x80
  // on.
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  // Checks the n bytes after a lead byte and steps over the whole sequence only on success. The
  // first of them has its own limits, the others must be 0x80 to 0xbf. A sequence cut off by the
  // end of the text fails: E2 82 leaves 2 bytes where 3 are needed.
  auto tail = [&](int n, unsigned char low, unsigned char high) {
    if (end - p < n + 1 || p[1] < low || p[1] > high) return false;
    for (int k = 2; k <= n; ++k)
      if ((p[k] & 0xc0) != 0x80) return false;
    p += n + 1;
    return true;
  };
  while (p < end) {
    const unsigned char c = *p;
    // The limits on the second byte shut out the forbidden forms: E0 80 would be overlong, ED A0
    // starts a surrogate, F0 80 is overlong and F4 90 lies past U+10FFFF. The test for 0xed must
    // stay before the range 0xe1 to 0xef, which contains it. Stray continuation bytes and the
    // leads C0, C1 and F5 upwards end in the last branch.
    bool ok = true;
    if (c < 0x80)
      ++p;
    else if (c >= 0xc2 && c <= 0xdf)
      ok = tail(1, 0x80, 0xbf);
    else if (c == 0xe0)
      ok = tail(2, 0xa0, 0xbf);
    else if (c == 0xed)
      ok = tail(2, 0x80, 0x9f);
    else if (c >= 0xe1 && c <= 0xef)
      ok = tail(2, 0x80, 0xbf);
    else if (c == 0xf0)
      ok = tail(3, 0x90, 0xbf);
    else if (c >= 0xf1 && c <= 0xf3)
      ok = tail(3, 0x80, 0xbf);
    else if (c == 0xf4)
      ok = tail(3, 0x80, 0x8f);
    else
      ok = false;
    if (!ok) return false;
  }
  return true;
}

// Writing: what object_mapper().write(to_json(v)) gives, without the tree in between.

void write_value(std::string& out, const std::string& v) { write_json_string(out, v); }
void write_value(std::string& out, bool v) { out += v ? "true" : "false"; }
// The largest value, 4294967295, has 10 digits, so the buffer suffices; no terminator is written
// because append takes the two ends.
void write_value(std::string& out, std::uint32_t v) {
  char digits[16];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
}
void write_value(std::string& out, float v) {
  // The library's own form of a double ("1.0", exponents), which a reader compares against.
  out += json(shortest(v)).dump();
}
// A field whose value a caller appends itself.
struct placed_field {
  // Compared as text with the keys in the `fields` lists. The function is held by reference, so it
  // must outlive the write_object call.
  const char* key;
  const std::function<void(std::string&)>& write;
};

// Objects and values call each other, so this one is declared first. The default argument may
// stand only here, not again at the definition.
template <data_type T>
void write_object(std::string& out, const T& v, const placed_field* placed = nullptr);

// Nested objects are written without the placed field, so a placed key affects only the outermost
// object, even when an inner one has a key of the same name.
template <data_type T>
void write_value(std::string& out, const T& v) {
  write_object(out, v);
}
// Handles lists of lists too: two ranges come out as [[0,5],[6,9]]. It has to stay above the
// definition of write_object, which finds it by ordinary lookup.
template <class T>
void write_value(std::string& out, const std::vector<T>& list) {
  out += '[';
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i != 0) out += ',';
    write_value(out, list[i]);
  }
  out += ']';
}

template <data_type T>
void write_object(std::string& out, const T& v, const placed_field* placed) {
  out += '{';
  bool first = true;
  fields(v, [&](const char* key, const auto& field) {
    const bool is_placed = placed && std::string_view(key) == placed->key;
    // A placed field is written even when its optional is empty, since its value comes from the
    // callback. Other absent fields are dropped together with their key.
    if (!field && !is_placed) return;
    // The comma depends on what has been written, not on the position in the list, because leading
    // fields may be absent.
    if (!first) out += ',';
    first = false;
    out += '"';
    out += key;  // keys are plain ASCII
    out += "\":";
    // The callback must append one complete JSON value, quotes included when it is a string;
    // nothing is added or checked around it.
    if (is_placed)
      placed->write(out);
    else
      write_value(out, *field);
  });
  out += '}';
}

std::optional<std::string> read_text(const json& object, const char* key) {
  return http::get_field<std::string>(object, key);
}

}  // namespace

// The compiler sets this date when it compiles this source file, so an incremental build that
// leaves the file alone keeps the earlier date.
std::string build_date() {
  // __DATE__ pads a one-digit day with a blank.
  std::string date = __DATE__;
  // Index 4 is the tens place of the day: "Jan  5" becomes "Jan 5", while "Jan 15" has a digit
  // there and stays as it is.
  if (date.size() > 4 && date[4] == ' ') date.erase(4, 1);
  return date;
}

json to_json(const Language& v) { return value_of(v); }
// Needs its own overload: passed as a plain Language, the value would lose its detectedLanguage
// field.
json to_json(const GrammarCheckLanguage& v) { return value_of(v); }
json to_json(const SoftwareInfo& v) { return value_of(v); }
json to_json(const ConfigInfoParameters& v) { return value_of(v); }
json to_json(const ConfigInfoRule& v) { return value_of(v); }
json to_json(const ConfigInfo& v) { return value_of(v); }
json to_json(const StringValue& v) { return value_of(v); }
json to_json(const Context& v) { return value_of(v); }
json to_json(const RuleCategory& v) { return value_of(v); }
json to_json(const Rule& v) { return value_of(v); }
json to_json(const MatchType& v) { return value_of(v); }
json to_json(const Match& v) { return value_of(v); }
json to_json(const Warnings& v) { return value_of(v); }
json to_json(const CheckResult& v) { return value_of(v); }
json to_json(const Term& v) { return value_of(v); }
json to_json(const SynSet& v) { return value_of(v); }
json to_json(const DataSource& v) { return value_of(v); }
json to_json(const SynonymsResult& v) { return value_of(v); }
json to_json(const std::vector<Language>& v) { return value_of(v); }

void write_json(std::string& out, const GrammarCheckLanguage& v) { write_object(out, v); }
void write_json(std::string& out, const SoftwareInfo& v) { write_object(out, v); }
void write_json(std::string& out, const Match& v) { write_object(out, v); }
void write_json(std::string& out, const Match& v,
                const std::function<void(std::string& out)>& sentence) {
  // The key must equal the one in the list for Match; if it were renamed there alone, the callback
  // would never run. The struct and the function it refers to both live until write_object
  // returns.
  const placed_field placed{"sentence", sentence};
  write_object(out, v, &placed);
}
void write_json(std::string& out, const Warnings& v) { write_object(out, v); }
void write_json(std::string& out, const CheckResult& v) { write_object(out, v); }

void write_json_string(std::string& out, std::string_view text) {
  // Only well-formed UTF-8 is written here; the library replaces what is not (U+FFFD), as
  // the object mapper has it do.
  if (!is_utf8(text)) {
    // The arguments ask for no indentation and for non-ASCII characters to stay unescaped, as in
    // the code below. The result already has its quotes, hence the return.
    out += json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
    return;
  }
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the bytes not yet written
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Bytes from 0x80 on pass unchanged, so multi-byte characters are copied whole.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // Copies the waiting bytes in one piece and moves the start past the byte to be escaped. For
    // a"b the quote at index 1 flushes "a", is written as \" and leaves "b" for the append after
    // the loop.
    out.append(text.data() + run, i - run);
    run = i + 1;
    out += '\\';
    switch (c) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '\b':
        out += 'b';
        break;
      case '\f':
        out += 'f';
        break;
      case '\n':
        out += 'n';
        break;
      case '\r':
        out += 'r';
        break;
      case '\t':
        out += 't';
        break;
      default:
        out += "u00";
        out += hex[c >> 4];
        out += hex[c & 0xf];
    }
  }
  // Writes what follows the last escape; a text without escapes is copied here in a single append.
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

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
  // An item that is not an object throws out of the loop, so the caller gets the full list or none
  // of it.
  for (const json& item : value) out.push_back(language_from_json(item));
  return out;
}

AnnotatedText annotated_text_from_json(const json& value) {
  if (!value.is_object()) throw std::invalid_argument("AnnotatedText: JSON object expected");
  AnnotatedText t;
  t.text = read_text(value, "text");
  const auto it = value.find("annotation");
  // A missing key and an explicit null both leave the annotation absent.
  if (it != value.end() && !it->is_null()) {
    if (!it->is_array()) throw std::invalid_argument("invalid value of field \"annotation\"");
    // Creates the list before the items are read, so an empty array gives a present, empty list,
    // distinct from an absent one.
    t.annotation.emplace();
    for (const json& item : *it) {
      if (!item.is_object()) throw std::invalid_argument("Annotation: JSON object expected");
      // The braces fill Annotation by position. All three members have the same type, so a changed
      // order here or in the struct would still compile and swap the values.
      t.annotation->push_back(
          {read_text(item, "text"), read_text(item, "markup"), read_text(item, "interpretAs")});
    }
  }
  return t;
}

}  // namespace VexStr::RivivoroZodo::DTO
