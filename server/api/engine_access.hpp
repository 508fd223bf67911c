#pragma once
// How endpoints reach the engine: waiting for its start-up, and the settings start-up ran with.
#include "server/core/engine_startup.hpp"

namespace VexStr {

// Waits without a limit for engine start-up and rethrows its failure; then raises
// std::runtime_error "call lxt::init first" when the engine has not been started.
void wait_for_engine();

// The proofing settings of the current start-up; defaults when there is none.
proofing_settings engine_settings_in_use();

}  // namespace VexStr
