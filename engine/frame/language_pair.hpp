#pragma once
// The language pair a front object, a speller or a thesaurus serves.
#include <array>
#include <cstdint>

namespace lxt {

// The 16-byte identifier of the built-in Slovene-Slovene language pair.
using language_pair_id = std::array<std::uint8_t, 16>;
inline constexpr language_pair_id slovene_language_pair{
    0x22, 0x22, 0x22, 0x22, 0xCD, 0xCD, 0x2D, 0x2D, 0xA6, 0x06, 0xB4, 0xE8, 0x30, 0x62, 0xAA, 0x7E};

}  // namespace lxt
