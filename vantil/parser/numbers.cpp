/*
 * Matches grouped integers, Roman numerals, fractions, mixed numerals, times and dates by running
 * smaller parts one after another and checking the values they read. A position moves along the
 * text and is taken over only when a whole step has fitted, so a separator with nothing suitable
 * behind it normally stays outside the match. A part holds just its latest result, so whatever is
 * needed later, such as a value or the separator's hit, is copied before the part runs again.
 * Mixed numerals, times and dates also invalidate value parts that the accepted form did not use.
 */
#include "vantil/parser/numbers.hpp"

#include <limits>

#include "vantil/parser/part_steps.hpp"

namespace vantil::parser {
namespace {

// Used only for the space parts of mixed numerals and dates; their other parts get the caller's
// flags unchanged.
constexpr match_flags single_line(match_flags flags) { return flags & ~match_multiline; }

}  // namespace

// basic_integer10ts

template <class CharT>
basic_integer10ts<CharT>::basic_integer10ts(integer_part<CharT> integer_,
                                            set_part<CharT> separator_, const std::locale& loc)
    : basic_integer<CharT>(loc), integer(std::move(integer_)), separator(std::move(separator_)) {}

template <class CharT>
void basic_integer10ts<CharT>::invalidate() {
  digits = 0;
  separated = false;
  basic_integer<CharT>::invalidate();
}

// Reads a leading integer and then groups of three. With "." as separator, 12.345.678 starts as
// 12, becomes 12 * 1000 + 345 = 12345 and then 12345678, with digits going 2, 5, 8. Afterwards
// integer and separator hold their last attempt, not the whole number, so callers should read
// value and digits.
template <class CharT>
bool basic_integer10ts<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                     match_flags flags) {
  if (!integer->match(text, start, end, flags)) return this->fail();
  this->value = integer->value;
  std::size_t pos = integer->interval.end;
  digits = pos - start;
  separated = false;
  // A leading run of more than three digits cannot be the first group, so 1234.567 ends after
  // 1234.
  if (digits <= 3) {
    std::size_t first_hit = no_hit;
    while (separator->match(text, pos, end, flags)) {
      const std::size_t hit = separator->hit;
      // The first accepted separator fixes the choice for the rest: if both "," and "." are in the
      // set, 1,234.567 ends after 1,234.
      if (separated && hit != first_hit) break;
      const std::size_t group = separator->interval.end;
      // The group must be exactly three characters long. pos still stands before the separator
      // here, so on a break the separator stays outside the match.
      if (!integer->match(text, group, end, flags) || integer->interval.end - group != 3) break;
      this->value = this->value * 1000 + integer->value;
      digits += 3;
      separated = true;
      first_hit = hit;
      pos = integer->interval.end;
    }
  }
  return this->accept(start, pos);
}

// basic_roman_numeral

template <class CharT>
basic_roman_numeral<CharT>::basic_roman_numeral(std::array<part<CharT>, 9> symbols_,
                                                const std::locale& loc)
    : basic_integer<CharT>(loc), symbols(std::move(symbols_)) {}

