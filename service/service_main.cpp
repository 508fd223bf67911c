/*
 * Runs the service from start-up to exit status. The engine is started with the settings read, and
 * once it is ready its languages are registered and get their pool records; the server then runs
 * with the delegate until it returns. The normal end and a failure tear down in the same order:
 * server, delegate, pooled checkers, engine.
 */
#include "service/service_main.hpp"

#include <memory>
#include <optional>
#include <shared_mutex>
#include <stdexcept>

#include "engine/pipeline/front.hpp"
#include "platx/spell_server.hpp"
#include "server/api/language.hpp"
#include "server/core/engine_link.hpp"
#include "server/core/engine_startup.hpp"
#include "server/core/settings.hpp"
#include "service/delegate.hpp"
#include "service/language_pools.hpp"
#include "service/spell_server.hpp"
#include "service/text.hpp"
#include "vantil/strings.hpp"

namespace VexOSX {
namespace {

inline constexpr const char* vendor = "Veskal";

// Waits for start-up without a limit and releases the engine. Pooled objects hold the
// engine (its release waits for them), so they go first.
void stop_engine() {
  garbage_collector::release_all();
  // The global pointer is cleared while this copy still holds the engine, so the reset below drops
  // a reference that current_engine() no longer hands out.
  std::shared_ptr<VexStr::engine_startup> engine = VexStr::current_engine();
  VexStr::set_current_engine(nullptr);
  engine.reset();
}

void register_languages(spell_server& server) {
  std::size_t registered = 0;
  std::shared_lock lock(lxt::engine_mutex);
  if (lxt::init_count == 0) throw std::runtime_error("call lxt::init first");
  for (const lxt::language_entry& entry : lxt::loaded_languages) {
    const std::uint16_t primary = VexStr::primary_language(entry.language1);
    const char* tag = VexStr::language_tag_of(primary);
    // A language the tag map cannot name is not offered.
    if (!tag) continue;
    if (!server.register_language(tag, vendor)) {
      log_handle().error(std::string("Failed to register ") + tag);
      continue;
    }
    // Reached only after a successful registration, so a refused language gets no record. If two
    // registered entries share a primary identifier, the later one replaces the pointer.
    all_language_pools()[primary].entry = &entry;
    ++registered;
    log_handle().info(std::string("Registered ") + tag);
  }
  if (registered == 0) throw std::runtime_error("No languages registered");
}

}  // namespace

int service_main() {
  std::optional<spell_server> server;
  std::optional<VexSpellServerDelegate> delegate;
  try {
    spell_server::block_stop_signals();
    // Built before the collector so that it is destroyed after it: static objects go in reverse
    // order, and the collector's callback walks this map.
    all_language_pools();
    the_garbage_collector();

    VexStr::proofing_settings settings;
    VexStr::read_proofing_settings(settings);
    VexStr::set_current_engine(
        std::make_shared<VexStr::engine_startup>(std::move(settings), VexStr::lxt_engine()));
    // From the system file only, as the server reads it.
    VexStr::read_rule_description_prefix();
    rule_description_prefix = VexStr::rule_description_prefix;

    delegate.emplace();
    server.emplace(platx::spell::socket_path());
    VexStr::current_engine()->wait_ready();
    register_languages(*server);

    server->set_delegate(&*delegate);
    server->run();
    // The server holds a pointer to the delegate, so it goes first. Left to the end of the scope,
    // the delegate, declared later, would be destroyed before it.
    server.reset();
    delegate.reset();
    stop_engine();
    return 0;
  } catch (const std::exception& e) {
    server.reset();
    delegate.reset();
    stop_engine();
    std::string text;
    vantil::get_exception_text(text, e);
    log_handle().error(text);
    return 1;
  }
}

}  // namespace VexOSX
