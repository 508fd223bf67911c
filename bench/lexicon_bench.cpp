// Word lookup in the lexicon collection held in memory, as the tagger asks for every token.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/lexicon/collection/collection_test_support.hpp"

namespace {

namespace cw = collection_writer;

// A lexicon of 60,000 word forms of Slovene-like spelling, 1 to 4 readings each.
struct lexicon {
  collection_test::opened_ptr collection{nullptr};
  std::vector<std::string> words;    // in the lexicon, shuffled
  std::vector<std::string> unknown;  // not in it

  lexicon() {
    // The last three letters are entities, so one letter may add several chars to a word.
    static const char* const kLetters[] = {
        "a", "e", "i", "o", "u", "r", "s", "l", "n", "v",        "t",        "k",
        "p", "m", "d", "j", "z", "b", "g", "c", "h", "&ccaron;", "&scaron;", "&zcaron;"};
    static const char* const kMsds[] = {"Somei---e", "Sozer---e", "Pkozei",
                                        "Gppste--n", "Rno",       "Sosmi---m"};
    // A fixed seed gives the same spellings and readings on each run, which keeps results
    // comparable.
    std::mt19937 random(2024);
    std::set<std::string> seen;
    cw::collection d;
    // The only entry; the readings of all word forms point to it by index 0.
    d.entries.push_back({"beseda+S", 0, {}, cw::code::number(0), {}, {}});
    while (seen.size() < 60000) {
      std::string w;
      // 3 plus 0 to 8, so words have 3 to 11 letters.
      const int length = 3 + static_cast<int>(random() % 9);
      for (int i = 0; i < length; ++i) w += kLetters[random() % 24];
      // A repeated spelling is dropped before it gets a word form, so the loop ends with exactly
      // 60,000 distinct ones.
      if (!seen.insert(w).second) continue;
      cw::word_form f{w, {}};
      const int readings = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < readings; ++i) {
        f.readings.push_back({cw::code::entry(0), kMsds[random() % 6], {}, 0});
      }
      d.words.push_back(std::move(f));
    }
    collection = collection_test::Open(d);
    words.assign(seen.begin(), seen.end());
    // The set hands the words over sorted; shuffling keeps successive lookups from asking for
    // neighbouring spellings.
    std::shuffle(words.begin(), words.end(), random);
    for (const auto& w : words) {
      if (unknown.size() == 10000) break;
      // No letter in kLetters contains "q", so the longer word cannot be in the lexicon, yet it
      // shares a whole known word as its beginning.
      if (!seen.count(w + "q")) unknown.push_back(w + "q");
    }
  }
};

// Built on first use; LookupWords and its callers reach it before the timed loop.
const lexicon& Lexicon() {
  static const lexicon l;
  return l;
}

void LookupWords(benchmark::State& state, const std::vector<std::string>& words) {
  PrZbirka2SLSL& c = *(*Lexicon().collection).collection;
  std::vector<PrReading> readings(64);
  std::size_t i = 0;
  for (auto _ : state) {
    const int n = c.LookupWord(words[i].c_str(), readings.data(), 64, 0, 0);
    benchmark::DoNotOptimize(n);
    // Wraps round to the first word, so any number of iterations works; the list must not be
    // empty.
    if (++i == words.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_LookupKnownWord(benchmark::State& state) { LookupWords(state, Lexicon().words); }
void BM_LookupUnknownWord(benchmark::State& state) { LookupWords(state, Lexicon().unknown); }

BENCHMARK(BM_LookupKnownWord);
BENCHMARK(BM_LookupUnknownWord);

}  // namespace
