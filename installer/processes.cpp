/*
 * Scans /proc for processes whose exe link equals the program's canonical path and sends them
 * SIGTERM, without waiting for them to end. Entries that cannot be read, such as processes that
 * have just ended, are passed over.
 */
#include "installer/processes.hpp"

#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <system_error>

#include "platx/account.hpp"

namespace installer {
namespace {

namespace fs = std::filesystem;

// /proc/<pid>/exe names a replaced or removed file with this suffix.
constexpr std::string_view deleted_suffix = " (deleted)";

}  // namespace

void terminate_program(const fs::path& program) {
  std::error_code ec;
  // The exe links hold resolved paths, so symbolic links are resolved here too; the file itself
  // may be missing.
  const fs::path wanted = fs::weakly_canonical(program, ec);
  if (ec) return;
  const uid_t owner = platx::account::system_owner().uid;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
    const std::string pid_text = entry.path().filename().string();
    if (pid_text.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code link_error;
    std::string exe = fs::read_symlink(entry.path() / "exe", link_error).string();
    if (link_error) continue;
    if (exe.size() > deleted_suffix.size() && exe.ends_with(deleted_suffix))
      exe.resize(exe.size() - deleted_suffix.size());
    // stat follows the link, so the owner compared below is that of the executable file.
    struct stat st {};
    if (exe != wanted.string() || ::stat((entry.path() / "exe").c_str(), &st) != 0) continue;
    if (st.st_uid != 0 && st.st_uid != owner) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(pid_text));
    if (pid > 0) ::kill(pid, SIGTERM);
  }
}

}  // namespace installer
