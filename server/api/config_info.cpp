// The configuration-info endpoint: the local rule list with its texts and categories, and
// the relay of other languages to the upstream server with a cache of its answers.
#include "engine/pipeline/front.hpp"
#include "engine/frame/error_catalogue.hpp"
#include "server/api/config_info.hpp"
#include "server/api/catalogue.hpp"
#include "server/api/controller.hpp"
#include "server/api/dto.hpp"
#include "server/api/engine_access.hpp"
#include "server/api/expiring_cache.hpp"
#include "server/api/form.hpp"
#include "server/api/request_progress.hpp"
#include "server/api/upstream.hpp"
#include "server/core/component_registry.hpp"
#include "server/core/listeners.hpp"
#include "server/core/request_log.hpp"

namespace VexStr {

namespace DTO = RivivoroZodo::DTO;

// The static is built on the first call and then shared by every request of the process; the
// language has concurrent first calls wait for that one construction.
expiring_cache<http::response>& config_info_cache() {
  static expiring_cache<http::response> cache(config_info_cache_capacity, config_info_lifetime);
  return cache;
}

DTO::ConfigInfo local_config_info(language_id request_language,
                                  vantil::progress<unsigned long>& progress) {
  DTO::ConfigInfo info;
  info.software = DTO::SoftwareInfo();
  info.parameter = DTO::ConfigInfoParameters{10000};
  info.rules.emplace();
  // The table mixes kinds with markers: supported_group_end is skipped and 0 ends the walk, so
  // both tests come before kind serves as an index or as part of a rule id.
  for (const std::int32_t kind : SupportedErrorKinds) {
    if (kind == supported_group_end) continue;
    if (kind == 0) break;
    // Asked once per kind. The exception drops the partial list, and postConfigInfo turns it into
    // a 503.
    if (progress.cancel()) throw vantil::user_cancelled();
    const auto& [name, description] = find_rule_text(request_language, kind);
    const std::int32_t category = ErrorKindCategories[static_cast<std::size_t>(kind)];
    DTO::ConfigInfoRule rule;
    rule.ruleId = rule_id(static_cast<std::uint32_t>(kind));
    rule.description = to_utf8(name, true);
    rule.x_message = to_utf8(description, true);
    rule.x_enabledByDefault = DefaultDisabledKinds[static_cast<std::size_t>(kind)] == 0;
    rule.locQualityIssueType = "grammar";
    rule.categoryId = category_id(static_cast<std::uint32_t>(category));
    rule.categoryName = to_utf8(find_category_name(request_language, category));
    info.rules->push_back(std::move(rule));
  }
  // Spelling has no entry in the kind table, so its rule is appended by hand, last. x_message
  // stays unset, which leaves "x-message" out of the JSON.
  DTO::ConfigInfoRule spelling;
  spelling.ruleId = spelling_rule_id;
  spelling.description = to_utf8(find_message_text(request_language, spelling_rule_text), true);
  spelling.x_enabledByDefault = true;
  spelling.locQualityIssueType = "misspelling";
  spelling.categoryId = spelling_category_id;
  spelling.categoryName = to_utf8(find_message_text(request_language, spelling_category_text));
  info.rules->push_back(std::move(spelling));
  return info;
}

namespace RivivoroZodo {

http::response ApiController::postConfigInfo(const http::request& r, http::exchange& x) {
  get_form_charset(r);
  const form_fields form(r.body);
  log_request(r);
  const std::string* language = form.find("language");
  if (!language) throw http::error(400, "Missing \"language\" parameter");
  // The value keys the relay cache and goes upstream: only a tag is taken.
  if (!well_formed_language_tag(*language))
    throw http::error(400, "Invalid \"language\" parameter");
  const language_id id = language_of_tag(*language);

  HTTPProgress<unsigned long> progress(&process_progress(), processing_interval, r, x);
  try {
    wait_for_engine();
    if (!lxt::find_language(id, id)) {
      // Taken before the relay and used again in store, so an entry's lifetime counts from the
      // lookup and not from the arrival of the upstream answer.
      const std::int64_t now = system_now_us();
      if (auto cached = config_info_cache().find(*language, now)) return *cached;
      auto relayed = std::make_shared<const http::response>(forward_upstream_response(
          upstream_post("configinfo", r.body, &progress, *get_component<upstream_pool>())));
      // The key is the tag as sent: "de" and "de-DE" have entries of their own, while other form
      // fields do not count. An error status is kept like a success, but an exception from the
      // relay skips this line and stores nothing.
      config_info_cache().store(*language, relayed, now);
      return *relayed;
    }
    // Reached only for languages the engine knows. The exception is not caught below, so it leaves
    // this method as it is.
    if (primary_language(id) != 0x24)
      throw std::invalid_argument("rule list not available for unknown language");
    // The form's language chose this list; the language of its texts comes separately from the
    // request through get_request_language.
    return json_answer(200, DTO::to_json(local_config_info(get_request_language(r), progress)));
  } catch (const vantil::user_cancelled&) {
    throw http::error(503, "Service Unavailable");
  }
}

}  // namespace RivivoroZodo

}  // namespace VexStr
