#pragma once
// Parsers over entity-encoded text: they read one character at a time, a whole reference
// ("&ccaron;", "&#x2460;") or a single byte, and compare or classify its code points through
// the locale's ctype<wchar_t>. A match always covers whole references.
//
// A character whose reference decodes to no code point at all ("&#0;") belongs to no class
// and equals no member of a set.

#include <array>
#include <cstddef>
#include <cstdint>
#include <locale>
#include <string>

#include "vantil/parser/basic.hpp"
#include "vantil/parser/host.hpp"
#include "vantil/parser/parser.hpp"
#include "vantil/parser/url.hpp"
#include "vantil/sgml.hpp"

namespace vantil::parser {

// The characters standing for each decimal digit, as entity text: the ASCII digit, then its
// circled, parenthesised, dingbat and full-width forms.
inline constexpr const char* sgml_digit_forms[10] = {
    "0&#x24ea;&#xff10;",
    "1&#x2460;&#x2474;&#x2776;&#x2780;&#x278a;&#xff11;",
    "2&#x2461;&#x2475;&#x2777;&#x2781;&#x278b;&#xff12;",
    "3&#x2462;&#x2476;&#x2778;&#x2782;&#x278c;&#xff13;",
    "4&#x2463;&#x2477;&#x2779;&#x2783;&#x278d;&#xff14;",
    "5&#x2464;&#x2478;&#x277a;&#x2784;&#x278e;&#xff15;",
    "6&#x2465;&#x2479;&#x277b;&#x2785;&#x278f;&#xff16;",
    "7&#x2466;&#x247a;&#x277c;&#x2786;&#x2790;&#xff17;",
    "8&#x2467;&#x247b;&#x277d;&#x2787;&#x2791;&#xff18;",
    "9&#x2468;&#x247c;&#x277e;&#x2788;&#x2792;&#xff19;"};

// The characters of each Roman digit I, V, X, L, C, D, M, 5000 and 10000, as entity text:
// both cases, then the Roman numeral signs.
inline constexpr const char* sgml_roman_digit_forms[9] = {
    "Ii&#x2160;&#x2170;",         "Vv&#x2164;&#x2174;", "Xx&#x2169;&#x2179;",
    "Ll&#x216c;&#x217c;",         "Cc&#x216d;&#x217d;", "Dd&#x216e;&#x217e;",
    "Mm&#x216f;&#x217f;&#x2180;", "&#x2181;",           "&#x2182;"};

// One character equal to a given one (its entity text, e.g. "&minus;" or "-").
class sgml_cp : public basic_parser<char> {
 public:
  explicit sgml_cp(const char* character, const std::locale& loc = std::locale());
  bool match(const char* text, std::size_t start, std::size_t end, match_flags flags) override;

  std::wstring cp;
  bool invert = false;

 private:
  const std::ctype<wchar_t>* wctype_;
};

// One character out of a set; hit is the member's index in code points.
class sgml_cp_set : public basic_set<char> {
 public:
  explicit sgml_cp_set(const char* members, const std::locale& loc = std::locale());
  bool match(const char* text, std::size_t start, std::size_t end, match_flags flags) override;

  std::wstring members;

 private:
  const std::ctype<wchar_t>* wctype_;
  std::wstring lower_members_;
};

// A literal given as entity text; it matches the same characters however they are written.
class sgml_string : public basic_parser<char> {
 public:
  explicit sgml_string(const char* literal, std::size_t count = no_hit,
                       const std::locale& loc = std::locale());
  bool match(const char* text, std::size_t start, std::size_t end, match_flags flags) override;

  std::wstring literal;

 private:
  const std::ctype<wchar_t>* wctype_;
};

// U+00A0 or a space per the locale; line feed and carriage return only with match_multiline.
class sgml_space_cp : public basic_space_cu<char> {
 public:
  explicit sgml_space_cp(const std::locale& loc = std::locale());
  bool match(const char* text, std::size_t start, std::size_t end, match_flags flags) override;

 private:
  const std::ctype<wchar_t>* wctype_;
};

class sgml_punct_cp : public basic_punct_cu<char> {
 public:
  explicit sgml_punct_cp(const std::locale& loc = std::locale());
  bool match(const char* text, std::size_t start, std::size_t end, match_flags flags) override;

 private:
  const std::ctype<wchar_t>* wctype_;
};

class sgml_space_or_punct_cp : public basic_space_or_punct_cu<char> {
 public:
  explicit sgml_space_or_punct_cp(const std::locale& loc = std::locale());
  bool match(const char* text, std::size_t start, std::size_t end, match_flags flags) override;

 private:
  const std::ctype<wchar_t>* wctype_;
};

// "-", ":", "_" or a letter or digit per the locale.
class sgml_ipv6_scope_id_char : public basic_parser<char> {
 public:
  explicit sgml_ipv6_scope_id_char(const std::locale& loc = std::locale());
  bool match(const char* text, std::size_t start, std::size_t end, match_flags flags) override;

 private:
  const std::ctype<wchar_t>* wctype_;
};

// ASCII letter, digit or hyphen; with international, any letter or digit per the locale.
class sgml_dns_domain_char : public basic_dns_domain_char<char> {
 public:
  explicit sgml_dns_domain_char(bool international_ = false,
                                const std::locale& loc = std::locale());
  bool match(const char* text, std::size_t start, std::size_t end, match_flags flags) override;

 private:
  const std::ctype<wchar_t>* wctype_;
};

// The URL character classes over whole characters: letters and digits beyond ASCII count
// when the locale says so.
template <url_char_kind Kind>
class sgml_url_char : public basic_url_char<char, Kind> {
 public:
  explicit sgml_url_char(const std::locale& loc = std::locale());
  bool match(const char* text, std::size_t start, std::size_t end, match_flags flags) override;

 private:
  const std::ctype<wchar_t>* wctype_;
};

using sgml_url_username_char = sgml_url_char<url_char_kind::username>;
using sgml_url_password_char = sgml_url_char<url_char_kind::password>;
using sgml_url_path_char = sgml_url_char<url_char_kind::path>;

extern template class sgml_url_char<url_char_kind::username>;
extern template class sgml_url_char<url_char_kind::password>;
extern template class sgml_url_char<url_char_kind::path>;

}  // namespace vantil::parser
