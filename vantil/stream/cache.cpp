/*
 * Puts one buffered block in front of a seekable source. The part of a request that reaches a
 * block boundary can pass directly between caller and source, while a part that ends inside a
 * block goes through the buffer. The cache keeps its own offset and moves the source just before
 * using it for data. A dirty block is written back before another load or a direct transfer, so
 * that the source then holds the current bytes. The cached file owns its source, which makes the
 * order of destruction matter.
 */
#include "vantil/stream/cache.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace vantil::stream {

cache::cache(basic_file* source, std::size_t block_size)
    : source_(source), block_(new std::byte[block_size]), block_size_(block_size) {}

cache::~cache() {
  if (!source_) return;
  try {
    write_back(false);
    // Writing back moves the source, so this seek has to come after it.
    source_->seek(offset_, seek_t::beg);
  } catch (...) {}
}

std::uint64_t cache::seek(std::uint64_t offset, seek_t origin) {
  set_state(state_t::ok);
  check_origin(origin);
  std::uint64_t base = 0;
  if (origin == seek_t::cur) {
    base = offset_;
  } else if (origin == seek_t::end) {
    base = size();
    // Used as a base, npos would act as -1 and could wrap to a plausible target: with offset 11 it
    // gives 10.
    if (base == npos) {
      set_state(state_t::fail);
      return npos;
    }
  }
  offset_ = seek_target(base, offset);
  return offset_;
}

std::uint64_t cache::size() {
  std::uint64_t size = source_->size();
  if (size == npos || block_state_ == block_state::none) return size;
  return std::max(size, block_end_);
}

state_t cache::truncate() {
  if (!move_source(offset_)) return state();
  // Bytes past the cut must not return with a later write-back, so a block that starts beyond it
  // is dropped even when dirty. For a block from 4096 to 8192, a cut at 6000 moves the end to
  // 6000; a cut at 4096 leaves it empty, and write_back then writes nothing.
  if (block_state_ != block_state::none && offset_ < block_end_) {
    if (offset_ < block_start_)
      block_state_ = block_state::none;
    else
      block_end_ = offset_;
  }
  source_->truncate();
  return set_state(source_->state());
}

state_t cache::lock(std::uint64_t offset, std::uint64_t length) {
  source_->lock(offset, length);
  return set_state(source_->state());
}

state_t cache::unlock(std::uint64_t offset, std::uint64_t length) {
  source_->unlock(offset, length);
  return set_state(source_->state());
}

bool cache::in_block(std::uint64_t offset) const noexcept {
  return block_state_ != block_state::none && offset >= block_start_ && offset < block_end_;
}

bool cache::move_source(std::uint64_t offset) {
  source_->seek(offset, seek_t::beg);
  if (source_->state() == state_t::ok) return true;
  set_state(state_t::fail);
  return false;
}

bool cache::load_block() {
  // The read below overwrites the buffer, so the block is given up first; callers write a dirty
  // one back beforehand.
  block_state_ = block_state::none;
  std::uint64_t start = offset_ - offset_ % block_size_;
  if (!move_source(start)) return false;
  std::uint64_t got = source_->read(block_.get(), block_size_);
  if (source_->state() == state_t::fail) {
    // Never keep a block whose content is unknown: writing it back would corrupt the file.
    set_state(state_t::fail);
    return false;
  }
  block_start_ = start;
  block_end_ = start + got;
  block_state_ = block_state::clean;
  return true;
}

bool cache::write_back(bool drop) {
  if (block_state_ == block_state::dirty) {
    if (block_end_ > block_start_) {
      if (!move_source(block_start_)) return false;
      std::uint64_t length = block_end_ - block_start_;
      std::uint64_t put = source_->write(block_.get(), length);
      set_state(source_->state());
      // The block stays dirty after a short or failed write, so a later flush or close tries it
      // again.
      if (put != length || state() != state_t::ok) return false;
    }
    block_state_ = block_state::clean;
  }
  if (drop) block_state_ = block_state::none;
  return true;
}