// Adds symbols from left to right and corrects the sum when a larger one follows. MCMXCIV runs
// 1000, 1100, then 1900 as M turns the C before it into 900, 1910, 1990, 1991 and 1994. The first
// symbol that would make the numeral ill-formed ends it, and what was read before still counts:
// IIX gives II, 2.
template <class CharT>
bool basic_roman_numeral<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                       match_flags flags) {
  // Symbol values are never 0, so 0 stands for "none yet". unit: the smaller symbol of the
  // last subtractive pair (IX: 1); what follows the pair stays below it (IXI, XCX and CMC
  // are ill-formed).
  std::uint64_t value = 0, prev = 0, prev2 = 0, prev3 = 0, first = 0, unit = 0;
  // V, L, D and the sign for 5000 stand at most once in a numeral's place.
  auto is_five = [](std::uint64_t v) { return v == 5 || v == 50 || v == 500 || v == 5000; };
  std::size_t pos = start;
  while (this->has_unit(text, pos, end)) {
    std::uint64_t v = 0;
    std::size_t next = pos;
    // symbols and symbol_values share the index, and the first symbol that fits wins, so the order
    // of the array matters when two could match at the same place.
    for (std::size_t k = 0; k < symbols.size(); ++k) {
      if (symbols[k] != nullptr && step<CharT>(*symbols[k], text, pos, end, flags, next)) {
        v = symbol_values[k];
        break;
      }
    }
    if (v == 0) break;
    // A fourth symbol in a row only for the value the numeral started with (IIII, not XIIII).
    if (prev3 == v && prev2 == v && prev == v && v != first) break;
    if (prev == 0 || v <= prev) {
      if ((unit != 0 && v >= unit) || (v == prev && is_five(v))) break;
      value += v;
      prev3 = prev2;
      prev2 = prev;
      prev = v;
    } else {
      const bool pair =
          (prev == 1 && (v == 5 || v == 10)) || (prev == 10 && (v == 50 || v == 100)) ||
          (prev == 100 && (v == 500 || v == 1000)) || (prev == 1000 && (v == 5000 || v == 10000));
      // VIV and LXL use their five twice.
      if (!pair || (prev2 != 0 && (prev2 < v || (prev2 == v && is_five(v)))) ||
          (unit != 0 && v - prev >= unit))
        break;
      unit = prev;
      // prev was already added; the pair stands for v - prev.
      value = value - prev + (v - prev);
      // The pair now acts as one symbol of its combined value, 9 for IX. prev2 keeps the symbol
      // before the pair.
      prev = v - prev;
    }
    if (first == 0) first = v;
    // Reached only by an accepted symbol, so the one that caused a break is not part of the match.
    pos = next;
  }
  if (value == 0) return this->fail();
  this->value = value;
  return this->accept(start, pos);
}

// basic_fraction

template <class CharT>
basic_fraction<CharT>::basic_fraction(integer_part<CharT> numerator_, part<CharT> fraction_line_,
                                      integer_part<CharT> denominator_, const std::locale& loc)
    : basic_parser<CharT>(loc),
      numerator(std::move(numerator_)),
      fraction_line(std::move(fraction_line_)),
      denominator(std::move(denominator_)) {}

template <class CharT>
void basic_fraction<CharT>::invalidate() {
  invalidate_present<CharT>({numerator.get(), fraction_line.get(), denominator.get()});
  basic_parser<CharT>::invalidate();
}

// The three parts must follow each other directly, and none of them may be null. match_at moves
// pos behind each part that fits.
template <class CharT>
bool basic_fraction<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                  match_flags flags) {
  std::size_t pos = start;
  if (!match_at<CharT>(*numerator, text, pos, end, flags) ||
      !match_at<CharT>(*fraction_line, text, pos, end, flags) ||
      !match_at<CharT>(*denominator, text, pos, end, flags))
    return this->fail();
  return this->accept(start, pos);
}

// basic_mixed_numeral

template <class CharT>
basic_mixed_numeral<CharT>::basic_mixed_numeral(part<CharT> first_sign, part<CharT> second_sign,
                                                part<CharT> third_sign,
                                                integer_part<CharT> integer_, part<CharT> fraction_,
                                                part<CharT> space_, const std::locale& loc)
    : basic_parser<CharT>(loc),
      signs{std::move(first_sign), std::move(second_sign), std::move(third_sign)},
      integer(std::move(integer_)),
      fraction(std::move(fraction_)),
      space(std::move(space_)) {}

template <class CharT>
void basic_mixed_numeral<CharT>::invalidate() {
  invalidate_present<CharT>(
      {signs[0].get(), signs[1].get(), signs[2].get(), integer.get(), fraction.get(), space.get()});
  basic_parser<CharT>::invalidate();
}

// Tries three forms in turn: integer, blanks and fraction ("1 1/2"), fraction alone ("11/2"),
// integer alone ("7"). A sign may precede each of them but is no match by itself.
template <class CharT>
bool basic_mixed_numeral<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                       match_flags flags) {
  std::size_t pos = start;
  bool signed_ = false;
  for (auto& sign : signs) {
    if (sign == nullptr) continue;
    // The first sign that fits is taken. The others are invalidated, so at most one of the three
    // shows which sign was read.
    if (!signed_ && sign->match(text, pos, end, flags)) {
      signed_ = true;
      pos = sign->interval.end;
    } else {
      sign->invalidate();
    }
  }

  // The whole part and the fraction need blanks between them; without them "11/2" is a fraction.
  std::size_t after_space;
  if (integer->match(text, pos, end, flags)) {
    const std::size_t integer_end = integer->interval.end;
    // step leaves integer_end as it is and reports the position behind the blank in after_space,
    // which is read only if step succeeded.
    if (step<CharT>(*space, text, integer_end, end, single_line(flags), after_space)) {
      const std::size_t p =
          skip_all<CharT>(space.get(), text, after_space, end, single_line(flags));
      if (fraction->match(text, p, end, flags)) return this->accept(start, fraction->interval.end);
      fraction->invalidate();
      // In "3 apples" no fraction follows, so the match goes back to the end of the integer and
      // leaves the blank outside.
      return this->accept(start, integer_end);
    }
  }
  if (fraction->match(text, pos, end, flags)) {
    integer->invalidate();
    return this->accept(start, fraction->interval.end);
  }
  // The integer is matched again because the fraction was tried in between; this gives it a fresh
  // result even if the two share a part.
  if (integer->match(text, pos, end, flags)) {
    fraction->invalidate();
    return this->accept(start, integer->interval.end);
  }
  return this->fail();
}

