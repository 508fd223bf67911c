/*
 * Matches 8-bit text at a given offset, one parser object per kind of token. A match call first
 * checks that a unit can be read at start, then compares, and leaves through accept, which records
 * the interval, or fail, which drops it. The JSON string parser drives its parts in turn and reads
 * each part's interval.end to learn where to go on, so a part's interval must be used before that
 * part is matched again. Results such as hit and value live in the parser object and are
 * overwritten by the next match, so one object serves one match at a time.
 */
#include "vantil/parser/basic.hpp"

#include <string_view>

#include "vantil/parser/string_compare.hpp"

namespace vantil::parser {
namespace {

// Both sides of a comparison must be folded with the same flags; folding only the text would make
// a capital in the pattern unmatchable.
template <class CharT>
CharT fold(const std::ctype<CharT>& ctype, CharT c, match_flags flags) {
  return (flags & match_case_insensitive) != 0 ? ctype.tolower(c) : c;
}

// The string up to its first NUL or max units; null gives an empty string.
template <class CharT>
std::basic_string<CharT> copy_terminated(const CharT* text, std::size_t max) {
  if (text == nullptr) return {};
  // The limit is tested before the unit is read: with max 4, "https" gives "http" and the fifth
  // unit is not touched.
  std::size_t n = 0;
  while (n < max && text[n] != CharT(0)) ++n;
  return std::basic_string<CharT>(text, n);
}

// Writes one to three bytes, enough for values up to 0xFFFF, which four hex digits cannot exceed.
// 0xE9 becomes 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
void append_utf8(std::string& out, std::uint32_t v) {
  if (v < 0x80) {
    out += static_cast<char>(v);
  } else if (v < 0x800) {
    out += static_cast<char>(0xC0 | (v >> 6));
    out += static_cast<char>(0x80 | (v & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | ((v >> 12) & 0x0F));
    out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (v & 0x3F));
  }
}

}  // namespace

// basic_cu

template <class CharT>
basic_cu<CharT>::basic_cu(CharT cu, bool inv, const std::locale& loc)
    : basic_parser<CharT>(loc),
      code_unit(cu),
      invert(inv),
      ctype_(&std::use_facet<std::ctype<CharT>>(this->locale)) {}

template <class CharT>
bool basic_cu<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                            match_flags flags) {
  // Comes before the inversion, so an inverted parser also fails at the end of the text and on
  // NUL.
  if (!this->has_unit(text, start, end)) return this->fail();
  const bool equal = fold(*ctype_, text[start], flags) == fold(*ctype_, code_unit, flags);
  // Covers both modes: a plain parser fails on unequal units (false == false), an inverted one on
  // equal units (true == true).
  if (equal == invert) return this->fail();
  return this->accept(start, start + 1);
}

// basic_cu_set

template <class CharT>
basic_cu_set<CharT>::basic_cu_set(const CharT* m, bool inv, const std::locale& loc)
    : basic_set<CharT>(inv, loc),
      members(copy_terminated(m, no_hit)),
      ctype_(&std::use_facet<std::ctype<CharT>>(this->locale)) {}

template <class CharT>
bool basic_cu_set<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                match_flags flags) {
  if (!this->has_unit(text, start, end)) return this->fail();
  const CharT c = fold(*ctype_, text[start], flags);
  std::size_t found = no_hit;
  for (std::size_t i = 0; i < members.size(); ++i) {
    // Members are folded on every call because the flags can change between calls. For members
    // "aA" and text "A", the hit is 0 without case and 1 with it.
    if (fold(*ctype_, members[i], flags) == c) {
      found = i;
      break;
    }
  }
  // An inverted set succeeds only when nothing was found, so its hit stays no_hit even on success.
  if ((found != no_hit) == this->invert) return this->fail();
  this->hit = found;
  return this->accept(start, start + 1);
}

// basic_space_cu

template <class CharT>
basic_space_cu<CharT>::basic_space_cu(bool inv, const std::locale& loc)
    : basic_parser<CharT>(loc),
      invert(inv),
      ctype_(&std::use_facet<std::ctype<CharT>>(this->locale)) {}

template <class CharT>
bool basic_space_cu<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                  match_flags flags) {
  if (!this->has_unit(text, start, end)) return this->fail();
  // Plain char may be signed, and 0xA0 would then be negative and never equal the constant below.
  const auto u = static_cast<unsigned char>(text[start]);
  bool space;
  // Line breaks are decided before the locale is asked, since its space class contains them too.
  // Without match_multiline they count as non-space, so the inverted parser accepts them.
  if (u == '\n' || u == '\r')
    space = (flags & match_multiline) != 0;
  else
    space = u == 0xA0 || (u < 0x80 && ctype_->is(std::ctype_base::space, text[start]));
  if (space == invert) return this->fail();
  return this->accept(start, start + 1);
}

// basic_string

