// Fuzz target of the whole check: a text through the tokenizer, the tagger, the pre-pass, the
// analysis, the orthography checker and the result assembly on the compiled core data, with
// one worker, every kind switched on and the consistency checker on. The first byte says after
// how many progress calls a second check is cancelled; the rest is the text, read as UTF-8 as
// the server reads it and cut to a length that keeps runs quick.
//
// Beyond the sanitizers it asks: every finding lies on tokens of the text inside the sentence
// that lists it, every suggestion is a terminated, well-formed text, checking the same text
// again on the kept slot gives the same result (nothing of one text leaks into the next, the
// fuzzer's previous inputs included), and a cancelled check ends with "operation cancelled" or
// its whole result and leaves the slot as it was.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/pipeline/front.hpp"
#include "vantil/charset.hpp"
#include "vantil/progress.hpp"

namespace {

constexpr std::size_t text_limit = 2000;  // bytes

// Says which promise broke before the fuzzer records the input.
void require(bool condition, const char* promise) {
  if (condition) return;
  std::fprintf(stderr, "engine_fuzz: %s\n", promise);
  std::abort();
}

// Cancels from its `after`th question on.
class cancel_after : public vantil::progress<unsigned long> {
 public:
  explicit cancel_after(int after) : left_(after) {}
  void set_text(std::string_view) override {}
  void set_range(unsigned long, unsigned long) override {}
  void set(unsigned long) override {}
  void show(bool) override {}
  bool cancel() override { return left_-- <= 0; }

 private:
  int left_;
};

// Null when the build has no compiled core data.
struct engine {
  std::unique_ptr<lxt::gram_checker> checker;

  engine() {
#ifndef VESKAL_DATA_CORE_DIR
    std::fputs("engine_fuzz: no compiled core data, nothing checked\n", stderr);
#else
    auto handle = std::make_unique<lxt::init_handle>();
    handle->collection_path = VESKAL_DATA_CORE_DIR "/";
    lxt::init_handle& h = *handle;
    h.start();
    lxt::reset_init_handle(std::move(handle));
    h.wait_for(~0ull);
    const std::ptrdiff_t language = h.language_index(lxt::slovene_language_pair);
    require(language >= 0, "the core data loads");
    lxt::slot_count = 1;
    checker = std::make_unique<lxt::gram_checker>(
        lxt::loaded_languages[static_cast<std::size_t>(language)]);
#endif
  }
};

engine& the_engine() {
  static engine e;
  return e;
}

// The server's reading: invalid sequences become U+FFFD; a sequence cut short at the end is
// refused (null).
std::unique_ptr<std::u16string> read_text(const std::uint8_t* bytes, std::size_t size) {
  vantil::charset_encoder<char, char16_t> decoder(vantil::charset_id::utf8);
  try {
    return std::make_unique<std::u16string>(
        decoder.convert(reinterpret_cast<const char*>(bytes), size));
  } catch (const std::system_error&) {
    return nullptr;
  }
}

lxt::check_result check(lxt::gram_checker& checker, const std::u16string& text,
                        vantil::progress<unsigned long>* progress) {
  lxt::request_settings request;
  request.chunk_mode = 1;
  request.kind_switch.fill(lxt::kind_on);
  request.consistency = true;
  checker.start_request(request);
  std::vector<std::unique_ptr<lxt::check_job>> jobs;
  const lxt::chunk_text source{text.c_str(), 0, text.size(), nullptr, 0};
  for (const auto& [start, end] :
       lxt::cut_document(source, checker.chunk_mode, checker.settings.locale, 0)) {
    auto job = std::make_unique<lxt::check_job>();
    job->text = text.c_str();
    job->start = start;
    job->end = end;
    jobs.push_back(std::move(job));
  }
  std::vector<lxt::check_job*> pointers;
  std::vector<const lxt::check_result*> parts;
  for (auto& j : jobs) {
    pointers.push_back(j.get());
    parts.push_back(&j->result);
  }
  lxt::check_texts(checker, pointers, progress);
  lxt::check_result merged = lxt::check_result::merge_all(parts, 0);
  merged.export_text();
  return merged;
}

// A UTF-16 text without lone surrogates converts to valid UTF-8.
bool well_formed(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xdc00 && c < 0xe000) return false;
    if (c >= 0xd800 && c < 0xdc00) {
      if (i + 1 == text.size() || text[i + 1] < 0xdc00 || text[i + 1] >= 0xe000) return false;
      ++i;
    }
  }
  return true;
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
    require(well_formed(rest.substr(0, end)), "a suggestion is well-formed");
  }
}

}  // namespace

// Start-up before the first input, outside the time limit of a run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  the_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  const int cancel_at = bytes[0] % 64;
  const auto text = read_text(bytes + 1, std::min(size - 1, text_limit));
  if (!text) return 0;
  if (!the_engine().checker) return 0;
  lxt::gram_checker& checker = *the_engine().checker;

  const lxt::check_result first = check(checker, *text, nullptr);
  check_findings(first, text->size());
  // Checked again on the kept slot, cancelled or not: a check that ends gives the same result,
  // and after a cancelled one the next check does.
  cancel_after progress(cancel_at);
  try {
    require(check(checker, *text, &progress) == first, "a second check gives the same result");
  } catch (const vantil::user_cancelled&) {
    require(check(checker, *text, nullptr) == first,
            "a check after a cancelled one gives the same result");
  }
  return 0;
}
