/*
 * Reads JSON by recursive descent and writes it back without white space as it goes, so no tree of
 * values is built. read_document drives parse_value, which calls itself through parse_object and
 * parse_array; they share position, which a successful match moves forward, and output, which
 * receives text once it is recognised. Strings take a longer way: matched and unescaped by
 * string_, they are decoded to code points, encoded as UTF-8 and escaped again. An error or a
 * cancellation leaves by exception, with output holding what was written so far.
 */
#include "vantil/json/reader.hpp"

#include <cstdint>
#include <utility>

#include "vantil/json/escape.hpp"
#include "vantil/parser/sgml_parsers.hpp"
#include "vantil/utf16.hpp"

namespace vantil::json {
namespace {

template <std::size_t... I>
std::array<parser::basic_cu<char>, sizeof...(I)> code_units(const char* units,
                                                            std::index_sequence<I...>) {
  return {parser::basic_cu<char>(units[I])...};
}

template <std::size_t N, std::size_t... I>
std::array<parser::part<char>, N> borrow_first(std::array<parser::basic_cu<char>, 16>& units,
                                               std::index_sequence<I...>) {
  return {parser::borrow<parser::basic_parser<char>>(units[I])...};
}

template <std::size_t N>
std::array<parser::part<char>, N> borrow_first(std::array<parser::basic_cu<char>, 16>& units) {
  return borrow_first<N>(units, std::make_index_sequence<N>{});
}

template <class P>
parser::part<char> lend(P& p) {
  return parser::borrow<parser::basic_parser<char>>(p);
}

template <class P>
std::shared_ptr<parser::basic_integer<char>> lend_integer(P& p) {
  return parser::borrow<parser::basic_integer<char>>(p);
}

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The code point of a well-formed UTF-8 sequence at text[i] (surrogates allowed: a lone
// half of an escaped pair stays one); length 0 when there is none.
std::uint32_t decode_utf8(const std::string& text, std::size_t i, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t n;
  std::uint32_t cp;
  std::uint32_t least;
  // 0xC0 and 0xC1 could start only overlong forms, and leads above 0xF4 only values past 0x10FFFF,
  // so neither is taken as a lead.
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2, cp = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3, cp = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4, cp = lead & 0x07, least = 0x10000;
  } else {
    length = 0;
    return 0;
  }
  if (text.size() - i < n) {
    length = 0;
    return 0;
  }
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if (!is_continuation(b)) {
      length = 0;
      return 0;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below its least of 0x800,
  // and F4 90 80 80 to 0x110000.
  if (cp < least || cp > 0x10FFFF) {
    length = 0;
    return 0;
  }
  length = n;
  return cp;
}

// The decoded bytes of a JSON string as entity text, into code points: references resolve,
// multi-byte characters (from \u escapes, pairs already joined) decode. Any other byte from
// 0x80 up becomes a value outside Unicode, which the encoder replaces. A NUL ends the text,
// as it ends the encoder's input.
void decode_string(const std::string& value, std::wstring& wide) {
  wide.clear();
  std::array<std::uint32_t, 2> scratch;
  std::size_t i = 0;
  while (i < value.size() && value[i] != '\0') {
    const auto b = static_cast<unsigned char>(value[i]);
    if (b < 0x80) {
      // Nothing else in this branch moves i, so the call itself has to carry it past the character
      // or reference. Its code points come as a list ended by 0.
      for (const std::uint32_t* cp =
               sgml_char_code_points(value.data(), i, value.size(), i, scratch);
           *cp != 0; ++cp)
        wide += static_cast<wchar_t>(*cp);
      continue;
    }
    std::size_t n = 0;
    const std::uint32_t cp = decode_utf8(value, i, n);
    if (n == 0) {
      // Going through signed char makes the value negative: 0x80 becomes -128, which in a 32-bit
      // wchar_t lies far outside Unicode. One byte is consumed, so decoding starts afresh at the
      // next.
      wide += static_cast<wchar_t>(static_cast<signed char>(b));
      ++i;
      continue;
    }
    i += n;
    wide += static_cast<wchar_t>(cp);
  }
}

}  // namespace

syntax_error::syntax_error(const char* message, std::size_t position)
    : std::runtime_error(message + std::to_string(position)) {}

// Members are initialised in the order of their declaration, so the digits and single code units
// exist before the composites that refer to them. The first ten digits serve the three decimal
// parts, all sixteen the hex part. number_ gets no third sign, and the same plus_ and minus_ for
// mantissa and exponent.
reader::reader(const char* text, std::size_t position_, std::size_t end,
               progress<unsigned long>* progress)
    : position(position_),
      text_(text),
      end_(end),
      progress_(progress),
      hex_digit_(code_units("0123456789abcdef", std::make_index_sequence<16>{})),
      integer_(borrow_first<10>(hex_digit_)),
      fraction_(borrow_first<10>(hex_digit_)),
      exponent_(borrow_first<10>(hex_digit_)),
      hex_(borrow_first<16>(hex_digit_)),
      number_(lend(plus_), lend(minus_), nullptr, lend_integer(integer_), lend(point_),
              lend_integer(fraction_), lend(exponent_marker_), lend(plus_), lend(minus_),
              lend_integer(exponent_)),
      string_(lend(quote_), lend(any_), lend(backslash_), lend(solidus_), lend(letter_b_),
              lend(letter_f_), lend(letter_n_), lend(letter_r_), lend(letter_t_), lend(letter_u_),
              lend_integer(hex_)) {}

bool reader::take(parser::basic_parser<char>& p) {
  return parser::match_at<char>(p, text_, position, end_, 0);
}

void reader::skip_space() {
  while (space_.match(text_, position, end_, parser::match_multiline))
    position = space_.interval.end;
}

void reader::check_progress() {
  if (progress_ == nullptr) return;
  if (progress_->cancel()) throw user_cancelled();
  progress_->set(position);
}

void reader::read_document(string_context& context) {
  skip_space();
  parse_value(context);
  skip_space();
  // Reported once more because white space after the value may have moved the position since the
  // last check.
  if (progress_ != nullptr) progress_->set(position);
  if (position < end_ && text_[position] != '\0')
    throw syntax_error("Unexpected trailing text in JSON code at position ", position);
}

void reader::parse_value(string_context& context) { parse_value(context, 0); }

void reader::parse_value(string_context& context, std::size_t depth) {
  check_progress();
  // Kept because a successful take moves position; copying the source from here preserves a
  // number's spelling, such as -0.50E+07.
  const std::size_t start = position;
  // Literals and numbers are copied as they are written.
  parser::basic_parser<char>* const copied[] = {&null_, &true_, &false_, &number_};
  for (parser::basic_parser<char>* p : copied) {
    if (take(*p)) {
      output.append(text_ + start, position - start);
      return;
    }
  }
  if (take(string_)) {
    write_string(context);
  } else if (open_brace_.match(text_, position, end_, 0) ||
             open_bracket_.match(text_, position, end_, 0)) {
    // The bracket has been matched but not taken, so the error gives its own offset. The outermost
    // value has depth 0, so 256 nested brackets pass and the next one is refused.
    if (depth >= max_depth)
      throw syntax_error("JSON value nested too deeply at position ", position);
    if (take(open_brace_))
      parse_object(context, depth + 1);
    else if (take(open_bracket_))
      parse_array(context, depth + 1);
  } else {
    throw syntax_error("Missing or invalid JSON value at position ", position);
  }
}

bool reader::next_member(parser::basic_parser<char>& close, bool first,
                         const char* missing_separator) {
  skip_space();
  check_progress();
  // The closing bracket is looked for before the comma, not after it, so in [1,] a value is sought
  // at position 3 and found missing.
  if (take(close)) return false;
  if (!first) {
    if (!take(comma_)) throw syntax_error(missing_separator, position);
    output += ',';
    skip_space();
  }
  return true;
}

void reader::parse_object(string_context& context, std::size_t depth) {
  output += '{';
  for (bool first = true; next_member(close_brace_, first, "Missing object separator at position ");
       first = false) {
    if (!take(string_)) throw syntax_error("Missing or invalid object key at position ", position);
    write_string(context);
    skip_space();
    if (!take(colon_))
      throw syntax_error("Missing object key/value separator at position ", position);
    output += ':';
    skip_space();
    parse_value(context, depth);
  }
  output += '}';
}

void reader::parse_array(string_context& context, std::size_t depth) {
  output += '[';
  for (bool first = true;
       next_member(close_bracket_, first, "Missing array separator at position "); first = false)
    parse_value(context, depth);
  output += ']';
}

// Works on string_.value, so it has to run before string_ is matched again. Unjoined, the halves
// of a pair would each decode as a lone surrogate and reach the encoder separately. For &ccaron;
// the steps give U+010D, then the bytes C4 8D, which json_escape leaves as they are.
void reader::write_string(string_context& context) {
  // The string parser writes the two halves of an escaped pair one by one.
  join_utf8_surrogate_pairs(string_.value);
  decode_string(string_.value, context.wide);
  context.converted.clear();
  context.encoder.strcat(context.converted, context.wide.data(), context.wide.size());
  output += '"';
  json_escape(output, context.converted.data(), context.converted.size());
  output += '"';
}

}  // namespace vantil::json
