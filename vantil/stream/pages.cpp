/*
 * Serves reads at any offset of a seekable source from a fixed number of cached pages. A read is
 * cut at page borders, and each piece is copied from a page that is found in its set or loaded
 * over the least recently used one. Loading moves the source's position.
 */
#include "vantil/stream/pages.hpp"

#include <algorithm>
#include <cstring>

namespace vantil::stream {

// set_count_ is computed from set_size_, so the members must stay declared in that order. 256
// pages give 32 sets of 8.
page_cache::page_cache(basic_file& source, std::uint64_t source_size, std::size_t page_size,
                       std::size_t page_count)
    : source_(source),
      size_(source_size),
      page_size_(std::max<std::size_t>(page_size, 1)),
      set_size_(std::clamp<std::size_t>(page_count, 1, ways_)),
      set_count_(std::max<std::size_t>(page_count / set_size_, 1)) {}

const std::byte* page_cache::page(std::uint64_t number) {
  const std::size_t places = set_count_ * set_size_;
  if (bytes_.empty()) {
    bytes_.resize(places * page_size_);
    held_.assign(places, 0);
    used_.assign(places, 0);
  }
  const std::size_t first = (number % set_count_) * set_size_;
  std::size_t place = first;
  for (std::size_t i = first; i < first + set_size_; ++i) {
    if (held_[i] == number + 1) {
      used_[i] = ++clock_;
      return bytes_.data() + i * page_size_;
    }
    // Empty places carry 0, below any clock value, so they fill first.
    if (used_[i] < used_[place]) place = i;
  }
  std::byte* bytes = bytes_.data() + place * page_size_;
  // Emptied before loading, so a failed read cannot leave half-overwritten bytes marked as held.
  held_[place] = 0;
  used_[place] = 0;
  const std::uint64_t at = number * page_size_;
  const std::uint64_t length = std::min<std::uint64_t>(page_size_, size_ - at);
  if (source_.seek(at, seek_t::beg) != at) return nullptr;
  if (source_.read_array(bytes, 1, length) != length || source_.state() != state_t::ok)
    return nullptr;
  held_[place] = number + 1;
  used_[place] = ++clock_;
  return bytes;
}

bool page_cache::read_at(std::uint64_t offset, void* out, std::size_t length) {
  // Subtracting avoids the wrap that offset + length could cause.
  if (offset > size_ || length > size_ - offset) return false;
  auto* to = static_cast<std::byte*>(out);
  while (length > 0) {
    const std::byte* bytes = page(offset / page_size_);
    if (bytes == nullptr) return false;
    const std::size_t within = offset % page_size_;
    const std::size_t n = std::min(length, page_size_ - within);
    std::memcpy(to, bytes + within, n);
    to += n;
    offset += n;
    length -= n;
  }
  return true;
}

}  // namespace vantil::stream
