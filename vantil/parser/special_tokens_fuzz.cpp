// Fuzzes the licence-plate, phone-number, chemical-formula and emoticon parsers.

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "vantil/parser/fuzz_support.hpp"
#include "vantil/parser/special_tokens.hpp"
#include "vantil/parser/token_graphs.hpp"

namespace vp = vantil::parser;
using vp::fuzzing::check_inside;
using vp::fuzzing::checked_match;
using vp::fuzzing::require;

// Tries the four parsers at several starts of one input and checks their results against each
// other. The graph is static, so it also carries state from one input to the next, and leftovers
// of an earlier match would break the checks.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vp::testing::token_graph g;
  const vp::fuzzing::input in(data, size);
  for (std::size_t start : in.starts()) {
    auto& plate = *g.licence_plate;
    const bool l = checked_match(plate, in, start);
    require(std::strlen(plate.registration.data()) == (l ? 5u : 0u));
    require(!l || vp::basic_si_license_plate<char>::known_region(plate.region.data()));

    auto& phone = *g.phone_number;
    const bool p = checked_match(phone, in, start);
    // number is copied from inside the match without its separators and blanks, so it can be
    // shorter than the match but not longer.
    require(p ? !phone.number.empty() && phone.number.size() <= phone.interval.length()
              : phone.number.empty());

    auto& formula = *g.chemical_formula;
    const bool f = checked_match(formula, in, start);
    require(f || (!formula.has_count && !formula.has_charge));

    auto& emoticon = *g.emoticon;
    const bool e = checked_match(emoticon, in, start);
    for (auto* part : std::initializer_list<vp::basic_parser<char>*>{
             emoticon.emoji.get(), emoticon.apex.get(), emoticon.eyes.get(), emoticon.nose.get(),
             emoticon.mouth.get()}) {
      require(e || !part->matched());
      check_inside(part->interval, emoticon);
    }
    // On a match exactly one of emoji and eyes is set, as the two forms of an emoticon exclude
    // each other.
    require(!e || emoticon.emoji->matched() != emoticon.eyes->matched());
  }
  return 0;
}
