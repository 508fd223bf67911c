#pragma once
// Surrogate pairs: how UTF-16 holds the code points past U+FFFF, and how the halves of an
// escaped pair come out when each is written to UTF-8 by itself.
#include <cstdint>
#include <string>

namespace vantil {

constexpr bool is_high_surrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool is_low_surrogate(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
constexpr bool is_surrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDFFF; }

// The code point a high and a low half stand for.
constexpr std::uint32_t join_surrogates(std::uint32_t high, std::uint32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Appends a Unicode scalar value as one unit, or as a surrogate pair past U+FFFF.
void append_utf16(std::u16string& out, std::uint32_t code_point);

// Joins every high half followed by a low half, each a well-formed three-byte UTF-8 sequence
// (as a JSON string's \u escapes decode one by one), into the four-byte character of the
// pair. Lone halves and all other bytes stay as they are.
void join_utf8_surrogate_pairs(std::string& text);

}  // namespace vantil
