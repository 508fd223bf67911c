#pragma once
// Character tables of the word-list speller: windows-1250 to and from UTF-16, the
// windows-1250 case mapping, and the 7-bit form of the word list.
#include <array>
#include <cstdint>
#include <memory>

namespace lxt {

class cp1250_tables {
 public:
  static const cp1250_tables& get();

  char16_t to_utf16(unsigned char b) const { return to_utf16_[b]; }
  // 0 when windows-1250 has no such character.
  unsigned char from_utf16(char16_t c) const { return from_utf16_[c]; }
  unsigned char upper(unsigned char b) const { return upper_[b]; }
  unsigned char lower(unsigned char b) const { return lower_[b]; }
  bool is_lower(unsigned char b) const { return is_lower_[b]; }
  bool is_upper(unsigned char b) const { return is_upper_[b]; }

 private:
  cp1250_tables();
  std::array<char16_t, 256> to_utf16_{};
  std::unique_ptr<std::array<unsigned char, 65536>> from_utf16_table_;
  const unsigned char* from_utf16_ = nullptr;
  std::array<unsigned char, 256> upper_{}, lower_{};
  std::array<bool, 256> is_lower_{}, is_upper_{};
};

// The 7-bit form of one windows-1250 byte: č š ž ć đ and their capitals take the codes
// of ISO 646-YU, accented vowels lose their accent, other bytes stay.
constexpr unsigned char seven_bit_of(unsigned char b) {
  switch (b) {
    case 0xE8:
      return '~';  // č
    case 0xC8:
      return '^';  // Č
    case 0xE6:
      return '}';  // ć
    case 0xC6:
      return ']';  // Ć
    case 0xF0:
      return '|';  // đ
    case 0xD0:
      return '\\';  // Đ
    case 0x9A:
      return '{';  // š
    case 0x8A:
      return '[';  // Š
    case 0x9E:
      return '`';  // ž
    case 0x8E:
      return '@';  // Ž
    case 0xC1:
    case 0xC2:
    case 0xC3:
      return 'A';
    case 0xC9:
      return 'E';
    case 0xD9:
    case 0xDA:
    case 0xDB:
      return 'U';
    case 0xCD:
    case 0xCE:
      return 'I';
    case 0xD3:
    case 0xD4:
    case 0xD5:
      return 'O';
    case 0xE1:
    case 0xE2:
    case 0xE3:
      return 'a';
    case 0xE9:
      return 'e';
    case 0xF9:
    case 0xFA:
    case 0xFB:
      return 'u';
    case 0xED:
    case 0xEE:
      return 'i';
    case 0xF3:
    case 0xF4:
    case 0xF5:
      return 'o';
    default:
      return b;
  }
}

// The windows-1250 letter of a 7-bit code (the inverse for č š ž ć đ and capitals).
constexpr unsigned char cp1250_of_seven_bit(unsigned char c) {
  switch (c) {
    case '~':
      return 0xE8;
    case '^':
      return 0xC8;
    case '}':
      return 0xE6;
    case ']':
      return 0xC6;
    case '|':
      return 0xF0;
    case '\\':
      return 0xD0;
    case '{':
      return 0x9A;
    case '[':
      return 0x8A;
    case '`':
      return 0x9E;
    case '@':
      return 0x8E;
    default:
      return c;
  }
}

// Lower-cases a 7-bit word in place up to the first byte that is no 7-bit letter.
inline void seven_bit_lower(char* word) {
  for (; *word != 0; ++word) {
    auto c = static_cast<unsigned char>(*word);
    if (c >= 64 && c <= 94)
      *word = static_cast<char>(c + 32);
    else if (c < 96 || c > 126)
      break;
  }
}

}  // namespace lxt
