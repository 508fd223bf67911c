#pragma once
// Shared checks of the fuzz targets: every match must honour the framework's contract.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "vantil/parser/parser.hpp"

namespace vantil::parser::fuzzing {

inline void require(bool condition) {
  if (!condition) std::abort();
}

// A match starts at start and ends by the limit; a failed match leaves no interval.
template <class CharT>
void check(const basic_parser<CharT>& p, bool matched, std::size_t start, std::size_t end) {
  require(matched == p.interval.valid());
  if (matched) require(p.interval.start == start && p.interval.end <= end);
}

// An interval recorded by a part lies inside the composite's match (or is invalid).
template <class CharT>
void check_inside(const match_interval& inner, const basic_parser<CharT>& outer) {
  if (!inner.valid()) return;
  require(outer.interval.valid() && inner.start >= outer.interval.start &&
          inner.end <= outer.interval.end);
}

// The input as a text of exactly its own size (no terminator), so that the address sanitizer
// catches any read at or beyond the limit; the first byte picks the match flags.
struct input {
  input(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    flags = data[0] & 3;
    text = std::make_unique<char[]>(size - 1);
    for (std::size_t i = 1; i < size; ++i) text[i - 1] = static_cast<char>(data[i]);
    length = size - 1;
  }
  // A few start positions: the beginning, the second unit and one after a blank.
  std::vector<std::size_t> starts() const {
    std::vector<std::size_t> s;
    if (length == 0) return s;
    s.push_back(0);
    if (length > 1) s.push_back(1);
    for (std::size_t i = 0; i + 1 < length; ++i)
      if (text[i] == ' ') {
        s.push_back(i + 1);
        break;
      }
    return s;
  }

  std::unique_ptr<char[]> text;
  std::size_t length = 0;
  match_flags flags = 0;
};

// Matches p at start against the whole input and checks the contract; gives whether it matched.
template <class Parser>
bool checked_match(Parser& p, const input& in, std::size_t start) {
  const bool matched = p.match(in.text.get(), start, in.length, in.flags);
  check(p, matched, start, in.length);
  return matched;
}

}  // namespace vantil::parser::fuzzing
