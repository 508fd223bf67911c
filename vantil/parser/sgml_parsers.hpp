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
  explicit sgml_dns_domain_char(bool international_ = false, const std::locale& loc = std::locale());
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
