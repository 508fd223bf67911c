#pragma once
// Host names and IP addresses. Digits, separators and label characters are parts, so the same
// parsers work on plain ASCII and on entity-encoded text. Char only (defined in host.cpp).

#include <array>
#include <cstddef>
#include <cstdint>
#include <locale>
#include <memory>

#include "vantil/parser/parser.hpp"

namespace vantil::parser {

// One DNS label character: ASCII letter, digit or hyphen-minus; with international, also any
// byte below 0x80 the locale classifies as a letter or digit.
template <class CharT>
class basic_dns_domain_char : public basic_parser<CharT> {
 public:
  explicit basic_dns_domain_char(bool international_ = false,
                                 const std::locale& loc = std::locale());
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  // After a match: false when the character was a hyphen (labels neither start nor end in one).
  bool not_hyphen = false;
  bool international;

 protected:
  const std::ctype<CharT>* ctype_;
};

// Labels joined by separators, at most 127 labels. With absolute set a dot after the last
// label belongs to the name.
template <class CharT>
class basic_dns_name : public basic_parser<CharT> {
 public:
  basic_dns_name(int absolute_, std::shared_ptr<basic_dns_domain_char<CharT>> domain_char_,
                 part<CharT> separator_, const std::locale& loc = std::locale());
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  static constexpr std::size_t max_labels = 127;

  bool absolute;
  std::shared_ptr<basic_dns_domain_char<CharT>> domain_char;
  part<CharT> separator;
};

// Dotted decimal IPv4; value holds the first component in its most significant byte.
template <class CharT>
class basic_ipv4_address : public basic_parser<CharT> {
 public:
  basic_ipv4_address(std::array<part<CharT>, 10> digits_, part<CharT> separator_,
                     const std::locale& loc = std::locale());
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  std::array<match_interval, 4> components;
  std::uint32_t value = 0;
  std::array<part<CharT>, 10> digits;
  part<CharT> separator;
};

// Colon-separated hexadecimal IPv6 with one double-colon compression and an optional scope id.
// Groups elided by the double colon get the value 0 and the empty interval at the second colon.
template <class CharT>
class basic_ipv6_address : public basic_parser<CharT> {
 public:
  // digits: 0 to 9, then a to f. scope_separator and scope_id may be empty.
  basic_ipv6_address(std::array<part<CharT>, 16> digits_, part<CharT> separator_,
                     part<CharT> scope_separator_, part<CharT> scope_id_,
                     const std::locale& loc = std::locale());
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  std::array<match_interval, 8> groups;
  std::array<std::uint16_t, 8> value{};
  part<CharT> scope_id;
  std::array<part<CharT>, 16> digits;
  part<CharT> separator;
  part<CharT> scope_separator;
};

extern template class basic_dns_domain_char<char>;
extern template class basic_dns_name<char>;
extern template class basic_ipv4_address<char>;
extern template class basic_ipv6_address<char>;

}  // namespace vantil::parser
