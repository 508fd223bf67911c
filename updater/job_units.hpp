#pragma once
// The systemd units of a launchd-style job description that starts its program at a
// fixed interval (the update daemon's job): a oneshot service and its timer.
#include <filesystem>
#include <optional>

#include "platx/systemd_units.hpp"

namespace MUpdate {

// Label, ProgramArguments (or Program) and StartInterval of the job description; none
// when the file cannot be read or lacks a label, a program or a positive interval.
std::optional<platx::units::timer_job> timer_job_of(const std::filesystem::path& job_description);

// Reads the job description and writes its units into the systemd unit folder.
// False when either step fails.
bool write_job_units(const std::filesystem::path& job_description);

}  // namespace MUpdate
