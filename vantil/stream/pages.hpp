#pragma once
// Read-only pages of a seekable file, for readers that jump between distant records: one
// cached block would go back to the source on nearly every read. Pages share places in sets of
// a few, the least recently used giving way: with one place per page, two hot records a
// multiple of the cache's size apart would push each other out on every read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vantil/stream/basic.hpp"

namespace vantil::stream {

class page_cache {
 public:
  // source is not owned and must outlive the cache; nothing is allocated before the first
  // read. Page i sits in one of the places of set i % (page_count / ways).
  page_cache(basic_file& source, std::uint64_t source_size, std::size_t page_size = 4096,
             std::size_t page_count = 256);

  // Copies length bytes from offset; false (out partly written) when they pass the source's
  // size or the source would not give them.
  bool read_at(std::uint64_t offset, void* out, std::size_t length);

 private:
  // The page's bytes, loaded when missing; null when the source failed.
  const std::byte* page(std::uint64_t number);

  static constexpr std::size_t ways_ = 8;

  basic_file& source_;
  std::uint64_t size_;
  std::size_t page_size_;
  std::size_t set_size_;  // places in a set
  std::size_t set_count_;
  std::vector<std::byte> bytes_;
  std::vector<std::uint64_t> held_;  // page number + 1 in each place; 0 for none
  std::vector<std::uint64_t> used_;  // when each place was last read, by `clock_`
  std::uint64_t clock_ = 0;
};

}  // namespace vantil::stream
