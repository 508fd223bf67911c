#include "server/core/engine_link.hpp"
#include "server/core/server_main.hpp"

int main() {
  VexStr::server_options options;
  options.engine = VexStr::lxt_engine();
  return VexStr::server_main(options);
}
