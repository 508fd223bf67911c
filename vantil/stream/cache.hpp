#pragma once
// A one-block cache in front of a seekable file, and a cached file that owns its file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "vantil/stream/basic.hpp"
#include "vantil/stream/file.hpp"

namespace vantil::stream {

class cache : public basic_file {
 public:
  static constexpr std::size_t default_block_size = 4096;

  // source is not owned and must outlive the cache (or be detached).
  explicit cache(basic_file* source, std::size_t block_size = default_block_size);
  // Writes a dirty block back and moves the source to the cache's offset; failures are
  // absorbed.
  ~cache() override;

  // Moves only the cache's own offset; "unknown seek origin", "negative file offset".
  std::uint64_t seek(std::uint64_t offset, seek_t origin) override;
  std::uint64_t tell() override { return offset_; }
  // The source's size, or the end of a loaded block that reaches further.
  std::uint64_t size() override;
  state_t truncate() override;
  state_t lock(std::uint64_t offset, std::uint64_t length) override;
  state_t unlock(std::uint64_t offset, std::uint64_t length) override;
  time_point ctime() override { return source_->ctime(); }
  time_point atime() override { return source_->atime(); }
  time_point mtime() override { return source_->mtime(); }
  void set_ctime(std::int64_t seconds) override { source_->set_ctime(seconds); }
  void set_atime(std::int64_t seconds) override { source_->set_atime(seconds); }
  void set_mtime(std::int64_t seconds) override { source_->set_mtime(seconds); }

  std::uint64_t read(void* buffer, std::uint64_t length) override;
  std::uint64_t write(const void* data, std::uint64_t length) override;
  // Writes a dirty block back, drops it and closes the source; a failed write-back
  // raises std::system_error "failed to flush cache".
  state_t close() override;
  // Writes a dirty block back (it stays loaded) and flushes the source.
  state_t flush() override;

 protected:
  enum class block_state { none, clean, dirty };

  void set_source(basic_file* source) noexcept { source_ = source; }
  void set_offset(std::uint64_t offset) noexcept { offset_ = offset; }
  // Writes a dirty block back; it stays loaded (clean) or is dropped. False on failure,
  // when a dirty block stays dirty.
  bool write_back(bool drop);

 private:
  bool in_block(std::uint64_t offset) const noexcept;
  // Loads the block holding offset_; false (the block dropped) when the source failed.
  bool load_block();
  // Moves the source to offset; false (state fail) when it would not go.
  bool move_source(std::uint64_t offset);

  basic_file* source_;
  std::unique_ptr<std::byte[]> block_;
  std::size_t block_size_;
  block_state block_state_ = block_state::none;
  std::uint64_t block_start_ = 0;
  std::uint64_t block_end_ = 0;
  std::uint64_t offset_ = 0;
};

// A cache over its own file.
class cached_file : public cache {
 public:
  explicit cached_file(std::size_t block_size = default_block_size);
  ~cached_file() override;

  // Writes back and drops the block (state fail and nothing opened when that fails),
  // then opens the file with the mode word of file::open, reading allowed whenever
  // writing is, and starts at the file's offset.
  state_t open(const std::filesystem::path& path, unsigned mode);

 private:
  file file_;
};

}  // namespace vantil::stream
