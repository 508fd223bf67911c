// 90-MUpdate and 10-MUpdate: the update daemon's job description, units and timer.
#include <system_error>

#include "installer/files.hpp"
#include "installer/step_support.hpp"
#include "installer/steps.hpp"
#include "installer/units.hpp"
#include "platx/paths.hpp"
#include "updater/job_units.hpp"

namespace installer {
namespace {

// The order matters: callers take the service as element 0 and the timer as element 1.
std::vector<std::string> update_daemon_unit_names() {
  const std::string label = update_daemon_label;
  return {label + ".service", label + ".timer"};
}

// Logs a failure of one file operation; the step goes on.
template <typename Operation>
void or_log(Operation operation, const platx::logger& log) {
  // Only system errors, file system errors among them, are absorbed; any other exception reaches
  // the step's own handler and ends it with status 1.
  try {
    operation();
  } catch (const std::system_error& e) {
    log.error(std::string(e.what()));
  }
}

void remove_or_log(const fs::path& path, const platx::logger& log) {
  // A file that is already gone is no error, so a removal can be repeated.
  std::error_code ec;
  fs::remove(path, ec);
  if (ec && ec != std::errc::no_such_file_or_directory)
    log.error("Failed to remove " + path.string() + ": " + ec.message());
}

}  // namespace

int update_daemon_setup() {
  const platx::logger log(update_daemon_label, "postinstall");
  try {
    log.info("Installing MUpdate daemon");
    const fs::path path = platx::paths::job_description(update_daemon_label);
    create_folder_or_log(path.parent_path(), log);
    // The job starts from what is read at this path, and the calls below replace only their own
    // four keys, so other keys found there are kept.
    VexStr::plist_ptr job = read_dictionary_or_empty(path);
    plist_dict_set_item(job.get(), "Label", plist_new_string(update_daemon_label));
    plist_t arguments = plist_new_array();
    plist_array_append_item(arguments,
                            plist_new_string((platx::paths::support_dir() / "MUpdate").c_str()));
    // The dictionary takes ownership of the array, as the array did of its string, so freeing the
    // job frees them all.
    plist_dict_set_item(job.get(), "ProgramArguments", arguments);
    // The interval is in seconds, which makes one run an hour.
    plist_dict_set_item(job.get(), "StartInterval", plist_new_uint(3600));
    plist_dict_set_item(job.get(), "RunAtLoad", plist_new_bool(0));
    if (!write_plist_atomically(job.get(), path)) log.error("Failed to write " + path.string());
    or_log([&] { give_to_system_owner(path); }, log);
    or_log([&] { make_world_readable(path); }, log);
    // The units are made from the file at this path, so the job description has to be written
    // first.
    if (!MUpdate::write_job_units(path)) log.error("Failed to write the units of " + path.string());

    // systemd learns of new unit files only by reloading, so this must come before the timer is
    // enabled.
    systemctl({"daemon-reload"});
    // Only the timer is enabled and started; it is what starts the service.
    systemctl({"enable", "--now", update_daemon_unit_names()[1]});
    // Reached only when nothing above threw; failures that were merely logged still lead here and
    // to status 0.
    remove_or_log(update_marker(), log);
    return 0;
  } catch (const std::exception& e) {
    log.error(exception_text(e));
    return 1;
  }
}

int update_daemon_removal() {
  const platx::logger log(update_daemon_label, "preuninstall");
  try {
    log.info("Uninstalling MUpdate daemon");
    const std::vector<std::string> units = update_daemon_unit_names();
    // The timer goes first, or it could start the service again after the stop below. Both are
    // stopped while their unit files still exist.
    systemctl({"disable", "--now", units[1]});
    systemctl({"stop", units[0]});
    remove_or_log(platx::paths::job_description(update_daemon_label), log);
    remove_units(units);
    // A second look by systemd after the deletion makes it drop the removed units.
    systemctl({"daemon-reload"});
    log.info("Removing Mac OS X Installer package references");
    forget_package(update_daemon_label);
    return 0;
  } catch (const std::exception& e) {
    log.error(exception_text(e));
    return 1;
  }
}

}  // namespace installer
