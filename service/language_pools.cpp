/*
 * Reuses engine checkers between requests instead of building one each time. A language name
 * becomes a primary identifier, which finds a record in one shared map, and a lending function
 * pops an idle checker from that record or builds one. The guard it returns pushes the checker
 * back when its scope ends, and the collector empties the same pools.
 */
#include "service/language_pools.hpp"

#include "server/api/engine_access.hpp"
#include "server/api/language.hpp"
#include "server/core/engine_startup.hpp"

namespace VexOSX {

language_pools_map& all_language_pools() {
  static language_pools_map map;
  return map;
}

std::uint16_t primary_language_of(std::string_view language) {
  return VexStr::primary_language(VexStr::language_of_tag(language));
}

language_pools* find_exact_language_pools(std::string_view language) {
  language_pools_map& map = all_language_pools();
  const auto it = map.find(primary_language_of(language));
  return it == map.end() ? nullptr : &it->second;
}

language_pools* find_language_pools(std::string_view language) {
  if (language_pools* own = find_exact_language_pools(language)) return own;
  language_pools_map& map = all_language_pools();
  // The map is ordered by identifier, so the fallback is the record with the lowest number,
  // whatever the order of registration: with keys 9 and 36 it is 9.
  return map.empty() ? nullptr : &map.begin()->second;
}

lent<lxt::spell_checker> lend_spell_checker(language_pools& record) {
  std::unique_ptr<lxt::spell_checker> object = record.spell_checkers.pop(pool_key);
  // An empty pool gives null; building then reads the record's entry, which must be set by that
  // time.
  if (!object) object = VexStr::make_spell_checker(*record.entry);
  return lent<lxt::spell_checker>(record.spell_checkers, std::move(object));
}

lent<lxt::gram_checker> lend_gram_checker(language_pools& record) {
  std::unique_ptr<lxt::gram_checker> object = record.gram_checkers.pop(pool_key);
  // Only a newly built checker gets the provider settings; a pooled one is lent as it came back.
  if (!object) {
    object = std::make_unique<lxt::gram_checker>(*record.entry);
    // The AI step runs with the provider of the proofing settings, as in the server.
    if (const std::shared_ptr<VexStr::engine_startup> engine = VexStr::current_engine()) {
      object->ai_provider = static_cast<int>(engine->settings().ai_provider);
      object->ai_model = engine->settings().ai_model;
      object->ai_key = engine->settings().ai_key;
    }
  }
  return lent<lxt::gram_checker>(record.gram_checkers, std::move(object));
}

garbage_collector::garbage_collector()
    : VexStr::garbage_collector(&release_all, server_idle_interval) {}

void garbage_collector::release_all() {
  for (auto& [language, record] : all_language_pools()) {
    record.spell_checkers.clear();
    record.gram_checkers.clear();
  }
}

garbage_collector& the_garbage_collector() {
  static garbage_collector collector;
  return collector;
}

}  // namespace VexOSX
