#pragma once
// A seekable file in memory, over a caller's buffer or over one it owns and grows.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "vantil/stream/basic.hpp"

namespace vantil::stream {

class memory_file : public basic_file {
 public:
  // Empty, owning (and growing) its buffer.
  memory_file() = default;
  // Over length bytes the caller owns and keeps alive; the file cannot grow beyond them.
  memory_file(void* data, std::uint64_t length) noexcept;

  std::uint64_t seek(std::uint64_t offset, seek_t origin) override;
  std::uint64_t tell() override { return offset_; }
  std::uint64_t size() override { return size_; }
  state_t truncate() override;
  // Not implemented: raise std::domain_error "not implemented". The times are not known.
  state_t lock(std::uint64_t offset, std::uint64_t length) override;
  state_t unlock(std::uint64_t offset, std::uint64_t length) override;
  time_point ctime() override { return unknown_time; }
  time_point atime() override { return unknown_time; }
  time_point mtime() override { return unknown_time; }
  void set_ctime(std::int64_t seconds) override;
  void set_atime(std::int64_t seconds) override;
  void set_mtime(std::int64_t seconds) override;

  std::uint64_t read(void* buffer, std::uint64_t length) override;
  // Grows an owned buffer as needed; "add overflow" when the end passes 64 bits.
  std::uint64_t write(const void* data, std::uint64_t length) override;
  // Frees an owned buffer and leaves the file empty and owning.
  state_t close() override;

  // Makes room for size bytes: a quarter more, in steps of 64 KiB, or exactly size
  // (which may shrink the buffer and cut the content). False (state fail) when the
  // buffer is the caller's or cannot be allocated.
  bool reserve(std::uint64_t size, bool exact = false);

  const std::byte* data() const noexcept { return data_; }
  std::byte* data() noexcept { return data_; }
  std::uint64_t capacity() const noexcept { return capacity_; }
  bool owned() const noexcept { return owned_; }

 private:
  // Raises the size to end; bytes between the old size and start become 0.
  void extend(std::uint64_t start, std::uint64_t end) noexcept;

  std::unique_ptr<std::byte[]> buffer_;  // the owned buffer, when owned_
  std::byte* data_ = nullptr;
  bool owned_ = true;
  std::uint64_t offset_ = 0;
  std::uint64_t size_ = 0;
  std::uint64_t capacity_ = 0;
};

}  // namespace vantil::stream
