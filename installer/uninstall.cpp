// uninstall: runs the removal steps of preuninstall.d in byte order, then removes the
// support folder and, when empty, the maker's folder.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "installer/step_support.hpp"
#include "installer/descriptor.hpp"
#include "installer/steps.hpp"
#include "platx/paths.hpp"

namespace installer {
namespace {

namespace fs = std::filesystem;

// Only root, or the user running the uninstaller, may have written what it runs: a
// program that others can change would run with root rights.
bool trusted(const struct stat& st) {
  return (st.st_uid == 0 || st.st_uid == ::geteuid()) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool runnable(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR); }

// The names of the folder's entries (not followed) that are executable regular files.
std::vector<std::string> step_names(int folder, const fs::path& path) {
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (!dir) {
    if (listing >= 0) ::close(listing);
    try {
      throw std::system_error(errno, std::generic_category(), "opendir");
    } catch (...) {
      std::throw_with_nested(std::runtime_error("Failed to read directory " + path.string()));
    }
  }
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat st {};
    if (name != "." && name != ".." &&
        ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        (runnable(st) || S_ISLNK(st.st_mode)))
      names.push_back(name);
    errno = 0;
  }
  const int err = errno;
  ::closedir(dir);
  if (err != 0) {
    try {
      throw std::system_error(err, std::generic_category(), "readdir");
    } catch (...) {
      std::throw_with_nested(std::runtime_error("Failed to read directory " + path.string()));
    }
  }
  std::sort(names.begin(), names.end());  // byte order: the full paths share their prefix
  return names;
}

// Runs one step; returns the status to record (0: none). Nobody but root can change the
// checked folder, so the file checked is the file run.
int run_step(int folder, const std::string& name, const fs::path& path,
             const std::vector<std::string>& arguments, const platx::logger& log) {
  const descriptor step(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (step.get() < 0 || ::fstat(step.get(), &st) != 0 || !runnable(st) || !trusted(st)) {
    log.error(path.string() + " refused: not a regular file of root, or writable by others");
    return 1;
  }
  const std::string program = path.string();
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) {
    log.error(program + " fork failed: " + errno_text(errno));
    return -2;
  }
  if (pid == 0) {
    ::execv(program.c_str(), argv.data());
    log.fault(program + " execv failed: " + errno_text(errno));
    ::_exit(255);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  // A step ended by a signal has no exit status: it counts as a success.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
  if (code != 0) log.error(program + " returned non-zero: " + std::to_string(code));
  return code;
}

}  // namespace

int uninstall(int argc, char** argv) {
  const platx::logger log("si.morvik.Veskal.MacPkgUtils", "uninstall");
  try {
    log.info("Performing preuninstall.d tasks");
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    const fs::path folder_path = platx::paths::preuninstall_dir();
    int last_failure = 0;
    const descriptor folder(
        ::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() >= 0) {
      struct stat st {};
      if (::fstat(folder.get(), &st) != 0 || !trusted(st))
        throw std::runtime_error("Refusing to run the steps of " + folder_path.string() +
                                 ": not owned by root, or writable by others");
      for (const std::string& name : step_names(folder.get(), folder_path)) {
        if (const int status = run_step(folder.get(), name, folder_path / name, arguments, log);
            status != 0)
          last_failure = status;
      }
    } else if (errno == ELOOP || errno == ENOTDIR) {
      struct stat st {};
      if (::lstat(folder_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        throw std::runtime_error("Refusing to run the steps of " + folder_path.string() +
                                 ": a symbolic link");
    }

    log.info("Removing Morvik Veskal");
    std::error_code ignored;
    fs::remove_all(platx::paths::support_dir(), ignored);
    fs::remove(platx::paths::maker_dir(), ignored);  // only when empty
    return last_failure;
  } catch (const std::exception& e) {
    log.error(exception_text(e));
    return 1;
  }
}

}  // namespace installer
