// 10-VexStr: undoes 50-VexStr outside the support folder (the uninstaller removes that):
// the server's units and job description, and the system-wide trust of its certificate.
#include <system_error>

#include "installer/certificate.hpp"
#include "installer/server_job.hpp"
#include "installer/step_support.hpp"
#include "installer/steps.hpp"
#include "installer/trust_store.hpp"
#include "platx/paths.hpp"

namespace installer {

int server_removal() {
  const platx::logger log(server_label, "preuninstall");
  try {
    log.info("Uninstalling VexStr daemon");
    std::vector<std::string> units;
    for (const char* name : server_socket_names) units.push_back(server_socket_unit(name));
    std::vector<std::string> disable = {"disable", "--now"};
    disable.insert(disable.end(), units.begin(), units.end());
    systemctl(disable);
    units.push_back(std::string(server_label) + ".service");
    systemctl({"stop", units.back()});
    remove_units(units);
    systemctl({"daemon-reload"});
    const fs::path job = platx::paths::job_description(server_label);
    std::error_code ec;
    fs::remove(job, ec);
    if (ec) log.error("Failed to remove " + job.string() + ": " + ec.message());
    fs::remove(job.parent_path(), ec);  // only when empty

    log.info("Removing VexStr HTTPS certificate system-wide trust");
    trust_store(platx::paths::trust_anchor_dir())
        .remove_trusted(
            {server_names().front().text, organisational_unit, maker_identity::legal_name});
    return 0;
  } catch (const std::exception& e) {
    log.error(exception_text(e));
    return 1;
  }
}

}  // namespace installer
