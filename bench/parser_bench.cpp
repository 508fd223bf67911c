// Parsers over entity text: the recognisers tried at every word start, as a tokenizer does.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.hpp"
#include "vantil/parser/test_graphs.hpp"

namespace vp = vantil::parser;

namespace {

// The text mixes a URL, an e-mail address, a date, an IPv4 address with a port, a bracketed IPv6
// address and character references, so every recogniser below meets words of its own kind among
// starts where it has to give up.
const std::string piece =
    "Obi&scaron;&ccaron;ite https://www.&scaron;ola.si/vpis?leto=2024&amp;razred=3#urnik ali "
    "pi&scaron;ite na ana.novak@&scaron;ola.si do 15. 3. 2024; stre&zcaron;nik 192.168.10.1:8080 "
    "in [fe80::1&percnt;25en0] odgovarjata, &scaron;tevilo &#x2460;2&#xff13; pa ne. ";

// The picker returns a reference into the graph it is handed, so one function can serve all four
// benchmarks.
void word_starts(benchmark::State& state,
                 vp::basic_parser<char>& (*pick)(vp::testing::sgml_graph&)) {
  // The graph has to outlive the matching, because the picked parser belongs to it.
  vp::testing::sgml_graph g(vp::testing::slovenian_locale());
  bench::match_at_word_starts(state, pick(g), bench::repeated(piece, 64 * 1024));
}

void BM_url_at_word_starts(benchmark::State& state) {
  word_starts(state, [](vp::testing::sgml_graph& g) -> vp::basic_parser<char>& { return *g.url; });
}
void BM_email_at_word_starts(benchmark::State& state) {
  word_starts(state,
              [](vp::testing::sgml_graph& g) -> vp::basic_parser<char>& { return *g.email; });
}
void BM_ipv6_at_word_starts(benchmark::State& state) {
  word_starts(state, [](vp::testing::sgml_graph& g) -> vp::basic_parser<char>& { return *g.ipv6; });
}
void BM_integer_at_word_starts(benchmark::State& state) {
  word_starts(state,
              [](vp::testing::sgml_graph& g) -> vp::basic_parser<char>& { return *g.integer; });
}

BENCHMARK(BM_url_at_word_starts);
BENCHMARK(BM_email_at_word_starts);
BENCHMARK(BM_ipv6_at_word_starts);
BENCHMARK(BM_integer_at_word_starts);

}  // namespace
