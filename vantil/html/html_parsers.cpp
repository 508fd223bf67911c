/*
 * Matches markup and style-sheet pieces at a given position and records their ranges, without
 * copying text. Each match either accepts a range from start to one past its last unit or fails;
 * it does not search ahead for a place to begin. The small helpers at the top treat the end and a
 * NUL alike, which lets the scanning loops run without their own bounds checks. The tag parser
 * drives the name and value parsers and steps on from the ranges they leave. When one text is
 * scanned for many tags, new_text must come first for failed scans to be remembered.
 */
#include "vantil/html/html_parsers.hpp"

namespace vantil::parser {

namespace {

// Space and the run from tab to carriage return, 9 to 13; wider Unicode spaces such as U+00A0 do
// not count.
template <class CharT>
bool is_space(CharT c) {
  return c == CharT(' ') || (c >= CharT('\t') && c <= CharT('\r'));
}

// The unit at pos, or NUL at and beyond the end: both end the text alike.
template <class CharT>
CharT at(const CharT* text, std::size_t pos, std::size_t end) {
  return pos < end ? text[pos] : CharT(0);
}

template <class CharT>
CharT fold(CharT c) {
  return c >= CharT('A') && c <= CharT('Z') ? CharT(c - 'A' + 'a') : c;
}

// Whether the ASCII literal stands at pos (icase: letters of the text folded; the literal is
// given in small letters).
template <class CharT>
bool looking_at(const CharT* text, std::size_t pos, std::size_t end, const char* literal,
                bool icase = false) {
  // No length check is needed: past the end at() gives NUL, which equals no character of the
  // literal.
  for (; *literal != '\0'; ++literal, ++pos) {
    const CharT c = at(text, pos, end);
    if ((icase ? fold(c) : c) != CharT(static_cast<unsigned char>(*literal))) return false;
  }
  return true;
}

// Finds literal at or after pos; the position where it starts, or end when it does not occur
// before the end or a NUL.
template <class CharT>
std::size_t find(const CharT* text, std::size_t pos, std::size_t end, const char* literal) {
  // Returning end is unambiguous for a non-empty literal, since it cannot start there. A NUL also
  // gives end, not the position of the NUL, so callers test against end alone.
  for (; pos < end && text[pos] != CharT(0); ++pos)
    if (looking_at(text, pos, end, literal)) return pos;
  return end;
}

template <class CharT>
bool is_quote(CharT c) {
  return c == CharT('"') || c == CharT('\'');
}

// From the opening quote at pos, the position of the closing quote that no backslash escapes;
// end when there is none before the end or a NUL.
template <class CharT>
std::size_t find_css_string_end(const CharT* text, std::size_t pos, std::size_t end) {
  // Reads text[pos] unchecked: callers must have seen a quote there.
  const CharT quote = text[pos];
  for (std::size_t p = pos + 1; p < end; ++p) {
    const CharT c = text[p];
    if (c == CharT(0)) break;
    if (c == quote) return p;
    if (c == CharT('\\')) {
      // A backslash with nothing after it leaves the string open. Otherwise the next unit is
      // skipped unseen, so in "a\"b" the middle quote does not close.
      if (at(text, p + 1, end) == CharT(0)) break;
      ++p;
    }
  }
  return end;
}

}  // namespace

template <class CharT>
bool basic_html_ident<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                    match_flags) {
  std::size_t pos = start;
  for (;; ++pos) {
    const CharT c = at(text, pos, end);
    if (c == CharT(0) || is_space(c) || c == CharT('=') || c == CharT('>')) break;
    // A slash ends the name only before ">": "br/>" gives "br", while "a/b" stays one name.
    if (c == CharT('/') && at(text, pos + 1, end) == CharT('>')) break;
  }
  if (pos == start) return this->fail();
  return this->accept(start, pos);
}

template <class CharT>
void basic_html_value<CharT>::invalidate() {
  content.invalidate();
  basic_parser<CharT>::invalidate();
}