// basic_time

template <class CharT>
basic_time<CharT>::basic_time(integer_part<CharT> hour_, integer_part<CharT> minute_,
                              integer_part<CharT> second_, integer_part<CharT> second_fraction_,
                              set_part<CharT> separator_, part<CharT> decimal_separator_,
                              const std::locale& loc)
    : basic_parser<CharT>(loc),
      hour(std::move(hour_)),
      minute(std::move(minute_)),
      second(std::move(second_)),
      second_fraction(std::move(second_fraction_)),
      separator(std::move(separator_)),
      decimal_separator(std::move(decimal_separator_)) {}

template <class CharT>
void basic_time<CharT>::invalidate() {
  invalidate_present<CharT>({hour.get(), minute.get(), second.get(), second_fraction.get(),
                             separator.get(), decimal_separator.get()});
  basic_parser<CharT>::invalidate();
}

// Hour, separator and minute are required, seconds and their fraction are optional. Minute and
// second are limited to 59 here; which hours pass is up to the hour part.
template <class CharT>
bool basic_time<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                              match_flags flags) {
  std::size_t pos = start;
  if (!match_at<CharT>(*hour, text, pos, end, flags) ||
      !match_at<CharT>(*separator, text, pos, end, flags))
    return this->fail();
  // Copied because the separator is matched again before the seconds, and both must be the same
  // choice from the set.
  const std::size_t hit = separator->hit;
  if (!match_at<CharT>(*minute, text, pos, end, flags) || minute->value > 59) return this->fail();

  // p runs ahead on trial and pos stays behind the minute, so 12:30:75 still matches as 12:30.
  std::size_t p = pos;
  const bool seconds = second != nullptr && match_at<CharT>(*separator, text, p, end, flags) &&
                       separator->hit == hit && match_at<CharT>(*second, text, p, end, flags) &&
                       second->value <= 59;
  if (!seconds) {
    // second may have matched a value such as 75 before it was rejected, so its result must not
    // remain.
    invalidate_present<CharT>({second.get(), second_fraction.get()});
    return this->accept(start, pos);
  }
  pos = p;
  if (second_fraction != nullptr) {
    // The decimal separator counts only with a fraction below 1000 behind it; otherwise the time
    // ends after the seconds.
    if (decimal_separator != nullptr && match_at<CharT>(*decimal_separator, text, p, end, flags) &&
        match_at<CharT>(*second_fraction, text, p, end, flags) && second_fraction->value < 1000)
      pos = p;
    else
      second_fraction->invalidate();
  }
  return this->accept(start, pos);
}

// basic_date

template <class CharT>
basic_date<CharT>::basic_date(std::int32_t formats_, integer_part<CharT> day_,
                              integer_part<CharT> month_, part<CharT> year_,
                              set_part<CharT> separator_, part<CharT> space_,
                              const std::locale& loc)
    : basic_parser<CharT>(loc),
      day(std::move(day_)),
      month(std::move(month_)),
      year(std::move(year_)),
      formats(formats_),
      separator(std::move(separator_)),
      space(std::move(space_)) {}

template <class CharT>
void basic_date<CharT>::invalidate() {
  invalidate_present<CharT>({day.get(), month.get(), year.get()});
  // 0 is the value for no format; match sets it to the one that fitted.
  format = 0;
  basic_parser<CharT>::invalidate();
}

