// Tagging a long Slovene text block by block, as the pipeline does after the tokenizer;
// items per second are tokens. "core" and "full" use the compiled data of the build
// (data/<profile>/PRSLSL.MPZ beside the bench folder) and are skipped without it;
// "synthetic" uses a lexicon made of the text's own words.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/frame/block_data.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection_test_support.hpp"
#include "engine/lexicon/tagger/tagger.hpp"
#include "engine/tokenizer/tokenizer.hpp"
#include "tools/tag/tag_listing.hpp"

namespace {

namespace fs = std::filesystem;
namespace cw = collection_writer;

// Entity text of a Latin-2 word of the hunspell dictionary (only the Slovene letters occur).
std::string FromLatin2(const std::string& w) {
  std::string out;
  for (char ch : w) {
    switch (static_cast<unsigned char>(ch)) {
      case 0xe8:
        out += "&ccaron;";
        break;
      case 0xc8:
        out += "&Ccaron;";
        break;
      case 0xb9:
        out += "&scaron;";
        break;
      case 0xa9:
        out += "&Scaron;";
        break;
      case 0xbe:
        out += "&zcaron;";
        break;
      case 0xae:
        out += "&Zcaron;";
        break;
      default:
        if (static_cast<unsigned char>(ch) >= 0x80) return {};
        out += ch;
    }
  }
  return out;
}

// Function words (the detector's Slovene list) and dictionary stems.
struct vocabulary {
  std::vector<std::string> frequent;
  std::vector<std::string> other;

  vocabulary() {
    std::ifstream sl(std::string(VESKAL_SOURCE_DIR) + "/data/detector/sl.txt");
    for (std::string line; std::getline(sl, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::string w;
      for (char ch : line + " ") {
        if (ch != ' ') {
          w += ch;
        } else if (!w.empty()) {
          // UTF-8 č, š, ž of the list.
          for (auto [utf8, entity] : {std::pair{"\xc4\x8d", "&ccaron;"},
                                      {"\xc5\xa1", "&scaron;"},
                                      {"\xc5\xbe", "&zcaron;"}}) {
            for (std::size_t at; (at = w.find(utf8)) != std::string::npos;)
              w.replace(at, 2, entity);
          }
          frequent.push_back(w);
          w.clear();
        }
      }
    }
    std::ifstream dic("/usr/share/hunspell/sl_SI.dic");
    std::mt19937 random(7);
    for (std::string line; std::getline(dic, line);) {
      const std::string w = FromLatin2(line.substr(0, line.find('/')));
      if (!w.empty() && random() % 8 == 0) other.push_back(w);
    }
    if (other.empty()) other = frequent;
  }
};

// About `tokens` tokens of sentences of function words, dictionary words, numbers and
// punctuation, one block (line) per twenty sentences.
std::string MakeText(const vocabulary& v, int tokens) {
  std::mt19937 random(2024);
  std::string text;
  int made = 0;
  for (int sentence = 0; made < tokens; ++sentence) {
    const int length = 6 + static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i, ++made) {
      std::string w;
      const unsigned pick = random() % 100;
      if (pick < 55) {
        w = v.frequent[random() % v.frequent.size()];
      } else if (pick < 96) {
        w = v.other[random() % v.other.size()];
      } else {
        w = std::to_string(random() % 2000);
      }
      if (i == 0 && !w.empty() && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 32);
      text += w;
      if (i + 1 < length && random() % 9 == 0) {
        text += ",";
        ++made;
      }
      text += i + 1 < length ? " " : ". ";
    }
    ++made;
    if (sentence % 20 == 19) text += "\n";
  }
  return text;
}

const vocabulary& Vocabulary() {
  static const vocabulary v;
  return v;
}

const std::string& Text() {
  static const std::string text = MakeText(Vocabulary(), 200000);
  return text;
}

// The blocks of the text, tokenized once.
struct blocks {
  std::vector<std::string> texts;
  std::vector<PrPodatkiBesedila> data;
  long tokens = 0;
};

blocks Tokenized(PrZbirka0& collection) {
  blocks b;
  PrRezalnikSL tokenizer(&collection);
  const std::string& text = Text();
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    b.texts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  b.data.resize(b.texts.size());
  for (std::size_t i = 0; i < b.texts.size(); ++i) {
    tokenizer.Tokenize(&b.data[i], b.texts[i].c_str(), -1, -1, 0, nullptr);
    b.tokens += b.data[i].token_count;
  }
  return b;
}

void TagBlocks(benchmark::State& state, PrZbirka0& collection) {
  const blocks tokenized = Tokenized(collection);
  PrOznacevalnikSL tagger(&collection);
  std::vector<PrPodatkiBesedila> work(1);
  for (auto _ : state) {
    for (std::size_t i = 0; i < tokenized.data.size(); ++i) {
      state.PauseTiming();
      work[0] = tokenized.data[i];  // splits insert tokens: start from the tokenizer's data
      state.ResumeTiming();
      tagger.Tag(&work[0], tokenized.texts[i].c_str(), nullptr, 0, 0);
      benchmark::DoNotOptimize(work[0].reading_count);
    }
  }
  state.SetItemsProcessed(state.iterations() * tokenized.tokens);
  state.counters["tokens"] = static_cast<double>(tokenized.tokens);
}

// The compiled data of one profile ("core", "full") beside the build.
void TagCompiledData(benchmark::State& state, const char* profile) {
  const fs::path file = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "data" /
                        profile / "PRSLSL.MPZ";
  if (!fs::exists(file)) {
    state.SkipWithError("no compiled data of this profile beside the build");
    return;
  }
  tag_tool::loaded_collection lexicon(file.string());
  TagBlocks(state, lexicon.collection());
}

void TagCoreData(benchmark::State& state) { TagCompiledData(state, "core"); }
BENCHMARK(TagCoreData)->Unit(benchmark::kMillisecond)->Iterations(3);

// The full profile: built by the veskal_data_full target.
void TagFullData(benchmark::State& state) { TagCompiledData(state, "full"); }
BENCHMARK(TagFullData)->Unit(benchmark::kMillisecond)->Iterations(3);

void TagSyntheticLexicon(benchmark::State& state) {
  static const auto lexicon = [] {
    const char* msds[] = {"Somei---e",       "Sozer---e", "Pkozei",
                          "Gppste--n-----n", "Rno",       "Sosmi---m"};
    cw::collection d;
    d.lemmas = {collection_test::Inflected("lema", {{"lema", {"Sozei---e"}}})};
    d.entries = {collection_test::Entry("beseda+S", 0)};
    std::set<std::string> words;
    std::string w;
    for (char ch : Text()) {
      if (ch == ' ' || ch == '\n' || ch == '.' || ch == ',') {
        if (!w.empty()) words.insert(w);
        w.clear();
      } else {
        w += ch;
      }
    }
    std::mt19937 random(3);
    for (const auto& word : words) {
      cw::word_form f{word, {}};
      for (unsigned i = 0; i <= random() % 4; ++i)
        f.readings.push_back(collection_test::Reading(0, msds[random() % 6]));
      d.words.push_back(std::move(f));
    }
    return collection_test::Open(d);
  }();
  TagBlocks(state, *(*lexicon).collection);
}
BENCHMARK(TagSyntheticLexicon)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
