#pragma once
// How endpoints reach the engine: waiting for its start-up, and the settings start-up ran with.
#include <cstddef>
#include <memory>
#include <string>

#include "engine/pipeline/front.hpp"
#include "server/core/engine_startup.hpp"
#include "server/core/http.hpp"
#include "vantil/progress.hpp"
#include "vantil/strings.hpp"

namespace VexStr {

// Waits without a limit for engine start-up and rethrows its failure; then raises
// std::runtime_error "call lxt::init first" when the engine has not been started.
void wait_for_engine();

// The proofing settings of the current start-up; defaults when there is none.
proofing_settings engine_settings_in_use();

// The position of a loaded language in the engine's table; -1 for none.
std::ptrdiff_t loaded_language_index(const lxt::language_entry* entry);

// A spell checker on the engine's dictionary folder.
std::unique_ptr<lxt::spell_checker> make_spell_checker(const lxt::language_entry& entry);

// The exception's text with the texts of the exceptions nested in it.
std::string exception_text(const std::exception& e);

// Runs f; a failure other than a cancellation or an HTTP error ends the request with status 500
// and the prefix before the failure's text.
template <class F>
auto or_fail(const char* prefix, F&& f) {
  try {
    return f();
  } catch (const vantil::user_cancelled&) {
    throw;
  } catch (const http::error&) {
    throw;
  } catch (const std::exception& e) {
    throw http::error(500, prefix + exception_text(e));
  }
}

}  // namespace VexStr
