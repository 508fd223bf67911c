#pragma once
// The error catalogue: every error kind the engine reports, its category, its texts, the
// two default switch sets, the kinds the Slovenian checker emits and the change types of
// a suggestion. On the API a kind is the rule "VESKAL_%u" and a category "VESKAL_CAT_%u".
// The kinds by name are the ErrorKind enumeration of "engine/frame/error_kind.hpp", generated
// from the catalogue's table (engine/frame/CMakeLists.txt).
#include <array>
#include <cstdint>

#include "engine/frame/engine_settings.hpp"

// Error kind, 0 to 180; kind 176 is reserved.
enum PR_T_VRSTA_NAPAKE : std::int32_t {};
// Error category, 0 to 6.
enum PR_T_TIP_NAPAKE : std::int32_t {};

inline constexpr std::size_t error_category_count = 7;

// How the replacement of an error's span is formed from the span and the suggestion. The
// error list and the check result keep it as its number.
enum class ErrorChangeType : std::int32_t {
  none = 0,              // no replacement offered
  replace = 1,           // the suggestion replaces the span
  remove = 2,            // the span is deleted
  prepend = 3,           // the suggestion, a space, then the span
  append = 4,            // the span, a space, then the suggestion
  comma_before = 5,      // "," then the span
  upper = 6,             // the span in capitals
  capitalise = 7,        // the span with a capital initial
  lower_initial = 8,     // the span with a small initial
  space_before = 9,      // a space, then the span
  no_space_before = 10,  // the span without the space before it
  space_after = 11,      // the span, then a space
  no_space_after = 12,   // the span without the space after it
  comma_after = 13,      // the span, then ","
  token_text = 14,       // the text of the span's token range
  comma_text = 15,       // "," then the text up to the end of the span's last token
  nbsp_before = 16,      // a no-break space (U+00A0), then the text
  attach = 17,           // the span followed by the suggestion
};                       // 18 and above: no replacement

constexpr std::int32_t ChangeNumber(ErrorChangeType type) {
  return static_cast<std::int32_t>(type);
}
// Change types whose span on the text takes the white space before it, and after it.
constexpr bool TakesSpaceBefore(ErrorChangeType type) {
  using C = ErrorChangeType;
  return type == C::remove || type == C::comma_before || type == C::no_space_before ||
         type == C::comma_text || type == C::nbsp_before;
}
constexpr bool TakesSpaceAfter(ErrorChangeType type) {
  using C = ErrorChangeType;
  return type == C::no_space_after || type == C::token_text || type == C::attach;
}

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
