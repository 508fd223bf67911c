#pragma once
// systemd units that stand in for launchd job descriptions. A job started at a fixed
// interval becomes a oneshot service and a timer of that interval.
#include <cstdint>
#include <string>
#include <vector>

namespace platx::units {

struct timer_job {
  std::string label;  // unit name without the suffix
  std::string description;
  std::vector<std::string> program_arguments;  // [0] the absolute program path
  std::uint32_t interval_seconds = 3600;
};

std::string service_unit(const timer_job& job);
std::string timer_unit(const timer_job& job);

// Writes <label>.service and <label>.timer into paths::systemd_unit_dir() (each through
// a temporary file renamed over it). False when a file cannot be written or the label is
// not a plain unit name.
bool write_timer_units(const timer_job& job);

// One argument in systemd's quoting: in double quotes, with \ and " escaped and the
// specifier and variable signs % and $ doubled.
std::string quote_argument(const std::string& argument);

}  // namespace platx::units
