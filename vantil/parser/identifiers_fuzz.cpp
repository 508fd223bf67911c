// Fuzzes the IBAN, BIC, creditor-reference, payment-reference and VAT-number parsers.

#include <cstdint>
#include <cstring>
#include <string_view>

#include "vantil/parser/fuzz_support.hpp"
#include "vantil/parser/identifiers.hpp"
#include "vantil/parser/token_graphs.hpp"

namespace vp = vantil::parser;
using vp::fuzzing::check_inside;
using vp::fuzzing::checked_match;
using vp::fuzzing::require;

namespace {

// Recorded strings hold only capitals and digits.
template <std::size_t N>
std::size_t checked_length(const std::array<char, N>& s) {
  // strlen gives the number of characters before the NUL, so the padding behind a shorter code or
  // number is not looked at.
  const std::size_t n = std::strlen(s.data());
  require(n < N);
  for (std::size_t i = 0; i < n; ++i)
    require((s[i] >= '0' && s[i] <= '9') || (s[i] >= 'A' && s[i] <= 'Z'));
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The graph is built once and reused, so a parser still holds the result of an earlier start or
  // input when it runs; the checks for a failed match therefore also show that old results are
  // cleared.
  static vp::testing::token_graph g;
  const vp::fuzzing::input in(data, size);
  for (std::size_t start : in.starts()) {
    auto& iban = *g.iban;
    const bool i = checked_match(iban, in, start);
    if (i) {
      const auto* country = vp::basic_iban<char>::find_country(iban.country.data());
      // The interval may include separators, so the length is checked on the recorded characters:
      // the BBAN plus two country letters and two check digits, 15 + 4 = 19 for SI.
      require(country != nullptr && checked_length(iban.bban) + 4u == country->length);
      require(checked_length(iban.check_digits) == 2);
    } else {
      require(!iban.valid && iban.bban[0] == '\0');
    }

    auto& bic = *g.bic;
    const bool b = checked_match(bic, in, start);
    const std::size_t code = checked_length(bic.code);
    // A BIC has no separators, so its recorded characters and its interval are equally long.
    require(b ? (code == 8 || code == 11) && code == bic.interval.length() : code == 0);

    auto& rf = *g.creditor_reference;
    const bool r = checked_match(rf, in, start);
    // Padding makes a matched reference 21 characters long however few were read.
    require(checked_length(rf.reference) == (r ? 21u : 0u));
    require(r || !rf.valid);

    auto& si = *g.si_reference;
    const bool s = checked_match(si, in, start);
    require(checked_length(si.model) == (s ? 2u : 0u));
    for (auto* p : {&si.part1, &si.part2, &si.part3}) check_inside(p->interval, si);
    // Parts fill from the left, so none may match behind one that did not.
    require(!si.part2.matched() || si.part1.matched());
    require(!si.part3.matched() || si.part2.matched());

    auto& vat = *g.vat_id;
    const bool v = checked_match(vat, in, start);
    require(v ? vp::basic_vat_id<char>::find_country(vat.country.data()) != nullptr
              : vat.number[0] == '\0');
  }
  return 0;
}
