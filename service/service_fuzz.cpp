// Fuzz target of the service's combined check (checkString) on the compiled core data: the
// grammar results and their details, corrections and descriptions, and the spelling walk over
// the tokens, which the engine's own target does not reach. The first byte chooses the checking
// types (orthography always, so that an empty answer shows a failure the service swallowed)
// and the offset; the rest is the text, read as UTF-8 as the server reads it and cut short.
//
// Beyond the sanitizers it asks: the answer is not empty, every range lies inside the text
// moved by the offset, every detail inside the text, every correction and description is
// well-formed, and a second check of the text (on the pooled objects it gave back) answers
// the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/pipeline/front.hpp"
#include "engine/pipeline/fuzz_support.hpp"
#include "service/delegate.hpp"
#include "service/language_pools.hpp"

namespace {

using engine_fuzz::require;

// False when the build has no compiled core data.
bool started() {
  static const bool done = [] {
    // A check logs its text; the fuzzer's output is for findings.
    ::setenv("VESKAL_LOG", "file:/dev/null", 0);
    const lxt::language_entry* entry = engine_fuzz::start_on_core_data(engine_fuzz::core_data_dir);
    if (!entry) return false;
    VexOSX::language_pools& record =
        VexOSX::all_language_pools()[VexOSX::primary_language_of("sl")];
    record.entry = entry;
    // The pooled objects are built here, outside the time limit of a run, and given back.
    VexOSX::lend_gram_checker(record);
    VexOSX::lend_spell_checker(record);
    return true;
  }();
  return done;
}

bool inside(const VexOSX::text_range& r, std::uint64_t start, std::uint64_t end) {
  return r.location >= start && r.location <= end && r.length <= end - r.location;
}

bool same(const std::vector<VexOSX::checking_result>& a,
          const std::vector<VexOSX::checking_result>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.type == y.type && x.range == y.range &&
           x.ortho.dominant_script == y.ortho.dominant_script &&
           x.ortho.dominant_language == y.ortho.dominant_language &&
           std::equal(x.details.begin(), x.details.end(), y.details.begin(), y.details.end(),
                      [](const auto& d, const auto& e) {
                        return d.range == e.range && d.user_description == e.user_description &&
                               d.corrections == e.corrections;
                      });
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  started();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0 || !started()) return 0;
  const std::uint64_t types = VexOSX::types_orthography | (bytes[0] & 6u);
  const std::uint64_t offset = bytes[0] >> 3;
  const auto text = engine_fuzz::read_text(bytes + 1, std::min(size - 1, engine_fuzz::text_limit));
  if (!text) return 0;

  VexOSX::VexSpellServerDelegate delegate;
  const VexOSX::orthography ortho{"Latn", "sl"};
  std::int64_t words = 0;
  const auto results = delegate.check_string(nullptr, *text, offset, types, "", &ortho, &words);
  require(!results.empty(), "the check answers (no failure)");
  const std::uint64_t end = offset + text->size();
  for (const auto& r : results) {
    require(inside(r.range, offset, end), "a result lies inside the text");
    if (r.type == VexOSX::result_type::spelling) require(r.range.length > 0, "a word is marked");
    for (const auto& d : r.details) {
      // A detail is relative to its result's start; an error that reaches across sentences
      // belongs to each of them and may reach out of it, but not out of the text.
      require(d.range.location <= end - r.range.location &&
                  inside({r.range.location + d.range.location, d.range.length}, offset, end),
              "a detail lies inside the text");
      require(engine_fuzz::well_formed(d.user_description), "a description is well-formed");
      for (const auto& c : d.corrections)
        require(engine_fuzz::well_formed(c), "a correction is well-formed");
    }
  }
  if (types & VexOSX::types_spelling) require(words >= 0, "the words are counted");
  std::int64_t again_words = 0;
  const auto again = delegate.check_string(nullptr, *text, offset, types, "", &ortho, &again_words);
  require(same(results, again) && words == again_words, "a second check answers the same");
  return 0;
}
