#pragma once
// The cut of a caller's UTF-16 text into bounded blocks.
#include <cstdint>
#include <locale>

#include "engine/frame/block_data.hpp"

namespace lxt {

// The caller's text a worker cuts into blocks: [start, end) of `text`, which a 0 unit also
// ends, and its marked spans.
struct chunk_text {
  const char16_t* text = nullptr;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  const marked_span* marked_spans = nullptr;
  std::uint64_t marked_span_count = 0;
  bool markers = false;  // whether the HTML reader marked the text (see to_entity_text)
};

// Limits of one block: a block ends once more units, words or sentence ends than these have
// been passed.
inline constexpr std::uint64_t block_unit_limit = 4999;
inline constexpr int block_word_limit = 999;
inline constexpr int block_sentence_limit = 49;

// Where the block that starts at `start` ends. mode 0: at a line feed; 1: at an empty line;
// 2: only at the limits. At a limit the block ends after the last sentence end, else after
// the last white space, else where the limit was reached. Markers and marked spans are never
// split. `loc` gives white space (its char16_t ctype, else its wchar_t ctype).
std::uint64_t find_chunk_end(const chunk_text& source, std::uint64_t start, int mode,
                             const std::locale& loc);

}  // namespace lxt
