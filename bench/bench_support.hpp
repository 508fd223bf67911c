#pragma once
// Shared pieces of the benchmarks: the data folder to run on, texts made of a repeated piece,
// and a recogniser tried at every word start of a text, as a tokenizer tries it.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vantil/parser/parser.hpp"

namespace bench {

// The folder VESKAL_DATA_DIR names (compiled Slovenian data), with a "/" at the end; empty
// when it is not set.
inline std::string data_dir() {
  const char* dir = std::getenv("VESKAL_DATA_DIR");
  if (dir == nullptr || *dir == 0) return {};
  std::string path = dir;
  if (path.back() != '/') path += '/';
  return path;
}

// `piece` repeated until the text holds at least `size` units.
template <class String>
String repeated(const String& piece, std::size_t size) {
  String text;
  while (text.size() < size) text += piece;
  return text;
}

// Each iteration matches p at position 0 and after every blank of text.
inline void match_at_word_starts(benchmark::State& state, vantil::parser::basic_parser<char>& p,
                                 const std::string& text) {
  std::size_t matches = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (i > 0 && text[i - 1] != ' ') continue;
      matches += p.match(text.data(), i, text.size(), 0);
    }
  }
  benchmark::DoNotOptimize(matches);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace bench
