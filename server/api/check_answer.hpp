#pragma once
// The check answer built from the results of a check: the language block, one match per
// error with its message, span, replacements, context, sentence and rule, the sentence
// ranges, the warnings and the consistency data.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/frame/check_result.hpp"
#include "server/api/dto.hpp"
#include "server/api/language.hpp"
#include "server/core/http.hpp"

namespace VexStr {

// Kind of a spelling error record.
inline constexpr std::int32_t spelling_error_kind = std::int32_t(0x80000000u);

using token_span = std::pair<std::uint64_t, std::uint64_t>;  // {start, end}

// What the answer reads of one checked job.
struct checked_job {
  const lxt::check_result* result = nullptr;
  // One {start, end} per token of the result, in units of the caller's text.
  std::vector<token_span> token_offsets;
  // The text the result's own token records count in: the checked text for plain and
  // annotated text, the caller's text for HTML runs.
  std::u16string_view sentence_text;
};

struct answer_settings {
  std::u16string_view caller_text;
  language_id language = 0;               // the language checked
  float confidence = 0;                   // not 0 only for a detected language
  language_id ui_language = no_language;  // from Accept-Language
  bool consistency_requested = false;
  bool rule_description_prefix = false;
};

// The answer's JSON text, written match by match (the same text the object mapper writes for
// the answer's data type); a long sentence that many matches quote is held once.
http::spliced_body write_check_answer(const std::vector<checked_job>& jobs, const answer_settings& s);

// One match; exposed for the tests of spans, replacements and context.
RivivoroZodo::DTO::Match build_match(const checked_job& job, const lxt::check_result::error& e,
                                     const answer_settings& s);

// UTF-16 to UTF-8 up to the first NUL.
std::string utf16_to_utf8(std::u16string_view text);

}  // namespace VexStr
