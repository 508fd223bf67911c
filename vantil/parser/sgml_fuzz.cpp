// Fuzzes the entity-text parsers and the host, URL and e-mail recognisers built on them.

#include <cstdint>
#include <optional>

#include "vantil/parser/fuzz_support.hpp"
#include "vantil/parser/sgml_parsers.hpp"
#include "vantil/parser/test_graphs.hpp"

namespace vp = vantil::parser;
using vp::fuzzing::checked_match;
using vp::fuzzing::require;

namespace {

struct graph {
  // Members are built in the order of declaration, so loc has to stay ahead of the parsers that
  // copy it.
  std::locale loc = vp::testing::slovenian_locale();
  vp::testing::sgml_graph recognisers{loc};
  vp::sgml_cp minus{"&minus;", loc};
  vp::sgml_cp_set separators{".&#x066c; &acaron;", loc};
  vp::sgml_string literal{"&ccaron;rka%25", vp::no_hit, loc};
  vp::basic_string_branch<char, vp::sgml_string> schemes{"https\0http\0ftp\0", loc};
  vp::sgml_space_cp space{loc};
  vp::sgml_punct_cp punct{loc};
  vp::sgml_space_or_punct_cp space_or_punct{loc};
};

// The match must end on a character boundary: decoding from its start lands on its end.
void check_boundary(const char* text, const vp::basic_parser<char>& p, std::size_t limit) {
  if (!p.interval.valid()) return;
  std::array<std::uint32_t, 2> scratch;
  // Decoding runs up to limit and not to the interval's end, so a reference that the match cut in
  // two is still read whole and overshoots. A match [0, 3) on "&lt;" would leave pos at 4 and fail
  // the check.
  std::size_t pos = p.interval.start;
  while (pos < p.interval.end) vantil::sgml_char_code_points(text, pos, limit, pos, scratch);
  require(pos == p.interval.end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built once and reused for all inputs, so what one match leaves behind is there when the next
  // begins.
  static graph g;
  const vp::fuzzing::input in(data, size);
  const char* text = in.text.get();
  const std::size_t end = in.length;
  auto& r = g.recognisers;
  for (std::size_t start : in.starts()) {
    vp::basic_parser<char>* parsers[] = {
        &g.minus,        &g.separators,     &g.literal,   &g.schemes,   &g.space,
        &g.punct,        &g.space_or_punct, r.ipv4.get(), r.ipv6.get(), r.dns.get(),
        r.integer.get(), r.path.get(),      r.url.get(),  r.email.get()};
    for (auto* p : parsers) {
      checked_match(*p, in, start);
      check_boundary(text, *p, end);
    }
    // This set is not inverted, so success must record a real member index; no_hit, the largest
    // size_t, would fail the check too.
    if (g.separators.match(text, start, end, in.flags))
      require(g.separators.hit < g.separators.members.size());
  }
  if (end > 0) (void)vantil::sgml_to_wstring(text, end);
  return 0;
}
