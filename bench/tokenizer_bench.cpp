// The tokenizer over a long generated Slovenian text, cut into blocks as the pipeline cuts
// them, and over runs of hostile input whose time must grow linearly with their length.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/tokenizer/tokenizer.hpp"

namespace {

// Sentences of plain prose with the usual share of abbreviations, numbers, dates, times,
// quotations, addresses and units, in entity text.
std::vector<std::string> slovenian_blocks(std::size_t total_bytes) {
  const char* words[] = {"in",
                         "je",
                         "da",
                         "se",
                         "na",
                         "v",
                         "za",
                         "pa",
                         "ki",
                         "so",
                         "tudi",
                         "ne",
                         "od",
                         "po",
                         "z",
                         "bi",
                         "kot",
                         "pri",
                         "lahko",
                         "&scaron;e",
                         "kjer",
                         "danes",
                         "leto",
                         "mesto",
                         "ob&ccaron;ina",
                         "&zcaron;upan",
                         "poro&ccaron;ilo",
                         "predlog",
                         "vlada",
                         "zakon",
                         "dru&zcaron;ba",
                         "&scaron;ola",
                         "u&ccaron;itelji",
                         "otroci",
                         "reka",
                         "gozd",
                         "pomembno",
                         "novega",
                         "velikih",
                         "prihodnje",
                         "sprejeli",
                         "povedal",
                         "zapisali",
                         "pri&ccaron;akujejo",
                         "razvoj",
                         "cene",
                         "stanovanj",
                         "Ljubljana",
                         "Maribor",
                         "Slovenije",
                         "Evropske",
                         "unije",
                         "ministrstvo",
                         "odlo&ccaron;itev"};
  // Many of these hold full stops, commas or slashes inside one expression, so a stop in the text
  // is not always the end of a sentence.
  const char* extras[] = {"dr. Novak",
                          "prof. Kranjc",
                          "npr.",
                          "itd.",
                          "12. maja",
                          "15.5.2024",
                          "ob 12:30",
                          "1.234,5 EUR",
                          "5 km",
                          "20&percnt;",
                          "www.gov.si",
                          "info@primer.si",
                          "&bdquo;Dobro.&ldquo;",
                          "(glej tudi str. 5)",
                          "+386 1 234 56 78",
                          "2016/679/EU",
                          "d.o.o.",
                          "3/4",
                          "H2O",
                          "XIV. stoletje"};
  // The seed is fixed and the numbers are reduced with % instead of a library distribution. The
  // standard fixes the output of mt19937 but not that of the distributions, so runs on different
  // libraries can be compared on the same text.
  std::mt19937 random(20240515);
  std::vector<std::string> blocks;
  std::string block;
  std::size_t total = 0;
  // total grows by whole sentences, so the text passes total_bytes by less than the length of its
  // last sentence.
  while (total < total_bytes) {
    std::string sentence;
    // From 6 to 19 entries. It is never 0, which the access to sentence[0] below relies on.
    const int length = 6 + static_cast<int>(random() % 14);
    for (int w = 0; w < length; ++w) {
      // The first entry gets no separator and draws no random number for one. Adding or removing a
      // draw anywhere in this loop changes all the text after it.
      if (!sentence.empty()) sentence += random() % 9 == 0 ? ", " : " ";
      if (random() % 12 == 0)
        sentence += extras[random() % std::size(extras)];
      else
        sentence += words[random() % std::size(words)];
    }
    // Only a plain small letter is raised: 'd' (100) becomes 'D' (68). A sentence that starts with
    // a digit or with a reference such as "&scaron;ola" stays as it is, since changing the "&"
    // would break the reference.
    sentence[0] = static_cast<char>(sentence[0] >= 'a' && sentence[0] <= 'z' ? sentence[0] - 32
                                                                             : sentence[0]);
    sentence += random() % 10 == 0 ? "? " : ". ";
    block += sentence;
    total += sentence.size();
    // The cut comes only after a finished sentence, so no sentence is split between blocks, and a
    // block is longer than 4000 bytes by at most one sentence.
    if (block.size() > 4000) {
      blocks.push_back(std::move(block));
      // A string that was moved from has an unspecified value, so it is cleared before the next
      // sentence is added.
      block.clear();
    }
  }
  // The last block may be shorter than the others.
  if (!block.empty()) blocks.push_back(std::move(block));
  return blocks;
}

void prose(benchmark::State& state) {
  const auto blocks = slovenian_blocks(4 << 20);
  // One tokenizer and one data object serve all blocks and iterations, so their construction is
  // not timed.
  PrRezalnikSL tokenizer(nullptr);
  PrPodatkiBesedila data;
  std::int64_t bytes = 0;
  // Summed from the blocks, since the generated text is a little longer than the 4 MiB asked for.
  for (const auto& b : blocks) bytes += static_cast<std::int64_t>(b.size());
  for (auto _ : state) {
    for (const auto& b : blocks) tokenizer.Tokenize(&data, b.c_str(), -1, -1, 0, nullptr);
    // This reads the count left after the last block, so that the result of the loop counts as
    // used.
    benchmark::DoNotOptimize(data.token_count);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
// One iteration covers the whole text, hence milliseconds.
BENCHMARK(prose)->Unit(benchmark::kMillisecond);

// One block of state.range(0) repetitions of a unit of hostile text.
void hostile(benchmark::State& state, const std::string& unit) {
  const std::string text = bench::repeated(unit, static_cast<std::size_t>(state.range(0)));
  PrRezalnikSL tokenizer(nullptr);
  PrPodatkiBesedila data;
  // The text data keeps its grown arrays; time the tokenizer, not their first growth.
  tokenizer.Tokenize(&data, text.c_str(), -1, -1, 0, nullptr);
  for (auto _ : state) {
    tokenizer.Tokenize(&data, text.c_str(), -1, -1, 0, nullptr);
    benchmark::DoNotOptimize(data.token_count);
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// The unit is wrapped in std::string, so the macro takes both a literal and a string built with an
// explicit length. Range gives 4096, 16384, 65536 and 262144.
#define VESKAL_HOSTILE(name, unit)                    \
  BENCHMARK_CAPTURE(hostile, name, std::string(unit)) \
      ->RangeMultiplier(4)                            \
      ->Range(1 << 12, 1 << 18)                       \
      ->Complexity(benchmark::oN)                     \
      ->Unit(benchmark::kMicrosecond)

VESKAL_HOSTILE(commas, "a,");
VESKAL_HOSTILE(slashes, "a/");
VESKAL_HOSTILE(dotted_hosts, "a.si/");
VESKAL_HOSTILE(spaced_digits, "1 ");
VESKAL_HOSTILE(spaced_zeros, "0 ");
// Every word here could begin a number written in groups of three. A reader that ran to the end
// from each group would take about 8.4 million steps for 4096 groups, where a linear one takes
// about 4096.
VESKAL_HOSTILE(digit_groups, "123 ");
VESKAL_HOSTILE(hyphenated, "ab-");
VESKAL_HOSTILE(at_signs, "a@");
VESKAL_HOSTILE(full_stops, ".");
VESKAL_HOSTILE(letters, "a");
// Each "&" opens a reference that has neither a name nor a closing ";".
VESKAL_HOSTILE(references, "&");
VESKAL_HOSTILE(marks, "a&#x301;");
VESKAL_HOSTILE(markers, "\x12");
// None of the eight bytes is zero, so the C string given to Tokenize runs through the whole block.
VESKAL_HOSTILE(binary, std::string("\x01\xff\x7f\x80\x12\x13\t\n", 8));

}  // namespace
