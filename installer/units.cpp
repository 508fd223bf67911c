/*
 * Turns the arguments of a job description into an ExecStart value, stores or deletes unit files,
 * and runs systemctl. Writing and deleting touch only the files, so a caller has to run
 * daemon-reload through systemctl before systemd sees the change. A failed write throws, whereas
 * failed deletions are passed over so that the remaining units are still tried.
 */
#include "installer/units.hpp"

#include "installer/files.hpp"
#include "platx/paths.hpp"
#include "platx/systemd_units.hpp"
#include "platx/tools.hpp"

namespace installer {

std::string exec_line(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments)
    line += (line.empty() ? "" : " ") + platx::units::quote_argument(argument);
  return line;
}

std::vector<std::string> program_arguments(plist_t job) {
  std::vector<std::string> out;
  plist_t array = VexStr::plist_item(job, "ProgramArguments");
  // A missing key or a value of another type gives an empty list, not an error.
  if (!array || plist_get_node_type(array) != PLIST_ARRAY) return out;
  // Items without a text are left out, so the result can be shorter than the array.
  for (uint32_t i = 0; i < plist_array_get_size(array); ++i)
    if (std::optional<std::string> text = VexStr::plist_text(plist_array_get_item(array, i)))
      out.push_back(*text);
  return out;
}

void write_units(const std::vector<unit_file>& units, const fs::path& into) {
  const fs::path folder = into.empty() ? platx::paths::systemd_unit_dir() : into;
  fs::create_directories(folder);
  // An exception here leaves the units already written in place.
  for (const unit_file& unit : units) {
    const fs::path path = folder / unit.name;
    write_file(path, unit.text);
    give_to_system_owner(path);
    make_world_readable(path);
  }
}

void remove_units(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    std::error_code ignored;
    fs::remove(platx::paths::systemd_unit_dir() / name, ignored);
  }
}

void systemctl(const std::vector<std::string>& arguments) {
  platx::tools::run(platx::tools::path("systemctl", "/usr/bin/systemctl"), arguments);
}

}  // namespace installer
