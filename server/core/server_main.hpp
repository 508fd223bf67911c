#pragma once
// The process entry of the proofing server: signals and the stop, socket activation or
// console mode, the settings, engine start-up, the servers and the orderly end.
#include <vector>

#include "server/core/app_components.hpp"
#include "server/core/engine_startup.hpp"

namespace VexStr {

// What the program plugs into the core: the engine and the API controllers.
struct server_options {
  engine_bodies engine;
  controller_factory controllers;
};

// 0 after an orderly stop or a failure before the settings are read, 1 after a later
// start-up failure.
int server_main(const server_options& options);

// Fills the list with the descriptors the service manager handed over under the name;
// true when there were any. Never throws.
bool activate_socket(const char* name, std::vector<int>& descriptors);

void on_terminate(int signal_number);
void on_interrupt(int signal_number);
// Sets the stop flag and stops every server.
void stop_all();
void destroy_environment();
// Waits for engine start-up without a limit and releases the engine.
void stop_engine();

}  // namespace VexStr