std::uint64_t cache::read(void* buffer, std::uint64_t length) {
  auto* out = static_cast<std::byte*>(buffer);
  std::uint64_t done = 0;
  // Ends the request: no more data (eof unless something was read) or a failure (fail
  // unless something was read).
  auto stop = [&](state_t why) {
    set_state(done != 0 ? state_t::ok : why);
    return done;
  };
  if (length == 0) return stop(state_t::ok);
  for (;;) {
    if (in_block(offset_)) {
      std::uint64_t n = std::min(block_end_ - offset_, length - done);
      std::memcpy(out + done, block_.get() + (offset_ - block_start_), n);
      offset_ += n;
      done += n;
      if (done == length) return stop(state_t::ok);
    }
    // Both paths below need this: the direct read must find current bytes in the source, and
    // load_block overwrites the buffer.
    if (block_state_ != block_state::none && !write_back(false)) return stop(state_t::fail);

    // Whole blocks inside the request go straight from the source.
    std::uint64_t rest = length - done;
    std::uint64_t head = offset_ % block_size_;
    if (rest >= block_size_ - head) {
      // Cuts the request at the last block boundary it reaches: from offset 100 with 10000 left,
      // head is 100 and 10000 % 4096 is 1808, so direct is 10000 - 1908 = 8092 and ends at 8192.
      std::uint64_t direct = rest - (head + rest % block_size_) % block_size_;
      if (!move_source(offset_)) return stop(state_t::fail);
      std::uint64_t got = source_->read(out + done, direct);
      offset_ += got;
      done += got;
      if (done == length) return stop(state_t::ok);
      if (source_->state() != state_t::ok) return stop(source_->state());
    }

    if (!load_block()) return stop(state_t::fail);
    if (offset_ >= block_end_) return stop(state_t::eof);
  }
}

std::uint64_t cache::write(const void* data, std::uint64_t length) {
  const auto* in = static_cast<const std::byte*>(data);
  std::uint64_t done = 0;
  if (length == 0) {
    set_state(state_t::ok);
    return 0;
  }
  for (;;) {
    // Unlike in_block, this goes by the block's capacity and not its filled end, so a write can
    // append to a partly filled block.
    if (block_state_ != block_state::none && offset_ >= block_start_ &&
        offset_ - block_start_ < block_size_) {
      std::uint64_t at = offset_ - block_start_;
      std::uint64_t n = std::min<std::uint64_t>(block_size_ - at, length - done);
      // A write beyond the end leaves zeros in the gap, not what the buffer held before.
      if (offset_ > block_end_)
        std::memset(block_.get() + (block_end_ - block_start_), 0, offset_ - block_end_);
      std::memcpy(block_.get() + at, in + done, n);
      offset_ += n;
      done += n;
      block_state_ = block_state::dirty;
      block_end_ = std::max(block_end_, offset_);
      if (done == length) {
        set_state(state_t::ok);
        return length;
      }
    }
    if (block_state_ != block_state::none && !write_back(false)) return done;

    std::uint64_t rest = length - done;
    std::uint64_t head = offset_ % block_size_;
    if (rest >= block_size_ - head) {
      std::uint64_t direct = rest - (head + rest % block_size_) % block_size_;
      if (!move_source(offset_)) return done;
      // The block (clean by now) may lie under the bytes written past it; drop it so that
      // it neither answers reads nor is written back with its old content.
      if (block_state_ != block_state::none && block_start_ < offset_ + direct &&
          offset_ < block_start_ + block_size_)
        block_state_ = block_state::none;
      std::uint64_t put = source_->write(in + done, direct);
      offset_ += put;
      done += put;
      set_state(source_->state());
      if (done == length) return length;
      if (state() != state_t::ok) return done;
    }

    // The block is read before it is changed, since write_back writes from the block's start and
    // would otherwise lose the neighbouring bytes.
    if (!load_block()) return done;
  }
}

state_t cache::close() {
  bool written = write_back(true);
  // Dropped even after a failure, so the destructor does not try the same block again; the source
  // then stays open.
  block_state_ = block_state::none;
  if (!written) throw std::system_error(errno, std::generic_category(), "failed to flush cache");
  source_->close();
  return set_state(source_->state());
}

state_t cache::flush() {
  if (!write_back(false)) return state();
  source_->flush();
  return set_state(source_->state());
}

// The base is built before file_, so the cache constructor may store this address but must not use
// the file through it.
cached_file::cached_file(std::size_t block_size) : cache(&file_, block_size) {}

// file_ is destroyed before the cache base, so the base destructor's work is done here while the
// file still exists; the null source then makes that destructor return at once.
cached_file::~cached_file() {
  if (file_.is_open() && file_.state() != state_t::fail) {
    try {
      write_back(false);
      file_.seek(tell(), seek_t::beg);
    } catch (...) {}
  }
  // The file goes before the cache; nothing may reach it from there.
  set_source(nullptr);
}

state_t cached_file::open(const std::filesystem::path& path, unsigned mode) {
  // The old block has to reach the old file before file_ changes to the new one.
  if (!write_back(true)) return set_state(state_t::fail);
  if (mode & open_mode::write) mode |= open_mode::read;
  file_.open(path, mode);
  set_state(file_.state());
  if (state() != state_t::fail) set_offset(file_.tell());
  return state();
}

}  // namespace vantil::stream
