/*
 * Times conversions between UTF-16 and byte charsets, and a short formatted print. The encoder
 * benchmarks build their text and one encoder before the timed loop, so only the conversion is
 * measured. Their byte rates count the UTF-16 input, two bytes a unit, whatever the size of the
 * output.
 */
#include "vantil/charset.hpp"
#include "vantil/strings.hpp"

#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.hpp"

namespace {

std::u16string slovene_text(std::size_t units) {
  auto text = bench::repeated<std::u16string>(u"Čez žgoče šumeče polje je šel človek. ", units);
  // The repeated text ends on a whole piece and may run over, so it is cut to exactly `units`, the
  // length the byte rates assume.
  text.resize(units);
  return text;
}

void BM_Utf16ToUtf8(benchmark::State& state) {
  const auto text = slovene_text(static_cast<std::size_t>(state.range(0)));
  vantil::charset_encoder<char16_t, char> encoder(vantil::charset_id::utf8);
  for (auto _ : state) benchmark::DoNotOptimize(encoder.convert(text.data(), text.size()));
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_Utf16ToUtf8)->Arg(64)->Arg(5000)->Arg(1 << 20);

void BM_Utf16ToCp1250(benchmark::State& state) {
  const auto text = slovene_text(static_cast<std::size_t>(state.range(0)));
  vantil::charset_encoder<char16_t, char> encoder(vantil::charset_id::cp1250);
  for (auto _ : state) benchmark::DoNotOptimize(encoder.convert(text.data(), text.size()));
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_Utf16ToCp1250)->Arg(5000);

void BM_Cp1250ToUtf16Array(benchmark::State& state) {
  const std::string word =
      "\xc8"
      "lovek\x9a"
      "ki";
  // The word is nine bytes, one UTF-16 unit each, well within 32.
  char16_t out[32];
  for (auto _ : state) {
    vantil::cp1250_to_utf16(word.c_str(), out);
    benchmark::DoNotOptimize(out[0]);
  }
}
BENCHMARK(BM_Cp1250ToUtf16Array);

void BM_SprintfShort(benchmark::State& state) {
  std::string s;
  for (auto _ : state) {
    vantil::sprintf(s, "VESKAL_%u", nullptr, 181u);
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_SprintfShort);

}  // namespace
