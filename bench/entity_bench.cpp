// Encoding and decoding a long Slovenian text in the entity form; rates are in bytes
// of the input of each direction (UTF-16 for encoding, entity text for decoding).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.hpp"
#include "vantil/sgml.hpp"

namespace {

// Built once, on the first call, and then shared by both directions; each benchmark calls it
// before its timed loop, so building the text is not measured.
const std::u16string& slovenian_text() {
  static const std::u16string text = [] {
    const std::u16string paragraph =
        u"\u201eNa\u0161a \u010cebelica je \u017ee zjutraj odletela \u010dez polje,\u201c je rekla "
        u"babica \u2013 in res, \u0161e preden je sonce posijalo na \u017eitna polja, je bilo "
        u"sli\u0161ati brenčanje. \u00bbKo\u010dija z \u0161estimi konji\u00ab se je ustavila pred "
        u"hi\u0161o \u0160tefana \u017divkovi\u010da; cena pre\u017eitka je 25 \u20ac (20 % "
        u"popusta) "
        u"\u2026 \u201eZakaj?\u201c \u2014 \u201eKer je \u010das za \u010daj.\u201c "
        u"Ve\u010der je bil miren, zvezde so se ble\u0161\u010dale nad \u010drnim gozdom.\n";
    // The size counts UTF-16 units, not bytes: at least 1,048,576 units, so a little over 2 MiB of
    // input, ending on a whole paragraph.
    return bench::repeated(paragraph, 1u << 20);
  }();
  return text;
}

void BM_EncodeSlovenian(benchmark::State& state) {
  const std::u16string& text = slovenian_text();
  std::string out;
  for (auto _ : state) {
    // The encoder appends, so without this the output would grow with every iteration.
    out.clear();
    vantil::utf16_to_sgml_append(out, text.data(), text.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size() * sizeof(char16_t)));
}
BENCHMARK(BM_EncodeSlovenian);

// The entity text is encoded once before the loop, so decoding reads just what the encoder writes
// for the same source.
void BM_DecodeSlovenian(benchmark::State& state) {
  std::string sgml;
  vantil::utf16_to_sgml_append(sgml, slovenian_text().data(), slovenian_text().size());
  std::u16string out;
  for (auto _ : state) {
    out.clear();
    vantil::sgml_to_utf16_append(out, sgml.data(), sgml.size());
    benchmark::DoNotOptimize(out.data());
  }
  // One byte per char here, against two per unit when encoding, so the two rates have different
  // bases.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(sgml.size()));
}
BENCHMARK(BM_DecodeSlovenian);

}  // namespace
