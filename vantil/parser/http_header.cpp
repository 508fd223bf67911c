/*
 * Matches the pieces of HTTP header values: line breaks, whitespace, tokens, quoted strings,
 * parameters, media types, languages and weights. Larger parsers hold smaller ones as members, run
 * them one after another and take each next position from the interval the last one left. Parsers
 * with extra results override invalidate() to reset them along with the interval. The character
 * tests are written out by hand, so matching does not depend on the locale.
 */
#include "vantil/parser/http_header.hpp"

#include <cstring>
#include <limits>

namespace vantil::parser {

namespace {

// The range from tab to carriage return takes in line feed, vertical tab and form feed.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// strchr also finds the terminator of its string, so NUL has to be ruled out first or it would
// count as a separator.
bool is_separator(char c) { return c != '\0' && std::strchr(" \"(),/:;<=>?@[\\]{}", c) != nullptr; }

bool is_token_unit(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x20 && u != 0x7F && !is_separator(c);
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr int max_fraction_digits = 20;

}  // namespace

// A carriage return on its own is not a line break.
bool http_line_break::match(const char* text, std::size_t start, std::size_t end, match_flags) {
  if (start < end && text[start] == '\n') return accept(start, start + 1);
  if (start + 1 < end && text[start] == '\r' && text[start + 1] == '\n')
    return accept(start, start + 2);
  return fail();
}

// A line break counts as space only when more whitespace follows, which is how a header value
// continues on the next line: "\r\n x" matches three units, "\r\nx" none.
bool http_space::match(const char* text, std::size_t start, std::size_t end, match_flags flags) {
  std::size_t pos = start;
  if (line_break.match(text, start, end, flags)) {
    pos = line_break.interval.end;
    // Has to fail here rather than fall through to the plain scan, because is_space accepts the
    // line break's own units.
    if (pos >= end || !is_space(text[pos])) return fail();
  }
  const std::size_t first = pos;
  while (pos < end && is_space(text[pos])) ++pos;
  if (pos == first) return fail();
  return accept(start, pos);
}

// One match can cover several units, since a whole run of whitespace counts as one character.
// Callers must go on from interval.end, not from start + 1.
bool http_text_char::match(const char* text, std::size_t start, std::size_t end,
                           match_flags flags) {
  if (space.match(text, start, end, flags)) return accept(start, space.interval.end);
  if (start < end) {
    const auto u = static_cast<unsigned char>(text[start]);
    if (u >= 0x20 && u <= 0x7F) return accept(start, start + 1);
  }
  return fail();
}

bool http_token::match(const char* text, std::size_t start, std::size_t end, match_flags) {
  std::size_t pos = start;
  while (pos < end && is_token_unit(text[pos])) ++pos;
  if (pos == start) return fail();
  return accept(start, pos);
}

void http_quoted_string::invalidate() {
  content.invalidate();
  basic_parser<char>::invalidate();
}

bool http_quoted_string::match(const char* text, std::size_t start, std::size_t end,
                               match_flags flags) {
  if (start >= end || text[start] != '"') return fail();
  std::size_t pos = start + 1;
  while (pos < end) {
    const char c = text[pos];
    // Tested before chr, which would take the backslash as ordinary text and let the escaped quote
    // end the string. The unit after it is skipped whatever it is, except NUL or the limit.
    if (c == '\\') {
      if (pos + 1 >= end || text[pos + 1] == '\0') return fail();
      pos += 2;
    } else if (c == '\0') {
      return fail();
    } else if (c == '"') {
      // content leaves out the quotes but keeps the backslashes: for "a\"b" with its quotes the
      // match is {0, 6} and content {1, 5}.
      content.start = start + 1;
      content.end = pos;
      return accept(start, pos + 1);
    } else if (chr.match(text, pos, end, flags)) {
      pos = chr.interval.end;
    } else {
      return fail();
    }
  }
  return fail();
}

void http_value::invalidate() {
  quoted_string.invalidate();
  token.invalidate();
  basic_parser<char>::invalidate();
}

// After a match exactly one of quoted_string and token is valid, which tells the caller the form
// of the value. The token of an earlier match must be cleared by hand, as it is not tried when the
// quoted string matches.
bool http_value::match(const char* text, std::size_t start, std::size_t end, match_flags flags) {
  if (quoted_string.match(text, start, end, flags)) {
    token.invalidate();
    return accept(start, quoted_string.interval.end);
  }
  if (token.match(text, start, end, flags)) return accept(start, token.interval.end);
  return fail();
}

void http_parameter::invalidate() {
  name.invalidate();
  value.invalidate();
  basic_parser<char>::invalidate();
}

bool http_parameter::match(const char* text, std::size_t start, std::size_t end,
                           match_flags flags) {
  if (!name.match(text, start, end, flags)) return fail();
  // Whitespace is skipped before the equals sign but not after it, so "a =b" matches and "a= b"
  // does not.
  std::size_t pos = name.interval.end;
  while (space.match(text, pos, end, flags)) pos = space.interval.end;
  if (pos < end && text[pos] == '=') ++pos;
  if (!value.match(text, pos, end, flags)) return fail();
  return accept(start, value.interval.end);
}

void http_media_range::invalidate() {
  type.invalidate();
  subtype.invalidate();
  basic_parser<char>::invalidate();
}

void http_media_range::skip_space(const char* text, std::size_t& pos, std::size_t end,
                                  match_flags flags) {
  while (space.match(text, pos, end, flags)) pos = space.interval.end;
}

// Whitespace may surround the slash, so the match of "text / html" includes it; type and subtype
// hold the bare names.
bool http_media_range::match(const char* text, std::size_t start, std::size_t end,
                             match_flags flags) {
  if (!type.match(text, start, end, flags)) return fail();
  std::size_t pos = type.interval.end;
  skip_space(text, pos, end, flags);
  if (pos >= end || text[pos] != '/') return fail();
  ++pos;
  skip_space(text, pos, end, flags);
  if (!subtype.match(text, pos, end, flags)) return fail();
  return accept(start, subtype.interval.end);
}

void http_media_type::invalidate() {
  params.clear();
  http_media_range::invalidate();
}

// Once the media range has matched, the whole match succeeds; a bad parameter only ends the list.
// match_end moves after complete parameters alone, so "text/html; q=1 ; " ends at 14, before the
// last semicolon.
bool http_media_type::match(const char* text, std::size_t start, std::size_t end,
                            match_flags flags) {
  params.clear();
  if (!http_media_range::match(text, start, end, flags)) return fail();
  // The base match has stored the range as this object's own interval; the final accept widens it
  // to cover the parameters.
  std::size_t match_end = interval.end;
  std::size_t pos = match_end;
  while (pos < end && text[pos] != '\0') {
    skip_space(text, pos, end, flags);
    if (pos >= end || text[pos] != ';') break;
    ++pos;
    skip_space(text, pos, end, flags);
    // The parameter is read straight into its place in the list.
    params.emplace_back();
    if (!params.back().match(text, pos, end, flags)) {
      // Drops the entry whose match failed, so params holds matched parameters only.
      params.pop_back();
      break;
    }
    pos = match_end = params.back().interval.end;
  }
  return accept(start, match_end);
}

bool http_asterisk::match(const char* text, std::size_t start, std::size_t end, match_flags) {
  if (start < end && text[start] == '*') return accept(start, start + 1);
  return fail();
}

void http_language::invalidate() {
  components.clear();
  basic_parser<char>::invalidate();
}

// The end comes from the last component, so a hyphen with no letter after it stays outside:
// "en-US" gives {0, 2} and {3, 5}, while "en-" and "en-1" both end at 2.
bool http_language::match(const char* text, std::size_t start, std::size_t end, match_flags) {
  components.clear();
  std::size_t pos = start;
  for (;;) {
    const std::size_t first = pos;
    while (pos < end && is_letter(text[pos])) ++pos;
    if (pos == first) break;
    components.push_back({first, pos});
    if (pos >= end || text[pos] != '-') break;
    ++pos;
  }
  if (components.empty()) return fail();
  return accept(start, components.back().end);
}

void http_weight::invalidate() {
  // With no weight matched, value reads as 1, the quality HTTP assumes when none is given.
  value = 1.0f;
  basic_parser<char>::invalidate();
}

// The fraction is gathered as a whole number and divided once at the end: "0.75" gives 75 / 100.
bool http_weight::match(const char* text, std::size_t start, std::size_t end, match_flags) {
  std::size_t pos = start;
  double whole = 0;
  while (pos < end && is_digit(text[pos])) whole = whole * 10 + (text[pos++] - '0');
  double numerator = 0, scale = 1;
  if (pos < end && text[pos] == '.') {
    ++pos;
    for (int digits = 0; pos < end && is_digit(text[pos]); ++pos, ++digits) {
      // Digits past the precision of a double change nothing; counting on would make
      // numerator and scale both infinite and the weight not a number.
      if (digits >= max_fraction_digits) continue;
      numerator = numerator * 10 + (text[pos] - '0');
      scale *= 10;
    }
  }
  if (pos == start) return fail();
  const double weight = whole + numerator / scale;
  // Converting a double beyond float's range is undefined, so it is compared first. A very long
  // whole part has already become infinite and takes the same branch.
  value = weight > std::numeric_limits<float>::max() ? std::numeric_limits<float>::infinity()
                                                     : static_cast<float>(weight);
  return accept(start, pos);
}

}  // namespace vantil::parser
