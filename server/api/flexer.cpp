/*
 * Answers an inflection request with the paradigms of the lemmas a form can belong to. A request
 * is first checked and decoded without the engine, so bad input is refused early; then the handler
 * waits for the engine, finds the language and takes a grammar checker from the pool or creates
 * one. The checker's collection yields raw lemma arrays, which kept_lemmas merges, and the
 * paradigm writer turns the result into XML or JSON. The collection belongs to the checker, so the
 * checker has to live until the answer is written.
 */
#include "server/api/flexer.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "server/api/engine_access.hpp"
#include "server/api/form.hpp"
#include "server/api/language.hpp"
#include "server/api/request_progress.hpp"
#include "server/core/component_registry.hpp"
#include "server/core/engine_objects.hpp"
#include "server/core/garbage_collector.hpp"
#include "server/core/listeners.hpp"
#include "server/core/request_log.hpp"
#include "vantil/sgml.hpp"

namespace VexStr::Flexer {

namespace {

http::json describe() {
  // The form in the example is split into two literals because a hex escape takes in as many hex
  // digits as follow: written in one piece, the "e" would become part of \xa1.
  const auto example = [](const char* output) {
    return http::json{{"value",
                       {{"language", "sl"},
                        {"form",
                         "hi\xc5\xa1"
                         "e"},
                        {"output", output}}}};
  };
  return {{"summary", "Get word or phrase in all forms"},
          {"requestBody",
           {{"content",
             {{"application/x-www-form-urlencoded",
               {{"schema", {{"type", "string"}}},
                {"examples", {{"Example 1", example("xml")}, {"Example 2", example("json")}}}}}}}}},
          {"responses",
           {{"200",
             {{"description", "OK"},
              {"content", {{"application/xml", {{"schema", {{"type", "string"}}}}}}}}}}}};
}

// The charset parameter of the answer's content type.
const char* charset_label(vantil::charset_id id) {
  switch (id) {
    case vantil::charset_id::ascii:
      return "us-ascii";
    case vantil::charset_id::utf7:
      return "utf-7";
    case vantil::charset_id::utf16le:
      return "utf-16le";
    case vantil::charset_id::utf32le:
      return "utf-32le";
    case vantil::charset_id::cp1250:
      return "windows-1250";
    case vantil::charset_id::cp1251:
      return "windows-1251";
    case vantil::charset_id::cp1252:
      return "windows-1252";
    default:
      return "utf-8";
  }
}

// A missing field means XML. "xml" is matched exactly while "json" is matched in any case, so
// "JSON" is accepted and "XML" gets status 400.
paradigm_format read_output(const std::string* output) {
  if (!output || *output == "xml") return paradigm_format::xml;
  if (keyword_equals(output, "json")) return paradigm_format::json;
  throw http::error(400, "Invalid \"output\" parameter");
}

std::vector<lemma_meanings> find_lemmas(PrZbirka0& collection, const std::u16string& form) {
  std::string text;
  // The collection is asked with SGML text, so the UTF-16 form is converted first.
  vantil::utf16_to_sgml_append(text, form.data(), form.size());
  std::vector<std::int32_t> entries(max_lemmas), offsets(max_lemmas), counts(max_lemmas);
  std::vector<std::uint32_t> codes(max_meaning_codes);
  const int n = collection.PhraseEntries(text.c_str(), entries.data(), max_lemmas, offsets.data(),
                                         counts.data(), codes.data(), max_meaning_codes);
  // A negative result is a failure, whereas 0 just means that no lemma has this form and leads to
  // an empty answer.
  if (n < 0) throw std::runtime_error("failed to get lemmas by form");
  return kept_lemmas(entries.data(), offsets.data(), counts.data(), codes.data(),
                     std::min(n, max_lemmas), max_meaning_codes);
}

}  // namespace

std::vector<lemma_meanings> kept_lemmas(const std::int32_t* entries, const std::int32_t* offsets,
                                        const std::int32_t* counts, const std::uint32_t* codes,
                                        int count, int code_count) {
  std::vector<lemma_meanings> kept;
  for (int i = 0; i < count; ++i) {
    // A lemma found again adds the meanings it did not have yet.
    auto it = std::find_if(kept.begin(), kept.end(),
                           [&](const lemma_meanings& l) { return l.code == entries[i]; });
    // The reference is good for this round only, since a later emplace_back may move the elements.
    lemma_meanings& l = it != kept.end() ? *it : kept.emplace_back();
    l.code = entries[i];
    // Negative offsets and counts are taken as 0 and the end is cut at code_count, so no index
    // leaves the code array. With 8192 codes, offset 8190 and count 5 give the range 8190 to 8192,
    // which is two codes.
    const long start = std::max(0, offsets[i]);
    const long end = std::min<long>(start + std::max(0, counts[i]), code_count);
    for (long k = start; k < end; ++k)
      if (std::find(l.meanings.begin(), l.meanings.end(), codes[k]) == l.meanings.end())
        l.meanings.push_back(codes[k]);
  }
  return kept;
}

ApiController::ApiController(std::shared_ptr<http::object_mapper> mapper)
    : api_controller(std::move(mapper), "flexer/v1/") {
  // The handler captures this, so the controller has to outlive the registered endpoint.
  add_endpoint("POST", "inflect", describe(),
               [this](const http::request& r, http::exchange& x) { return postInflect(r, x); });
}

http::response ApiController::postInflect(const http::request& r, http::exchange& x) {
  // The content type and the body size are checked before the body is split into fields, so an
  // oversized body costs no parsing.
  const vantil::charset_id charset = get_form_charset(r);
  if (r.body.size() > max_inflect_body) throw http::error(413, "Payload Too Large");
  const form_fields form(r.body);
  log_request(r);
  get_component<garbage_collector>()->ping();
  HTTPProgress<unsigned long> progress(&process_progress(), processing_interval, r, x);

  const std::string* language = form.find("language");
  if (!language) throw http::error(400, "Missing \"language\" parameter");
  const language_id id = language_of_tag(*language);
  const std::string* form_text = form.find("form");
  if (!form_text) throw http::error(400, "Missing \"form\" parameter");
  // Field values are stored as sent. Decoding the escapes gives bytes in the form's charset, and
  // only the conversion after it gives characters: in windows-1250, "hi%9Ao" becomes the byte 9A
  // between "hi" and "o", then U+0161.
  const std::string decoded = url_decode(*form_text);
  const std::u16string word =
      vantil::charset_encoder<char, char16_t>(charset).convert(decoded.data(), decoded.size());
  // Read before the wait below, so a wrong value is refused without waiting for the engine.
  const paradigm_format format = read_output(form.find("output"));

  try {
    // Has to come before the language lookup, which needs the loaded languages; a failed start-up
    // is rethrown here.
    wait_for_engine();
    const lxt::language_entry* entry = lxt::find_language(id, id);
    const std::ptrdiff_t index = loaded_language_index(entry);
    if (index < 0) throw http::error(400, "Unsupported language");
    // The wait may have been long, so a cancelled request stops here, before a checker is taken or
    // created; the handler at the end turns this into status 503.
    if (progress.cancel()) throw vantil::user_cancelled();

    // Never given back: the checker is only borrowed for its collection.
    std::unique_ptr<lxt::gram_checker> checker =
        get_component<gram_checker_pools>()->at(index).pop(pool_key);
    // The pool had no checker to lend, so one is created for this request; a failure gives status
    // 500 with this prefix.
    if (!checker)
      checker = or_fail("Failed to create grammar-checker: ",
                        [&] { return std::make_unique<lxt::gram_checker>(*entry); });
    PrZbirka0& collection = *checker->collection(0);
    const std::vector<lemma_meanings> lemmas = find_lemmas(collection, word);
    // JSON is UTF-8 whatever the form's charset.
    const vantil::charset_id answer_charset =
        format == paradigm_format::json ? vantil::charset_id::utf8 : charset;
    http::response answer;
    // The label names the same charset that write_document gets, so header and body agree.
    answer.headers.add(
        "Content-Type",
        std::string(format == paradigm_format::json ? "application/json" : "application/xml") +
            "; charset=" + charset_label(answer_charset));
    answer.body = write_document(collection, format, lemmas, answer_charset);
    return answer;
  } catch (const vantil::user_cancelled&) {
    // Only a cancellation is translated; HTTP errors raised inside the block pass through with
    // their own status.
    throw http::error(503, "Service Unavailable");
  }
}

}  // namespace VexStr::Flexer
