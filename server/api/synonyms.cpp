// The synonyms endpoint: the synonym sets of a word from a pooled thesaurus, or the relay of
// other languages to the upstream server.

#include "engine/pipeline/front.hpp"
#include "server/api/controller.hpp"
#include "server/api/dto.hpp"
#include "server/api/engine_access.hpp"
#include "server/api/form.hpp"
#include "server/api/language.hpp"
#include "server/api/request_progress.hpp"
#include "server/api/upstream.hpp"
#include "server/core/component_registry.hpp"
#include "server/core/engine_objects.hpp"
#include "server/core/garbage_collector.hpp"
#include "server/core/listeners.hpp"
#include "server/core/request_log.hpp"
#include "vantil/charset.hpp"
#include "vantil/http/url.hpp"
#include "vantil/strings.hpp"

namespace VexStr {

namespace DTO = RivivoroZodo::DTO;

// Codes outside the table give an empty string, never null, so the caller can always build a
// u16string from the result. Code 4, for example, ends up as the term "()" in an answer.
const char16_t* synonym_category_name(std::uint32_t category) {
  static const std::pair<std::uint32_t, const char16_t*> names[] = {
      {0, u"samostalnik"},   {1, u"pridevnik"},       {2, u"glagol"},          {3, u"drugo"},
      {64, u"Protipomenka"}, {65, u"Sorodne besede"}, {66, u"Podobni izrazi"}, {128, u"sopomenka"},
      {129, u"Sopomenka"},   {130, u"protipomenka"},  {131, u"Sopomenka"},     {132, u"Sopomenka"},
      {133, u"Sopomenka"},   {134, u"Sopomenka"},     {135, u"Sopomenka"},     {136, u"Sopomenka"},
      {137, u"Sopomenka"}};
  for (const auto& [code, name] : names)
    if (code == category) return name;
  return u"";
}

namespace {

// Each thread keeps its own encoder, which is reused between calls without any locking.
std::string utf8(const std::u16string& text) {
  thread_local vantil::charset_encoder<char16_t, char> encoder(vantil::charset_id::utf8);
  return encoder.convert(text.data(), text.size());
}

// A path or query component of the upstream request: decoded as the client sent it, then
// encoded again, so that it can only ever be one component.
std::string upstream_component(std::string_view raw) {
  // "a%2F..%2Fb" is decoded to "a/../b" and encoded back to "a%2F..%2Fb", so its slashes never
  // become separators in the upstream path.
  const std::string decoded = url_decode(raw);
  std::string out;
  vantil::append_url_encoded(out, decoded.data(), decoded.size());
  return out;
}

// The value of a query parameter, or null.
std::optional<std::string> query_value(std::string_view query, std::string_view name) {
  const form_fields fields(query);
  const std::string* value = fields.find(name);
  // The value is copied because the parsed fields live only until this function returns.
  return value ? std::optional<std::string>(*value) : std::nullopt;
}

}  // namespace

namespace RivivoroZodo {

// Answers from the engine when the language is loaded and otherwise relays the request upstream.
// The tag is checked before either way is chosen, so an ill-formed one reaches neither the engine
// nor the upstream server.
http::response ApiController::getSynonyms(const http::request& r, http::exchange& x) {
  const auto language_at = r.path_parameters.find("language");
  if (language_at == r.path_parameters.end())
    throw http::error(400, "Missing PATH parameter 'language'");
  const auto term_at = r.path_parameters.find("term");
  if (term_at == r.path_parameters.end()) throw http::error(400, "Missing PATH parameter 'term'");
  const std::string& language = language_at->second;
  const std::string& term = term_at->second;
  log_request(r);
  const std::string tag = url_decode(language);
  // The check is made on the decoded tag: "de%3Fx%3D1" is judged as "de?x=1" and refused.
  if (!well_formed_language_tag(tag)) throw http::error(400, "Invalid \"language\" parameter");
  const language_id id = language_of_tag(tag);
  get_component<garbage_collector>()->ping();
  // Its parent is the process-wide progress, so a server stop also ends this request. The relay
  // and the loop over the meanings below both use it.
  HTTPProgress<unsigned long> progress(&process_progress(), processing_interval, r, x);
  // A cancellation thrown anywhere in this block, be it in the relay or in the loop over the
  // meanings, leaves as a 503.
  try {
    wait_for_engine();
    const lxt::language_entry* entry = lxt::find_language(id, id);
    const std::ptrdiff_t index = loaded_language_index(entry);
    // A negative index means that the engine has not loaded the language, so there is no pool to
    // take a thesaurus from.
    if (index < 0) {
      std::string path =
          "synonyms/" + upstream_component(language) + "/" + upstream_component(term);
      const auto before = query_value(r.query(), "before");
      const auto after = query_value(r.query(), "after");
      if (before) path += "?before=" + upstream_component(*before);
      // The parameters go out in a fixed order whatever the client's was: "?after=b&before=a"
      // becomes "?before=a&after=b". When "before" is absent, "after" has to open the query
      // itself.
      if (after) path += (before ? "&after=" : "?after=") + upstream_component(*after);
      return forward_upstream_response(
          upstream_get(path, &progress, *get_component<upstream_pool>()));
    }

    auto& pool = get_component<thesaurus_pools>()->at(index);
    // While a request uses a thesaurus it is out of the pool, so no two requests share one. An
    // empty pool gives null, and a new object is made.
    std::unique_ptr<lxt::thesaurus> thesaurus = pool.pop(pool_key);
    if (!thesaurus) {
      try {
        // Held, the handle keeps start-up and release out, so the folder stays as read.
        lxt::engine_handle engine = lxt::engine_handle::acquire();
        const std::string folder = lxt::dictionary_folder;
        thesaurus = std::make_unique<lxt::thesaurus>(entry->id, std::move(engine), folder);
      } catch (const std::exception& e) {
        std::string text;
        vantil::get_exception_text(text, e);
        // The cause is added to the message, so the client sees why the thesaurus could not be
        // created.
        throw http::error(500, "Failed to create thesaurus: " + text);
      }
    }
    const std::string word = url_decode(term);
    std::u16string word16 = vantil::charset_encoder<char, char16_t>(vantil::charset_id::utf8)
                                .convert(word.data(), word.size());
    // The word ends at the first NUL character; without one, find returns npos and the whole text
    // is kept.
    thesaurus->word = word16.substr(0, word16.find(u'\0'));
    thesaurus->get_synonyms();
    // The meanings are taken out so that the thesaurus can go back to the pool before the answer
    // is built, which frees it early for another request. If the lookup throws, the object is
    // destroyed instead of being pooled.
    const std::vector<lxt::synonym_meaning> meanings = std::move(thesaurus->meanings);
    thesaurus->meanings.clear();
    pool.push(pool_key, std::move(thesaurus));

    DTO::SynonymsResult result;
    // Set even when there are no meanings, so a word without synonyms is answered with an empty
    // list and status 200.
    result.synsets.emplace();
    result.dataSource = DTO::DataSource();
    for (const lxt::synonym_meaning& m : meanings) {
      // Polled once per meaning, which also gives the progress its chance to send an interim
      // answer.
      if (progress.cancel()) throw vantil::user_cancelled();
      DTO::SynSet set;
      set.terms.emplace();
      // The order of the terms is fixed: the category in parentheses, the headword, then the
      // synonyms, for example "(pridevnik)", "brhek", "čeden".
      set.terms->push_back(DTO::Term{"(" + utf8(synonym_category_name(m.category)) + ")"});
      set.terms->push_back(DTO::Term{utf8(m.headword)});
      for (const std::u16string& t : m.terms) set.terms->push_back(DTO::Term{utf8(t)});
      result.synsets->push_back(std::move(set));
    }
    return json_answer(200, DTO::to_json(result));
  } catch (const vantil::user_cancelled&) {
    throw http::error(503, "Service Unavailable");
  }
}

}  // namespace RivivoroZodo

}  // namespace VexStr
