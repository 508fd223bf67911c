// Fuzz target of the whole check: a text through the tokenizer, the tagger, the pre-pass, the
// analysis, the orthography checker and the result assembly on the compiled core data, with
// one worker, every kind switched on and the consistency checker on. The first byte says after
// how many progress calls a second check is cancelled; the rest is the text, read as UTF-8 as
// the server reads it and cut to a length that keeps runs quick.
//
// Beyond the sanitizers it asks: every finding lies on tokens of the text inside the sentence
// that lists it, every suggestion is a terminated, well-formed text, checking the same text
// again on the kept slot gives the same result (nothing of one text leaks into the next, the
// fuzzer's previous inputs included), and a cancelled check ends with "operation cancelled"
// and leaves the slot as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/pipeline/cancel_after.hpp"
#include "engine/pipeline/front.hpp"
#include "engine/pipeline/fuzz_support.hpp"
#include "tools/check/check_tool.hpp"

namespace {

using engine_fuzz::require;

lxt::check_result check(lxt::gram_checker& checker, const std::u16string& text,
                        vantil::progress<unsigned long>* progress) {
  lxt::request_settings request;
  request.chunk_mode = 1;
  request.consistency = true;
  engine_fuzz::start_all_kinds(checker, request);
  return check_tool::check_document(checker, text, progress);
}

void check_findings(const lxt::check_result& r, std::size_t text_size) {
  for (const auto& t : r.tokens)
    require(t.start < t.end && t.end <= text_size, "a token lies inside the text");
  // The result's paragraphs are the sentences, its sentences their clause segments; a
  // segment lists its findings, which may reach into the segments after it.
  std::vector<bool> listed(r.errors.size(), false);
  for (const auto& s : r.sentences) {
    require(s.first_token <= s.end_token && s.end_token <= r.tokens.size(),
            "a segment has its tokens");
    require(s.first_error <= s.end_error && s.end_error <= r.errors.size(),
            "a segment has its findings");
  }
  for (const auto& p : r.paragraphs) {
    require(p.first_sentence <= p.end_sentence && p.end_sentence <= r.sentences.size(),
            "a sentence has its segments");
    if (p.first_sentence == p.end_sentence) continue;
    const std::uint64_t first = r.sentences[p.first_sentence].first_token;
    const std::uint64_t end = r.sentences[p.end_sentence - 1].end_token;
    for (std::uint64_t g = p.first_sentence; g < p.end_sentence; ++g) {
      for (std::uint64_t k = r.sentences[g].first_error; k < r.sentences[g].end_error; ++k) {
        const auto& e = r.errors[k];
        require(first <= e.first_token && e.first_token < e.end_token && e.end_token <= end,
                "a finding lies on tokens of its sentence");
        listed[k] = true;
      }
    }
  }
  for (bool l : listed) require(l, "every finding belongs to a sentence");
  for (const auto& e : r.errors) {
    if (e.suggestion == 0) continue;
    require(e.suggestion < r.suggestions.size() && r.suggestions[e.suggestion - 1] == u'\0',
            "a suggestion starts after a 0 unit");
    const std::u16string_view rest = std::u16string_view(r.suggestions).substr(e.suggestion);
    const std::size_t end = rest.find(u'\0');
    require(end != std::u16string_view::npos, "a suggestion ends with a 0 unit");
    require(engine_fuzz::well_formed(rest.substr(0, end)), "a suggestion is well-formed");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return engine_fuzz::initialize_on_core_data(); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  lxt::gram_checker* checker = engine_fuzz::core_data_checker();
  if (size == 0 || checker == nullptr) return 0;
  const int cancel_at = bytes[0] % 64;
  const auto text = engine_fuzz::read_text(bytes + 1, std::min(size - 1, engine_fuzz::text_limit));
  if (!text) return 0;

  const lxt::check_result first = check(*checker, *text, nullptr);
  check_findings(first, text->size());
  // Checked again on the kept slot, cancelled or not: a check that ends gives the same result,
  // and after a cancelled one the next check does.
  engine_test::cancel_after progress(cancel_at);
  try {
    require(check(*checker, *text, &progress) == first, "a second check gives the same result");
  } catch (const vantil::user_cancelled&) {
    require(check(*checker, *text, nullptr) == first,
            "a check after a cancelled one gives the same result");
  }
  return 0;
}
