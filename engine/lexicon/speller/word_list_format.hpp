#pragma once
// Layout of the compiled word list "uVXl.lex", shared by its reader and its writer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lxt::word_list_format {

inline constexpr std::size_t supplementary_offset_at = 64;
inline constexpr std::size_t signature_at = 128;
inline constexpr std::array<std::uint8_t, 8> signature{0x1A, 0x03, 0x0E, 0x0F,
                                                       0x11, 0x01, 0x00, 0x04};
inline constexpr std::size_t primary_masks_at = 136;     // block A
inline constexpr std::size_t secondary_masks_at = 260;   // block B
inline constexpr std::size_t trigrams_at = 384;          // block T
inline constexpr std::size_t primary_roots_at = 4480;    // block C
inline constexpr std::size_t secondary_roots_at = 4604;  // block D
inline constexpr std::size_t nodes_at = 4728;

inline constexpr int letter_count = 31;  // indexes 0..30 of the 7-bit letters
inline constexpr int word_start = 31;    // index of the place before the first letter
inline constexpr int trigram_count = 32 * 32;
inline constexpr std::size_t longest_tail_text = 800;

// Node and tail-entry flag bits.
inline constexpr std::uint8_t has_children = 0x80;
inline constexpr std::uint8_t has_tail = 0x40;      // node: a tail list follows
inline constexpr std::uint8_t more_entries = 0x40;  // tail entry: another entry follows
inline constexpr std::uint8_t is_word = 0x20;
inline constexpr std::uint8_t has_second_class = 0x10;

// 7-bit codes of the letters: 96 ('`', ž) .. 126 ('~', č).
inline constexpr bool is_letter(unsigned char c) { return c >= 96 && c <= 126; }
inline constexpr int letter_index(unsigned char c) { return c - 96; }

struct ending_class {
  int width;  // mask bytes
  std::array<std::string_view, 24> endings;
  int count;
};

// The fifteen built-in ending classes (index 0 unused), endings in the 7-bit form.
inline constexpr std::array<ending_class, 16> ending_classes{{
    {0, {}, 0},
    {1, {"a", "e", "i", "o", "ama", "ah", "am", "ami"}, 8},
    {1, {"o", "a", "u", "om", "i", "oma", "ih", "eh"}, 8},
    {1, {"e", "a", "u", "em", "i", "ema", "eh", "ih"}, 8},
    {1, {"a", "u", "om", "i", "oma", "ih", "ov", "e"}, 8},
    {1, {"a", "u", "em", "i", "ema", "ih", "ev", "e"}, 8},
    {1, {"ja", "ju", "jem", "ji", "jema", "jih", "jev", "je"}, 8},
    {1, {"el", "la", "le", "lo", "li"}, 5},
    {1, {"va", "ta", "mo", "te", "ti", "t", "to"}, 7},
    {1, {"ev", "ve", "vi", "vijo", "vama", "vah", "vam", "vami"}, 8},
    {2, {"ca", "cu", "cem", "ci", "cema", "cih", "cev", "ce", "ec"}, 9},
    {2,
     {"l", "la", "le", "lo", "li", "ti", "t", "m", "{", "va", "ta", "mo", "te", "jo", "sta", "ste"},
     16},
    {2,
     {"en", "nega", "nemu", "ni", "nem", "nim", "na", "nih", "nima", "ne", "nimi", "no", "nu",
      "nom", "nov", "noma"},
     16},
    {2, {"i", "jo", "ma", "ih", "im", "mi", "ema", "eh", "em", "ami", "ijo"}, 11},
    {2, {"ega", "emu", "i", "em", "im", "a", "ih", "ima", "e", "imi", "o"}, 11},
    {3,
     {"l",  "la", "le", "lo",  "li",  "ti", "t",   "m",   "{",   "va", "ta",
      "mo", "te", "jo", "sta", "ste", "j",  "jva", "jta", "jmo", "jte"},
     21},
}};

}  // namespace lxt::word_list_format
