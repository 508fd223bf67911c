/*
 * Matches a decimal number by running its parts one after another and computes its value from what
 * they recorded. match takes a sign, the integer digits, the separator with its fraction and,
 * through match_exponent, the exponent. Separator and exponent are tried on a copy of the
 * position, so the number ends before them if their digits are missing. The parts are shared
 * objects that keep the state of their last match, so those not used this time have to be
 * invalidated.
 */
#include "vantil/json/scientific_numeral.hpp"

#include <cmath>

namespace vantil::parser {
namespace {

template <class T>
void invalidate_part(const std::shared_ptr<T>& p) {
  if (p) p->invalidate();
}

// Matches an optional part at pos; on success pos moves past it.
template <class CharT, class Part>
bool match_optional(const Part& p, const CharT* text, std::size_t& pos, std::size_t end,
                    match_flags flags) {
  return p && match_at<CharT>(*p, text, pos, end, flags);
}

}  // namespace

// match uses integer, decimal_separator and fraction without a null test, so these three must be
// given.
template <class CharT>
basic_scientific_numeral<CharT>::basic_scientific_numeral(
    part<CharT> positive_sign_, part<CharT> negative_sign_, part<CharT> third_sign_,
    integer_part integer_, part<CharT> decimal_separator_, integer_part fraction_,
    part<CharT> exponent_marker_, part<CharT> exponent_positive_sign_,
    part<CharT> exponent_negative_sign_, integer_part exponent_digits_, const std::locale& loc)
    : basic_parser<CharT>(loc),
      positive_sign(std::move(positive_sign_)),
      negative_sign(std::move(negative_sign_)),
      third_sign(std::move(third_sign_)),
      integer(std::move(integer_)),
      decimal_separator(std::move(decimal_separator_)),
      fraction(std::move(fraction_)),
      exponent_marker(std::move(exponent_marker_)),
      exponent_positive_sign(std::move(exponent_positive_sign_)),
      exponent_negative_sign(std::move(exponent_negative_sign_)),
      exponent_digits(std::move(exponent_digits_)) {}

template <class CharT>
void basic_scientific_numeral<CharT>::invalidate() {
  invalidate_part(positive_sign);
  invalidate_part(negative_sign);
  invalidate_part(third_sign);
  invalidate_part(integer);
  invalidate_part(decimal_separator);
  invalidate_part(fraction);
  invalidate_part(exponent_marker);
  invalidate_part(exponent_positive_sign);
  invalidate_part(exponent_negative_sign);
  invalidate_part(exponent_digits);
  value = std::numeric_limits<double>::quiet_NaN();
  basic_parser<CharT>::invalidate();
}

// pos moves only when digits follow. In 1e+ the plus matches but no digits do, the bare digits
// fail on the plus, the minus fails too, and pos stays at 1.
template <class CharT>
int basic_scientific_numeral<CharT>::match_exponent(const CharT* text, std::size_t& pos,
                                                    std::size_t end, match_flags flags) {
  std::size_t after_marker = pos;
  if (match_optional(exponent_marker, text, after_marker, end, flags) && exponent_digits) {
    // Signed forms first, then the bare digits; a sign that did not lead to digits is
    // invalidated again. The sign parts may be the mantissa's, so the sign is returned
    // rather than read back from them.
    std::size_t q = after_marker;
    if (match_optional(exponent_positive_sign, text, q, end, flags) &&
        match_at<CharT>(*exponent_digits, text, q, end, flags)) {
      invalidate_part(exponent_negative_sign);
      pos = q;
      return 1;
    }
    invalidate_part(exponent_positive_sign);
    q = after_marker;
    if (match_at<CharT>(*exponent_digits, text, q, end, flags)) {
      invalidate_part(exponent_negative_sign);
      pos = q;
      return 1;
    }
    // q is still after_marker here: this counts on a failed match_at leaving it alone.
    if (match_optional(exponent_negative_sign, text, q, end, flags) &&
        match_at<CharT>(*exponent_digits, text, q, end, flags)) {
      pos = q;
      return -1;
    }
  }
  // The marker may have matched, as in 1e, so all four parts are cleared.
  invalidate_part(exponent_marker);
  invalidate_part(exponent_positive_sign);
  invalidate_part(exponent_negative_sign);
  invalidate_part(exponent_digits);
  return 0;
}

template <class CharT>
bool basic_scientific_numeral<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                            match_flags flags) {
  std::size_t pos = start;
  // One sign at most: the one that matches, in order; the others are left invalidated.
  bool negative = false;
  if (match_optional(positive_sign, text, pos, end, flags)) {
    invalidate_part(negative_sign);
    invalidate_part(third_sign);
  } else if (match_optional(negative_sign, text, pos, end, flags)) {
    negative = true;
    invalidate_part(positive_sign);
    invalidate_part(third_sign);
  } else if (!match_optional(third_sign, text, pos, end, flags)) {
    invalidate_part(positive_sign);
    invalidate_part(negative_sign);
  }

  // A match of no digits does not count as an integer part; .5 goes on with has_integer false.
  const bool has_integer =
      match_at<CharT>(*integer, text, pos, end, flags) && integer->interval.length() > 0;
  bool has_fraction = false;
  std::size_t after_separator = pos;
  if (match_at<CharT>(*decimal_separator, text, after_separator, end, flags) &&
      match_at<CharT>(*fraction, text, after_separator, end, flags)) {
    pos = after_separator;
    has_fraction = fraction->interval.length() > 0;
  } else {
    // A separator without digits after it stays outside the number.
    decimal_separator->invalidate();
    fraction->invalidate();
  }
  // A sign or a separator alone is no number: +-1 fails because neither a digit nor the separator
  // follows the plus.
  if (!has_integer && !has_fraction) return this->fail();

  const int exponent_sign = match_exponent(text, pos, end, flags);

  double v = has_integer ? static_cast<double>(integer->value) : 0.0;
  // The digit count scales the fraction, so its leading zeros matter: 007.010 gives 7 + 10 * 10^-3
  // = 7.01.
  if (has_fraction)
    v += static_cast<double>(fraction->value) *
         std::pow(10.0, -static_cast<double>(fraction->interval.length()));
  // The local flag decides, as an exponent that shares the sign parts may have changed
  // negative_sign by now. Negating the finished sum also gives -0 its sign.
  if (negative) v = -v;
  // 2.5e-3 gives 2.5 * 10^(-1 * 3) = 0.0025. Without an exponent, exponent_digits is null or
  // invalidated and must not be read.
  if (exponent_sign != 0)
    v *= std::pow(10.0, exponent_sign * static_cast<double>(exponent_digits->value));
  value = v;
  return this->accept(start, pos);
}

// The header declares this instantiation extern, so it has to be produced here; another CharT
// would need its own line.
template class basic_scientific_numeral<char>;

}  // namespace vantil::parser