// The accepted range includes the quotes and content does not; callers continue from the accepted
// range, or they would meet the closing quote again.
template <class CharT>
bool basic_html_value<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                    match_flags) {
  const CharT first = at(text, start, end);
  if (is_quote(first)) {
    for (std::size_t pos = start + 1; pos < end && text[pos] != CharT(0); ++pos) {
      if (text[pos] == first) {
        content = {start + 1, pos};
        return this->accept(start, pos + 1);
      }
    }
    return this->fail();
  }
  // start may equal end, which gives an empty unquoted value, but it may not lie beyond it.
  if (start > end) return this->fail();
  std::size_t pos = start;
  for (;; ++pos) {
    const CharT c = at(text, pos, end);
    if (c == CharT(0) || is_space(c) || c == CharT('>')) break;
    if (c == CharT('/') && at(text, pos + 1, end) == CharT('>')) break;
  }
  content = {start, pos};
  return this->accept(start, pos);
}

template <class CharT>
void basic_html_tag<CharT>::invalidate() {
  type = html_tag_none;
  name.invalidate();
  attributes.clear();
  ident.invalidate();
  value.invalidate();
  basic_parser<CharT>::invalidate();
}

template <class CharT>
bool basic_html_tag<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                  match_flags flags) {
  attributes.clear();
  if (at(text, start, end) != CharT('<') || at(text, start + 1, end) == CharT(0))
    return this->fail();
  const std::size_t p = start + 1;
  // For "</>" the name is empty, so this falls through and the later name match fails too, as "/"
  // before ">" starts no name.
  if (text[p] == CharT('/') && ident.match(text, p + 1, end, flags)) {
    type = html_tag_end;
    name = ident.interval;
    return match_attributes(text, start, name.end, end, flags);
  }
  if (text[p] == CharT('?')) {
    type = html_tag_instruction;
    for (std::size_t q = p + 1; q < end && text[q] != CharT(0); ++q) {
      // "?>" is noticed at its question mark, one unit before the plain ">" test would fire, which
      // keeps the mark out of the content: "<?xml?>" has content 2 to 5 and ends at 7.
      const bool question = text[q] == CharT('?') && at(text, q + 1, end) == CharT('>');
      if (text[q] == CharT('>') || question) {
        name = {p + 1, q};
        return this->accept(start, q + (question ? 2 : 1));
      }
    }
    return this->fail();
  }
  // Must come before the test for "!", which would read a comment as a declaration.
  if (looking_at(text, p, end, "!--")) {
    type = html_tag_comment;
    // The search begins after the opening hyphens, so "<!-->" does not close itself, while
    // "<!---->" is a comment with empty content.
    const std::size_t close = find(text, p + 3, end, "-->");
    if (close == end) return this->fail();
    name = {p + 3, close};
    return this->accept(start, close + 3);
  }
  if (text[p] == CharT('!')) {
    type = html_tag_declaration;
    // The declaration's first word, such as DOCTYPE, is left for the attribute scan, which starts
    // at this same position.
    name = {p + 1, p + 1};
    return match_attributes(text, start, p + 1, end, flags);
  }
  if (ident.match(text, p, end, flags)) {
    type = html_tag_start;
    name = ident.interval;
    return match_attributes(text, start, name.end, end, flags);
  }
  return this->fail();
}

// Only the pointer and the end identify the text later, so a buffer rewritten in place needs
// another call before it is matched again.
template <class CharT>
void basic_html_tag<CharT>::new_text(const CharT* text, std::size_t end) {
  for (auto& table : dead_ends_) table.clear();
  dead_text_ = text;
  dead_end_ = end;
}

