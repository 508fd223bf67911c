// Character tests on UTF-16 code units that answer for the Slovene and Croatian
// letters themselves, whatever C locale is in force, and keep the hyphen family out
// of every class; other characters go to the C library's wide classification.
// Each answers 1 or 0.
#pragma once

#include <cstdint>
#include <locale>

namespace vantil {

int sl_islower(std::uint32_t c);
int sl_isupper(std::uint32_t c);
int sl_iscntrl(std::uint32_t c);     // line ends are not control characters, the soft hyphen is
int sl_isalphabet(std::uint32_t c);  // A-Z, a-z and the 34 Slovene/Croatian letters only
int sl_isalpha(std::uint32_t c);
int sl_isword(std::uint32_t c);
int sl_isdigit(std::uint32_t c);  // "0" to "9" only
// Punctuation and symbols as Slovene typography uses them, whatever the C locale: ASCII
// punctuation, the Latin-1 signs (« » ¡ § ...), the general punctuation („ “ – … ‰),
// the currency signs (€) and the arrows and mathematical operators.
int sl_ispunct(std::uint32_t c);
// ASCII blanks, U+00A0 and the typographic spaces (U+2000 to U+200B, U+202F, U+205F, U+3000).
int sl_isspace(std::uint32_t c);

}  // namespace vantil

namespace std {

// The standard library has no ctype facet for UTF-16 code units; this one asks the wide
// facet of the global locale in force when it was made.
template <>
class ctype<char16_t> : public locale::facet, public ctype_base {
 public:
  using char_type = char16_t;

  ctype();

  bool is(mask m, char16_t c) const { return wide_->is(m, static_cast<wchar_t>(c)); }
  const char16_t* is(const char16_t* low, const char16_t* high, mask* masks) const;
  char16_t tolower(char16_t c) const {
    return static_cast<char16_t>(wide_->tolower(static_cast<wchar_t>(c)));
  }
  const char16_t* tolower(char16_t* low, const char16_t* high) const;
  char16_t toupper(char16_t c) const {
    return static_cast<char16_t>(wide_->toupper(static_cast<wchar_t>(c)));
  }
  const char16_t* toupper(char16_t* low, const char16_t* high) const;

  static locale::id id;

 protected:
  ~ctype() override;

 private:
  locale wide_locale_;  // keeps the wide facet alive
  const ctype<wchar_t>* wide_;
};

}  // namespace std
