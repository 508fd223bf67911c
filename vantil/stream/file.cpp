/*
 * Maps the stream interface onto POSIX descriptor calls. Opening turns the mode word into flags,
 * hands the new descriptor to the owning base class, then takes an optional lock and seeks to the
 * end if asked. Reads, writes and seeks report failure through the stored state, while
 * out-of-range lock arguments, the time setters and a failing close during a reopen raise. No
 * position is cached here: the kernel's offset is the only one, so code that moves it for another
 * purpose puts it back.
 */
#include "vantil/stream/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "platx/file_lock.hpp"

namespace vantil {

int sys_object_traits::close(int handle) noexcept { return ::close(handle) == 0 ? 0 : errno; }

}  // namespace vantil

namespace vantil::stream {

namespace {

// Offsets and counts are unsigned in the interface but signed in the system calls, so larger
// values are clamped or refused before the cast.
constexpr std::uint64_t max_offset = std::numeric_limits<std::int64_t>::max();

// Access bits 0 and 1 both open for reading. As an example, 0x1a is write plus create_new and
// yields O_WRONLY | O_CREAT | O_EXCL.
int open_flags(unsigned mode) {
  int flags = 0;
  switch (mode & open_mode::access_mask) {
    case open_mode::write:
      flags = O_WRONLY;
      break;
    case open_mode::read_write:
      flags = O_RDWR;
      break;
    default:
      flags = O_RDONLY;
      break;
  }
  switch (mode & open_mode::disposition_mask) {
    case open_mode::open_existing:
      break;
    case open_mode::truncate_existing:
      flags |= O_TRUNC;
      break;
    case open_mode::open_always:
      flags |= O_CREAT;
      break;
    case open_mode::create_new:
      flags |= O_CREAT | O_EXCL;
      break;
    case open_mode::create_always:
      flags |= O_CREAT | O_TRUNC;
      break;
    default:
      // The three disposition bits can hold 0 to 7 but only 0 to 4 are defined; 5 to 7 end here,
      // before a file is created or emptied.
      throw std::invalid_argument("invalid mode");
  }
  if (mode & open_mode::sync_writes) flags |= O_DSYNC;
  return flags;
}

basic_file::time_point from_seconds(std::int64_t seconds) {
  return basic_file::time_point(std::chrono::seconds(seconds));
}

}  // namespace

std::uint64_t basic_sys::read(void* buffer, std::uint64_t length) {
  ssize_t got = ::read(handle(), buffer, std::min(length, max_offset));
  if (got < 0) {
    set_state(state_t::fail);
    return 0;
  }
  // Zero bytes mean end of file only if some were asked for.
  set_state(got == 0 && length != 0 ? state_t::eof : state_t::ok);
  return static_cast<std::uint64_t>(got);
}

std::uint64_t basic_sys::write(const void* data, std::uint64_t length) {
  const auto* at = static_cast<const unsigned char*>(data);
  std::uint64_t done = 0;
  while (done < length) {
    ssize_t put = ::write(handle(), at + done, std::min(length - done, max_offset));
    // Counting 0 as a failure keeps the loop from spinning without progress. The caller learns how
    // much was written before it.
    if (put <= 0) {
      set_state(state_t::fail);
      return done;
    }
    done += static_cast<std::uint64_t>(put);
  }
  set_state(state_t::ok);
  return done;
}

state_t basic_sys::flush() {
  return set_state(::fsync(handle()) == 0 ? state_t::ok : state_t::fail);
}

state_t basic_sys::close() {
  try {
    basic_sys_object::close();
  } catch (const std::system_error&) {
    return set_state(state_t::fail);
  }
  return set_state(state_t::ok);
}

file::file(const std::filesystem::path& path, unsigned mode) { open(path, mode); }

state_t file::open(const std::filesystem::path& path, unsigned mode) {
  // The base class version is called because it raises; basic_sys::close would turn the error into
  // a state.
  basic_sys_object::close();
  int flags = open_flags(mode);
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return set_state(state_t::fail);
  // Ownership passes before the lock attempt, so the close on a failed lock releases this
  // descriptor.
  adopt(fd);
  if (mode & (open_mode::shared_lock | open_mode::exclusive_lock)) {
    auto kind =
        (mode & open_mode::exclusive_lock) ? platx::file_lock::exclusive : platx::file_lock::shared;
    if (platx::lock_descriptor(fd, kind, false) != 0) {
      basic_sys_object::close();
      return set_state(state_t::fail);
    }
  }
  set_state(state_t::ok);
  // A failed seek changes the state but leaves the file open, which is why state() is returned and
  // not a plain ok.
  if (mode & open_mode::seek_end) seek(0, seek_t::end);
  return state();
}

std::uint64_t file::seek(std::uint64_t offset, seek_t origin) {
  // The cast makes huge offsets negative: ~0 becomes -1, one byte back from cur or end. The
  // origin's number goes to lseek as it is.
  off_t at = ::lseek(handle(), static_cast<off_t>(offset), static_cast<int>(origin));
  if (at < 0) {
    set_state(state_t::fail);
    return npos;
  }
  set_state(state_t::ok);
  return static_cast<std::uint64_t>(at);
}

std::uint64_t file::tell() {
  if (!is_open()) return npos;
  off_t at = ::lseek(handle(), 0, SEEK_CUR);
  return at < 0 ? npos : static_cast<std::uint64_t>(at);
}

state_t file::lock(std::uint64_t offset, std::uint64_t length) {
  return lock_section(offset, length, F_LOCK);
}

state_t file::unlock(std::uint64_t offset, std::uint64_t length) {
  return lock_section(offset, length, F_ULOCK);
}

state_t file::lock_section(std::uint64_t offset, std::uint64_t length, int command) {
  std::uint64_t here = tell();
  // A closed file therefore fails by state even if the arguments are out of range.
  if (here == npos) return set_state(state_t::fail);
  if (offset > max_offset) throw std::invalid_argument("file offset too big");
  if (length > max_offset) throw std::invalid_argument("file section length too big");
  // lockf counts from the current offset, so the offset moves to the section and is restored
  // whether or not the lock succeeded. Length 0 reaches to the end and beyond.
  bool done = ::lseek(handle(), static_cast<off_t>(offset), SEEK_SET) >= 0 &&
              ::lockf(handle(), command, static_cast<off_t>(length)) == 0;
  ::lseek(handle(), static_cast<off_t>(here), SEEK_SET);
  return set_state(done ? state_t::ok : state_t::fail);
}

std::uint64_t file::size() {
  off_t here = ::lseek(handle(), 0, SEEK_CUR);
  if (here < 0) return npos;
  off_t end = ::lseek(handle(), 0, SEEK_END);
  if (end < 0) return npos;
  if (::lseek(handle(), here, SEEK_SET) < 0) return npos;
  return static_cast<std::uint64_t>(end);
}

state_t file::truncate() {
  std::uint64_t here = tell();
  if (here == npos) return set_state(state_t::fail);
  return set_state(::ftruncate(handle(), static_cast<off_t>(here)) == 0 ? state_t::ok
                                                                        : state_t::fail);
}

basic_file::time_point file::ctime() { return unknown_time; }

basic_file::time_point file::atime() {
  struct stat info;
  return ::fstat(handle(), &info) == 0 ? from_seconds(info.st_atim.tv_sec) : unknown_time;
}

basic_file::time_point file::mtime() {
  struct stat info;
  return ::fstat(handle(), &info) == 0 ? from_seconds(info.st_mtim.tv_sec) : unknown_time;
}

void file::set_ctime(std::int64_t) { throw std::runtime_error("not supported"); }

void file::set_atime(std::int64_t seconds) { set_time(seconds, true); }

void file::set_mtime(std::int64_t seconds) { set_time(seconds, false); }

void file::set_time(std::int64_t seconds, bool access) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(seconds);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  // Entry 0 is the access time and entry 1 the modification time; the one not being set is marked
  // to stay unchanged.
  times[access ? 1 : 0].tv_nsec = UTIME_OMIT;
  if (::futimens(handle(), times) != 0)
    throw std::system_error(errno, std::generic_category(), "futimens failed");
}

}  // namespace vantil::stream
