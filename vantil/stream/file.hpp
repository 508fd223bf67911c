#pragma once
// Streams over POSIX descriptors and the file stream.
#include <cstdint>
#include <filesystem>

#include "vantil/stream/basic.hpp"
#include "vantil/stream/sys_object.hpp"

namespace vantil::stream {

// A stream over a descriptor: read, write, flush (fsync) and close.
class basic_sys : public virtual basic, public basic_sys_object<int, sys_object_traits> {
 public:
  // One read call; a short read is not repeated.
  std::uint64_t read(void* buffer, std::uint64_t length) override;
  // Writes until everything is written or a call fails.
  std::uint64_t write(const void* data, std::uint64_t length) override;
  state_t flush() override;
  // A failing close leaves the state fail (the descriptor is gone all the same).
  state_t close() override;
};

// Bits of the open mode word.
namespace open_mode {
inline constexpr unsigned read = 0x1;
inline constexpr unsigned write = 0x2;
inline constexpr unsigned read_write = 0x3;
inline constexpr unsigned access_mask = 0x3;
inline constexpr unsigned disposition_shift = 3;
inline constexpr unsigned open_existing = 0u << disposition_shift;
inline constexpr unsigned truncate_existing = 1u << disposition_shift;
inline constexpr unsigned open_always = 2u << disposition_shift;
inline constexpr unsigned create_new = 3u << disposition_shift;
inline constexpr unsigned create_always = 4u << disposition_shift;
inline constexpr unsigned disposition_mask = 7u << disposition_shift;
inline constexpr unsigned seek_end = 0x40;
inline constexpr unsigned shared_lock = 0x100;
inline constexpr unsigned exclusive_lock = 0x200;
inline constexpr unsigned sync_writes = 0x1000;
}  // namespace open_mode

class file : public basic_file, public basic_sys {
 public:
  file() = default;
  // Opens at once; see open.
  file(const std::filesystem::path& path, unsigned mode);

  // Closes an open descriptor first (a failing close raises), then opens path with the
  // mode word (bits in `open_mode`). New files get 0666 less the file-creation mask. An
  // invalid disposition raises std::invalid_argument "invalid mode"; a failed open
  // (or open-time lock) leaves the state fail.
  state_t open(const std::filesystem::path& path, unsigned mode);

  std::uint64_t seek(std::uint64_t offset, seek_t origin) override;
  std::uint64_t tell() override;
  state_t lock(std::uint64_t offset, std::uint64_t length) override;
  state_t unlock(std::uint64_t offset, std::uint64_t length) override;
  std::uint64_t size() override;
  state_t truncate() override;
  // Not known for a file; its setter raises std::runtime_error "not supported".
  time_point ctime() override;
  time_point atime() override;
  time_point mtime() override;
  void set_ctime(std::int64_t seconds) override;
  // Raise std::system_error "futimens failed".
  void set_atime(std::int64_t seconds) override;
  void set_mtime(std::int64_t seconds) override;

 private:
  state_t lock_section(std::uint64_t offset, std::uint64_t length, int command);
  void set_time(std::int64_t seconds, bool access);
};

}  // namespace vantil::stream
