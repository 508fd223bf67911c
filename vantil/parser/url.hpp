#pragma once
// Absolute URLs (http, https, ftp, mailto, file) and e-mail addresses. After a match the
// components are read from the parts: the scheme and host parts that took part have valid
// intervals, all others are invalid. Char only (defined in url.cpp).

#include <cstddef>
#include <locale>
#include <memory>

#include "vantil/parser/basic.hpp"
#include "vantil/parser/parser.hpp"
#include "vantil/parser/url_chars.hpp"

namespace vantil::parser {

// One character of a URL's user name, password or path: a letter or digit (a byte below 0x80
// the locale classifies so) or one of the kind's punctuation:
//   user name  ! $ % & ' * + , - . ; = _ ~
//   password   the user-name set and ( ) :
//   path       ! # $ % & ' ( ) * + , - . / : ; = ? @ _ ~
template <class CharT, url_char_kind Kind>
class basic_url_char : public basic_parser<CharT> {
 public:
  explicit basic_url_char(const std::locale& loc = std::locale());
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

 protected:
  const std::ctype<CharT>* ctype_;
};

template <class CharT>
using basic_url_username_char = basic_url_char<CharT, url_char_kind::username>;
template <class CharT>
using basic_url_password_char = basic_url_char<CharT, url_char_kind::password>;
template <class CharT>
using basic_url_path_char = basic_url_char<CharT, url_char_kind::path>;

// Path with optional "?" query and "#" fragment; query and fragment may be empty.
template <class CharT>
class basic_url_path : public basic_parser<CharT> {
 public:
  basic_url_path(part<CharT> path_char_, part<CharT> query_start_, part<CharT> fragment_start_,
                 const std::locale& loc = std::locale());
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  match_interval path, query, fragment;
  part<CharT> path_char;
  part<CharT> query_start;
  part<CharT> fragment_start;

 private:
  // Takes path characters from pos; returns where they end.
  std::size_t take_chars(const CharT* text, std::size_t pos, std::size_t end, match_flags flags,
                         bool stop_at_fragment);
};

template <class CharT>
class basic_url : public basic_parser<CharT> {
 public:
  basic_url(part<CharT> http_scheme_, part<CharT> ftp_scheme_, part<CharT> mailto_scheme_,
            part<CharT> file_scheme_, part<CharT> colon_, part<CharT> slash_, part<CharT> username_,
            part<CharT> password_, part<CharT> at_, part<CharT> left_bracket_,
            part<CharT> right_bracket_, part<CharT> ipv4_address_, part<CharT> ipv6_address_,
            part<CharT> dns_name_, std::shared_ptr<basic_integer<CharT>> port_,
            std::shared_ptr<basic_url_path<CharT>> path_, const std::locale& loc = std::locale());
  // Invalidates the component parts (not the punctuation) and the URL.
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  part<CharT> http_scheme, ftp_scheme, mailto_scheme, file_scheme;
  part<CharT> username, password;
  part<CharT> ipv4_address, ipv6_address, dns_name;
  std::shared_ptr<basic_integer<CharT>> port;
  std::shared_ptr<basic_url_path<CharT>> path;
  part<CharT> colon, slash, at, left_bracket, right_bracket;

 private:
  bool match_scheme(const CharT* text, std::size_t& pos, std::size_t end, match_flags flags);
  void match_user_info(const CharT* text, std::size_t& pos, std::size_t end, match_flags flags);
  bool match_host(const CharT* text, std::size_t& pos, std::size_t end, match_flags flags);
};

template <class CharT>
class basic_email_address : public basic_parser<CharT> {
 public:
  basic_email_address(part<CharT> local_part_, part<CharT> ipv4_address_, part<CharT> ipv6_address_,
                      part<CharT> dns_name_, part<CharT> at_, part<CharT> left_bracket_,
                      part<CharT> right_bracket_, const std::locale& loc = std::locale());
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  part<CharT> local_part;
  part<CharT> ipv4_address, ipv6_address, dns_name;
  part<CharT> at, left_bracket, right_bracket;
};

extern template class basic_url_char<char, url_char_kind::username>;
extern template class basic_url_char<char, url_char_kind::password>;
extern template class basic_url_char<char, url_char_kind::path>;
extern template class basic_url_path<char>;
extern template class basic_url<char>;
extern template class basic_email_address<char>;

}  // namespace vantil::parser
