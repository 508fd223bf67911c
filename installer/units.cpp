#include "installer/units.hpp"

#include "installer/files.hpp"
#include "platx/paths.hpp"
#include "platx/tools.hpp"

namespace installer {

std::string exec_line(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    line += '"';
    for (char c : argument) {
      switch (c) {
        case '"': line += "\\\""; break;
        case '\\': line += "\\\\"; break;
        case '%': line += "%%"; break;
        case '$': line += "$$"; break;
        case '\n': line += "\\n"; break;
        default: line += c;
      }
    }
    line += '"';
  }
  return line;
}

std::vector<std::string> program_arguments(plist_t job) {
  std::vector<std::string> out;
  plist_t array = VexStr::plist_item(job, "ProgramArguments");
  if (!array || plist_get_node_type(array) != PLIST_ARRAY) return out;
  for (uint32_t i = 0; i < plist_array_get_size(array); ++i)
    if (std::optional<std::string> text = VexStr::plist_text(plist_array_get_item(array, i))) out.push_back(*text);
  return out;
}

void write_units(const std::vector<unit_file>& units) {
  const fs::path folder = platx::paths::systemd_unit_dir();
  fs::create_directories(folder);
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

std::vector<unit_file> update_daemon_units(plist_t job, std::string_view label) {
  uint64_t interval = 3600;
  if (plist_t node = VexStr::plist_item(job, "StartInterval"); node && plist_get_node_type(node) == PLIST_UINT)
    plist_get_uint_val(node, &interval);
  const std::string name(label);
  const std::string seconds = std::to_string(interval);
  return {{name + ".service", "[Unit]\nDescription=Veskal update daemon\n\n[Service]\nType=oneshot\nExecStart=" +
                                  exec_line(program_arguments(job)) + "\n"},
          {name + ".timer", "[Unit]\nDescription=Veskal update daemon, every " + seconds +
                                " seconds\n\n[Timer]\nOnActiveSec=" + seconds + "\nOnUnitActiveSec=" + seconds +
                                "\nUnit=" + name + ".service\n\n[Install]\nWantedBy=timers.target\n"}};
}

}  // namespace installer
