#pragma once
// Parsers for the values of HTTP request headers (8-bit text), after the grammar words of
// HTTP/1.1: token, quoted string, linear white space, parameter, media type, language range
// and q weight. Unlike the tokenizer's graphs these classes own their parts as members.
// The match flags are passed on but nothing here compares without case, except that the q of
// a weight is accepted in both cases.

#include <cstddef>
#include <list>
#include <vector>

#include "vantil/parser/parser.hpp"

namespace vantil::parser {

// A line feed, or a carriage return directly followed by one.
class http_line_break : public basic_parser<char> {
 public:
  bool match(const char* text, std::size_t start, std::size_t end, match_flags flags) override;
};

// Linear white space: a run of white space, or a line break that white space continues (a bare
// line break is not white space, so a header never runs on across a line end).
class http_space : public basic_parser<char> {
 public:
  bool match(const char* text, std::size_t start, std::size_t end, match_flags flags) override;

  http_line_break line_break;
};

// Linear white space, or one unit from 0x20 to 0x7F.
class http_text_char : public basic_parser<char> {
 public:
  bool match(const char* text, std::size_t start, std::size_t end, match_flags flags) override;

  http_space space;
};

// The longest run of units that are neither control codes, DEL nor separators.
class http_token : public basic_parser<char> {
 public:
  bool match(const char* text, std::size_t start, std::size_t end, match_flags flags) override;
};

// A double-quoted string; escapes stay undecoded in content, the range between the quotes.
class http_quoted_string : public basic_parser<char> {
 public:
  void invalidate() override;
  bool match(const char* text, std::size_t start, std::size_t end, match_flags flags) override;

  match_interval content;
  http_text_char chr;
};

// A quoted string or a token; the member that did not match is invalid.
class http_value : public basic_parser<char> {
 public:
  void invalidate() override;
  bool match(const char* text, std::size_t start, std::size_t end, match_flags flags) override;

  http_quoted_string quoted_string;
  http_token token;
};

// name "=" value; the "=" may be left out when white space separates the two.
class http_parameter : public basic_parser<char> {
 public:
  void invalidate() override;
  bool match(const char* text, std::size_t start, std::size_t end, match_flags flags) override;

  http_token name;
  http_value value;
  http_space space;
};

// type "/" subtype, white space allowed around the "/".
class http_media_range : public basic_parser<char> {
 public:
  void invalidate() override;
  bool match(const char* text, std::size_t start, std::size_t end, match_flags flags) override;

  http_token type;
  http_token subtype;
  http_space space;

 protected:
  // Moves pos over any linear white space.
  void skip_space(const char* text, std::size_t& pos, std::size_t end, match_flags flags);
};

// A media range followed by ";"-separated parameters, each kept as a copy of the parameter
// parser with its ranges, in text order.
class http_media_type : public http_media_range {
 public:
  void invalidate() override;
  bool match(const char* text, std::size_t start, std::size_t end, match_flags flags) override;

  std::list<http_parameter> params;
};

// "*".
class http_asterisk : public basic_parser<char> {
 public:
  bool match(const char* text, std::size_t start, std::size_t end, match_flags flags) override;
};

// Subtags of ASCII letters joined by "-", one interval per subtag.
class http_language : public basic_parser<char> {
 public:
  void invalidate() override;
  bool match(const char* text, std::size_t start, std::size_t end, match_flags flags) override;

  std::vector<match_interval> components;
};

// A decimal weight such as 0.5 (not limited to 0 to 1); 1.0 while nothing is matched.
class http_weight : public basic_parser<char> {
 public:
  void invalidate() override;
  bool match(const char* text, std::size_t start, std::size_t end, match_flags flags) override;

  float value = 1.0f;
};

// An item of a weighted list: the asterisk or a value, then optionally ";q=" and a weight.
template <class Value, class Asterisk>
class http_weighted_value : public basic_parser<char> {
 public:
  void invalidate() override {
    asterisk.invalidate();
    value.invalidate();
    weight.invalidate();
    basic_parser<char>::invalidate();
  }

  bool match(const char* text, std::size_t start, std::size_t end, match_flags flags) override {
    std::size_t pos;
    if (asterisk.match(text, start, end, flags)) {
      value.invalidate();
      pos = asterisk.interval.end;
    } else if (value.match(text, start, end, flags)) {
      asterisk.invalidate();
      pos = value.interval.end;
    } else {
      return fail();
    }
    const std::size_t item_end = pos;
    if (match_weight(text, pos, end, flags)) return accept(start, weight.interval.end);
    weight.invalidate();
    return accept(start, item_end);
  }

  Asterisk asterisk;
  Value value;
  http_weight weight;

 private:
  static bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  static void skip(const char* text, std::size_t& pos, std::size_t end) {
    while (pos < end && is_space(text[pos])) ++pos;
  }
  bool match_weight(const char* text, std::size_t pos, std::size_t end, match_flags flags) {
    skip(text, pos, end);
    if (pos >= end || text[pos] != ';') return false;
    ++pos;
    skip(text, pos, end);
    if (pos >= end || (text[pos] != 'q' && text[pos] != 'Q')) return false;
    ++pos;
    skip(text, pos, end);
    if (pos >= end || text[pos] != '=') return false;
    ++pos;
    skip(text, pos, end);
    return weight.match(text, pos, end, flags);
  }
};

}  // namespace vantil::parser
