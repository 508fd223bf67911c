/*
 * Builds the list of languages offered to clients by joining the upstream server's answer with the
 * languages loaded in the engine, and keeps the result in one process-wide cache. A request first
 * looks for a valid list under the cache's lock, builds a new one with that lock released, then
 * locks again to store it. Callers share the stored list through a pointer to const, so a later
 * refresh replaces the pointer and leaves lists already handed out unchanged.
 */
#include "server/api/languages.hpp"

#include <shared_mutex>

#include "engine/pipeline/front.hpp"
#include "server/api/catalogue.hpp"
#include "server/api/engine_access.hpp"
#include "server/api/upstream.hpp"
#include "server/core/component_registry.hpp"
#include "server/core/json_mapping.hpp"

namespace VexStr {

namespace DTO = RivivoroZodo::DTO;

languages_cache& the_languages_cache() {
  static languages_cache cache;
  return cache;
}

void add_engine_languages(language_list& list, language_id request_language) {
  std::vector<language_id> engine_languages;
  {
    // Only the ids are copied under the engine's lock; the comparing and naming below run without
    // it.
    std::shared_lock lock(lxt::engine_mutex);
    for (const lxt::language_entry& e : lxt::loaded_languages)
      engine_languages.push_back(e.language1);
  }
  for (const language_id id : engine_languages) {
    bool listed = false;
    for (const DTO::Language& l : list)
      if (l.longCode && language_of_tag(*l.longCode) == id) listed = true;
    if (listed) continue;
    const char* tag = language_tag_of(id);
    if (!tag) continue;
    const std::string long_code = tag;
    DTO::Language entry;
    entry.name = to_utf8(find_language_name(request_language, lxt::language_name_index(id)));
    // "sl-SI" gives the code "sl"; a tag without a hyphen is kept whole, since find then returns
    // npos.
    entry.code = long_code.substr(0, long_code.find('-'));
    entry.longCode = long_code;
    list.push_back(std::move(entry));
  }
}

std::shared_ptr<const language_list> current_languages(const http::request& r) {
  using namespace std::chrono;
  languages_cache& cache = the_languages_cache();
  const std::int64_t now =
      duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  {
    std::lock_guard lock(cache.mutex);
    if (cache.list && now < cache.expiry_us) return cache.list;
  }

  auto fresh = std::make_shared<language_list>();
  // Without an upstream answer the list starts empty and holds the engine's languages alone.
  if (auto answer = upstream_get("languages", nullptr, *get_component<upstream_pool>()))
    *fresh = DTO::language_list_from_json(http::object_mapper().read(read_body(*answer)));
  wait_for_engine();
  add_engine_languages(*fresh, get_request_language(r));

  std::lock_guard lock(cache.mutex);
  // Another request may have refreshed meanwhile; the lists agree, the first one stays.
  if (!(cache.list && now < cache.expiry_us)) {
    cache.list = std::move(fresh);
    // The lifetime counts from the time read on entry, before the upstream request, not from the
    // moment of storing.
    cache.expiry_us = now + duration_cast<microseconds>(languages_lifetime).count();
  }
  return cache.list;
}

}  // namespace VexStr
