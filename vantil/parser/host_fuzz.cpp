// Fuzzes the DNS name, IPv4 and IPv6 address parsers.

#include <cstdint>

#include "vantil/parser/fuzz_support.hpp"
#include "vantil/parser/host.hpp"
#include "vantil/parser/test_graphs.hpp"

namespace vp = vantil::parser;
using vp::fuzzing::check_inside;
using vp::fuzzing::checked_match;
using vp::fuzzing::require;

// Called by libFuzzer once per input. The graphs are static, so results of earlier inputs are
// still in the parsers and the checks also catch stale state.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vp::testing::host_graph relative(false, false, true);
  static vp::testing::host_graph absolute(true, true, false);
  const vp::fuzzing::input in(data, size);
  const char* text = in.text.get();
  for (std::size_t start : in.starts()) {
    for (auto* g : {&relative, &absolute}) {
      checked_match(*g->dns, in, start);

      const bool v4 = checked_match(*g->ipv4, in, start);
      if (v4) {
        std::uint32_t value = 0;
        for (const auto& c : g->ipv4->components) {
          check_inside(c, *g->ipv4);
          unsigned n = 0;
          // Recomputes the value from the text, which relies on each matched digit being one plain
          // ASCII unit.
          for (std::size_t i = c.start; i < c.end; ++i) n = n * 10 + (text[i] - '0');
          require(n <= 255);
          value = (value << 8) | n;
        }
        require(value == g->ipv4->value);
      } else {
        // A failure after some components were read must not leave a partial value.
        require(g->ipv4->value == 0);
      }

      const bool v6 = checked_match(*g->ipv6, in, start);
      if (v6) {
        for (const auto& group : g->ipv6->groups) {
          // Elided groups count too: they have an empty but valid interval.
          require(group.valid());
          check_inside(group, *g->ipv6);
        }
      }
    }
  }
  return 0;
}
