// Fuzzes the basic parsers: sets, white space, repetition, literals, integers, JSON strings.

#include <cstdint>

#include "vantil/parser/basic.hpp"
#include "vantil/parser/fuzz_support.hpp"
#include "vantil/parser/string_compare.hpp"
#include "vantil/parser/test_graphs.hpp"

namespace vp = vantil::parser;
using vp::fuzzing::checked_match;
using vp::fuzzing::require;

namespace {

// One graph serves all inputs, so state left by an earlier match can show up in a later one. The
// set must stay declared before the two repetitions, which copy its pointer when they are
// initialised.
struct graph {
  std::shared_ptr<vp::basic_cu_set<char>> set = std::make_shared<vp::basic_cu_set<char>>(".,:aA");
  vp::basic_space_cu<char> space;
  vp::basic_eol<char> eol;
  vp::basic_iterations<char> repetition{set, 2, 5, true};
  vp::basic_iterations<char> lazy{set, 1, vp::no_hit, false};
  // The literal's own terminating NUL forms the empty entry that ends the list.
  vp::basic_string_branch<char, vp::basic_string<char>> schemes{"https\0http\0ftp\0"};
  vp::basic_integer10<char> decimal{vp::testing::decimal_digits()};
  vp::basic_integer16<char> hex{vp::testing::hex_digits()};
  std::shared_ptr<vp::basic_json_string<char>> json = vp::testing::plain_json_string();
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static graph g;
  const vp::fuzzing::input in(data, size);
  const char* text = in.text.get();
  const std::size_t end = in.length;
  for (std::size_t start : in.starts()) {
    vp::basic_parser<char>* parsers[] = {g.set.get(), &g.space,   &g.eol, &g.repetition, &g.lazy,
                                         &g.schemes,  &g.decimal, &g.hex, g.json.get()};
    for (auto* p : parsers) checked_match(*p, in, start);

    if (g.decimal.match(text, start, end, in.flags)) {
      std::uint64_t value = 0;
      // Recomputes the number independently; unsigned arithmetic wraps the same way as the parser,
      // so long digit runs still agree.
      for (std::size_t i = start; i < g.decimal.interval.end; ++i) {
        require(text[i] >= '0' && text[i] <= '9');
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
      }
      require(value == g.decimal.value);
    }
    // A string that fails late has already decoded some text, and none of it may remain.
    if (!g.json->match(text, start, end, in.flags)) require(g.json->value.empty());
  }
  // The comparisons must be antisymmetric.
  const std::size_t half = end / 2;
  // Negation works because the result is -1, 0 or 1. Five units split into 2 and 3, so unequal
  // lengths are compared too.
  require(vantil::strncmp(text, half, text + half, end - half) ==
          -vantil::strncmp(text + half, end - half, text, half));
  return 0;
}
