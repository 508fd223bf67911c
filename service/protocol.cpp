/*
 * Turns one request line into one answer line. The line is parsed, its method name is looked up in
 * a table, and the handler found there reads its fields, calls the delegate and turns the result
 * into JSON. The field readers throw bad_request when a value is missing or has the wrong type,
 * and answer_request turns that into an error answer that carries the request's id.
 */
#include "service/protocol.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <map>
#include <stdexcept>

#include "service/text.hpp"

namespace VexOSX {
namespace {

using json = nlohmann::json;

// A request that cannot be answered as asked; becomes an error answer with this code.
struct bad_request : std::runtime_error {
  bad_request(std::string code, const std::string& message)
      : std::runtime_error(message), code(std::move(code)) {}
  std::string code;
};

// A null value counts as missing. The reference points into the request, which must outlive it.
const json& field(const json& request, const char* name) {
  const auto it = request.find(name);
  if (it == request.end() || it->is_null())
    throw bad_request("missing_field", std::string("missing field \"") + name + "\"");
  return *it;
}

std::string text_field(const json& request, const char* name) {
  const json& v = field(request, name);
  if (!v.is_string())
    throw bad_request("bad_field", std::string("field \"") + name + "\" must be a string");
  return v.get<std::string>();
}

// The fallback stands in only for an absent or null field; a value of the wrong type is still
// refused. The parser stores 5 as unsigned, but -1 as signed and 5.0 as floating point, so the
// last two fail. An integer too large for 64 bits is also read as floating point and refused.
std::uint64_t number_field(const json& request, const char* name,
                           std::optional<std::uint64_t> fallback = {}) {
  // Indexing a const JSON object needs an existing key, so contains() has to be asked first.
  if (fallback && (!request.contains(name) || request[name].is_null())) return *fallback;
  const json& v = field(request, name);
  if (!v.is_number_unsigned())
    throw bad_request("bad_field",
                      std::string("field \"") + name + "\" must be a number of 0 or more");
  return v.get<std::uint64_t>();
}

bool flag_field(const json& request, const char* name) {
  if (!request.contains(name) || request[name].is_null()) return false;
  const json& v = request[name];
  if (!v.is_boolean())
    throw bad_request("bad_field", std::string("field \"") + name + "\" must be true or false");
  return v.get<bool>();
}

// An error inside the range names the inner field: {"location":1} is answered with missing field
// "length". Whether the range fits the text is not checked here.
text_range range_field(const json& request, const char* name) {
  const json& v = field(request, name);
  if (!v.is_object())
    throw bad_request("bad_field", std::string("field \"") + name + "\" must be a range");
  return {number_field(v, "location"), number_field(v, "length")};
}

// Without userWords the sender stays as default-built. One item that is not a string refuses the
// whole request.
sender sender_of(const json& request) {
  sender s;
  const auto it = request.find("userWords");
  if (it == request.end() || it->is_null()) return s;
  if (!it->is_array())
    throw bad_request("bad_field", "field \"userWords\" must be an array of strings");
  for (const json& w : *it) {
    if (!w.is_string())
      throw bad_request("bad_field", "field \"userWords\" must be an array of strings");
    s.user_words.push_back(from_utf8(w.get_ref<const std::string&>()));
  }
  return s;
}

json range_json(text_range r) { return {{"location", r.location}, {"length", r.length}}; }

json strings_json(const std::vector<std::u16string>& texts) {
  // Starts as an explicit array because a default-built JSON value is null; an empty list must go
  // out as [].
  json out = json::array();
  for (const auto& t : texts) out.push_back(to_utf8(t));
  return out;
}

json details_json(const std::vector<grammar_detail>& details) {
  json out = json::array();
  for (const grammar_detail& d : details) {
    json item = {{"range", range_json(d.range)}, {"userDescription", to_utf8(d.user_description)}};
    // The key is left out when there are no corrections, so a client must not expect it in each
    // detail.
    if (!d.corrections.empty()) item["corrections"] = strings_json(d.corrections);
    out.push_back(std::move(item));
  }
  return out;
}

json result_json(const checking_result& r) {
  switch (r.type) {
    case result_type::orthography:
      return {{"type", "orthography"},
              {"range", range_json(r.range)},
              {"orthography",
               {{"dominantScript", r.ortho.dominant_script},
                {"dominantLanguage", r.ortho.dominant_language}}}};
    case result_type::grammar:
      return {{"type", "grammar"},
              {"range", range_json(r.range)},
              {"details", details_json(r.details)}};
    // Spelling leaves the switch for the return below it, which also gives the function a result
    // for a value outside the listed cases.
    case result_type::spelling:
      break;
  }
  return {{"type", "spelling"}, {"range", range_json(r.range)}};
}

using method = std::function<json(VexSpellServerDelegate&, const json&)>;

// The keys are the method names on the wire. The table is built at the first call and then only
// read. Where a handler reads several fields inside one call, C++ does not fix their order, so
// with two bad fields either may be the one reported.
const std::map<std::string, method, std::less<>>& methods() {
  static const std::map<std::string, method, std::less<>> table = {
      {"findMisspelledWord",
       [](VexSpellServerDelegate& d, const json& q) {
         const sender client = sender_of(q);
         // This -1 goes out as wordCount unless the delegate writes a count.
         std::int64_t count = -1;
         const text_range r =
             d.find_misspelled_word(&client, from_utf8(text_field(q, "string")),
                                    text_field(q, "language"), &count, flag_field(q, "countOnly"));
         return json{{"range", range_json(r)}, {"wordCount", count}};
       }},
      {"suggestGuesses",
       [](VexSpellServerDelegate& d, const json& q) {
         const sender client = sender_of(q);
         return json{
             {"guesses", strings_json(d.suggest_guesses(&client, from_utf8(text_field(q, "word")),
                                                        text_field(q, "language")))}};
       }},
      {"didLearnWord",
       [](VexSpellServerDelegate& d, const json& q) {
         // This handler passes no sender, so a userWords field in the request is not even checked.
         d.did_learn_word(nullptr, from_utf8(text_field(q, "word")), text_field(q, "language"));
         return json::object();
       }},
      {"didForgetWord",
       [](VexSpellServerDelegate& d, const json& q) {
         d.did_forget_word(nullptr, from_utf8(text_field(q, "word")), text_field(q, "language"));
         return json::object();
       }},
      {"recordResponse",
       [](VexSpellServerDelegate& d, const json& q) {
         d.record_response(nullptr, number_field(q, "response"),
                           from_utf8(text_field(q, "correction")), from_utf8(text_field(q, "word")),
                           text_field(q, "language"));
         return json::object();
       }},
      {"suggestCompletions",
       [](VexSpellServerDelegate& d, const json& q) {
         return json{
             {"completions", strings_json(d.suggest_completions(nullptr, range_field(q, "range"),
                                                                from_utf8(text_field(q, "string")),
                                                                text_field(q, "language")))}};
       }},
      {"checkGrammar",
       [](VexSpellServerDelegate& d, const json& q) {
         std::vector<grammar_detail> details;
         const text_range r = d.check_grammar(nullptr, from_utf8(text_field(q, "string")),
                                              text_field(q, "language"), &details);
         json answer = {{"range", range_json(r)}};
         // The range is sent in any case; details join it only when its location shows that
         // something was found.
         if (r.location != not_found) answer["details"] = details_json(details);
         return answer;
       }},
      {"checkString",
       [](VexSpellServerDelegate& d, const json& q) {
         const sender client = sender_of(q);
         // Empty means the request gave no orthography, and the delegate then gets a null pointer.
         // An empty object {} still fills it, with both members left at their defaults.
         std::optional<orthography> ortho;
         if (q.contains("orthography") && !q["orthography"].is_null()) {
           const json& o = q["orthography"];
           if (!o.is_object())
             throw bad_request("bad_field", "field \"orthography\" must be an object");
           ortho.emplace();
           if (o.contains("dominantScript") && !o["dominantScript"].is_null())
             ortho->dominant_script = text_field(o, "dominantScript");
           if (o.contains("dominantLanguage") && !o["dominantLanguage"].is_null())
             ortho->dominant_language = text_field(o, "dominantLanguage");
         }
         // Options travel on as JSON text without a type check. An absent field becomes {}, but an
         // explicit null becomes the text null.
         const std::string options = q.contains("options") ? q["options"].dump() : "{}";
         std::int64_t count = -1;
         const auto results = d.check_string(&client, from_utf8(text_field(q, "string")),
                                             number_field(q, "offset", 0), number_field(q, "types"),
                                             options, ortho ? &*ortho : nullptr, &count);
         json list = json::array();
         for (const checking_result& r : results) list.push_back(result_json(r));
         return json{{"results", std::move(list)}, {"wordCount", count}};
       }},
  };
  return table;
}

}  // namespace

std::string error_answer(std::string_view code, std::string_view message, std::string_view id) {
  json answer = {{"error", {{"code", code}, {"message", message}}}};
  // The id is parsed again so that it goes out as the JSON value it was, not as a quoted string.
  // Text that is not JSON would throw here.
  if (!id.empty()) answer["id"] = json::parse(id);
  // Indent -1 keeps the answer on one line, and line feeds inside strings are escaped, as a line
  // protocol needs. Messages can quote bytes of the request; replace swaps invalid UTF-8 for
  // U+FFFD where the default handler would throw.
  return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Only bad_request and JSON exceptions become error answers; any other exception from a handler
// reaches the caller.
std::string answer_request(VexSpellServerDelegate& delegate, std::string_view line) {
  json request;
  try {
    request = json::parse(line);
  } catch (const json::exception& e) {
    // Nothing was parsed, so there is no id to send back.
    return error_answer("malformed", std::string("not a JSON object: ") + e.what());
  }
  if (!request.is_object()) return error_answer("malformed", "not a JSON object");
  // Kept as JSON text so that an id of any type can be echoed. Empty text means no id: the id ""
  // is dumped as two quotation marks and the id null as null, so both are still returned.
  const std::string id = request.contains("id") ? request["id"].dump() : std::string();
  try {
    // Read inside the try block so that a missing or wrongly typed method is answered with the id
    // too.
    const std::string name = text_field(request, "method");
    const auto it = methods().find(name);
    if (it == methods().end())
      return error_answer("unknown_method", "unknown method \"" + name + "\"", id);
    json answer = {{"result", it->second(delegate, request)}};
    if (!id.empty()) answer["id"] = request["id"];
    return answer.dump(-1, ' ', false, json::error_handler_t::replace);
  } catch (const bad_request& e) {
    return error_answer(e.code, e.what(), id);
  } catch (const json::exception& e) {
    return error_answer("bad_field", e.what(), id);
  }
}

}  // namespace VexOSX
