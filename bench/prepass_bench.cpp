// The first sentence pre-pass over the long Slovene text of the check tool's golden test
// (tools/check/golden/long_text.txt), on the compiled core data beside the build. Items per
// second are sentences; the counters give the active readings per token before and after it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/frame/text_data.hpp"
#include "tools/tag/tag_listing.hpp"

namespace {

namespace fs = std::filesystem;
using D = PrPodatkiBesedila;

// Holds one block in two copies: the tagger's result, which stays untouched, and the working copy
// that the pass changes.
struct tagged_block {
  std::string text;
  PrPodatkiBesedila tagged;
  PrPodatkiBesedila data;
};

// Counts the readings that are not switched off, so three readings with one switched off give 2.
// The bound is reading_count, not the size of the container.
long active_readings(const PrPodatkiBesedila& d) {
  long n = 0;
  for (int i = 0; i < d.reading_count; ++i)
    n += d.readings()[static_cast<std::size_t>(i)].switched_off() ? 0 : 1;
  return n;
}

void PrepassOnLongText(benchmark::State& state) {
  // The path starts from the running program: build/bench/prog leads to
  // build/data/core/PRSLSL.MPZ, whatever the current directory is.
  const fs::path file = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "data" /
                        "core" / "PRSLSL.MPZ";
  std::ifstream in(VESKAL_SOURCE_DIR "/tools/check/golden/long_text.txt", std::ios::binary);
  if (!fs::exists(file) || !in) {
    state.SkipWithError("no compiled core data beside the build, or no long text");
    return;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  tag_tool::loaded_collection lexicon(file.string());
  std::vector<tagged_block> blocks;
  long sentences = 0, tokens = 0, before = 0;
  // The callback copies each block out with its text and sums the totals here, so the active
  // readings are counted before the pass touches them.
  tag_tool::TagBlocks(lexicon.collection(), text,
                      [&](const char* t, const PrPodatkiBesedila& data) {
                        blocks.push_back({t, data, data});
                        sentences += data.sentence_count;
                        tokens += data.token_count;
                        before += active_readings(data);
                      });
  PrAnalizaSL analysis(&lexicon.collection());
  for (auto _ : state) {
    state.PauseTiming();
    // Without this reset, a second iteration would run on readings the first had already switched
    // off. The copying is kept out of the measured time.
    for (tagged_block& b : blocks) b.data = b.tagged;
    state.ResumeTiming();
    for (tagged_block& b : blocks) {
      for (int h = 0; h < b.data.sentence_count; ++h) {
        const auto i = static_cast<std::size_t>(h);
        // The sentence and its index are set before the pass runs, since the one analysis object
        // serves every sentence of every block in turn.
        analysis.SetSentence(b.text.c_str(), &b.data, b.data.sentence(D::sentence_first_token)[i],
                             b.data.sentence(D::sentence_token_count)[i]);
        analysis.input_sentence = h;
        analysis.MarkSpecialTokens();
      }
      benchmark::DoNotOptimize(analysis.disabled_readings);
    }
  }
  // The working copies hold the result of the last iteration alone, so this sum needs no division
  // by the number of iterations.
  long after = 0;
  for (const tagged_block& b : blocks) after += active_readings(b.data);
  state.SetItemsProcessed(state.iterations() * sentences);
  state.counters["sentences"] = static_cast<double>(sentences);
  state.counters["tokens"] = static_cast<double>(tokens);
  state.counters["readings_per_token_before"] =
      static_cast<double>(before) / static_cast<double>(tokens);
  state.counters["readings_per_token_after"] =
      static_cast<double>(after) / static_cast<double>(tokens);
}
BENCHMARK(PrepassOnLongText)->Unit(benchmark::kMillisecond);

}  // namespace
