// The block pipeline on a long Slovenian document with 1, 2, 4 and 8 workers: characters
// checked per second (items/s) through tokenizer, tagger and the stages after them, and
// sentences per second in all and per worker. Then what a long check costs when its object
// comes from a pool: building worker slots 1-7, and checks one after the other through one
// object that is put back between them as the server puts it back.
//
// The engine starts on VESKAL_DATA_DIR when it is set (a folder with the compiled Slovenian
// collection), else on a small collection written for the run; the collection is read into
// memory, so the workers share one image instead of each reading the file.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "bench/bench_support.hpp"
#include "engine/pipeline/engine_test_support.hpp"
#include "engine/pipeline/slot_stages.hpp"
#include "tools/check/check_tool.hpp"

namespace {

// Four sentences per paragraph, about 320 characters; every paragraph is one text.
const char* const sentences[] = {
    "Danes je lep sončen dan, zato smo se odločili, da gremo na izlet v hribe nad jezerom.",
    "Na poti smo srečali veliko pohodnikov, ki so nam povedali, da je koča že odprta.",
    "Cena kosila je bila 12,50 € na osebo, kar se nam je zdelo še kar sprejemljivo.",
    "»Kdaj se vrnemo?« je vprašal Janez, ko se je začelo temniti.",
    "Dne 12. 5. 2024 ob 10.30 smo se zbrali pred šolo na Cankarjevi cesti 3 v Ljubljani.",
    "Računalnik je obdelal 1.250 dokumentov, vendar je pri nekaterih javil napako.",
    "Učiteljica je učencem razložila, kako se piše vejica pred veznikom ki.",
    "Po kosilu smo se sprehodili ob reki in opazovali ptice, ki so letele nad vodo.",
};

constexpr std::size_t sentences_per_paragraph = 4;

std::u16string long_document(std::size_t paragraphs) {
  std::string text;
  for (std::size_t p = 0; p < paragraphs; ++p) {
    for (std::size_t s = 0; s < sentences_per_paragraph; ++s) {
      text += sentences[(p * 3 + s) % std::size(sentences)];
      text += ' ';
    }
    text += "\n\n";
  }
  return check_tool::from_utf8(text);
}

// The engine for the whole program.
struct engine_for_run {
  engine_test::cw::collection description = engine_test::small_collection();
  std::unique_ptr<engine_test::collection_folder> folder;
  std::unique_ptr<engine_test::started_engine> engine;

  engine_for_run() {
    std::string path = bench::data_dir();
    if (path.empty()) {
      folder = std::make_unique<engine_test::collection_folder>(&description);
      path = folder->path();
    }
    engine = std::make_unique<engine_test::started_engine>(path, true);
  }
};

engine_for_run& run_engine() {
  static engine_for_run e;
  return e;
}

void BM_CheckDocument(benchmark::State& state) {
  auto& e = run_engine();
  if (e.engine->handle().language_index(lxt::slovene_language_pair) < 0) {
    state.SkipWithError("no Slovene collection");
    return;
  }
  lxt::slot_count = static_cast<std::size_t>(state.range(0));
  lxt::gram_checker checker(lxt::loaded_languages.at(0));
  constexpr std::size_t paragraphs = 1000;
  const std::u16string text = long_document(paragraphs);
  for (std::size_t i = 1; i < checker.slots(); ++i) checker.create_slot(i);
  for (auto _ : state) {
    const lxt::check_result r = check_tool::check_document(checker, text);
    benchmark::DoNotOptimize(r.tokens.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["chars"] = static_cast<double>(text.size());
  const double sentences = static_cast<double>(state.iterations() * paragraphs * sentences_per_paragraph);
  state.counters["sentences_per_s"] = benchmark::Counter(sentences, benchmark::Counter::kIsRate);
  state.counters["sentences_per_s_per_worker"] = benchmark::Counter(
      sentences / static_cast<double>(state.range(0)), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_CheckDocument)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

double resident_mb() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Bytes the allocator has handed out and not had back.
double allocated_mb() {
  const struct mallinfo2 m = ::mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / (1 << 20);
}

// Slots 1-7 of an object built and deleted again: the time per iteration is seven builds.
// resident_mb_per_slot is what one built slot holds (measured on the first build: later ones
// reuse the memory the allocator kept).
void BM_BuildSlots(benchmark::State& state) {
  auto& e = run_engine();
  lxt::slot_count = 8;
  lxt::gram_checker checker(lxt::loaded_languages.at(0));
  const std::size_t built = checker.slots() - 1;
  const double before = resident_mb();
  const double allocated = allocated_mb();
  for (std::size_t i = 1; i < checker.slots(); ++i) checker.create_slot(i);
  state.counters["resident_mb_per_slot"] = (resident_mb() - before) / static_cast<double>(built);
  state.counters["allocated_mb_per_slot"] =
      (allocated_mb() - allocated) / static_cast<double>(built);
  checker.release_slots();
  for (auto _ : state) {
    for (std::size_t i = 1; i < checker.slots(); ++i) checker.create_slot(i);
    checker.release_slots();
  }
  benchmark::DoNotOptimize(e);
}
BENCHMARK(BM_BuildSlots)->UseRealTime()->Unit(benchmark::kMillisecond);

// Long checks one after the other through one object on 8 slots, each followed by what the
// server does before the object goes back to its pool; CPU time of the whole process.
void BM_PooledLongChecks(benchmark::State& state) {
  auto& e = run_engine();
  lxt::slot_count = 8;
  lxt::gram_checker checker(lxt::loaded_languages.at(0));
  const std::u16string text = long_document(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    checker.start_document();
    const lxt::check_result r = check_tool::check_document(checker, text);
    benchmark::DoNotOptimize(r.tokens.data());
    checker.trim_and_shrink_slots();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  benchmark::DoNotOptimize(e);
}
BENCHMARK(BM_PooledLongChecks)
    ->Arg(32)
    ->Arg(1000)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One short check as the server gets it from many clients at once: a text of 1,000
// characters made of one plain sentence pair, on one worker. The time per iteration is the
// CPU one such check costs.
void BM_CheckShortText(benchmark::State& state) {
  auto& e = run_engine();
  if (e.engine->handle().language_index(lxt::slovene_language_pair) < 0) {
    state.SkipWithError("no Slovene collection");
    return;
  }
  lxt::slot_count = 1;
  lxt::gram_checker checker(lxt::loaded_languages.at(0));
  const std::u16string text = check_tool::from_utf8(
      bench::repeated(std::string("Danes je lepa miza in to je druga poved, ki je tudi lepa. "),
                      1000)
          .substr(0, 1000));
  for (auto _ : state) {
    const lxt::check_result r = check_tool::check_document(checker, text);
    benchmark::DoNotOptimize(r.tokens.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_CheckShortText)->Unit(benchmark::kMicrosecond);

}  // namespace