template <class CharT>
basic_string<CharT>::basic_string(const CharT* text, std::size_t max_length, const std::locale& loc)
    : basic_parser<CharT>(loc), literal(copy_terminated(text, max_length)) {}

template <class CharT>
bool basic_string<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                match_flags flags) {
  // The start < end test keeps end - start from wrapping around when start lies beyond the end.
  const std::size_t n = start < end ? std::min(literal.size(), end - start) : 0;
  // With nothing to compare, the pointer stays at text, because text + start could point outside
  // the buffer.
  const CharT* at = text + (n > 0 ? start : 0);
  // The full literal length is passed, not n, so a text that is cut short compares unequal: "htt"
  // is 3 units against the 4 of "http".
  const int order = (flags & match_case_insensitive) != 0
                        ? vantil::strnicmp(at, n, literal.data(), literal.size(), this->locale)
                        : vantil::strncmp(at, n, literal.data(), literal.size());
  if (order != 0) return this->fail();
  return this->accept(start, start + n);
}

// basic_json_string

template <class CharT>
basic_json_string<CharT>::basic_json_string(part<CharT> quote_, part<CharT> code_unit_,
                                            part<CharT> escape_, part<CharT> solidus_,
                                            part<CharT> b_, part<CharT> f_, part<CharT> n_,
                                            part<CharT> r_, part<CharT> t_, part<CharT> u_,
                                            std::shared_ptr<basic_integer<CharT>> hex_,
                                            const std::locale& loc)
    : basic_parser<CharT>(loc),
      quote(std::move(quote_)),
      code_unit(std::move(code_unit_)),
      escape(std::move(escape_)),
      solidus(std::move(solidus_)),
      b(std::move(b_)),
      f(std::move(f_)),
      n(std::move(n_)),
      r(std::move(r_)),
      t(std::move(t_)),
      u(std::move(u_)),
      hex(std::move(hex_)) {}

// Only the decoded value and the own interval are reset; the parts keep theirs.
template <class CharT>
void basic_json_string<CharT>::invalidate() {
  value.clear();
  basic_parser<CharT>::invalidate();
}

// On failure both pos and value are left as they were, so the caller can take the backslash
// literally.
template <class CharT>
bool basic_json_string<CharT>::match_escape_form(const CharT* text, std::size_t& pos,
                                                 std::size_t end, match_flags flags) {
  struct simple {
    basic_parser<CharT>* p;
    char c;
  };
  const simple forms[] = {{quote.get(), '"'}, {solidus.get(), '/'}, {b.get(), '\b'},
                          {f.get(), '\f'},    {n.get(), '\n'},      {r.get(), '\r'},
                          {t.get(), '\t'}};
  for (const auto& form : forms) {
    if (form.p->match(text, pos, end, flags)) {
      value += form.c;
      pos = form.p->interval.end;
      return true;
    }
  }
  if (u->match(text, pos, end, flags)) {
    const std::size_t digits = u->interval.end;
    const std::size_t limit = digits < end && end - digits > 4 ? digits + 4 : end;
    // Hex letters are taken in either case whatever the caller's flags say. Fewer than four digits
    // is no escape, and control falls through to the false at the end.
    if (hex->match(text, digits, limit, flags | match_case_insensitive) &&
        hex->interval.end - digits == 4) {
      append_utf8(value, static_cast<std::uint32_t>(hex->value));
      pos = hex->interval.end;
      return true;
    }
  }
  if (escape->match(text, pos, end, flags)) {
    value += '\\';
    pos = escape->interval.end;
    return true;
  }
  return false;
}

template <class CharT>
bool basic_json_string<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                     match_flags flags) {
  value.clear();
  if (!this->has_unit(text, start, end) || !quote->match(text, start, end, flags))
    return this->fail();
  std::size_t pos = quote->interval.end;
  // The empty string needs its own test, since the loop looks for the closing quote only after
  // consuming something.
  if (quote->match(text, pos, end, flags)) return this->accept(start, quote->interval.end);
  for (;;) {
    std::size_t next = pos;
    bool escaped = false;
    if (escape->match(text, pos, end, flags)) {
      next = escape->interval.end;
      // Works on next, not pos, so a failed escape leaves pos on the backslash. An escaped quote
      // is consumed here and cannot end the string.
      escaped = match_escape_form(text, next, end, flags) && next > pos;
    }
    if (!escaped) {
      // A lone backslash or any other unit stands for itself.
      if (!step(*code_unit, text, pos, end, flags, next)) return this->fail();
      value.append(text + pos, text + next);
    }
    pos = next;
    if (quote->match(text, pos, end, flags)) return this->accept(start, quote->interval.end);
  }
}

// The member definitions above are visible only here, so these instantiations supply the code that
// the header's extern template lines promise to other sources.
template class basic_cu<char>;
template class basic_cu_set<char>;
template class basic_space_cu<char>;
template class basic_string<char>;
template class basic_json_string<char>;

}  // namespace vantil::parser
