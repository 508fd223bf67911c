#include "server/api/check_passes.hpp"

#include <memory>
#include <span>

#include "engine/frame/front.hpp"
#include "server/api/check_answer.hpp"

namespace VexStr {

void run_check_workers(lxt::gram_checker& checker, lxt::check_job* const* jobs, std::size_t count,
                       vantil::progress<unsigned long>* progress) {
  lxt::check_texts(checker, std::span<lxt::check_job* const>(jobs, count), progress);
}

void run_tokenize_workers(lxt::gram_checker& checker, lxt::check_job* const* jobs, std::size_t count,
                          vantil::progress<unsigned long>* progress) {
  lxt::tokenize_texts(checker, std::span<lxt::check_job* const>(jobs, count), progress);
}

void check_spelling(lxt::spell_checker& speller, lxt::check_result& result, const char16_t* text) {
  const auto buffer = std::make_unique<char16_t[]>(suggestion_buffer_units);
  std::u16string word;
  const std::size_t count = result.tokens.size();
  for (std::size_t i = 0; i < count; ++i) {
    const auto token = result.tokens[i];
    if (i > 0 && token.start == result.tokens[i - 1].start) continue;
    try {
      word.assign(text + token.start, token.end < token.start ? 0 : token.end - token.start);
      if (speller.check(word.c_str(), word.size())) continue;
      buffer[0] = 0;
      speller.suggest(buffer.get(), suggestion_buffer_units, word.c_str(), word.size());
      lxt::check_result::error e;
      e.kind = spelling_error_kind;
      e.first_token = i;
      e.end_token = i + 1;
      e.level = spelling_error_level;
      if (buffer[0] != 0) {
        result.suggestions += u'\0';
        e.suggestion = result.suggestions.size();
        e.change_type = 1;
        std::size_t at = 0;
        while (at < suggestion_buffer_units && buffer[at] != 0) {
          std::size_t end = at;
          while (end < suggestion_buffer_units && buffer[end] != 0) ++end;
          result.suggestions.append(buffer.get() + at, end - at);
          result.suggestions += u'\0';
          at = end + 1;
        }
      }
      result.errors.push_back(e);
    } catch (const std::exception&) {
      // This word goes unchecked; the others are still spelled.
    }
  }
}

}  // namespace VexStr
