#pragma once
// The settings record of one front object. Every collection built for the front keeps a
// pointer to it and every stage reaches it through its collection, so one record steers
// all stages of all worker slots. The front writes it before workers start; while they run
// it is only read.
#include <locale.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <locale>

namespace lxt {

// Number of error kinds, i.e. of entries in `kind_switch`.
inline constexpr std::size_t error_kind_count = 181;

// Values of a `kind_switch` entry. The error list treats off and unsupported alike.
inline constexpr std::int32_t kind_on = 0;
inline constexpr std::int32_t kind_off = 1;          // switched off for this request
inline constexpr std::int32_t kind_unsupported = 2;  // the checker does not report it

// `option_bits` of every front object: bits 0, 1 and 8 set, bit 4 clear.
//   bit 0   guessed readings are switched off directly, not through the reading rule
//   bit 1   the analysis keeps all readings
//   bit 4   word tests ignore case
//   bits 8-15 the "second option byte" (bits 0 and 1 of that byte are tested)
inline constexpr std::uint32_t front_option_bits = 0x103;

inline constexpr std::uint8_t second_option_byte(std::uint32_t option_bits) {
  return static_cast<std::uint8_t>(option_bits >> 8);
}

// Meaning of the five `stage_options`. The front leaves all five at 0, so every one of these
// switches is off in every front object.
inline constexpr std::size_t stage_option_diacritic_tolerant =
    0;  // look-ups take c, s, z for the caron letters
inline constexpr std::size_t stage_option_y_pass = 1;        // enables the "Y" reading pass
inline constexpr std::size_t stage_option_single_token = 2;  // enables the one-token sentence rule
inline constexpr std::size_t stage_option_alternatives = 3;  // alternatives marked chosen (0 none)
inline constexpr std::size_t stage_option_typing = 4;        // typing option, never written

struct engine_settings {
  // Folder strings of the engine; not owned.
  const char* collection_folder = nullptr;
  const char* shared_dictionary_folder = nullptr;
  const char* user_dictionary_folder = nullptr;

  std::int32_t dictionary_in_memory = 0;   // only the start-up record sets it
  std::int32_t additional_dictionary = 0;  // 0 or 1
  std::int32_t front_option = 0;

  // Steer the tagger's similar-word readings; cleared before every request.
  std::int32_t similar_lower_unknown = 0;
  std::int32_t similar_lower_known = 0;
  std::int32_t similar_initial_unknown = 0;
  std::int32_t similar_initial_known = 0;
  std::int32_t similar_capitalised_unknown = 0;
  std::int32_t similar_capitalised_known = 0;
  std::int32_t similar_capitals_unknown = 0;
  std::int32_t similar_capitals_known = 0;
  std::int32_t similar_strict = 0;

  std::array<std::int32_t, 3> checker_switch{};
  std::array<std::int32_t, 5> stage_options{};
  std::int32_t min_level = 0;  // the error list drops errors below this level
  std::array<std::int32_t, error_kind_count> kind_switch{};
  std::uint32_t option_bits = 0;
  std::array<std::int32_t, 2> reserved_options{};

  // Copies of the front object's two "sl_SI" handles for locale-aware C-library calls;
  // not owned.
  std::array<locale_t, 2> sl_locale{};
  // "sl_SI" with the UTF-16 ctype and a collate facet: case-blind comparisons, chunking.
  std::locale locale;

  void clear_similar() {
    similar_lower_unknown = similar_lower_known = 0;
    similar_initial_unknown = similar_initial_known = 0;
    similar_capitalised_unknown = similar_capitalised_known = 0;
    similar_capitals_unknown = similar_capitals_known = 0;
    similar_strict = 0;
  }
};

}  // namespace lxt
