#pragma once
// A decimal number with an optional sign, fraction and exponent ("-12.5e+3", ".5", "+1"),
// read through integer parts. Char only (defined in scientific_numeral.cpp).

#include <cstddef>
#include <limits>
#include <locale>
#include <memory>

#include "vantil/parser/basic.hpp"
#include "vantil/parser/parser.hpp"

namespace vantil::parser {

template <class CharT>
class basic_scientific_numeral : public basic_parser<CharT> {
 public:
  using integer_part = std::shared_ptr<basic_integer<CharT>>;

  // The signs, the third sign and the four exponent parts may be empty; the integer part,
  // the decimal separator and the fraction are required.
  basic_scientific_numeral(part<CharT> positive_sign, part<CharT> negative_sign,
                           part<CharT> third_sign, integer_part integer,
                           part<CharT> decimal_separator, integer_part fraction,
                           part<CharT> exponent_marker, part<CharT> exponent_positive_sign,
                           part<CharT> exponent_negative_sign, integer_part exponent_digits,
                           const std::locale& loc = std::locale());
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  part<CharT> positive_sign, negative_sign, third_sign;
  integer_part integer;
  part<CharT> decimal_separator;
  integer_part fraction;
  part<CharT> exponent_marker, exponent_positive_sign, exponent_negative_sign;
  integer_part exponent_digits;
  // NaN until a match.
  double value = std::numeric_limits<double>::quiet_NaN();

 private:
  // Tries the exponent after the mantissa that ends at pos; moves pos past its digits and
  // returns its sign (1 or -1), or 0 when there is none.
  int match_exponent(const CharT* text, std::size_t& pos, std::size_t end, match_flags flags);
};

extern template class basic_scientific_numeral<char>;

}  // namespace vantil::parser
