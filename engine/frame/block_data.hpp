#pragma once
// One block of a caller's text on its way through the stages: the block's entity text with a
// map back to the caller's offsets, and the per-slot working set (text data, error list,
// differences) of the block. Where blocks end is the pipeline's (engine/pipeline/chunking.hpp).
#include <cstddef>
#include <cstdint>
#include <locale>
#include <string>
#include <vector>

#include "engine/frame/error_list.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/frame/text_differences.hpp"

namespace lxt {

// A region of the caller's text the tokenizer keeps as one token: UTF-16 offsets, end
// exclusive, and the text (an MSD string) the tagger gives it.
struct marked_span {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  char text[20] = {};
};

// A marked span inside a block: byte offset and length in the entity text. A block's list
// ends with a record whose start and length are both 0.
struct block_span {
  std::int32_t start = 0;
  std::int32_t length = 0;
  char text[20] = {};
};

// Where the entity text stands after one converted character or cluster: offset in the
// caller's text relative to the block start, and byte offset in the entity text. Between
// two pairs one caller unit is one byte.
struct position_pair {
  std::int64_t source = 0;
  std::int64_t target = 0;
  bool operator==(const position_pair&) const = default;
};

// Token markers that the HTML reader writes in place of an element: U+0012, the token's
// identity in 1 to 16 upper-case hexadecimal digits without a leading zero, U+0013.
inline constexpr char16_t marker_start = 0x12;
inline constexpr char16_t marker_end = 0x13;

// Units of the token marker at text[pos], or 0 when none starts there (also when it is cut
// by `end` or a 0 unit). A U+0012 or U+0013 outside such a marker is an ordinary character.
std::size_t marker_length(const char16_t* text, std::uint64_t pos, std::uint64_t end);

// Units of the character at text[pos]: one unit or a surrogate pair, with every combining
// mark after it, never past `end`.
std::size_t cluster_length(const char16_t* text, std::uint64_t pos, std::uint64_t end);

// The working set of one block in one worker slot; kept from block to block.
class block_data {
 public:
  block_data() = default;
  block_data(const block_data&) = delete;
  block_data& operator=(const block_data&) = delete;
  virtual ~block_data() = default;

  // Empties everything for the next block, keeping the allocations.
  void reset();
  // Resets and gives back the spare capacity of the strings and vectors.
  virtual void shrink();

  // Maps the tokens of `analysed` back to caller offsets and sets `length`.
  void remap_positions();

  // Entity-text offset to caller offset (relative to the block start). `hint` is the index
  // of the pair last used; mapping offsets in order keeps it nearly linear.
  static std::int64_t map_offset(const std::vector<position_pair>& map, std::int64_t offset,
                                 std::size_t& hint);
  // Caller offset (relative to the block start) to entity-text offset.
  static std::int64_t map_source_offset(const std::vector<position_pair>& map, std::int64_t offset);

  std::int64_t length = 0;  // after remap_positions: the block's length in caller units
  std::string text;         // the block's entity text
  std::vector<block_span> spans;
  std::vector<position_pair> position_map;
  PrPodatkiBesedila analysed;
  PrPodatkiBesedila tagged;
  PrRazlikeBesedila differences;
  std::string consistency_text;
  PrNapakeBesedila errors;
};

// Converts [start, end) of the caller's text (a 0 unit ends it early) into d's entity text
// and position map, and appends the block spans of the marked spans that overlap it. Only
// with `markers` (text the HTML reader marked) are token markers kept as they are; in any
// other text U+0012 and U+0013 are ordinary characters.
void to_entity_text(block_data& d, const char16_t* text, std::uint64_t start, std::uint64_t end,
                    const marked_span* spans, std::uint64_t span_count, bool markers);

}  // namespace lxt

// Copies entity text to `out` (room for its length plus one byte) with the common entities
// turned into their windows-1250 byte (0x01 for "ohm" and "yen"); other text is copied as
// it is.
void EntitiesToSingleBytes(const char* text, char* out);
