// Number, identifier and special-token recognisers over entity text: tried at every word start
// of a mixed text, as a tokenizer does, and once over long runs of what they read, whose time
// must grow linearly with the run.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.hpp"
#include "vantil/parser/token_graphs.hpp"

namespace vp = vantil::parser;

namespace {

// The closing blank keeps the last word of one copy apart from the first word of the next, so
// repeating the piece makes no joined words at the seams.
const std::string piece =
    "Dne 15. 5. 2024 ob 12:30:45 smo na SI56 1910 0000 0123 438 (BIC LJBASI2X, sklic SI12 "
    "1234567890120, RF18 5390 0754 7034) pla&ccaron;ali 1 234 567 EUR, to je 1 1/2 ve&ccaron; "
    "kot v letu MCMXCIV. Pokli&ccaron;ite +386 1 234 56 78 ali (01) 234-5678; DDV SI12345678, "
    "avto LJ 12-34A, H2O in NaCl :-) &#x263a; ";

using pick_t = vp::basic_parser<char>& (*)(vp::testing::token_graph&);

void word_starts(benchmark::State& state, pick_t pick) {
  // pick returns a reference to a parser reached through g, so g must stay in scope until the last
  // match.
  vp::testing::token_graph g;
  bench::match_at_word_starts(state, pick(g), bench::repeated(piece, 64 * 1024));
}

// One match over a run of state.range(0) repetitions of unit after the head.
void long_run(benchmark::State& state, pick_t pick, const std::string& head,
              const std::string& unit) {
  // The graph gets seven date orders here, where word_starts builds it with its default argument.
  vp::testing::token_graph g(vp::dmy | vp::mdy | vp::ymd | vp::ym | vp::my | vp::dm | vp::md);
  vp::basic_parser<char>& p = pick(g);
  std::string text = head;
  // The text is built before the timed loop, so its growth is not measured. Three repetitions of
  // "1-" after "+" give "+1-1-1-".
  for (std::int64_t i = 0; i < state.range(0); ++i) text += unit;
  for (auto _ : state) benchmark::DoNotOptimize(p.match(text.data(), 0, text.size(), 0));
  // N counts repetitions, not bytes. The head is constant and each unit has a fixed length, so
  // time that is linear in one is linear in the other.
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// A lambda without captures converts to the plain function pointer pick_t. It takes a macro
// because a member's name cannot be passed as a function argument.
#define VESKAL_PICK(member) \
  [](vp::testing::token_graph& g) -> vp::basic_parser<char>& { return *g.member; }

BENCHMARK_CAPTURE(word_starts, grouped_integer, VESKAL_PICK(grouped_integer));
BENCHMARK_CAPTURE(word_starts, roman_numeral, VESKAL_PICK(roman_numeral));
BENCHMARK_CAPTURE(word_starts, mixed_numeral, VESKAL_PICK(mixed_numeral));
BENCHMARK_CAPTURE(word_starts, time, VESKAL_PICK(time));
BENCHMARK_CAPTURE(word_starts, date, VESKAL_PICK(date));
BENCHMARK_CAPTURE(word_starts, iban, VESKAL_PICK(iban));
BENCHMARK_CAPTURE(word_starts, si_reference, VESKAL_PICK(si_reference));
BENCHMARK_CAPTURE(word_starts, vat_id, VESKAL_PICK(vat_id));
BENCHMARK_CAPTURE(word_starts, phone_number, VESKAL_PICK(phone_number));
BENCHMARK_CAPTURE(word_starts, chemical_formula, VESKAL_PICK(chemical_formula));
BENCHMARK_CAPTURE(word_starts, emoticon, VESKAL_PICK(emoticon));

// Range runs over its two ends and the powers of 8 between them: 1024, 4096, 32768 and 65536
// repetitions.
BENCHMARK_CAPTURE(long_run, roman_numeral, VESKAL_PICK(roman_numeral), "", "I")
    ->RangeMultiplier(8)
    ->Range(1 << 10, 1 << 16)
    ->Complexity(benchmark::oN);
// The blanks after the number never lead to a fraction. With six bytes to a unit the longest text
// has 2 + 65536 * 6 = 393218 bytes.
BENCHMARK_CAPTURE(long_run, mixed_numeral_blanks, VESKAL_PICK(mixed_numeral), "-1", "&nbsp;")
    ->RangeMultiplier(8)
    ->Range(1 << 10, 1 << 16)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(long_run, date_blanks, VESKAL_PICK(date), "1", " ")
    ->RangeMultiplier(8)
    ->Range(1 << 10, 1 << 16)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(long_run, phone_number, VESKAL_PICK(phone_number), "+", "1-")
    ->RangeMultiplier(8)
    ->Range(1 << 10, 1 << 16)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(long_run, chemical_formula, VESKAL_PICK(chemical_formula), "", "He2")
    ->RangeMultiplier(8)
    ->Range(1 << 10, 1 << 16)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(long_run, emoticon_mouth, VESKAL_PICK(emoticon), ":", ")")
    ->RangeMultiplier(8)
    ->Range(1 << 10, 1 << 16)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(long_run, si_reference, VESKAL_PICK(si_reference), "SI00 ", "1")
    ->RangeMultiplier(8)
    ->Range(1 << 10, 1 << 16)
    ->Complexity(benchmark::oN);

}  // namespace
