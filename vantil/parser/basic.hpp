#pragma once
// The basic parsers everything else is built from: code units, sets, white space, line ends,
// repetition, literals, alternatives, integers and the JSON string literal.
//
// Class templates marked "char only" are defined in basic.cpp and exist for 8-bit text; the
// others are defined here and work over any code-unit type (UTF-16 too).

#include <array>
#include <cstddef>
#include <cstdint>
#include <locale>
#include <string>
#include <vector>

#include "vantil/parser/parser.hpp"

namespace vantil::parser {

// One given code unit (or, inverted, any other one). Char only.
template <class CharT>
class basic_cu : public basic_parser<CharT> {
 public:
  explicit basic_cu(CharT code_unit, bool invert = false, const std::locale& loc = std::locale());
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  CharT code_unit;
  bool invert;

 private:
  const std::ctype<CharT>* ctype_;
};

// Any code unit but NUL.
template <class CharT>
class basic_any_cu : public basic_parser<CharT> {
 public:
  explicit basic_any_cu(const std::locale& loc = std::locale()) : basic_parser<CharT>(loc) {}
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags) override {
    if (!this->has_unit(text, start, end)) return this->fail();
    return this->accept(start, start + 1);
  }
};

// A set of one-character members; hit tells which member matched, so that composites can ask
// for the same member again (the second separator of a date, a closing bracket).
template <class CharT>
class basic_set : public basic_parser<CharT> {
 public:
  void invalidate() override {
    hit = no_hit;
    basic_parser<CharT>::invalidate();
  }

  std::size_t hit = no_hit;
  bool invert;

 protected:
  explicit basic_set(bool inv, const std::locale& loc) : basic_parser<CharT>(loc), invert(inv) {}
};

// One code unit out of members (NUL-terminated; null means empty). Char only.
template <class CharT>
class basic_cu_set : public basic_set<CharT> {
 public:
  explicit basic_cu_set(const CharT* members, bool invert = false,
                        const std::locale& loc = std::locale());
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  std::basic_string<CharT> members;

 private:
  const std::ctype<CharT>* ctype_;
};

// One white-space code unit: no-break space 0xA0 or an ASCII space per the locale; line feed
// and carriage return only with match_multiline. Char only.
template <class CharT>
class basic_space_cu : public basic_parser<CharT> {
 public:
  explicit basic_space_cu(bool invert = false, const std::locale& loc = std::locale());
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  bool invert;

 private:
  const std::ctype<CharT>* ctype_;
};

// Carries the invert flag for the entity-text punctuation classes.
template <class CharT>
class basic_punct_cu : public basic_parser<CharT> {
 public:
  bool invert;

 protected:
  explicit basic_punct_cu(bool inv, const std::locale& loc)
      : basic_parser<CharT>(loc), invert(inv) {}
};

template <class CharT>
class basic_space_or_punct_cu : public basic_parser<CharT> {
 public:
  bool invert;

 protected:
  explicit basic_space_or_punct_cu(bool inv, const std::locale& loc)
      : basic_parser<CharT>(loc), invert(inv) {}
};

// Zero-width test for the end of a line: end of text, NUL, line feed or carriage return.
template <class CharT>
class basic_eol : public basic_parser<CharT> {
 public:
  explicit basic_eol(bool inv = false, const std::locale& loc = std::locale())
      : basic_parser<CharT>(loc), invert(inv) {}
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags) override {
    const bool at_eol = start >= end || text[start] == CharT(0) || text[start] == CharT('\n') ||
                        text[start] == CharT('\r');
    if (at_eol == invert) return this->fail();
    return this->accept(start, start);
  }

  bool invert;
};

// The element repeated minimum to maximum times; a non-greedy repetition stops at the minimum.
template <class CharT>
class basic_iterations : public basic_parser<CharT> {
 public:
  basic_iterations(part<CharT> elem, std::size_t min, std::size_t max = no_hit, bool greedy_ = true,
                   const std::locale& loc = std::locale())
      : basic_parser<CharT>(loc),
        element(std::move(elem)),
        minimum(min),
        maximum(max),
        greedy(greedy_) {}

  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override {
    this->accept(start, start);
    std::size_t count = 0;
    while ((greedy || count < minimum) && count < maximum) {
      if (!element->match(text, this->interval.end, end, flags)) {
        if (count >= minimum) return true;
        return this->fail();
      }
      // An element that matches empty would never move on.
      if (element->interval.end <= this->interval.end) return true;
      this->interval.end = element->interval.end;
      ++count;
    }
    return true;
  }

  part<CharT> element;
  std::size_t minimum;
  std::size_t maximum;
  bool greedy;
};

