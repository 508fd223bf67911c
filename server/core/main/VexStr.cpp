/*
 * Starts the server with the engine and API controllers chosen here; server_main's result becomes
 * the exit status.
 */
#include "server/api/controller.hpp"
#include "server/core/engine_link.hpp"
#include "server/core/server_main.hpp"

int main() {
  VexStr::server_options options;
  options.engine = VexStr::lxt_engine();
  options.controllers = VexStr::make_api_controllers;
  return VexStr::server_main(options);
}
