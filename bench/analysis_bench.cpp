// The sentence-analysis stage over a long Slovene text on the compiled core data (beside the
// build, data/core/PRSLSL.MPZ), block by block as the pipeline hands tagged blocks over;
// items per second are sentences, on one thread.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "engine/analysis/core/analysis.hpp"
#include "engine/frame/text_data.hpp"
#include "tools/tag/tag_listing.hpp"

namespace {

namespace fs = std::filesystem;

// Plain Slovene prose: statements, questions, quotations, dates, numbers and a few words the
// lexicon does not know; one block per line.
const char* const prose =
    "Danes je lep son\xc4\x8d" "en dan, zato smo se odlo\xc4\x8d" "ili, da gremo na izlet v hribe.\n"
    "Cena kosila je bila 12,50 \xe2\x82\xac na osebo, kar je \xc5\xa1" "e sprejemljivo.\n"
    "\xc2\xbbKdaj se vrnemo?\xc2\xab je vpra\xc5\xa1" "al Janez, ko se je za\xc4\x8d" "elo temniti.\n"
    "Dne 12. 5. 2024 ob 10.30 smo se zbrali pred \xc5\xa1olo v Ljubljani. U\xc4\x8diteljica je "
    "u\xc4\x8d" "encem razlo\xc5\xbeila, kako se pi\xc5\xa1" "e vejica.\n"
    "Prijatelj mi je rekel, da bo jutri dele\xc5\xbe" "evalo, zato bomo ostali doma in brali knjige.\n"
    "Mesto je bilo polno ljudi, ki so \xc4\x8d" "akali na vlak, ki je imel veliko zamudo.\n"
    "Frrkotinec blablanec je \xc5\xa1" "el domov, ker ga je zeblo.\n";

struct tagged_block {
  std::string text;
  PrPodatkiBesedila data;
  std::vector<std::int32_t> spans;  // as the tagger left them
};

// The prose tagged on the core data, block by block; false (and the state told) without data.
struct tagged_prose {
  std::unique_ptr<tag_tool::loaded_collection> lexicon;
  std::vector<tagged_block> blocks;
  long sentences = 0;

  bool Load(benchmark::State& state) {
    const fs::path file =
        fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "data" / "core" / "PRSLSL.MPZ";
    if (!fs::exists(file)) {
      state.SkipWithError("no compiled core data beside the build");
      return false;
    }
    lexicon = std::make_unique<tag_tool::loaded_collection>(file.string());
    tag_tool::TagBlocks(lexicon->collection(), bench::repeated(std::string(prose), 400000),
                        [&](const char* text, const PrPodatkiBesedila& data) {
                          std::vector<std::int32_t> spans;
                          for (int i = 0; i < data.reading_count; ++i)
                            spans.push_back(data.readings()[static_cast<std::size_t>(i)].span);
                          blocks.push_back({text, data, std::move(spans)});
                          sentences += data.sentence_count;
                        });
    return true;
  }
};

void AnalyseCoreData(benchmark::State& state) {
  tagged_prose prose_blocks;
  if (!prose_blocks.Load(state)) return;
  tag_tool::loaded_collection& lexicon = *prose_blocks.lexicon;
  std::vector<tagged_block>& blocks = prose_blocks.blocks;
  const long sentences = prose_blocks.sentences;
  PrAnalizaSL analysis(&lexicon.collection());
  PrPodatkiBesedila output;
  for (auto _ : state) {
    // The analysis switches its input's readings on again; only the spans that verb frames
    // lengthen are put back.
    state.PauseTiming();
    for (tagged_block& b : blocks) {
      for (std::size_t i = 0; i < b.spans.size(); ++i) b.data.readings()[i].span = b.spans[i];
    }
    state.ResumeTiming();
    for (tagged_block& b : blocks) {
      analysis.Analyse(b.text.c_str(), &b.data, &output, -1, 0, 0);
      benchmark::DoNotOptimize(output.reading_count);
    }
  }
  state.SetItemsProcessed(state.iterations() * sentences);
  state.counters["sentences"] = static_cast<double>(sentences);
}
BENCHMARK(AnalyseCoreData)->Unit(benchmark::kMillisecond)->Iterations(3);

// The clause boundaries alone: every sentence cut into its segments.
void ClauseBoundariesCoreData(benchmark::State& state) {
  tagged_prose prose_blocks;
  if (!prose_blocks.Load(state)) return;
  PrAnalizaSL analysis(&prose_blocks.lexicon->collection());
  long segments = 0;
  for (auto _ : state) {
    for (tagged_block& b : prose_blocks.blocks) {
      for (int h = 0; h < b.data.sentence_count; ++h) {
        const auto i = static_cast<std::size_t>(h);
        analysis.SetSentence(b.text.c_str(), &b.data, b.data.sentence(PrPodatkiBesedila::sentence_first_token)[i],
                             b.data.sentence(PrPodatkiBesedila::sentence_token_count)[i]);
        analysis.FindClauseBoundaries();
        segments += analysis.segment_count;
      }
    }
  }
  benchmark::DoNotOptimize(segments);
  state.SetItemsProcessed(state.iterations() * prose_blocks.sentences);
  state.counters["sentences"] = static_cast<double>(prose_blocks.sentences);
}
BENCHMARK(ClauseBoundariesCoreData)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
