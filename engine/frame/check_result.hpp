#pragma once
// The engine's answer for one text to check: flat vectors of paragraphs, sentences, tokens,
// readings and errors that refer to each other by index, the suggestions as one UTF-16
// string and the consistency lines as one text. Workers append every checked block to the
// result of its text; afterwards the caller merges the results of all texts, moves token
// positions through an offset map of its own and turns the consistency lines' token numbers
// into text positions.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class PrZbirka0;

namespace lxt {

class block_data;

// One pair of an offset map: {target position, source position}. A map is sorted by source
// position; the HTML reader's position maps have this form.
using offset_pair = std::pair<std::uint64_t, std::uint64_t>;

// Values of a sentence's `flags`.
inline constexpr int sentence_not_analysed = 0;
inline constexpr int sentence_analysed = 1;
inline constexpr int sentence_compound = 3;  // "*(-POV:(-STC..."

// Values of a token's `token_class`.
inline constexpr int token_known_word = 0;
inline constexpr int token_not_word = 1;
inline constexpr int token_guessed_word = 2;  // no reading but guesses from the ending

struct check_result {
  struct paragraph {
    std::uint64_t first_sentence = 0;
    std::uint64_t end_sentence = 0;
    bool operator==(const paragraph&) const = default;
  };
  struct sentence {
    std::uint64_t first_token = 0;
    std::uint64_t end_token = 0;
    std::uint64_t first_error = 0;
    std::uint64_t end_error = 0;
    int flags = 0;
    bool operator==(const sentence&) const = default;
  };
  struct token {
    std::uint64_t start = 0;  // UTF-16 units of the text
    std::uint64_t end = 0;
    std::uint64_t first_reading = 0;
    std::uint64_t end_reading = 0;
    int token_class = 0;
    bool operator==(const token&) const = default;
  };
  struct reading {
    std::int32_t entry_code = 0;
    std::uint32_t msd_code = 0;
    std::uint64_t token_span = 0;
    std::uint64_t first_code = 0;
    std::uint64_t end_code = 0;
    bool operator==(const reading&) const = default;
  };
  struct error {
    int kind = 0;
    std::uint64_t first_token = 0;
    std::uint64_t end_token = 0;
    std::uint8_t level = 0;
    int change_type = 0;
    std::uint64_t suggestion = 0;  // offset into `suggestions`; 0 for none
    bool operator==(const error&) const = default;
  };

  std::vector<paragraph> paragraphs;
  std::vector<sentence> sentences;
  std::vector<token> tokens;
  std::vector<reading> readings;
  std::vector<std::int32_t> codes;
  // One line per difference: paragraph, kind, word, length and text, separated by tabs. The
  // word and length are token numbers until export_text makes them text positions.
  std::string consistency_text;
  std::vector<error> errors;
  // Every suggestion as a 0 unit, its text and a 0 unit.
  std::u16string suggestions;
  // Errors suppressed by the kind switches, per category 0 to 6.
  std::array<std::uint64_t, 7> suppressed{};

  bool operator==(const check_result&) const = default;

  // Appends a block after remap_positions: `start` is the block's start in the text, and
  // the collection gives the MSD strings of the readings. Throws std::invalid_argument
  // "unknown MSD code" for a reading whose MSD the collection does not know (what was
  // appended before stays) and std::bad_alloc.
  void append_block(std::uint64_t start, const block_data& block, PrZbirka0* collection);

  // Appends the consistency lines of `source` to `target` with the word field increased by
  // `base`.
  static void append_text(std::string& target, std::string_view source, std::uint64_t base);

  // Appends another result, moving its indices past this one's.
  void merge(const check_result& other);
  // The parts merged in order into one result, as merge after merge would make it; the
  // copying is shared with up to `helpers` threads of the check pool.
  static check_result merge_all(std::span<const check_result* const> parts, std::size_t helpers);

  // Moves every token's start (bias 1) and end (bias 0) through map_position.
  void remap_offsets(const offset_pair* map, std::size_t count);

  // Rewrites the consistency lines' word and length as the start of the first token and the
  // end of the last. Call once, after all merges.
  void export_text();
};

// A position through an offset map of `count` pairs sorted by source: on pairs with this very
// source the target of the last (bias bit 0 set) or of the first; after a pair, shifted as
// that pair; before all pairs, the smaller of the first target and the position.
std::uint64_t map_position(std::uint64_t position, int bias, const offset_pair* map,
                           std::size_t count);

// Flags of a sentence from its analysis string (null or empty: none).
int sentence_flags(const char* analysis);

}  // namespace lxt
