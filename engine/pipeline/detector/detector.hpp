#pragma once
// Guesses the language of a text: longer texts go to CLD2, texts of at most ten UTF-8 bytes
// to a small scorer of letter triples and short words over eight languages.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vantil/charset.hpp"

namespace lxt {

class detector {
 public:
  // Scores per engine language index: 0 Slovene, 1 German, 2 English, 3 Italian, 4 French,
  // 5 Latin, 6 Croatian, 7 Spanish, 8 Portuguese, 9 Czech, 10 Albanian.
  static constexpr std::size_t language_count = 11;
  // Texts longer than this (in UTF-8 bytes) go to CLD2.
  static constexpr std::size_t short_text_bytes = 10;

  // The scorer's tables, one per language in this order: Slovene, English, German, French,
  // Spanish, Italian, Albanian, Croatian; table_positions gives each one's result index.
  static constexpr std::size_t table_count = 8;
  static constexpr std::array<std::uint8_t, table_count> table_positions = {0, 2, 1,  4,
                                                                            7, 3, 10, 6};
  static constexpr std::size_t symbol_count = 40;
  // A cube of symbol_count^3 bits.
  static constexpr std::size_t table_bytes = symbol_count * symbol_count * symbol_count / 8;
  // Bit (a, b, c) is set when the language's words hold the three symbols in a row, word edges
  // counting as symbol 0.
  static const std::uint8_t trigram_bits[table_count * table_bytes];
  // Bit (a, b, c) is set when a, b, c (0 for missing ones) is a word of one to three bytes.
  static const std::uint8_t short_word_bits[table_count * table_bytes];

  detector() = default;
  detector(const detector&) = delete;
  detector& operator=(const detector&) = delete;

  // Overwrites the language_count scores in result, each 0 to 100, for length UTF-16 units of
  // text. Throws only what the converter throws.
  void detect(std::uint8_t* result, const char16_t* text, std::uint64_t length);

  // The short-text scorer over the given tables; lowers the ASCII capitals of text in place.
  static void score(std::string& text, const std::uint8_t* trigrams,
                    const std::uint8_t* short_words, std::uint8_t* result);

  // The scorer's symbol of one byte of UTF-8 text: 0 for word edges, 1 to 26 for the letters
  // (either case), 27 to 31 for the bytes after 'z' and for the apostrophe and hyphen,
  // 29 for digits, 32 to 39 for the bytes of multi-byte characters.
  static constexpr std::uint8_t symbol_of(unsigned char byte) noexcept {
    if (byte == '\'') return 27;
    if (byte == '-') return 28;
    if (byte >= '0' && byte <= '9') return 29;
    if (byte >= 0x80) return static_cast<std::uint8_t>(32 + (byte & 7));
    if (byte >= 'A' && byte <= 'Z') return static_cast<std::uint8_t>(byte - 0x40);
    if (byte >= 0x61) return static_cast<std::uint8_t>(byte - 0x60);
    return 0;
  }

  // Where bit (a, b, c) of one table lies.
  static constexpr std::size_t bit_byte(std::size_t a, std::size_t b, std::size_t c) noexcept {
    return a * 200 + b * 5 + (c >> 3);
  }
  static constexpr std::uint8_t bit_mask(std::size_t c) noexcept {
    return static_cast<std::uint8_t>(1u << (c & 7));
  }

  // The next word of text at or after pos: bytes from 0x41 up (multi-byte characters
  // included), apostrophes and single hyphens; a doubled hyphen or any other byte ends it.
  // Sets word and moves pos past it; false when no word is left.
  static constexpr bool next_word(std::string_view text, std::size_t& pos,
                                  std::string_view& word) noexcept {
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x41) ++pos;
    if (pos == text.size()) return false;
    const std::size_t start = pos;
    while (pos < text.size()) {
      const auto b = static_cast<unsigned char>(text[pos]);
      if (b == '-' ? pos + 1 < text.size() && text[pos + 1] == '-' : b < 0x41 && b != '\'') break;
      ++pos;
    }
    word = text.substr(start, pos - start);
    return true;
  }

  // Calls f(a, b, c) for the n + 2 symbol triples of a word of n bytes between two edges:
  // (0, 0, w1), (0, w1, w2), ..., (wn-1, wn, 0), (wn, 0, 0).
  template <class F>
  static constexpr void for_each_triple(std::string_view word, F&& f) {
    std::uint8_t a = 0, b = 0;
    for (std::size_t i = 0; i < word.size() + 2; ++i) {
      const std::uint8_t c = i < word.size() ? symbol_of(static_cast<unsigned char>(word[i])) : 0;
      f(a, b, c);
      a = b;
      b = c;
    }
  }

  // The triple of a short word: its symbols, 0 for the missing ones.
  static constexpr std::array<std::uint8_t, 3> short_word_triple(std::string_view word) noexcept {
    std::array<std::uint8_t, 3> t{};
    for (std::size_t i = 0; i < 3 && i < word.size(); ++i)
      t[i] = symbol_of(static_cast<unsigned char>(word[i]));
    return t;
  }

 private:
  std::string buffer_;
  vantil::charset_encoder<char16_t, char> converter_{vantil::charset_id::utf8};
};

}  // namespace lxt
