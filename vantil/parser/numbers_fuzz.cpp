// Fuzzes the number, date and time parsers over entity-text parts.

#include <cstdint>
#include <initializer_list>

#include "vantil/parser/fuzz_support.hpp"
#include "vantil/parser/numbers.hpp"
#include "vantil/parser/token_graphs.hpp"

namespace vp = vantil::parser;
using vp::fuzzing::check_inside;
using vp::fuzzing::checked_match;
using vp::fuzzing::require;

namespace {

// A value of all ones counts as 1 (a wrapped integer can reach it).
std::uint64_t date_value(std::uint64_t v) { return v == ~std::uint64_t{0} ? 1 : v; }

// Both numbers pass through date_value first, and the month is range-checked before it indexes
// last, whose entry 0 only fills the place below January. February allows 29 days in every year:
// (29, 2) passes, (30, 2) and (31, 4) do not.
bool valid_date(std::uint64_t d, std::uint64_t m) {
  d = date_value(d);
  m = date_value(m);
  constexpr std::uint64_t last[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m >= 1 && m <= 12 && d >= 1 && d <= last[m];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One graph is kept across inputs, so a match can start with results of an earlier one still in
  // the parts; the checks below also catch those when they are not reset.
  static vp::testing::token_graph g(0x7f);  // every date format
  const vp::fuzzing::input in(data, size);
  for (std::size_t start : in.starts()) {
    auto& grouped = *g.grouped_integer;
    const bool integer = checked_match(grouped, in, start);
    // Separators widen the interval but not the digit count: 1.234 has 4 digits over 5 code units.
    require(integer ? grouped.digits <= grouped.interval.length() : grouped.value == 0);

    auto& roman = *g.roman_numeral;
    const bool numeral = checked_match(roman, in, start);
    // No numeral is worth 0, so value alone tells a match from a failure.
    require(numeral == (roman.value != 0));

    auto& fraction = *g.fraction;
    const bool f = checked_match(fraction, in, start);
    for (auto* p : {fraction.numerator.get(), fraction.denominator.get()}) {
      // Both parts match or neither does: a failed "3/" must not leave the 3 matched.
      require(f == p->matched());
      check_inside(p->interval, fraction);
    }

    auto& mixed = *g.mixed_numeral;
    const bool m = checked_match(mixed, in, start);
    require(!m || mixed.integer->matched() || mixed.fraction->matched());
    check_inside(mixed.integer->interval, mixed);
    check_inside(mixed.fraction->interval, mixed);

    auto& time = *g.time;
    const bool t = checked_match(time, in, start);
    if (t) {
      require(time.minute->value <= 59);
      require(!time.second->matched() || time.second->value <= 59);
      require(!time.second_fraction->matched() ||
              (time.second->matched() && time.second_fraction->value < 1000));
    }
    for (auto* p :
         {time.hour.get(), time.minute.get(), time.second.get(), time.second_fraction.get()})
      check_inside(p->interval, time);

    auto& date = *g.date;
    const bool d = checked_match(date, in, start);
    require(d == (date.format != 0));
    if (d) {
      const std::uint64_t month = date_value(date.month->value);
      require(date.month->matched() && month >= 1 && month <= 12);
      require(!date.day->matched() || valid_date(date.day->value, date.month->value));
      // Each format has a month plus a day, a year or both, so without a day there must be a year.
      require(date.day->matched() || date.year->matched());
    }
    for (auto* p : std::initializer_list<vp::basic_parser<char>*>{date.day.get(), date.month.get(),
                                                                  date.year.get()}) {
      // Parts read before a format failed must be reset.
      require(d || !p->matched());
      check_inside(p->interval, date);
    }
  }
  return 0;
}
