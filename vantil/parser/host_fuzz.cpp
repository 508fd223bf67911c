// Fuzzes the DNS name, IPv4 and IPv6 address parsers.

#include <cstdint>

#include "vantil/parser/fuzz_support.hpp"
#include "vantil/parser/host.hpp"
#include "vantil/parser/test_graphs.hpp"

namespace vp = vantil::parser;
using vp::fuzzing::check;
using vp::fuzzing::check_inside;
using vp::fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vp::testing::host_graph relative(false, false, true);
  static vp::testing::host_graph absolute(true, true, false);
  const vp::fuzzing::input in(data, size);
  const char* text = in.text.get();
  const std::size_t end = in.length;
  for (std::size_t start : in.starts()) {
    for (auto* g : {&relative, &absolute}) {
      check(*g->dns, g->dns->match(text, start, end, in.flags), start, end);

      const bool v4 = g->ipv4->match(text, start, end, in.flags);
      check(*g->ipv4, v4, start, end);
      if (v4) {
        std::uint32_t value = 0;
        for (const auto& c : g->ipv4->components) {
          check_inside(c, *g->ipv4);
          unsigned n = 0;
          for (std::size_t i = c.start; i < c.end; ++i) n = n * 10 + (text[i] - '0');
          require(n <= 255);
          value = (value << 8) | n;
        }
        require(value == g->ipv4->value);
      } else {
        require(g->ipv4->value == 0);
      }

      const bool v6 = g->ipv6->match(text, start, end, in.flags);
      check(*g->ipv6, v6, start, end);
      if (v6) {
        for (const auto& group : g->ipv6->groups) {
          require(group.valid());
          check_inside(group, *g->ipv6);
        }
      }
    }
  }
  return 0;
}
