/*
 * Keeps a private folder for the updater and opens, checks and replaces files in it. The
 * constructor creates or checks the folder and holds it open in fd_; the file operations then go
 * through that descriptor, so they stay in the same folder even if its path is renamed later.
 * open_private hands out a locked stream, still_names tells whether a name still leads to that
 * stream's file, and replace swaps in new content by rename, after which a stream opened earlier
 * no longer matches the name.
 */
#include "updater/work_dir.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platx/file_lock.hpp"
#include "platx/paths.hpp"

namespace MUpdate {
namespace {

[[noreturn]] void fail(int error, const char* what) {
  throw std::system_error(error, std::generic_category(), what);
}

// A file stream over a descriptor opened here.
class opened_file : public vantil::stream::file {
 public:
  explicit opened_file(int fd) { adopt(fd); }
};

// Write permission for group or others rules a file out: 0644 passes, 0664 does not.
bool private_regular(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
}

}  // namespace

work_dir::work_dir() : path_(platx::paths::update_dir().string()) {
  const std::filesystem::path dir(path_);
  std::error_code ec;
  // The error is left aside because a missing parent makes the mkdir below fail as well.
  std::filesystem::create_directories(dir.parent_path(), ec);
  if (::mkdir(path_.c_str(), 0700) != 0 && errno != EEXIST)
    fail(errno, "Failed to open the update folder");
  fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) fail(errno, "Failed to open the update folder");
  struct stat st {};
  if (::fstat(fd_, &st) != 0) fail(errno, "Failed to open the update folder");
  // The destructor does not run when a constructor throws, so the descriptor is closed by hand
  // here.
  if (st.st_uid != ::geteuid()) {
    ::close(fd_);
    fail(EPERM, "Failed to open the update folder");
  }
  if ((st.st_mode & 07777) != 0700 && ::fchmod(fd_, 0700) != 0) {
    // close may change errno, so the cause is saved first.
    const int error = errno;
    ::close(fd_);
    fail(error, "Failed to open the update folder");
  }
}

work_dir::~work_dir() {
  if (fd_ >= 0) ::close(fd_);
}

std::string work_dir::path_of(const std::string& name) const { return path_ + "/" + name; }

std::unique_ptr<vantil::stream::file> work_dir::open_private(const std::string& name) const {
  int fd = ::openat(fd_, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !private_regular(st)) {
    // Not ours, not private, or not a plain file (a link, a folder): start anew.
    if (fd >= 0) ::close(fd);
    // AT_REMOVEDIR removes only an empty folder; one with content ends in the exception.
    if (::unlinkat(fd_, name.c_str(), 0) != 0 && errno != ENOENT) {
      if (errno != EISDIR || ::unlinkat(fd_, name.c_str(), AT_REMOVEDIR) != 0)
        fail(errno, "Failed to open file");
    }
    // O_EXCL makes this fail if the name has come back since the removal.
    fd = ::openat(fd_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) fail(errno, "Failed to open file");
  }
  if (const int error = platx::lock_descriptor(fd, platx::file_lock::shared, false); error != 0) {
    ::close(fd);
    fail(error, "Failed to open file");
  }
  return std::make_unique<opened_file>(fd);
}

bool work_dir::still_names(const std::string& name, const vantil::stream::file& f) const {
  struct stat open_st {
  }, named_st{};
  return ::fstat(f.handle(), &open_st) == 0 &&
         ::fstatat(fd_, name.c_str(), &named_st, AT_SYMLINK_NOFOLLOW) == 0 &&
         open_st.st_dev == named_st.st_dev && open_st.st_ino == named_st.st_ino &&
         private_regular(named_st);
}

bool work_dir::replace(const std::string& name, const std::string& data) const {
  const std::string temp = name + ".new";
  ::unlinkat(fd_, temp.c_str(), 0);
  const int fd =
      ::openat(fd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < data.size()) {
    // A write may take only part of the data, so the next round goes on from done.
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // Syncing before the rename keeps name from leading to content that has not been written out.
  const bool written = done == data.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!written || ::renameat(fd_, temp.c_str(), fd_, name.c_str()) != 0) {
    ::unlinkat(fd_, temp.c_str(), 0);
    return false;
  }
  return true;
}

}  // namespace MUpdate
