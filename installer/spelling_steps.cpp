// 50-VexOSX (the spelling service is replaced), 10-VexOSX (it is removed) and 10-VexClient
// (the client is removed).
#include "installer/processes.hpp"
#include "installer/spelling_units.hpp"
#include "installer/step_support.hpp"
#include "installer/steps.hpp"
#include "installer/units.hpp"
#include "platx/paths.hpp"

namespace installer {
namespace {

namespace fs = std::filesystem;

// Where earlier versions kept the service, and where the client lives.
fs::path old_service_bundle() {
  return platx::paths::root() / "usr/lib/veskal/si.morvik.Veskal.VexOSX.service";
}
fs::path spelling_service_program() { return platx::paths::support_dir() / "VexOSX"; }
fs::path client_application() { return platx::paths::root() / "opt/Veskal.app"; }
fs::path client_localized_folder() { return platx::paths::root() / "opt/Veskal.localized"; }

}  // namespace

// Clears the old bundle, ends the running program, then installs the units. Ending the program
// matters because a process started earlier would keep running its old code; the socket starts the
// service again on the next connection.
int spelling_service_setup() {
  const platx::logger log("si.morvik.Veskal.VexOSX", "postinstall");
  try {
    log.info("Removing VexOSX service");
    std::error_code ignored;
    // With the error code, a missing or undeletable bundle does not raise and skip the steps after
    // it.
    fs::remove_all(old_service_bundle(), ignored);
    log.info("Killing VexOSX service");
    terminate_program(spelling_service_program());
    log.info("Updating dynamic services");
    write_units(spelling_service_units(spelling_service_program()), user_unit_dir());
    // The unit files must be in place first, as enabling reads their install section. With
    // --global the links apply to all users, but nothing is started in sessions already running.
    systemctl({"--global", "enable", spelling_socket_unit});
  } catch (const std::exception& e) {
    log.error(exception_text(e));  // nothing here may fail the installation
  }
  return 0;
}

// The socket is disabled while its unit file still exists, and the files go last.
int spelling_service_removal() {
  const platx::logger log("si.morvik.Veskal.VexOSX", "preuninstall");
  try {
    log.info("Uninstalling VexOSX service");
    systemctl({"--global", "disable", spelling_socket_unit});
    terminate_program(spelling_service_program());
    // Taking the names from the function that setup uses keeps both lists of files the same.
    for (const unit_file& unit : spelling_service_units(spelling_service_program())) {
      std::error_code ignored;
      fs::remove(user_unit_dir() / unit.name, ignored);
    }
  } catch (const std::exception& e) {
    log.error(exception_text(e));  // nothing here may stop the removal
  }
  return 0;
}

// Folders that cannot be deleted do not change the exit status, because their error codes are
// dropped; only an exception gives 1.
int client_removal() {
  const platx::logger log("si.morvik.Veskal.VexClient", "preuninstall");
  try {
    log.info("Removing Mac OS X Installer package references");
    forget_package("si.morvik.Veskal.VexClient");
    log.info("Removing Veskal app");
    std::error_code ignored;
    fs::remove_all(client_application(), ignored);
    fs::remove_all(client_localized_folder(), ignored);
    return 0;
  } catch (const std::exception& e) {
    log.error(exception_text(e));
    return 1;
  }
}

}  // namespace installer
