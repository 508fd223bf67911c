/*
 * Matches characters, sets, literals and character classes in text where a character may be
 * written as a reference. The match methods decode one character at a time into at most two code
 * points, test those, and accept up to where the decoder stopped, which keeps an interval from
 * ending inside a reference. Patterns are decoded once, in the constructors, so matching compares
 * code points and never spellings. Classification and case folding go through a ctype facet that
 * belongs to the parser's own locale.
 */
#include "vantil/parser/sgml_parsers.hpp"

#include <cstring>
#include <string_view>

#include "vantil/parser/url_chars.hpp"
#include "vantil/sgml.hpp"

namespace vantil::parser {
namespace {

// One decoded character: at most two code points (no entity has more).
struct character {
  // Zero-filled, so cp[0] can be read even when the character has no code point.
  std::array<std::uint32_t, 2> cp{};
  std::size_t size = 0;
  std::size_t next = 0;

  // The size test keeps "a" with a combining caron from passing as a plain "a".
  bool single(std::uint32_t c) const { return size == 1 && cp[0] == c; }
  // True when the character has code points and pred holds for each.
  template <class Pred>
  bool every(Pred pred) const {
    // Without this an empty character would satisfy any predicate; "&#0;" is to belong to no
    // class.
    if (size == 0) return false;
    for (std::size_t i = 0; i < size; ++i)
      if (!pred(cp[i])) return false;
    return true;
  }
};

// Copies the code points out because p may point into scratch, which ends with this call. The size
// is tested before p is read, so nothing past the second code point is touched. "&acaron;" gives
// 0x61 and 0x30C with next 8; "&#0;" gives size 0 with next 4.
character decode(const char* text, std::size_t pos, std::size_t end) {
  character c;
  std::array<std::uint32_t, 2> scratch;
  const std::uint32_t* p = sgml_char_code_points(text, pos, end, c.next, scratch);
  while (c.size < c.cp.size() && p[c.size] != 0) {
    c.cp[c.size] = p[c.size];
    ++c.size;
  }
  return c;
}

// The facet lives as long as some locale holds it. Callers therefore pass the parser's own locale
// member, which the base class has already set up, and not the constructor's argument.
const std::ctype<wchar_t>* wide_ctype(const std::locale& loc) {
  return &std::use_facet<std::ctype<wchar_t>>(loc);
}

// Both sides of a comparison must be folded with the same flags, or be folded beforehand as in
// sgml_cp_set.
std::uint32_t fold(const std::ctype<wchar_t>& ctype, std::uint32_t c, match_flags flags) {
  if ((flags & match_case_insensitive) == 0) return c;
  return static_cast<std::uint32_t>(ctype.tolower(static_cast<wchar_t>(c)));
}

// With several bits in m, one of them is enough for a true result; the space-or-punctuation class
// relies on this.
bool is(const std::ctype<wchar_t>& ctype, std::ctype_base::mask m, std::uint32_t c) {
  return ctype.is(m, static_cast<wchar_t>(c));
}

// Space test shared by the space classes: a line break is white space only with match_multiline.
template <class Pred>
bool space_like(const character& c, match_flags flags, Pred pred) {
  // Looks at the decoded value, so "&#10;" is held back just like a raw line feed. An inverted
  // space parser accepts such a line break.
  if ((flags & match_multiline) == 0 && c.size > 0 && (c.cp[0] == '\n' || c.cp[0] == '\r'))
    return false;
  return c.every(pred);
}

}  // namespace

// sgml_cp

sgml_cp::sgml_cp(const char* character, const std::locale& loc)
    : basic_parser<char>(loc), wctype_(wide_ctype(this->locale)) {
  // Takes just the first character of the text. For null or empty text cp stays empty.
  if (character != nullptr && *character != '\0') {
    const auto c = decode(character, 0, std::strlen(character));
    for (std::size_t i = 0; i < c.size; ++i) cp += static_cast<wchar_t>(c.cp[i]);
  }
}

bool sgml_cp::match(const char* text, std::size_t start, std::size_t end, match_flags flags) {
  // Comes before the inversion, so an inverted parser fails at the end of the text as well.
  if (!has_unit(text, start, end)) return fail();
  const auto c = decode(text, start, end);
  bool equal = c.size == cp.size();
  for (std::size_t i = 0; equal && i < c.size; ++i)
    equal =
        fold(*wctype_, c.cp[i], flags) == fold(*wctype_, static_cast<std::uint32_t>(cp[i]), flags);
  // Equality and invert must differ for a match: a plain parser needs equal true, an inverted one
  // needs it false.
  if (equal == invert) return fail();
  return accept(start, c.next);
}

// sgml_cp_set

sgml_cp_set::sgml_cp_set(const char* m, const std::locale& loc)
    : basic_set<char>(false, loc), members(sgml_to_wstring(m)), wctype_(wide_ctype(this->locale)) {
  // Folding goes code point by code point, so both strings have the same length and an index found
  // in one is valid in the other. The copy is made once, so members must not change after
  // construction.
  lower_members_ = members;
  for (auto& c : lower_members_) c = wctype_->tolower(c);
}

bool sgml_cp_set::match(const char* text, std::size_t start, std::size_t end, match_flags flags) {
  if (!has_unit(text, start, end)) return fail();
  const auto c = decode(text, start, end);
  const bool icase = (flags & match_case_insensitive) != 0;
  const std::wstring& set = icase ? lower_members_ : members;
  std::size_t found = no_hit;
  // The first index where the whole character occurs as a run of members.
  for (std::size_t d = 0; c.size > 0 && d + c.size <= set.size() && found == no_hit; ++d) {
    bool equal = true;
    // The set side was folded in advance when icase holds; without the flag, fold returns the
    // text's code point as it is. In the set "x&acaron;" the character "&acaron;" fails at d = 0
    // and is found at d = 1.
    for (std::size_t i = 0; equal && i < c.size; ++i)
      equal = static_cast<std::uint32_t>(set[d + i]) == fold(*wctype_, c.cp[i], flags);
    if (equal) found = d;
  }
  if ((found != no_hit) == invert) return fail();
  // An inverted set succeeds when nothing was found, so hit is then no_hit.
  hit = found;
  return accept(start, c.next);
}

// sgml_string

sgml_string::sgml_string(const char* l, std::size_t count, const std::locale& loc)
    : basic_parser<char>(loc),
      literal(sgml_to_wstring(l, count)),
      wctype_(wide_ctype(this->locale)) {}

// k counts code points of the literal while pos moves by whole characters of the text. For the
// literal "%25" on "&percnt;25x", the reference takes k to 1 and pos to 8, and the two digits take
// pos to 10. An empty literal skips the loop and matches the empty range at start.
bool sgml_string::match(const char* text, std::size_t start, std::size_t end, match_flags flags) {
  std::size_t pos = start;
  std::size_t k = 0;
  while (k < literal.size()) {
    if (!has_unit(text, pos, end)) return fail();
    const auto c = decode(text, pos, end);
    for (std::size_t i = 0; i < c.size; ++i, ++k) {
      // The literal may not end inside a character.
      if (k == literal.size() || fold(*wctype_, c.cp[i], flags) !=
                                     fold(*wctype_, static_cast<std::uint32_t>(literal[k]), flags))
        return fail();
    }
    pos = c.next;
  }
  return accept(start, pos);
}

// white space and punctuation

sgml_space_cp::sgml_space_cp(const std::locale& loc)
    : basic_space_cu<char>(false, loc), wctype_(wide_ctype(this->locale)) {}

bool sgml_space_cp::match(const char* text, std::size_t start, std::size_t end, match_flags flags) {
  if (!has_unit(text, start, end)) return fail();
  const auto c = decode(text, start, end);
  const auto& ct = *wctype_;
  // U+00A0 is named explicitly, so the result does not depend on the locale counting it as a
  // space.
  const bool space = space_like(
      c, flags, [&ct](std::uint32_t v) { return v == 0xA0 || is(ct, std::ctype_base::space, v); });
  if (space == invert) return fail();
  return accept(start, c.next);
}

sgml_punct_cp::sgml_punct_cp(const std::locale& loc)
    : basic_punct_cu<char>(false, loc), wctype_(wide_ctype(this->locale)) {}

bool sgml_punct_cp::match(const char* text, std::size_t start, std::size_t end, match_flags) {
  if (!has_unit(text, start, end)) return fail();
  const auto c = decode(text, start, end);
  const auto& ct = *wctype_;
  const bool punct = c.every([&ct](std::uint32_t v) { return is(ct, std::ctype_base::punct, v); });
  if (punct == invert) return fail();
  return accept(start, c.next);
}

sgml_space_or_punct_cp::sgml_space_or_punct_cp(const std::locale& loc)
    : basic_space_or_punct_cu<char>(false, loc), wctype_(wide_ctype(this->locale)) {}

bool sgml_space_or_punct_cp::match(const char* text, std::size_t start, std::size_t end,
                                   match_flags flags) {
  if (!has_unit(text, start, end)) return fail();
  const auto c = decode(text, start, end);
  const auto& ct = *wctype_;
  // The line break rule applies to the joint class too: a line feed without match_multiline fails
  // before the mask is looked at.
  const bool result = space_like(c, flags, [&ct](std::uint32_t v) {
    return v == 0xA0 || is(ct, std::ctype_base::space | std::ctype_base::punct, v);
  });
  if (result == invert) return fail();
  return accept(start, c.next);
}

// host and URL characters

sgml_ipv6_scope_id_char::sgml_ipv6_scope_id_char(const std::locale& loc)
    : basic_parser<char>(loc), wctype_(wide_ctype(this->locale)) {}

bool sgml_ipv6_scope_id_char::match(const char* text, std::size_t start, std::size_t end,
                                    match_flags) {
  if (!has_unit(text, start, end)) return fail();
  const auto c = decode(text, start, end);
  const auto& ct = *wctype_;
  if (!c.single('-') && !c.single(':') && !c.single('_') &&
      !c.every([&ct](std::uint32_t v) { return is(ct, std::ctype_base::alnum, v); }))
    return fail();
  return accept(start, c.next);
}

sgml_dns_domain_char::sgml_dns_domain_char(bool international_, const std::locale& loc)
    : basic_dns_domain_char<char>(international_, loc), wctype_(wide_ctype(this->locale)) {}

bool sgml_dns_domain_char::match(const char* text, std::size_t start, std::size_t end,
                                 match_flags) {
  if (!has_unit(text, start, end)) return fail();
  const auto c = decode(text, start, end);
  const auto& ct = *wctype_;
  const std::uint32_t v = c.cp[0];
  // The ASCII ranges are spelled out so that without international the answer does not vary with
  // the locale. "&#x41;" passes here as "A".
  if (c.size == 1 && ((v >= '0' && v <= '9') || (v >= 'a' && v <= 'z') || (v >= 'A' && v <= 'Z'))) {
    not_hyphen = true;
  } else if (c.single('-')) {
    not_hyphen = false;
  } else if (international &&
             c.every([&ct](std::uint32_t x) { return is(ct, std::ctype_base::alnum, x); })) {
    not_hyphen = true;
  } else {
    return fail();
  }
  return accept(start, c.next);
}

template <url_char_kind Kind>
sgml_url_char<Kind>::sgml_url_char(const std::locale& loc)
    : basic_url_char<char, Kind>(loc), wctype_(wide_ctype(this->locale)) {}

template <url_char_kind Kind>
bool sgml_url_char<Kind>::match(const char* text, std::size_t start, std::size_t end, match_flags) {
  if (!this->has_unit(text, start, end)) return this->fail();
  const auto c = decode(text, start, end);
  const std::string_view others = url_char_punctuation(Kind);
  const auto& ct = *wctype_;
  // The bound of 0x80 must hold before the cast: U+0126 cut down to a char would become 0x26, an
  // ampersand, and be found among the punctuation.
  const bool punctuation = c.size == 1 && c.cp[0] < 0x80 && c.cp[0] != 0 &&
                           others.find(static_cast<char>(c.cp[0])) != std::string_view::npos;
  if (!punctuation &&
      !c.every([&ct](std::uint32_t v) { return is(ct, std::ctype_base::alnum, v); }))
    return this->fail();
  return this->accept(start, c.next);
}

// The template's members are defined in this source file and the header declares these
// instantiations extern. A further kind needs a line in both places, or its users will not link.
template class sgml_url_char<url_char_kind::username>;
template class sgml_url_char<url_char_kind::password>;
template class sgml_url_char<url_char_kind::path>;

}  // namespace vantil::parser
