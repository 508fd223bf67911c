#pragma once
// systemd units generated from job descriptions, and the service manager that loads them.
#include <plist/plist.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

struct unit_file {
  std::string name;  // "si.morvik.Veskal.VexStr.service"
  std::string text;
};

// One ExecStart= value: the arguments in systemd's quoting.
std::string exec_line(const std::vector<std::string>& arguments);
// The texts of a ProgramArguments array.
std::vector<std::string> program_arguments(plist_t job);

// Writes the units into the folder (by default the system unit folder; mode 0644, the
// system owner); std::system_error on failure.
void write_units(const std::vector<unit_file>& units, const std::filesystem::path& folder = {});
// Deletes unit files; missing ones are no failure.
void remove_units(const std::vector<std::string>& names);

// Runs systemctl with the arguments; its exit status is not examined (the step goes on).
void systemctl(const std::vector<std::string>& arguments);

}  // namespace installer
