/*
 * Keeps a file's bytes in one memory block, either the caller's or an owned one that grows. Writes
 * and extending truncations first get room from reserve, then let extend raise the size and zero
 * any gap. The size never exceeds the capacity, but the offset may lie beyond both after a seek.
 */
#include "vantil/stream/memory_file.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace vantil::stream {

namespace {
// Must stay a power of two, because reserve rounds with a bit mask.
constexpr std::uint64_t growth_step = 65536;
}

memory_file::memory_file(void* data, std::uint64_t length) noexcept
    : data_(static_cast<std::byte*>(data)), owned_(false), size_(length), capacity_(length) {}

std::uint64_t memory_file::seek(std::uint64_t offset, seek_t origin) {
  check_origin(origin);
  std::uint64_t base = origin == seek_t::cur ? offset_ : origin == seek_t::end ? size_ : 0;
  offset_ = seek_target(base, offset);
  set_state(state_t::ok);
  return offset_;
}

state_t memory_file::truncate() {
  if (offset_ > capacity_ && !reserve(offset_)) return state();
  if (offset_ > size_)
    extend(offset_, offset_);
  else
    size_ = offset_;
  return set_state(state_t::ok);
}

state_t memory_file::lock(std::uint64_t, std::uint64_t) {
  throw std::domain_error("not implemented");
}
state_t memory_file::unlock(std::uint64_t, std::uint64_t) {
  throw std::domain_error("not implemented");
}
void memory_file::set_ctime(std::int64_t) { throw std::domain_error("not implemented"); }
void memory_file::set_atime(std::int64_t) { throw std::domain_error("not implemented"); }
void memory_file::set_mtime(std::int64_t) { throw std::domain_error("not implemented"); }

std::uint64_t memory_file::read(void* buffer, std::uint64_t length) {
  // Also keeps the subtraction below from wrapping when the offset is past the end.
  if (offset_ >= size_) {
    set_state(length != 0 ? state_t::eof : state_t::ok);
    return 0;
  }
  std::uint64_t n = std::min(length, size_ - offset_);
  if (n != 0) std::memcpy(buffer, data_ + offset_, n);
  offset_ += n;
  set_state(state_t::ok);
  return n;
}

std::uint64_t memory_file::write(const void* data, std::uint64_t length) {
  std::uint64_t end;
  if (__builtin_add_overflow(offset_, length, &end)) throw std::invalid_argument("add overflow");
  if (end > capacity_ && !reserve(end)) return 0;
  // An empty write beyond the end does not raise the size.
  if (length != 0) {
    extend(offset_, end);
    std::memcpy(data_ + offset_, data, length);
  }
  offset_ = end;
  set_state(state_t::ok);
  return length;
}

state_t memory_file::close() {
  buffer_.reset();
  data_ = nullptr;
  // After a close even a file over the caller's buffer starts afresh with its own; the caller's
  // memory is not freed.
  owned_ = true;
  offset_ = size_ = capacity_ = 0;
  return set_state(state_t::ok);
}

bool memory_file::reserve(std::uint64_t size, bool exact) {
  if (capacity_ >= size && !(exact && capacity_ > size)) return true;
  if (!owned_) {
    set_state(state_t::fail);
    return false;
  }
  // For example, 100000 bytes become 125000 with the extra quarter and round up to 131072, two
  // steps of 65536.
  std::uint64_t capacity = size;
  if (!exact) {
    if (__builtin_add_overflow(size, size / 4, &capacity) ||
        capacity > ~std::uint64_t{0} - growth_step + 1)
      throw std::invalid_argument("add overflow");
    capacity = (capacity + growth_step - 1) & ~(growth_step - 1);
  }
  std::unique_ptr<std::byte[]> grown;
  if (capacity != 0) {
    // On failure the old buffer and content remain in place.
    grown.reset(new (std::nothrow) std::byte[capacity]);
    if (!grown) {
      set_state(state_t::fail);
      return false;
    }
    if (size_ != 0) std::memcpy(grown.get(), data_, std::min(size_, capacity));
  }
  // The copy must come first, since this assignment frees the block data_ still points to.
  buffer_ = std::move(grown);
  data_ = buffer_.get();
  capacity_ = capacity;
  size_ = std::min(size_, capacity_);
  set_state(state_t::ok);
  return true;
}

// Needs capacity for end beforehand. With size 3 and a write at 5, bytes 3 and 4 become zero.
void memory_file::extend(std::uint64_t start, std::uint64_t end) noexcept {
  // Nothing stale shows through: a gap left by a write beyond the end reads as zeros.
  if (start > size_) std::memset(data_ + size_, 0, start - size_);
  size_ = std::max(size_, end);
}

}  // namespace vantil::stream
