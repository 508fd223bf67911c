// Scrambling of the collection file: one-byte XOR masks for texts and two 8-bit key streams
// for whole sections. Every reader and writer of the file takes its constants from here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lxt::collection {

// Mask A: tree labels, entry texts and lemma texts. Mask B: suffixes of inflected lemma
// records. Mask C: meaning names.
inline constexpr std::uint8_t kMaskA = 0x5b;
inline constexpr std::uint8_t kMaskB = 0x2e;
inline constexpr std::uint8_t kMaskC = 0x63;

// Byte i of the data is XORed with state i; state 0 is the seed and state i+1 is
// state i * multiplier + increment (mod 256). Multipliers are 1 mod 4 and increments odd,
// so each stream runs through all 256 states before it repeats.
struct key_stream {
  std::uint8_t seed;
  std::uint8_t multiplier;
  std::uint8_t increment;
};

inline constexpr key_stream kKeyStream0{0x9d, 0x45, 0x3b};  // section 0, the MSD table
inline constexpr key_stream kKeyStream1{0x17, 0x8d, 0x61};  // pool of section 1

// Applies a key stream in place; applying it twice restores the data.
inline void ApplyKeyStream(const key_stream& stream, void* data, std::size_t length) {
  auto* bytes = static_cast<std::uint8_t*>(data);
  std::uint8_t state = stream.seed;
  for (std::size_t i = 0; i < length; ++i) {
    bytes[i] ^= state;
    state = static_cast<std::uint8_t>(state * stream.multiplier + stream.increment);
  }
}

}  // namespace lxt::collection