// Scans from pos to the end of the tag, collecting attributes. The caller must have set type, as
// it decides which endings count and which table is used.
template <class CharT>
bool basic_html_tag<CharT>::match_attributes(const CharT* text, std::size_t start, std::size_t pos,
                                             std::size_t end, match_flags flags) {
  const bool declaration = type == html_tag_declaration;
  const bool remember = text == dead_text_ && end == dead_end_;
  // Start and end tags can share a table: "/>" ends a start tag at once, and an end tag skips the
  // slash and stops at the ">", so a place is dead for both or for neither.
  std::vector<bool>& dead = dead_ends_[declaration ? 1 : 0];
  visited_.clear();
  for (;;) {
    // A known dead place stops this scan too, and the places passed on the way here are then just
    // as dead.
    if (remember && pos < dead.size() && dead[pos]) break;
    if (remember) visited_.push_back(pos);
    const CharT c = at(text, pos, end);
    if (c == CharT(0)) break;
    const CharT next = at(text, pos + 1, end);
    if (is_space(c)) {
      ++pos;
    } else if (c == CharT('/') && next == CharT('>') && type == html_tag_start) {
      type = html_tag_empty;
      return this->accept(start, pos + 2);
    } else if (c == CharT('>')) {
      return this->accept(start, pos + 1);
    } else if (declaration && c == CharT('!') && next == CharT('>')) {
      // Tested before names, or the "!" would be read as a word of the declaration.
      return this->accept(start, pos + 2);
    } else if (declaration && c == CharT('-') && next == CharT('-')) {
      // A comment inside a declaration runs to the next "--".
      const std::size_t close = find(text, pos + 2, end, "--");
      if (close == end) break;
      // Skipping the whole comment keeps a ">" inside it from ending the declaration, as in "<!A
      // --x>y-- B>".
      pos = close + 2;
    } else if (ident.match(text, pos, end, flags)) {
      html_attribute attribute{ident.interval, {}};
      pos = ident.interval.end;
      // Looks past white space for "=" with a second position, so that pos stays right after the
      // name when no "=" follows.
      std::size_t q = pos;
      while (is_space(at(text, q, end))) ++q;
      if (at(text, q, end) == CharT('=')) {
        ++q;
        while (is_space(at(text, q, end))) ++q;
        // An unterminated quoted value leaves the attribute without one.
        if (value.match(text, q, end, flags)) {
          attribute.value = value.content;
          q = value.interval.end;
        }
        // After a failed value this is the position of its quote, and scanning goes on from there:
        // <a b="c> still ends at its ">", with the attributes b and "c.
        pos = q;
      }
      attributes.push_back(attribute);
    } else {
      // Reached for a stray "=", or for "/>" outside a start tag; the step forward keeps the loop
      // from standing still.
      ++pos;  // a unit that starts no name
    }
  }
  if (remember) {
    if (dead.size() < end) dead.resize(end);
    for (const std::size_t p : visited_) dead[p] = true;
  }
  return this->fail();
}

template <class CharT>
void basic_html_declaration_condition_start<CharT>::invalidate() {
  keyword.invalidate();
  basic_parser<CharT>::invalidate();
}

template <class CharT>
bool basic_html_declaration_condition_start<CharT>::match(const CharT* text, std::size_t start,
                                                          std::size_t end, match_flags) {
  if (!looking_at(text, start, end, "<![")) return this->fail();
  std::size_t pos = start + 3;
  while (is_space(at(text, pos, end))) ++pos;
  // last stays one past the last unit that is not white space, which trims the keyword's tail but
  // keeps spaces inside it. "<![ CDATA [" gives the keyword 4 to 9 and a match ending at 11.
  std::size_t first = pos, last = pos;
  for (;; ++pos) {
    const CharT c = at(text, pos, end);
    if (c == CharT(0)) return this->fail();
    if (c == CharT('[')) break;
    if (!is_space(c)) last = pos + 1;
  }
  keyword = {first, last > first ? last : first};
  return this->accept(start, pos + 1);
}

template <class CharT>
bool basic_html_declaration_condition_end<CharT>::match(const CharT* text, std::size_t start,
                                                        std::size_t end, match_flags) {
  if (!looking_at(text, start, end, "]]>")) return this->fail();
  return this->accept(start, start + 3);
}

template <class CharT>
void basic_mime_type<CharT>::invalidate() {
  type.invalidate();
  subtype.invalidate();
  charset.invalidate();
  basic_parser<CharT>::invalidate();
}

template <class CharT>
bool basic_mime_type<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                   match_flags) {
  auto stops = [](CharT c) {
    return c == CharT(0) || is_space(c) || c == CharT('/') || c == CharT(';');
  };
  std::size_t pos = start;
  while (!stops(at(text, pos, end))) ++pos;
  if (pos == start || at(text, pos, end) != CharT('/')) return this->fail();
  // Held back until the subtype is read, so that the two ranges are set together.
  const match_interval type_range{start, pos};
  const std::size_t sub = ++pos;
  while (!stops(at(text, pos, end))) ++pos;
  if (pos == sub) return this->fail();
  type = type_range;
  subtype = {sub, pos};
  // Clears a charset left by an earlier match, since the parameter may be absent this time.
  charset.invalidate();
  // Moves past the subtype only when a charset is read in full; with another parameter or an
  // unclosed quote the match still succeeds and ends at the subtype.
  std::size_t match_end = pos;
  if (at(text, pos, end) == CharT(';')) {
    ++pos;
    while (is_space(at(text, pos, end))) ++pos;
    if (looking_at(text, pos, end, "charset=", true)) {
      // 8 is the length of "charset=". In "text/html; charset=utf-8" the value starts at 19 and
      // ends at 24, where the match ends too.
      pos += 8;
      const CharT quote = at(text, pos, end);
      if (is_quote(quote)) {
        for (std::size_t q = pos + 1; q < end && text[q] != CharT(0); ++q) {
          if (text[q] == quote) {
            charset = {pos + 1, q};
            match_end = q + 1;
            break;
          }
        }
      } else {
        std::size_t q = pos;
        while (at(text, q, end) != CharT(0) && !is_space(text[q])) ++q;
        charset = {pos, q};
        match_end = q;
      }
    }
  }
  return this->accept(start, match_end);
}

