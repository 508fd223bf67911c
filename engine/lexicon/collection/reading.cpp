/*
 * Keeps the code list of a reading, split between five codes in the record and an owned, 0-ended
 * array for the rest. set_codes fills both parts and allocates the array only when the five are
 * full. Counting and reading codes rely on that split, and copying duplicates the array.
 */
#include "engine/lexicon/collection/reading.hpp"

#include <algorithm>

namespace {

std::size_t terminated_length(const std::uint32_t* codes) {
  std::size_t n = 0;
  if (codes)
    while (codes[n] != 0) ++n;
  return n;
}

std::unique_ptr<std::uint32_t[]> copy_terminated(const std::uint32_t* codes) {
  if (!codes) return nullptr;
  const std::size_t n = terminated_length(codes);
  auto copy = std::make_unique<std::uint32_t[]>(n + 1);  // zeroed: the terminator
  std::copy_n(codes, n, copy.get());
  return copy;
}

}  // namespace

PrReading::PrReading(const PrReading& other)
    : entry(other.entry),
      msd(other.msd),
      span(other.span),
      codes(other.codes),
      more_codes(copy_terminated(other.more_codes.get())) {}

PrReading& PrReading::operator=(const PrReading& other) {
  if (this != &other) {
    // Copied before the other fields, so a failed allocation leaves the target as it was.
    more_codes = copy_terminated(other.more_codes.get());
    entry = other.entry;
    msd = other.msd;
    span = other.span;
    codes = other.codes;
  }
  return *this;
}

std::size_t PrReading::code_count() const {
  const auto end = std::find(codes.begin(), codes.end(), 0u);
  const auto n = static_cast<std::size_t>(end - codes.begin());
  // The array is looked at only when none of the five is 0.
  return n < inline_codes ? n : inline_codes + terminated_length(more_codes.get());
}

std::uint32_t PrReading::code(std::size_t i) const {
  return i < inline_codes ? codes[i] : more_codes[i - inline_codes];
}

std::vector<std::uint32_t> PrReading::code_list() const {
  std::vector<std::uint32_t> list(code_count());
  for (std::size_t i = 0; i < list.size(); ++i) list[i] = code(i);
  return list;
}

void PrReading::set_codes(std::span<const std::uint32_t> list) {
  const std::size_t n =
      static_cast<std::size_t>(std::find(list.begin(), list.end(), 0u) - list.begin());
  // `list` must not point into this record, because its codes are cleared before they are copied.
  codes.fill(0);
  std::copy_n(list.begin(), std::min(n, inline_codes), codes.begin());
  more_codes.reset();
  if (n > inline_codes) {
    // Seven codes need an array of three: two codes and the closing 0.
    more_codes = std::make_unique<std::uint32_t[]>(n - inline_codes + 1);
    std::copy(list.begin() + inline_codes, list.begin() + n, more_codes.get());
  }
}
