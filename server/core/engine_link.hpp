#pragma once
// The proofing engine as the server starts and stops it: start-up runs the engine's `init`
// on the server's start-up thread with a handle filled from the proofing settings and
// installs the handle; the stop retires it, which releases the engine.
#include <memory>

#include "engine/pipeline/front.hpp"
#include "server/core/engine_startup.hpp"
#include "server/core/settings.hpp"

namespace VexStr {

// The engine's start-up record for these settings.
std::unique_ptr<lxt::init_handle> engine_init_handle(const proofing_settings& settings);

// The start and stop bodies of the engine for server_options.
engine_bodies lxt_engine();

}  // namespace VexStr
