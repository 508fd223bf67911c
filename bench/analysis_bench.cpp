// The sentence-analysis stage over long Slovene texts on the compiled core data (beside the
// build, data/core/PRSLSL.MPZ), block by block as the pipeline hands tagged blocks over;
// items per second are sentences, on one thread.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/scorer/scorer.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/dictionaries/user_dictionary.hpp"
#include "tools/tag/tag_listing.hpp"

namespace {

namespace fs = std::filesystem;

// Plain Slovene prose: statements, questions, quotations, dates, numbers and a few words the
// lexicon does not know; one block per line.
const char* const prose =
    "Danes je lep son\xc4\x8d"
    "en dan, zato smo se odlo\xc4\x8d"
    "ili, da gremo na izlet v hribe.\n"
    "Cena kosila je bila 12,50 \xe2\x82\xac na osebo, kar je \xc5\xa1"
    "e sprejemljivo.\n"
    "\xc2\xbbKdaj se vrnemo?\xc2\xab je vpra\xc5\xa1"
    "al Janez, ko se je za\xc4\x8d"
    "elo temniti.\n"
    "Dne 12. 5. 2024 ob 10.30 smo se zbrali pred \xc5\xa1olo v Ljubljani. U\xc4\x8diteljica je "
    "u\xc4\x8d"
    "encem razlo\xc5\xbeila, kako se pi\xc5\xa1"
    "e vejica.\n"
    "Prijatelj mi je rekel, da bo jutri dele\xc5\xbe"
    "evalo, zato bomo ostali doma in brali knjige.\n"
    "Mesto je bilo polno ljudi, ki so \xc4\x8d"
    "akali na vlak, ki je imel veliko zamudo.\n"
    "Frrkotinec blablanec je \xc5\xa1"
    "el domov, ker ga je zeblo.\n";

struct tagged_block {
  std::string text;
  PrPodatkiBesedila data;
  std::vector<std::int32_t> spans;  // as the tagger left them
};

// The compiled core data beside the build; null (the benchmark skipped) when there is none.
std::unique_ptr<tag_tool::loaded_collection> CoreData(benchmark::State& state) {
  const fs::path file = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "data" /
                        "core" / "PRSLSL.MPZ";
  if (!fs::exists(file)) {
    state.SkipWithError("no compiled core data beside the build");
    return nullptr;
  }
  return std::make_unique<tag_tool::loaded_collection>(file.string());
}

// The text tagged block by block; `sentences` receives their number.
std::vector<tagged_block> Tagged(PrZbirka0& collection, const std::string& text, long& sentences) {
  std::vector<tagged_block> blocks;
  sentences = 0;
  tag_tool::TagBlocks(collection, text, [&](const char* t, const PrPodatkiBesedila& data) {
    std::vector<std::int32_t> spans;
    for (int i = 0; i < data.reading_count; ++i)
      spans.push_back(data.readings()[static_cast<std::size_t>(i)].span);
    blocks.push_back({t, data, std::move(spans)});
    sentences += data.sentence_count;
  });
  return blocks;
}

// Each iteration analyses every block once.
void AnalyseBlocks(benchmark::State& state, PrAnaliza1& analysis,
                   std::vector<tagged_block>& blocks) {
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
}

void AnalyseCoreData(benchmark::State& state) {
  const auto lexicon = CoreData(state);
  if (!lexicon) return;
  long sentences = 0;
  std::vector<tagged_block> blocks =
      Tagged(lexicon->collection(), bench::repeated(std::string(prose), 400000), sentences);
  PrAnalizaSL analysis(&lexicon->collection());
  AnalyseBlocks(state, analysis, blocks);
  state.SetItemsProcessed(state.iterations() * sentences);
  state.counters["sentences"] = static_cast<double>(sentences);
}
BENCHMARK(AnalyseCoreData)->Unit(benchmark::kMillisecond)->Iterations(3);

// The clause boundaries alone: every sentence cut into its segments.
void ClauseBoundariesCoreData(benchmark::State& state) {
  const auto lexicon = CoreData(state);
  if (!lexicon) return;
  long sentences = 0;
  std::vector<tagged_block> blocks =
      Tagged(lexicon->collection(), bench::repeated(std::string(prose), 400000), sentences);
  PrAnalizaSL analysis(&lexicon->collection());
  long segments = 0;
  for (auto _ : state) {
    for (tagged_block& b : blocks) {
      for (int h = 0; h < b.data.sentence_count; ++h) {
        const auto i = static_cast<std::size_t>(h);
        analysis.SetSentence(b.text.c_str(), &b.data,
                             b.data.sentence(PrPodatkiBesedila::sentence_first_token)[i],
                             b.data.sentence(PrPodatkiBesedila::sentence_token_count)[i]);
        analysis.FindClauseBoundaries();
        segments += analysis.segment_count;
      }
    }
  }
  benchmark::DoNotOptimize(segments);
  state.SetItemsProcessed(state.iterations() * sentences);
  state.counters["sentences"] = static_cast<double>(sentences);
}
BENCHMARK(ClauseBoundariesCoreData)->Unit(benchmark::kMillisecond)->Iterations(3);

// News-like prose with long sentences, lists, numbers and relative clauses; one block a line.
const char* const news =
    "Vlada je v \xc4\x8d"
    "etrtek sprejela nov zakon o javnih financah, ki ga bo dr\xc5\xbe"
    "avni zbor "
    "obravnaval \xc5\xbe"
    "e prihodnji mesec.\n"
    "Ministrica za kmetijstvo je povedala, da bodo kmetje dobili pomo\xc4\x8d za obnovo polj, "
    "hlevov in "
    "gozdnih poti, ki jih je po\xc5\xa1kodovalo neurje.\n"
    "V Ljubljani, Mariboru in Kopru so v petek odprli nove knji\xc5\xbe"
    "nice, v katerih lahko obiskovalci "
    "berejo knjige, \xc4\x8d"
    "asopise in revije.\n"
    "Lepa hi\xc5\xa1"
    "a ob reki ima velik vrt, star sadovnjak in majhen ribnik z zlatimi ribicami.\n"
    "Janez bere knjigo, Marija pi\xc5\xa1"
    "e pismo, otroci pa se igrajo na dvori\xc5\xa1\xc4\x8d"
    "u pred "
    "\xc5\xa1olo.\n";

// The read-only dictionary of a group file, written to a scratch folder for the reader.
std::unique_ptr<PrUporabniskiSlovar> GroupsFromSource(PrZbirka0& collection) {
  const fs::path source = fs::path(VESKAL_SOURCE_DIR) / "data" / "slovenian" / "word_groups.an";
  if (!fs::exists(source)) return nullptr;
  std::string folder = (fs::temp_directory_path() / "veskal-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return nullptr;
  fs::copy_file(source, fs::path(folder) / "PRSLXXAN.TXT");
  lxt::engine_settings settings;
  const std::string name = folder + "/";
  settings.collection_folder = name.c_str();
  auto d = std::make_unique<PrUporabniskiSlovar>();
  d->Load(&settings, &collection, PrUporabniskiSlovar::kReadOnly);
  std::error_code e;
  fs::remove_all(folder, e);
  return d;
}

// The source tree's word groups attached to a collection whose data has none (the
// dictionary returned must outlive their use; null when the data has its own).
std::unique_ptr<PrUporabniskiSlovar> AttachWordGroups(PrZbirka0& collection) {
  const PrWordGroup* groups = nullptr;
  if (collection.WordGroups(&groups) > 0) return nullptr;
  std::unique_ptr<PrUporabniskiSlovar> source_groups = GroupsFromSource(collection);
  if (source_groups) collection.AttachDictionaries(source_groups.get(), nullptr);
  return source_groups;
}

// Segment analysis (phrase records, phrase search, chart) with the word groups of the data,
// or, where it has none, those of data/slovenian/word_groups.an; the counters give the
// phrase records and chart items per sentence.
void SegmentAnalysis(benchmark::State& state) {
  const auto lexicon = CoreData(state);
  if (!lexicon) return;
  PrZbirka0& collection = lexicon->collection();
  std::unique_ptr<PrUporabniskiSlovar> source_groups = AttachWordGroups(collection);
  const PrWordGroup* groups = nullptr;
  const int group_count = collection.WordGroups(&groups);
  if (group_count <= 0) {
    state.SkipWithError("no word groups in the data or the source tree");
    return;
  }
  long sentences = 0;
  std::vector<tagged_block> blocks =
      Tagged(collection, bench::repeated(std::string(news), 200000), sentences);
  PrAnalizaSL analysis(&collection);
  AnalyseBlocks(state, analysis, blocks);
  const double analysed = static_cast<double>(state.iterations()) * static_cast<double>(sentences);
  state.SetItemsProcessed(static_cast<std::int64_t>(analysed));
  state.counters["sentences"] = static_cast<double>(sentences);
  state.counters["groups"] = group_count;
  state.counters["records_per_sentence"] =
      static_cast<double>(analysis.phrase_records_made) / analysed;
  state.counters["chart_items_per_sentence"] =
      static_cast<double>(analysis.chart_items_made) / analysed;
  if (source_groups) collection.AttachDictionaries(nullptr, nullptr);
}
BENCHMARK(SegmentAnalysis)->Unit(benchmark::kMillisecond)->Iterations(3);

// The scorer alone on what the segment analysis of each sentence leaves in its chart: every
// chart item's node scored as a phrase (`clauses` false) or, wrapped as a sentence string,
// as a clause on the storing path. Items per second are sentences, so the time per item is
// the scoring cost per sentence.
void Scoring(benchmark::State& state, bool clauses) {
  const auto lexicon = CoreData(state);
  if (!lexicon) return;
  PrZbirka0& collection = lexicon->collection();
  std::unique_ptr<PrUporabniskiSlovar> source_groups = AttachWordGroups(collection);
  long sentences = 0;
  std::vector<tagged_block> blocks =
      Tagged(collection, bench::repeated(std::string(news), 50000), sentences);
  PrAnalizaSL analysis(&collection);
  PrAnalizaOcenjevalnik scorer(&analysis);
  PrPodatkiBesedila output;
  std::vector<std::string> strings;
  long scored = 0;
  for (auto _ : state) {
    for (tagged_block& b : blocks) {
      state.PauseTiming();
      for (std::size_t i = 0; i < b.spans.size(); ++i) b.data.readings()[i].span = b.spans[i];
      analysis.Analyse(b.text.c_str(), &b.data, &output, -1, 0, 0);
      strings.clear();
      for (int i = 1; i < analysis.chart_item_count; ++i) {
        const std::string node = analysis.ChartNode(i);
        if (node.empty()) continue;
        strings.push_back(clauses ? "(-STC:" + node + ")" : node);
        strings.back().resize(5001, '\0');  // room for code resolution
      }
      analysis.phrase_score_count = analysis.clause_score_count = 0;
      analysis.clause_result_count = analysis.stored_result_count = 0;
      state.ResumeTiming();
      for (std::string& s : strings) {
        if (clauses) {
          std::int64_t base = 0;
          benchmark::DoNotOptimize(scorer.ScoreClause(s.c_str(), &base, nullptr, 0, 0, 0, 0));
        } else {
          benchmark::DoNotOptimize(scorer.ScorePhrase(s.data(), nullptr, nullptr, nullptr, 0));
        }
      }
      scored += static_cast<long>(strings.size());
    }
  }
  const double analysed = static_cast<double>(state.iterations()) * static_cast<double>(sentences);
  state.SetItemsProcessed(static_cast<std::int64_t>(analysed));
  state.counters["sentences"] = static_cast<double>(sentences);
  state.counters["strings_per_sentence"] = static_cast<double>(scored) / analysed;
  if (source_groups) collection.AttachDictionaries(nullptr, nullptr);
}
void PhraseScoring(benchmark::State& state) { Scoring(state, false); }
void ClauseScoring(benchmark::State& state) { Scoring(state, true); }
BENCHMARK(PhraseScoring)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ClauseScoring)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
