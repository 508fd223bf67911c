/*
 * Classifies UTF-16 units in layers: the case and letter tests settle hyphens and a fixed set of
 * Slovene and Croatian letters first, then ask the C library through c_class. Digits, spaces,
 * punctuation and the alphabet test use fixed ranges and so depend on no locale. The second half
 * is a ctype facet for char16_t that passes each question to the wide facet of a locale copied at
 * its construction.
 */
#include "vantil/sl_ctype.hpp"

#include <cwctype>

namespace vantil {

namespace {

bool is_hyphen(std::uint32_t c) {
  return c == 0x2D || c == 0x2011 || c == 0x2012 || c == 0x2013 || c == 0x2014 || c == 0x2015 ||
         c == 0x2212;
}

// à á è é ê ì í ò ó ô ù ú ć č đ š ž; each capital is its small letter less 0x20 (Latin-1)
// or less 1 (Latin Extended-A).
bool is_extra_small(std::uint32_t c) {
  switch (c) {
    case 0xE0:
    case 0xE1:
    case 0xE8:
    case 0xE9:
    case 0xEA:
    case 0xEC:
    case 0xED:
    case 0xF2:
    case 0xF3:
    case 0xF4:
    case 0xF9:
    case 0xFA:
    case 0x107:
    case 0x10D:
    case 0x111:
    case 0x161:
    case 0x17E:
      return true;
    default:
      return false;
  }
}

bool is_extra_capital(std::uint32_t c) {
  // Maps 0xC0-0xDA onto 0xE0-0xFA, so 0xC8 is looked up as 0xE8. The multiplication sign 0xD7
  // lands on 0xF7, which is not listed, and is refused.
  if (c >= 0xC0 && c <= 0xDA) return is_extra_small(c + 0x20);
  return c == 0x106 || c == 0x10C || c == 0x110 || c == 0x160 || c == 0x17D;
}

bool is_ascii_small(std::uint32_t c) { return c >= 'a' && c <= 'z'; }
bool is_ascii_capital(std::uint32_t c) { return c >= 'A' && c <= 'Z'; }

// The C library's class: the "C" table for ASCII, the current C locale above it.
using wide_test = int (*)(std::wint_t);
bool c_class(std::uint32_t c, bool (*ascii)(std::uint32_t), wide_test wide) {
  // The mask keeps the low 16 bits, so c is to be one UTF-16 unit.
  const std::uint32_t u = c & 0xFFFF;
  return u < 0x80 ? ascii(u) : wide(static_cast<std::wint_t>(u)) != 0;
}

bool ascii_alpha(std::uint32_t c) { return is_ascii_small(c) || is_ascii_capital(c); }
bool ascii_cntrl(std::uint32_t c) { return c < 0x20 || c == 0x7F; }

}  // namespace

int sl_islower(std::uint32_t c) {
  if (is_hyphen(c)) return 0;
  // The fixed letters come first because under the "C" locale iswlower does not know 0x10D; a
  // letter outside the set, such as 0xF6, depends on the locale.
  return is_ascii_small(c) || is_extra_small(c) || c_class(c, is_ascii_small, std::iswlower);
}

int sl_isupper(std::uint32_t c) {
  if (is_hyphen(c)) return 0;
  return is_ascii_capital(c) || is_extra_capital(c) || c_class(c, is_ascii_capital, std::iswupper);
}

int sl_iscntrl(std::uint32_t c) {
  if (c == '\n' || c == '\v' || c == '\r') return 0;
  if (c == 0xAD) return 1;
  return c_class(c, ascii_cntrl, std::iswcntrl);
}

int sl_isalphabet(std::uint32_t c) {
  return ascii_alpha(c) || is_extra_small(c) || is_extra_capital(c);
}

int sl_isalpha(std::uint32_t c) {
  if (sl_isalphabet(c)) return 1;
  if (is_hyphen(c)) return 0;
  return c_class(c, ascii_alpha, std::iswalpha) || c == 0x0F0F || c == 0x0602;
}

int sl_isword(std::uint32_t c) { return sl_isalpha(c); }

int sl_isdigit(std::uint32_t c) { return c >= '0' && c <= '9'; }

int sl_ispunct(std::uint32_t c) {
  if (c < 0x80) return c > 0x20 && c < 0x7F && !ascii_alpha(c) && !sl_isdigit(c);
  // Needed for U+202F, a space that lies inside the range 0x2010-0x205E below.
  if (sl_isspace(c)) return 0;
  return (c >= 0xA1 && c <= 0xBF && c != 0xAA && c != 0xB5 && c != 0xBA) || c == 0xD7 ||
         c == 0xF7 || (c >= 0x2010 && c <= 0x205E) || (c >= 0x20A0 && c <= 0x20CF) ||
         (c >= 0x2190 && c <= 0x22FF) || (c >= 0x3001 && c <= 0x3003);
}

int sl_isspace(std::uint32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace vantil

namespace std {

// std::use_facet finds a facet by this object, so the program needs exactly one definition of it.
locale::id ctype<char16_t>::id;

// A reference count of 0 leaves deletion to the locales that hold the facet. wide_locale_ must be
// declared before wide_, which is taken from it.
ctype<char16_t>::ctype()
    : locale::facet(0), wide_locale_(), wide_(&use_facet<ctype<wchar_t>>(wide_locale_)) {}

ctype<char16_t>::~ctype() = default;

const char16_t* ctype<char16_t>::is(const char16_t* low, const char16_t* high, mask* masks) const {
  // alnum and graph are left out because they are unions of alpha, digit and punct, whose bits are
  // set anyway.
  static constexpr mask classes[] = {space, print, cntrl, upper,  lower,
                                     alpha, digit, punct, xdigit, blank};
  for (; low < high; ++low, ++masks) {
    *masks = 0;
    for (mask m : classes)
      if (is(m, *low)) *masks |= m;
  }
  return high;
}

const char16_t* ctype<char16_t>::tolower(char16_t* low, const char16_t* high) const {
  for (; low < high; ++low) *low = tolower(*low);
  return high;
}

const char16_t* ctype<char16_t>::toupper(char16_t* low, const char16_t* high) const {
  for (; low < high; ++low) *low = toupper(*low);
  return high;
}

}  // namespace std
