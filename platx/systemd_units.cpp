/*
 * Builds the text of a service unit and a matching timer unit from a job description and writes
 * both into the unit folder. The label ties the pair together: it names both files and is repeated
 * inside the timer to point at the service. It is therefore checked before anything is written.
 */
#include "platx/systemd_units.hpp"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platx/paths.hpp"

namespace platx::units {
namespace {

// The label becomes part of a path and of a line in the timer unit, so slashes, spaces and line
// breaks are refused, as is a leading dot.
bool plain_name(const std::string& label) {
  if (label.empty() || label[0] == '.') return false;
  for (char c : label) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-' || c == '@';
    if (!ok) return false;
  }
  return true;
}

bool write_file(const std::filesystem::path& path, const std::string& text) {
  // Sits in the same folder as the final file, since a rename is atomic only within one file
  // system. Readers of the unit see the old text or the new, never half of it.
  const std::filesystem::path temp = path.string() + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // Pushes out buffered text so that a write error, such as a full disk, shows in the stream
    // state checked next.
    out.flush();
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::permissions(temp, std::filesystem::perms(0644), ec);
  std::filesystem::rename(temp, path, ec);
  if (ec) std::filesystem::remove(temp, ec);
  return !ec;
}

}  // namespace

std::string quote_argument(const std::string& argument) {
  std::string out = "\"";
  for (char c : argument) {
    if (c == '\\' || c == '"') out += '\\';
    // These signs are escaped by doubling, not by a backslash: 50% becomes "50%%".
    if (c == '%' || c == '$') out += c;
    out += c;
  }
  return out + '"';
}

// Each argument is quoted on its own and joined by spaces, so /bin/x and "a b" stay two arguments
// on the ExecStart line.
std::string service_unit(const timer_job& job) {
  std::string exec;
  for (const std::string& a : job.program_arguments)
    exec += (exec.empty() ? "" : " ") + quote_argument(a);
  return "[Unit]\nDescription=" + job.description +
         "\n\n[Service]\nType=oneshot\nExecStart=" + exec + "\n";
}

// OnActiveSec sets the first run one interval after the timer starts, and OnUnitActiveSec repeats
// it from the last activation. With 3600 seconds both read "3600s".
std::string timer_unit(const timer_job& job) {
  const std::string every = std::to_string(job.interval_seconds) + "s";
  return "[Unit]\nDescription=" + job.description + " every " + every +
         "\n\n[Timer]\nOnActiveSec=" + every + "\nOnUnitActiveSec=" + every +
         "\nUnit=" + job.label + ".service\n\n[Install]\nWantedBy=timers.target\n";
}

bool write_timer_units(const timer_job& job) {
  if (!plain_name(job.label) || job.program_arguments.empty()) return false;
  const std::filesystem::path dir = paths::systemd_unit_dir();
  std::error_code ec;
  // The error code is not checked here: without the folder, opening the temporary file fails and
  // the write returns false.
  std::filesystem::create_directories(dir, ec);
  return write_file(dir / (job.label + ".service"), service_unit(job)) &&
         write_file(dir / (job.label + ".timer"), timer_unit(job));
}

}  // namespace platx::units
