#pragma once
// Builds the compiled word list "uVXl.lex" from lists of words.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lxt::writer {

struct word_list_source {
  std::vector<std::string> primary;    // UTF-8 words, correct in lower case
  std::vector<std::string> secondary;  // UTF-8 words, correct only when capitalised
  // Bytes of the embedded supplementary list (windows-1250 text, or UTF-16LE after FF FE);
  // empty for none.
  std::string supplementary;
};

struct word_list_image {
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> rejected;  // words with a character the 7-bit form cannot hold
  std::size_t word_count = 0;         // distinct words stored (both lists)
};

// The 7-bit lower-case form of a UTF-8 word, or an empty string when the word holds a
// character outside the letters the list can store.
std::string to_seven_bit(std::string_view utf8);

word_list_image build_word_list(const word_list_source& source);

// Builds the list and writes it to path; throws std::runtime_error when it cannot be written.
word_list_image write_word_list(const std::filesystem::path& path, const word_list_source& source);

// A supplementary list as UTF-16LE bytes with the byte-order mark, from UTF-8 lines.
std::string utf16_supplementary(std::string_view utf8_text);

}  // namespace lxt::writer
