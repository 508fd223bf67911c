#pragma once
// The passes of a local check: the grammar pass and the tokenize-only pass over the engine's
// workers, and the spelling pass that records the words the word list does not know.
#include <cstddef>

#include "engine/frame/check_result.hpp"
#include "engine/frame/pipeline.hpp"
#include "engine/lexicon/speller/spell_checker.hpp"
#include "vantil/progress.hpp"

namespace lxt {
class gram_checker;
}

namespace VexStr {

void run_check_workers(lxt::gram_checker& checker, lxt::check_job* const* jobs, std::size_t count,
                       vantil::progress<unsigned long>* progress);
void run_tokenize_workers(lxt::gram_checker& checker, lxt::check_job* const* jobs, std::size_t count,
                          vantil::progress<unsigned long>* progress);

// Room for the suggestions of one word, in UTF-16 units.
inline constexpr std::size_t suggestion_buffer_units = 0x10000;
// Level of a spelling error record.
inline constexpr std::uint8_t spelling_error_level = 50;

// Every token of the result (a token that starts where the one before it starts is spelled
// once) that the speller rejects becomes a spelling error with the speller's suggestions. A
// token whose check fails is skipped.
void check_spelling(lxt::spell_checker& speller, lxt::check_result& result, const char16_t* text);

}  // namespace VexStr
