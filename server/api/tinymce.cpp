/*
 * Answers spell-check requests by running each word through a pooled spell checker and writing the
 * misspelled ones with their suggestions as JSON. A request passes a size limit, then parsing and
 * validation, then the choice of a loaded language, and only after that is a checker taken. Faults
 * in the request as a whole end it with a 4xx error, while a single word that fails is just left
 * out. The answer is written by hand as text, since its result object may hold the same key twice.
 */
#include "server/api/tinymce.hpp"

#include <optional>
#include <stdexcept>

#include "server/api/engine_access.hpp"
#include "server/api/language.hpp"
#include "server/core/component_registry.hpp"
#include "server/core/engine_objects.hpp"
#include "server/core/garbage_collector.hpp"
#include "vantil/charset.hpp"

namespace VexStr::TinyMCE {

namespace {

// Counted in UTF-16 units, so the buffer for one word's suggestions takes 128 KiB.
constexpr std::size_t suggestion_units = 65536;

void append_json_string(std::string& out, const std::string& text) {
  out += http::json(text).dump(-1, ' ', false, http::json::error_handler_t::replace);
}

// In these initializer lists a list made up only of pairs that begin with a string becomes a JSON
// object, and other lists become arrays. Adding or removing a pair of braces can therefore change
// the shape of the description without a compile error.
http::json describe() {
  const auto schema = [](const char* name) {
    return http::json{{"$ref", std::string("#/components/schemas/") + name}};
  };
  http::json example = {
      {"id", "c0"},
      {"method", "spellcheck"},
      {"params", {{"lang", "sl"}, {"words", {"To", "je", "preizkus", "crkovalnika", "poravite"}}}}};
  return {{"summary", "Check a text for spelling"},
          {"requestBody",
           {{"content",
             {{"application/json",
               {{"schema", schema("SpellCheckRequest")},
                {"examples", {{"Example 1", {{"value", example}}}}}}}}}}},
          {"responses",
           {{"200",
             {{"description", "OK"},
              {"content", {{"application/json", {{"schema", schema("SpellCheckResponse")}}}}}}}}}};
}

struct spell_request {
  std::optional<std::string> id;
  // Known to be an array, but its items are not checked here; an item that is not a string is
  // passed over during the spell check.
  http::json words;
  language_id language = unknown_language;
};

// Turns the body into a checked request. Text that does not parse and fields of the wrong type are
// reported as std::invalid_argument, which is changed here into a 400 with the same message.
spell_request read_request(const http::object_mapper& mapper, const std::string& body) {
  if (body.empty()) throw http::error(400, "Missing valid body parameter 'requestBody'");
  http::json q;
  try {
    q = mapper.read(body);
  } catch (const std::invalid_argument& e) {
    throw http::error(400, e.what());
  }
  // The body "null" is valid JSON, yet it is treated like an empty body.
  if (q.is_null()) throw http::error(400, "Missing valid body parameter 'requestBody'");
  try {
    spell_request out;
    const auto method = http::get_field<std::string>(q, "method");
    // The method's case is ignored, so "SpellCheck" passes; a missing method is refused like a
    // wrong one.
    if (!method || !http::iequals(*method, "spellcheck"))
      throw http::error(400, "Unsupported \"method\" parameter. Must be \"spellcheck\"");
    const auto params = http::get_field<http::json>(q, "params");
    if (!params) throw http::error(400, "Missing \"params\" parameter");
    const auto lang = http::get_field<std::string>(*params, "lang");
    if (!lang) throw http::error(400, "Missing \"params.lang\" parameter");
    const auto words = http::get_field<http::json>(*params, "words");
    if (!words) throw http::error(400, "Missing \"params.words\" parameter");
    if (!words->is_array()) throw std::invalid_argument("invalid value of field \"words\"");
    // Exactly 10000 words are still accepted; 10001 are answered with 413.
    if (words->size() > max_spell_words)
      throw http::error(
          413, "Too many words: at most " + std::to_string(max_spell_words) + " in one request");
    out.id = http::get_field<std::string>(q, "id");
    out.words = std::move(*words);
    out.language = language_of_tag(*lang);
    return out;
  } catch (const std::invalid_argument& e) {
    throw http::error(400, e.what());
  }
}

}  // namespace

namespace DTO {

// One misspelled word with two suggestions gives {"id":"c0","result":{"preizkus":["a","b"]}}, and
// an empty result gives {"result":{}} when there is no id. A JSON object type would keep only one
// entry for a repeated word.
std::string write_spell_response(const std::string* id, const spell_result& result) {
  std::string out = "{";
  if (id) {
    out += "\"id\":";
    append_json_string(out, *id);
    out += ',';
  }
  out += "\"result\":{";
  for (std::size_t i = 0; i < result.size(); ++i) {
    if (i) out += ',';
    append_json_string(out, result[i].first);
    out += ":[";
    for (std::size_t k = 0; k < result[i].second.size(); ++k) {
      if (k) out += ',';
      append_json_string(out, result[i].second[k]);
    }
    out += ']';
  }
  out += "}}";
  return out;
}

}  // namespace DTO

ApiController::ApiController(std::shared_ptr<http::object_mapper> mapper)
    : api_controller(std::move(mapper), "tinymce/v4/") {
  // The handler captures this, so the controller must live as long as its endpoint can be called.
  add_endpoint("POST", "spell", describe(),
               [this](const http::request& r, http::exchange& x) { return postSpell(r, x); });
}

http::response ApiController::postSpell(const http::request& r, http::exchange&) {
  // Tested before parsing, so an oversized body costs no JSON work.
  if (r.body.size() > max_spell_body) throw http::error(413, "Payload Too Large");
  const spell_request q = read_request(*mapper(), r.body);
  get_component<garbage_collector>()->ping();
  wait_for_engine();
  const lxt::language_entry* entry = lxt::find_language(q.language, q.language);
  const std::ptrdiff_t index = loaded_language_index(entry);
  if (index < 0) throw http::error(400, "Unsupported or unknown language");

  auto& pool = get_component<spell_checker_pools>()->at(index);
  std::unique_ptr<lxt::spell_checker> speller = pool.pop(pool_key);
  if (!speller)
    speller =
        or_fail("Failed to create spell-checker: ", [&] { return make_spell_checker(*entry); });
  // The checker goes back to its pool on every way out.
  struct give_back {
    vantil::pool<lxt::spell_checker>& pool;
    std::unique_ptr<lxt::spell_checker>& speller;
    ~give_back() { pool.push(pool_key, std::move(speller)); }
  } guard{pool, speller};

  vantil::charset_encoder<char, char16_t> to_utf16(vantil::charset_id::utf8);
  vantil::charset_encoder<char16_t, char> to_utf8(vantil::charset_id::utf8);
  DTO::spell_result result;
  for (const http::json& item : q.words) {
    try {
      // Throws when the item is not a string, for example a number; the catch below then skips
      // that item and the loop goes on.
      const std::string& word = item.get_ref<const std::string&>();
      const std::u16string w = to_utf16.convert(word.data(), word.size());
      if (speller->check(w.data(), w.size())) continue;
      // A new zero-filled buffer for each misspelled word, so nothing is left over from the word
      // before and the unused rest reads as the end of the list.
      std::vector<char16_t> list(suggestion_units);
      speller->suggest(list.data(), list.size(), w.data(), w.size());
      std::vector<std::string> suggestions;
      // The list is a row of zero-terminated strings ended by an empty one. For "ab", 0, "cd", 0,
      // 0 the first pass takes two units and moves to 3, the second takes "cd" and moves to 6,
      // where the zero stops the loop. The size tests keep the reading inside a buffer that is
      // filled to the end.
      for (std::size_t at = 0; at < list.size() && list[at];) {
        const char16_t* s = list.data() + at;
        std::size_t n = 0;
        while (at + n < list.size() && s[n]) ++n;
        suggestions.push_back(to_utf8.convert(s, n));
        at += n + 1;
      }
      // Reached also when there are no suggestions: the word is then listed with an empty array,
      // which still marks it as misspelled.
      result.emplace_back(word, std::move(suggestions));
    } catch (const std::exception&) {
      // A word that cannot be checked is left out.
    }
  }

  http::response answer;
  answer.headers.add("Content-Type", std::string(http::object_mapper::content_type));
  answer.body = DTO::write_spell_response(q.id ? &*q.id : nullptr, result);
  return answer;
}

}  // namespace VexStr::TinyMCE
