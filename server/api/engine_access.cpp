/*
 * Small helpers between request handlers and the engine; they take the shared pointer, lock or
 * handle they need themselves.
 */
#include "server/api/engine_access.hpp"

#include <shared_mutex>

namespace VexStr {

void wait_for_engine() {
  // The local pointer keeps the start-up object alive through the wait, even if another becomes
  // current meanwhile.
  if (std::shared_ptr<engine_startup> engine = current_engine()) engine->wait_ready();
  lxt::check_initialized();
}

proofing_settings engine_settings_in_use() {
  std::shared_ptr<engine_startup> engine = current_engine();
  return engine ? engine->settings() : proofing_settings{};
}

std::ptrdiff_t loaded_language_index(const lxt::language_entry* entry) {
  if (!entry) return -1;
  std::shared_lock lock(lxt::engine_mutex);
  // The subtraction is only defined for an entry inside loaded_languages; the lock keeps the table
  // from changing under it.
  return entry - lxt::loaded_languages.data();
}

std::unique_ptr<lxt::spell_checker> make_spell_checker(const lxt::language_entry& entry) {
  // Held, the handle keeps start-up and release out, so the folder stays as read.
  lxt::engine_handle engine = lxt::engine_handle::acquire();
  // Copied before the handle is moved away in the next statement.
  const std::string folder = lxt::dictionary_folder;
  return std::make_unique<lxt::spell_checker>(entry.id, std::move(engine), folder);
}

std::string exception_text(const std::exception& e) {
  std::string text;
  vantil::get_exception_text(text, e);
  return text;
}

}  // namespace VexStr
