#pragma once
// The compiled word list "uVXl.lex": one opened copy of the file and word lookup in it.
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "engine/lexicon/speller/word_list_format.hpp"
#include "vantil/stream/memory_file.hpp"

namespace lxt {

inline constexpr std::uint32_t word_list_tag = 0x14159202;

// Where a word is found: in the primary list, only in the secondary list (words written
// with a capital), or nowhere.
enum class listed { absent = 0, primary = 1, secondary = 2 };

// Reads the whole file at path into memory (mode bits of vantil::stream::file::open; read
// access is always added). A file that cannot be opened or read raises std::system_error.
void read_file_to_memory(vantil::stream::memory_file& memory, const std::filesystem::path& path,
                         unsigned mode);

// One byte of the stream; std::system_error "failed to read" when there is none.
std::uint8_t read_byte(vantil::stream::basic& stream);

class word_list {
 public:
  std::uint32_t tag = word_list_tag;
  bool loaded = false;
  int supplementary_slot = -1;
  vantil::stream::memory_file file;
  // Header blocks T, A, B, C and D.
  std::array<std::uint32_t, word_list_format::trigram_count> trigrams{};
  std::array<std::uint32_t, word_list_format::letter_count> primary_masks{};
  std::array<std::uint32_t, word_list_format::letter_count> secondary_masks{};
  std::array<std::uint32_t, word_list_format::letter_count> primary_roots{};
  std::array<std::uint32_t, word_list_format::letter_count> secondary_roots{};

  // 0, or 3 when the file cannot be opened or read.
  int open_file(const std::filesystem::path& path);
  // 0, or 2 for a wrong signature. A file that ends before its header blocks are
  // complete raises std::system_error "failed to read".
  int read_header();
  // The 32-bit value at byte 64 (offset of the embedded supplementary list); false when
  // the file is shorter than 68 bytes.
  bool supplementary_offset(std::uint32_t& offset) const;

  // word: 7-bit lower-case letters.
  listed lookup(std::string_view word) const;
  // The walk of one trie from the root node at offset; rest is the word without its
  // first letter.
  bool find_in_trie(std::uint32_t root, std::string_view rest) const;
  // Whether the trigram filter lets the 7-bit word through.
  bool trigrams_allow(std::string_view word) const;

  // Drops the file and invalidates the handle.
  void release();

 private:
  class cursor;
  bool match_ending_class(cursor& at, int cls, std::string_view rest) const;
  bool match_classes(cursor& at, int first, int second_byte, std::string_view rest) const;
  std::span<const std::uint8_t> bytes() const;

  std::span<const std::uint8_t> image_;  // the bytes of file
};

}  // namespace lxt