// A literal, compared through vantil::strncmp or, without case, vantil::strnicmp. Char only.
template <class CharT>
class basic_string : public basic_parser<CharT> {
 public:
  // Copies text up to its first NUL or max_length units, whichever comes first.
  explicit basic_string(const CharT* text, std::size_t max_length = no_hit,
                        const std::locale& loc = std::locale());
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  std::basic_string<CharT> literal;
};

// A composite over a list of parts; invalidating it invalidates every part.
template <class CharT>
class parser_collection : public basic_parser<CharT> {
 public:
  void invalidate() override {
    for (auto& p : parts) p->invalidate();
    basic_parser<CharT>::invalidate();
  }

  std::vector<part<CharT>> parts;

 protected:
  explicit parser_collection(const std::locale& loc) : basic_parser<CharT>(loc) {}
};

// Alternatives, tried in order: the first that matches wins, even when a later one would match
// more, so lists put longer literals first.
template <class CharT>
class basic_branch : public parser_collection<CharT> {
 public:
  void invalidate() override {
    hit = no_hit;
    parser_collection<CharT>::invalidate();
  }

  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override {
    auto& parts = this->parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (parts[i]->match(text, start, end, flags)) {
        for (std::size_t j = i + 1; j < parts.size(); ++j) parts[j]->invalidate();
        hit = i;
        return this->accept(parts[i]->interval.start, parts[i]->interval.end);
      }
    }
    return this->fail();
  }

  std::size_t hit = no_hit;

 protected:
  explicit basic_branch(const std::locale& loc) : parser_collection<CharT>(loc) {}
};

// Alternatives made from a list of literals: "https\0http\0\0" (NUL-separated, ended by an
// empty literal). Literal is basic_string<CharT> or the entity-text sgml_string.
template <class CharT, class Literal>
class basic_string_branch : public basic_branch<CharT> {
 public:
  explicit basic_string_branch(const CharT* list, const std::locale& loc = std::locale())
      : basic_branch<CharT>(loc) {
    if (list == nullptr) return;
    while (*list != CharT(0)) {
      this->parts.push_back(std::make_shared<Literal>(list, no_hit, loc));
      while (*list != CharT(0)) ++list;
      ++list;
    }
  }
};

// An unsigned integer read through digit parts; value wraps modulo 2^64.
template <class CharT>
class basic_integer : public basic_parser<CharT> {
 public:
  void invalidate() override {
    value = 0;
    basic_parser<CharT>::invalidate();
  }

  std::uint64_t value = 0;

 protected:
  explicit basic_integer(const std::locale& loc) : basic_parser<CharT>(loc) {}
};

// An integer over Radix digit parts, for the digits 0 to Radix - 1 in that order. A digit part
// may span several code units (an entity-text digit); only which part matched counts.
template <class CharT, std::size_t Radix>
class basic_radix_integer : public basic_integer<CharT> {
 public:
  explicit basic_radix_integer(std::array<part<CharT>, Radix> digit_parts,
                               const std::locale& loc = std::locale())
      : basic_integer<CharT>(loc), digits(std::move(digit_parts)) {}

  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override {
    auto& value = this->value;
    value = 0;
    std::size_t pos = start;
    while (this->has_unit(text, pos, end)) {
      std::size_t next = pos;
      const std::size_t d = match_digit<CharT>(digits, text, pos, end, flags, next);
      if (d == no_hit) break;
      value = value * Radix + d;
      pos = next;
    }
    if (pos == start) return this->fail();
    return this->accept(start, pos);
  }

  std::array<part<CharT>, Radix> digits;
};

// Decimal integer over digit parts 0 to 9.
template <class CharT>
using basic_integer10 = basic_radix_integer<CharT, 10>;
// Hexadecimal integer over digit parts 0 to 15.
template <class CharT>
using basic_integer16 = basic_radix_integer<CharT, 16>;

// A JSON string literal; value is its decoded text in UTF-8 (\u escapes of surrogate halves
// are encoded one by one). Char only.
template <class CharT>
class basic_json_string : public basic_parser<CharT> {
 public:
  basic_json_string(part<CharT> quote, part<CharT> code_unit, part<CharT> escape,
                    part<CharT> solidus, part<CharT> b, part<CharT> f, part<CharT> n, part<CharT> r,
                    part<CharT> t, part<CharT> u, std::shared_ptr<basic_integer<CharT>> hex,
                    const std::locale& loc = std::locale());
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  std::string value;
  part<CharT> quote, code_unit, escape, solidus, b, f, n, r, t, u;
  std::shared_ptr<basic_integer<CharT>> hex;

 private:
  // Reads an escape form after the backslash that ends at pos; appends it and moves pos.
  bool match_escape_form(const CharT* text, std::size_t& pos, std::size_t end, match_flags flags);
};

extern template class basic_cu<char>;
extern template class basic_cu_set<char>;
extern template class basic_space_cu<char>;
extern template class basic_string<char>;
extern template class basic_json_string<char>;

}  // namespace vantil::parser
