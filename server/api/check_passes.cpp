/*
 * Runs the passes of a check: the two worker functions wrap the caller's job array in a span and
 * hand it to the engine, while the spelling pass walks a result's tokens itself. The speller's
 * verdicts are cached for the life of the pass object, but errors and suggestion text go into the
 * result at hand. An error refers to its suggestions by offset, so text already in the result has
 * to stay where it is.
 */
#include "server/api/check_passes.hpp"

#include <memory>
#include <span>

#include "engine/pipeline/front.hpp"
#include "engine/frame/error_catalogue.hpp"
#include "server/api/check_answer.hpp"

namespace VexStr {

void run_check_workers(lxt::gram_checker& checker, lxt::check_job* const* jobs, std::size_t count,
                       vantil::progress<unsigned long>* progress) {
  lxt::check_texts(checker, std::span<lxt::check_job* const>(jobs, count), progress);
}

void run_tokenize_workers(lxt::gram_checker& checker, lxt::check_job* const* jobs,
                          std::size_t count, vantil::progress<unsigned long>* progress) {
  lxt::tokenize_texts(checker, std::span<lxt::check_job* const>(jobs, count), progress);
}

spelling_pass::spelling_pass(lxt::spell_checker& speller, vantil::progress<unsigned long>* progress)
    : speller_(speller),
      progress_(progress),
      buffer_(std::make_unique<char16_t[]>(suggestion_buffer_units)) {}

const spelling_pass::verdict& spelling_pass::judge(const std::u16string& word) {
  if (auto found = seen_.find(word); found != seen_.end()) return found->second;
  verdict v;
  try {
    v.accepted = speller_.check(word.c_str(), word.size());
    if (!v.accepted) {
      // Clears what the previous word left, so a call that writes nothing reads as an empty list.
      buffer_[0] = 0;
      speller_.suggest(buffer_.get(), suggestion_buffer_units, word.c_str(), word.size());
      std::size_t at = 0;
      // An empty string closes the list: for "miza", 0, "mize", 0, 0 the strings start at 0 and 5,
      // and the 0 at 10 ends the loop.
      while (at < suggestion_buffer_units && buffer_[at] != 0) {
        std::size_t end = at;
        while (end < suggestion_buffer_units && buffer_[end] != 0) ++end;
        v.suggestions.append(buffer_.get() + at, end - at);
        v.suggestions += u'\0';
        at = end + 1;
      }
    }
    // Set last, so a throw from either speller call leaves the cached verdict unusable.
    v.usable = true;
  } catch (const std::exception&) {
    // This word goes unchecked wherever it comes; the others are still spelled.
  }
  return seen_.emplace(word, std::move(v)).first->second;
}

void spelling_pass::check(lxt::check_result& result, const char16_t* text) {
  // Where each word's suggestions start in this result's suggestion text.
  std::unordered_map<const verdict*, std::uint64_t> listed;
  std::u16string word;
  const std::size_t count = result.tokens.size();
  for (std::size_t i = 0; i < count; ++i) {
    const auto token = result.tokens[i];
    if (i > 0 && token.start == result.tokens[i - 1].start) continue;
    if (progress_ != nullptr && progress_->cancel()) throw vantil::user_cancelled();
    word.assign(text + token.start, token.end < token.start ? 0 : token.end - token.start);
    const verdict& v = judge(word);
    if (!v.usable || v.accepted) continue;
    lxt::check_result::error e;
    e.kind = spelling_error_kind;
    e.first_token = i;
    e.end_token = i + 1;
    e.level = spelling_error_level;
    if (!v.suggestions.empty()) {
      // The verdict's address can serve as the key because unordered_map elements stay put when
      // seen_ rehashes.
      auto [at, fresh] = listed.try_emplace(&v, 0);
      if (fresh) {
        // This extra 0 keeps a list from starting at offset 0, which an error without suggestions
        // carries.
        result.suggestions += u'\0';
        at->second = result.suggestions.size();
        result.suggestions += v.suggestions;
      }
      e.suggestion = at->second;
      e.change_type = ChangeNumber(ErrorChangeType::replace);
    }
    result.errors.push_back(e);
  }
}

void check_spelling(lxt::spell_checker& speller, lxt::check_result& result, const char16_t* text,
                    vantil::progress<unsigned long>* progress) {
  spelling_pass(speller, progress).check(result, text);
}

}  // namespace VexStr
