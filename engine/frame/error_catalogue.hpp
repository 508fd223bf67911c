#pragma once
// The error catalogue: every error kind the engine reports, its category, its texts, the
// two default switch sets, the kinds the Slovenian checker emits and the change types of
// a suggestion. On the API a kind is the rule "VESKAL_%u" and a category "VESKAL_CAT_%u".
#include <array>
#include <cstdint>

#include "engine/frame/engine_settings.hpp"

// Error kind, 0 to 180; kind 176 is reserved.
enum PR_T_VRSTA_NAPAKE : std::int32_t {};
// Error category, 0 to 6.
enum PR_T_TIP_NAPAKE : std::int32_t {};

inline constexpr std::size_t error_category_count = 7;

// How the replacement of an error's span is formed from the span and the suggestion.
enum ErrorChangeType : std::int32_t {
  change_none = 0,              // no replacement offered
  change_replace = 1,           // the suggestion replaces the span
  change_delete = 2,            // the span is deleted
  change_prepend = 3,           // the suggestion, a space, then the span
  change_append = 4,            // the span, a space, then the suggestion
  change_comma_before = 5,      // "," then the span
  change_upper = 6,             // the span in capitals
  change_capitalise = 7,        // the span with a capital initial
  change_lower_initial = 8,     // the span with a small initial
  change_space_before = 9,      // a space, then the span
  change_no_space_before = 10,  // the span without the space before it
  change_space_after = 11,      // the span, then a space
  change_no_space_after = 12,   // the span without the space after it
  change_comma_after = 13,      // the span, then ","
  change_token_text = 14,       // the text of the span's token range
  change_comma_text = 15,       // "," then the text up to the end of the span's last token
  change_nbsp_before = 16,      // a no-break space (U+00A0), then the text
  change_attach = 17,           // the span followed by the suggestion
};                              // 18 and above: no replacement

// Texts of one kind (UTF-32). The description is "<ni razlage>" or an explanation, mostly
// followed by CR LF CR LF, "• Namesto: " with a wrong example, CR LF and "• Poskusite: "
// with the corrected one. The reserved kind has empty texts.
struct ErrorKindText {
  std::int32_t kind;
  const wchar_t* short_name;
  const wchar_t* description;
};

// Language of the kind texts (Slovenian); there are no others.
inline constexpr std::uint16_t error_kind_text_language = 1060;
// Description of the kinds that have no explanation.
inline constexpr const wchar_t* no_explanation = L"<ni razlage>";

// Indexed by kind.
extern const std::array<ErrorKindText, lxt::error_kind_count> ErrorKindTexts;
extern const std::array<std::int32_t, lxt::error_kind_count> ErrorKindCategories;
// 1: the kind is off before any request filter (default set, and the set of the request
// level "picky"); 0: on.
extern const std::array<std::int32_t, lxt::error_kind_count> DefaultDisabledKinds;
extern const std::array<std::int32_t, lxt::error_kind_count> PickyDisabledKinds;

// The kinds the Slovenian orthography checker emits: 13 groups separated by
// `supported_group_end`, the whole list ended by 0 (so kind 0 is never "not supported").
inline constexpr std::int32_t supported_group_end = -2;
extern const std::array<std::int32_t, 165> SupportedErrorKinds;

// Category names of one language (English 1033, Slovenian 1060, Albanian 1052).
struct ErrorCategoryNames {
  std::uint16_t language;
  std::array<const wchar_t*, error_category_count> names;
};
extern const std::array<ErrorCategoryNames, 3> ErrorCategoryNameTables;