template <class CharT>
bool basic_css_cdo<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                 match_flags) {
  if (!looking_at(text, start, end, "<!--")) return this->fail();
  return this->accept(start, start + 4);
}

template <class CharT>
bool basic_css_cdc<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                 match_flags) {
  if (!looking_at(text, start, end, "-->")) return this->fail();
  return this->accept(start, start + 3);
}

template <class CharT>
bool basic_css_comment<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                     match_flags) {
  if (!looking_at(text, start, end, "/*")) return this->fail();
  const std::size_t close = find(text, start + 2, end, "*/");
  if (close == end) return this->fail();
  this->content = {start + 2, close};
  return this->accept(start, close + 2);
}

template <class CharT>
bool basic_css_string<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                    match_flags) {
  if (!is_quote(at(text, start, end))) return this->fail();
  const std::size_t close = find_css_string_end(text, start, end);
  if (close == end) return this->fail();
  // Backslashes stay in the content: this is a range of the source, not a decoded string.
  this->content = {start + 1, close};
  return this->accept(start, close + 1);
}

template <class CharT>
bool basic_css_uri<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                 match_flags) {
  if (!looking_at(text, start, end, "url(", true)) return this->fail();
  std::size_t pos = start + 4;
  while (is_space(at(text, pos, end))) ++pos;
  // A quoted value may hold ")", so its end is found by the quote, and then only white space may
  // come before the closing parenthesis.
  if (is_quote(at(text, pos, end))) {
    const std::size_t close = find_css_string_end(text, pos, end);
    if (close == end) return this->fail();
    std::size_t after = close + 1;
    while (is_space(at(text, after, end))) ++after;
    if (at(text, after, end) != CharT(')')) return this->fail();
    this->content = {pos + 1, close};
    return this->accept(start, after + 1);
  }
  // last trims white space before ")": "url( a.png )" gives content 5 to 10 and ends at 12.
  // Backslashes have no special meaning in this form.
  std::size_t last = pos;
  for (std::size_t q = pos;; ++q) {
    const CharT c = at(text, q, end);
    if (c == CharT(0)) return this->fail();
    if (c == CharT(')')) {
      this->content = {pos, last};
      return this->accept(start, q + 1);
    }
    if (!is_space(c)) last = q + 1;
  }
}

template <class CharT>
bool basic_css_import<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                    match_flags) {
  if (!looking_at(text, start, end, "@import", true)) return this->fail();
  // 7 is the length of "@import"; white space before the quote is optional.
  std::size_t pos = start + 7;
  while (is_space(at(text, pos, end))) ++pos;
  if (!is_quote(at(text, pos, end))) return this->fail();
  const std::size_t close = find_css_string_end(text, pos, end);
  if (close == end) return this->fail();
  this->content = {pos + 1, close};
  // The match stops at the closing quote; whatever ends the rule is left to the caller.
  return this->accept(start, close + 1);
}

// The member definitions are visible only here, so these instantiations are what other files link
// against. A new parser, or another character type, needs its own line here and a matching extern
// template in the header.
template class basic_html_ident<char16_t>;
template class basic_html_value<char16_t>;
template class basic_html_tag<char16_t>;
template class basic_html_declaration_condition_start<char16_t>;
template class basic_html_declaration_condition_end<char16_t>;
template class basic_mime_type<char16_t>;
template class basic_css_cdo<char16_t>;
template class basic_css_cdc<char16_t>;
template class basic_css_comment<char16_t>;
template class basic_css_string<char16_t>;
template class basic_css_uri<char16_t>;
template class basic_css_import<char16_t>;

}  // namespace vantil::parser
