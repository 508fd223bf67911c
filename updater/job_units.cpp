/*
 * Turns a launchd-style property list into a timer_job and hands it to the platx writer for
 * systemd units. timer_job_of collects label, command and interval first and judges them together
 * at the end, so until then a missing value is just empty or zero. write_job_units calls the
 * writer only when that check has passed.
 */
#include "updater/job_units.hpp"

#include <plist/plist.h>

#include "server/core/plist.hpp"

namespace MUpdate {

std::optional<platx::units::timer_job> timer_job_of(const std::filesystem::path& job_description) {
  VexStr::plist_ptr job = VexStr::read_plist_dictionary(job_description);
  if (!job) return std::nullopt;
  platx::units::timer_job t;
  t.label = VexStr::plist_text(VexStr::plist_item(job.get(), "Label")).value_or("");
  t.description = t.label;
  if (plist_t args = VexStr::plist_item(job.get(), "ProgramArguments");
      args && plist_get_node_type(args) == PLIST_ARRAY) {
    for (uint32_t i = 0; i < plist_array_get_size(args); ++i) {
      // An item that yields no text is left out, and later arguments move up one place.
      if (auto a = VexStr::plist_text(plist_array_get_item(args, i)))
        t.program_arguments.push_back(*a);
    }
  }
  // launchd: Program, when given, is what runs; ProgramArguments then only supply argv.
  if (auto program = VexStr::plist_text(VexStr::plist_item(job.get(), "Program"))) {
    if (t.program_arguments.empty())
      t.program_arguments.push_back(*program);
    else
      t.program_arguments[0] = *program;
  }
  plist_t interval = VexStr::plist_item(job.get(), "StartInterval");
  uint64_t seconds = 0;
  if (interval && plist_get_node_type(interval) == PLIST_UINT)
    plist_get_uint_val(interval, &seconds);
  // The upper bound keeps the cast below from wrapping: 4294967296 would become 0.
  if (t.label.empty() || t.program_arguments.empty() || seconds == 0 || seconds > 0xFFFFFFFFu)
    return std::nullopt;
  t.interval_seconds = static_cast<std::uint32_t>(seconds);
  return t;
}

bool write_job_units(const std::filesystem::path& job_description) {
  const auto job = timer_job_of(job_description);
  return job && platx::units::write_timer_units(*job);
}

}  // namespace MUpdate
