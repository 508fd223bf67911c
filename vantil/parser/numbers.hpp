#pragma once
// Numeric tokens: integers with thousands separators, Roman numerals, fractions, mixed
// numerals, times of day and dates. Numbers are read through integer parts; separators, signs
// and spaces are whatever parts the builder passes (usually entity-text sets, so that a minus
// may be "-" or "&minus;"). Char only (defined in numbers.cpp).

#include <array>
#include <cstddef>
#include <cstdint>
#include <locale>
#include <memory>

#include "vantil/parser/basic.hpp"
#include "vantil/parser/parser.hpp"

namespace vantil::parser {

template <class CharT>
using integer_part = std::shared_ptr<basic_integer<CharT>>;
template <class CharT>
using set_part = std::shared_ptr<basic_set<CharT>>;

// 12.345.678: groups of exactly three digits after a first group of at most three, all joined
// by the same separator member. A separator not followed by a full group stays outside.
template <class CharT>
class basic_integer10ts : public basic_integer<CharT> {
 public:
  basic_integer10ts(integer_part<CharT> integer_, set_part<CharT> separator_,
                    const std::locale& loc = std::locale());
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  // Code units of digits read: the first group's length plus 3 per further group.
  std::size_t digits = 0;
  bool separated = false;
  integer_part<CharT> integer;
  set_part<CharT> separator;
};

// Roman numeral with subtractive pairs (IV, XC, ...). A symbol may stand four times in a row
// only when the numeral starts with it (IIII, MMMM). The match stops where the numeral
// becomes ill-formed: a repeated V, L or D (DDV) or a symbol after a pair that is not below
// the pair's smaller symbol (IXI, CMC).
template <class CharT>
class basic_roman_numeral : public basic_integer<CharT> {
 public:
  // Symbols for 1, 5, 10, 50, 100, 500, 1000, 5000 and 10000; any of them may be empty.
  explicit basic_roman_numeral(std::array<part<CharT>, 9> symbols_,
                               const std::locale& loc = std::locale());
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  static constexpr std::array<std::uint64_t, 9> symbol_values = {1,   5,    10,   50,   100,
                                                                 500, 1000, 5000, 10000};
  std::array<part<CharT>, 9> symbols;
};

// numerator, fraction line, denominator, with nothing between them.
template <class CharT>
class basic_fraction : public basic_parser<CharT> {
 public:
  basic_fraction(integer_part<CharT> numerator_, part<CharT> fraction_line_,
                 integer_part<CharT> denominator_, const std::locale& loc = std::locale());
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  integer_part<CharT> numerator;
  part<CharT> fraction_line;
  integer_part<CharT> denominator;
};

// [sign] integer, [sign] fraction or [sign] integer, blanks, fraction.
template <class CharT>
class basic_mixed_numeral : public basic_parser<CharT> {
 public:
  // The signs are optional (empty); they are tried in order.
  basic_mixed_numeral(part<CharT> first_sign, part<CharT> second_sign, part<CharT> third_sign,
                      integer_part<CharT> integer_, part<CharT> fraction_, part<CharT> space_,
                      const std::locale& loc = std::locale());
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  std::array<part<CharT>, 3> signs;
  integer_part<CharT> integer;
  part<CharT> fraction;
  part<CharT> space;
};

// hour:minute[:second[<decimal separator>fraction]]; minute and second at most 59, the
// fraction below 1000. The hour has no limit.
template <class CharT>
class basic_time : public basic_parser<CharT> {
 public:
  // second, second_fraction and decimal_separator may be empty.
  basic_time(integer_part<CharT> hour_, integer_part<CharT> minute_, integer_part<CharT> second_,
             integer_part<CharT> second_fraction_, set_part<CharT> separator_,
             part<CharT> decimal_separator_, const std::locale& loc = std::locale());
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  integer_part<CharT> hour, minute, second, second_fraction;
  set_part<CharT> separator;
  part<CharT> decimal_separator;
};

enum date_format_t : std::int32_t {
  dmy = 1,
  mdy = 2,
  ymd = 4,
  ym = 8,
  my = 16,
  dm = 32,
  md = 64,
};

// A date in one of the orders allowed by formats, tried in the order of date_format_t; blanks
// may stand around the separators. Month and day are range-checked (February 29 always
// passes).
template <class CharT>
class basic_date : public basic_parser<CharT> {
 public:
  basic_date(std::int32_t formats_, integer_part<CharT> day_, integer_part<CharT> month_,
             part<CharT> year_, set_part<CharT> separator_, part<CharT> space_,
             const std::locale& loc = std::locale());
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  // The format that matched, 0 for none.
  std::int32_t format = 0;
  integer_part<CharT> day, month;
  part<CharT> year;
  std::int32_t formats;
  set_part<CharT> separator;
  part<CharT> space;

 private:
  bool match_format(date_format_t f, const CharT* text, std::size_t start, std::size_t end,
                    match_flags flags);
};

extern template class basic_integer10ts<char>;
extern template class basic_roman_numeral<char>;
extern template class basic_fraction<char>;
extern template class basic_mixed_numeral<char>;
extern template class basic_time<char>;
extern template class basic_date<char>;

}  // namespace vantil::parser
