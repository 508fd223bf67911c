// Parsers over entity text: the recognisers tried at every word start, as a tokenizer does.

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "vantil/parser/test_graphs.hpp"

namespace vp = vantil::parser;

namespace {

std::locale slovenian() {
  try {
    return std::locale("sl_SI.UTF-8");
  } catch (const std::runtime_error&) {
    return std::locale::classic();
  }
}

std::string sample_text() {
  const std::string piece =
      "Obi&scaron;&ccaron;ite https://www.&scaron;ola.si/vpis?leto=2024&amp;razred=3#urnik ali "
      "pi&scaron;ite na ana.novak@&scaron;ola.si do 15. 3. 2024; stre&zcaron;nik 192.168.10.1:8080 "
      "in [fe80::1&percnt;25en0] odgovarjata, &scaron;tevilo &#x2460;2&#xff13; pa ne. ";
  std::string text;
  while (text.size() < 64 * 1024) text += piece;
  return text;
}

void word_starts(benchmark::State& state, vp::basic_parser<char>& (*pick)(vp::testing::sgml_graph&)) {
  vp::testing::sgml_graph g(slovenian());
  vp::basic_parser<char>& p = pick(g);
  const std::string text = sample_text();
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

void BM_url_at_word_starts(benchmark::State& state) {
  word_starts(state, [](vp::testing::sgml_graph& g) -> vp::basic_parser<char>& { return *g.url; });
}
void BM_email_at_word_starts(benchmark::State& state) {
  word_starts(state, [](vp::testing::sgml_graph& g) -> vp::basic_parser<char>& { return *g.email; });
}
void BM_ipv6_at_word_starts(benchmark::State& state) {
  word_starts(state, [](vp::testing::sgml_graph& g) -> vp::basic_parser<char>& { return *g.ipv6; });
}
void BM_integer_at_word_starts(benchmark::State& state) {
  word_starts(state, [](vp::testing::sgml_graph& g) -> vp::basic_parser<char>& { return *g.integer; });
}

BENCHMARK(BM_url_at_word_starts);
BENCHMARK(BM_email_at_word_starts);
BENCHMARK(BM_ipv6_at_word_starts);
BENCHMARK(BM_integer_at_word_starts);

}  // namespace
