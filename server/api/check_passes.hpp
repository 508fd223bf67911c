#pragma once
// The passes of a local check: the grammar pass and the tokenize-only pass over the engine's
// workers, and the spelling pass that records the words the word list does not know.
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/frame/check_result.hpp"
#include "engine/pipeline/front.hpp"
#include "vantil/progress.hpp"

namespace lxt {
class gram_checker;
}

namespace VexStr {

void run_check_workers(lxt::gram_checker& checker, lxt::check_job* const* jobs, std::size_t count,
                       vantil::progress<unsigned long>* progress);
void run_tokenize_workers(lxt::gram_checker& checker, lxt::check_job* const* jobs,
                          std::size_t count, vantil::progress<unsigned long>* progress);

// Room for the suggestions of one word, in UTF-16 units.
inline constexpr std::size_t suggestion_buffer_units = 0x10000;
// Level of a spelling error record.
inline constexpr std::uint8_t spelling_error_level = 50;

// The spelling pass of one request. Every token of a result (a token that starts where the one
// before it starts is spelled once) that the speller rejects becomes a spelling error with the
// speller's suggestions. A word is judged once per request: the same word again takes the
// verdict and, within one result, the suggestion list of its first occurrence. A token whose
// check fails is skipped. The request's progress is asked to cancel before each word; a cancel
// raises vantil::user_cancelled and leaves the errors recorded before.
class spelling_pass {
 public:
  explicit spelling_pass(lxt::spell_checker& speller,
                         vantil::progress<unsigned long>* progress = nullptr);
  void check(lxt::check_result& result, const char16_t* text);

 private:
  struct verdict {
    bool usable = false;  // the speller could judge the word
    bool accepted = false;
    std::u16string suggestions;  // each suggestion followed by a 0 unit; empty for none
  };
  const verdict& judge(const std::u16string& word);

  lxt::spell_checker& speller_;
  vantil::progress<unsigned long>* progress_;
  std::unique_ptr<char16_t[]> buffer_;
  std::unordered_map<std::u16string, verdict> seen_;
};

// One result on a pass of its own.
void check_spelling(lxt::spell_checker& speller, lxt::check_result& result, const char16_t* text,
                    vantil::progress<unsigned long>* progress = nullptr);

}  // namespace VexStr
