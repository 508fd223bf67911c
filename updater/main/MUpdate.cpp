// MUpdate: the update daemon, started every hour by its systemd timer.
#include <string>
#include <vector>

#include "platx/tools.hpp"
#include "updater/update_run.hpp"

int main(int argc, char** argv) {
  MUpdate::run_config config;
  config.server_host = VESKAL_UPDATE_HOST;
  config.key = vantil::minisign::parse_public_key(VESKAL_UPDATE_PUBLIC_KEY);
  config.max_package_bytes = VESKAL_UPDATE_MAX_PACKAGE;
  config.installer = platx::tools::path("dpkg", "/usr/bin/dpkg");
  return static_cast<int>(MUpdate::run(config, std::vector<std::string>(argv + 1, argv + argc)));
}