namespace {

// A part value of all ones counts as 1.
constexpr std::uint64_t date_value(std::uint64_t v) {
  return v == std::numeric_limits<std::uint64_t>::max() ? 1 : v;
}

constexpr bool valid_month(std::uint64_t m) { return m >= 1 && m <= 12; }

// February 29 passes in every year.
constexpr bool valid_day(std::uint64_t d, std::uint64_t m) {
  // Slot 0 is a filler so that the month is the index. valid_month is tested first and keeps the
  // index within 1 to 12. Day 31 of month 4 fails against last[4] = 30.
  constexpr std::uint64_t last[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return valid_month(m) && d >= 1 && d <= last[m];
}

}  // namespace

// Tries one order of day, month and year and returns false without clearing the parts, since match
// may go on to another format.
template <class CharT>
bool basic_date<CharT>::match_format(date_format_t f, const CharT* text, std::size_t start,
                                     std::size_t end, match_flags flags) {
  enum role { d, m, y };
  std::array<role, 3> order{};
  std::size_t count = 3;
  switch (f) {
    case dmy:
      order = {d, m, y};
      break;
    case mdy:
      order = {m, d, y};
      break;
    case ymd:
      order = {y, m, d};
      break;
    case ym:
      order = {y, m}, count = 2;
      break;
    case my:
      order = {m, y}, count = 2;
      break;
    case dm:
      order = {d, m}, count = 2;
      break;
    case md:
      order = {m, d}, count = 2;
      break;
  }
  // The order follows the role values d = 0, m = 1, y = 2, which are used as indexes.
  const std::array<basic_parser<CharT>*, 3> parts = {day.get(), month.get(), year.get()};
  // A format that needs a part the builder left out cannot match; this must be known before the
  // parts are dereferenced below.
  for (std::size_t i = 0; i < count; ++i)
    if (parts[order[i]] == nullptr) return false;

  std::size_t pos = start;
  std::size_t hit = no_hit;
  std::uint64_t day_value = 0, month_value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) {
      // Blanks may stand on both sides of a separator but cannot replace it: "15. 5. 2024" fits,
      // "15 5 2024" needs a set that contains the blank.
      pos = skip_all<CharT>(space.get(), text, pos, end, single_line(flags));
      if (!match_at<CharT>(*separator, text, pos, end, flags)) return false;
      // The second separator must be the same choice as the first, so 15.5/2024 is no three-part
      // date.
      if (i == 1)
        hit = separator->hit;
      else if (separator->hit != hit)
        return false;
      pos = skip_all<CharT>(space.get(), text, pos, end, single_line(flags));
    }
    if (!match_at<CharT>(*parts[order[i]], text, pos, end, flags)) return false;
    // Read each value right after its match, in case the builder shares one integer part.
    if (order[i] == d) day_value = date_value(day->value);
    if (order[i] == m) month_value = date_value(month->value);
  }

  if (f == ym || f == my) {
    if (!valid_month(month_value)) return false;
    // An earlier format may have read a day before it failed. With ymd and ym allowed, 2024-05-99
    // is rejected as ymd and accepted as 2024-05, and the 99 must not stay in day.
    if (day != nullptr) day->invalidate();
  } else if (!valid_day(day_value, month_value)) {
    return false;
  }
  if (f == dm || f == md) {
    if (year != nullptr) year->invalidate();
    // The dot after "15. 5." belongs to the date.
    std::size_t p = skip_all<CharT>(space.get(), text, pos, end, single_line(flags));
    // Not only a dot: whichever separator stood between the two values is taken once more if it
    // follows. Otherwise pos stays, and so do the blanks skipped on the way.
    if (match_at<CharT>(*separator, text, p, end, flags) && separator->hit == hit) pos = p;
  }
  this->accept(start, pos);
  return true;
}

// The first allowed format that fits wins, so the order is a rule. With dmy and mdy both allowed,
// 3/4/2024 is the 3rd of April, while 4/15/2024 fails as dmy on month 15 and is read as mdy. Forms
// with three values come first, or "15. 5. 2024" would end before the year.
template <class CharT>
bool basic_date<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                              match_flags flags) {
  for (date_format_t f : {dmy, mdy, ymd, ym, my, dm, md}) {
    if ((formats & f) != 0 && match_format(f, text, start, end, flags)) {
      format = f;
      return true;
    }
  }
  return this->fail();
}

// The member definitions are in this source file, so other character types need their own
// instantiation here before other sources can link to them.
template class basic_integer10ts<char>;
template class basic_roman_numeral<char>;
template class basic_fraction<char>;
template class basic_mixed_numeral<char>;
template class basic_time<char>;
template class basic_date<char>;

}  // namespace vantil::parser
