/*
 * Recognises URLs and e-mail addresses by running smaller parsers in order over a text range and
 * recording where each one matched. sequence moves the position only when all its parts match, so
 * alternatives can be tried from the same place. basic_url::match settles the scheme first, then
 * reads user information, host, port and path, with shorter routes for mailto and file; the e-mail
 * parser uses the same host helper. Parts keep their intervals between calls, so a successful
 * route must invalidate the components it did not use.
 */
#include "vantil/parser/url.hpp"

#include <initializer_list>
#include <string_view>

namespace vantil::parser {
namespace {

// Matches the parts one after another from pos; on success pos is after the last one.
template <class CharT>
bool sequence(std::initializer_list<basic_parser<CharT>*> parts, const CharT* text,
              std::size_t& pos, std::size_t end, match_flags flags) {
  // Works on a copy, so a failure halfway leaves pos alone. The parts that matched before the
  // failure still hold their intervals, and the callers have to invalidate those that count as
  // components.
  std::size_t p = pos;
  for (auto* part : parts)
    if (!match_at<CharT>(*part, text, p, end, flags)) return false;
  pos = p;
  return true;
}

// The host: "[" IPv4 "]" (when bracketed_ipv4 is set), "[" IPv6 "]" or a DNS name. The host
// parts that did not match are left invalid.
template <class CharT>
bool bracketed_or_dns_host(bool bracketed_ipv4, basic_parser<CharT>& left,
                           basic_parser<CharT>& ipv4, basic_parser<CharT>& ipv6,
                           basic_parser<CharT>& dns, basic_parser<CharT>& right, const CharT* text,
                           std::size_t& pos, std::size_t end, match_flags flags) {
  // Both brackets are part of the sequence, so an address without its "]" is not a host and the
  // next alternative starts again at the "[".
  if (bracketed_ipv4 && sequence<CharT>({&left, &ipv4, &right}, text, pos, end, flags)) {
    ipv6.invalidate();
    dns.invalidate();
    return true;
  }
  // Needed even after a failed try: the address may have matched and only the "]" been missing. It
  // also clears an old result when bracketed_ipv4 is off.
  ipv4.invalidate();
  if (sequence<CharT>({&left, &ipv6, &right}, text, pos, end, flags)) {
    dns.invalidate();
    return true;
  }
  ipv6.invalidate();
  return match_at<CharT>(dns, text, pos, end, flags);
}

}  // namespace

// basic_url_char

template <class CharT, url_char_kind Kind>
basic_url_char<CharT, Kind>::basic_url_char(const std::locale& loc)
    : basic_parser<CharT>(loc), ctype_(&std::use_facet<std::ctype<CharT>>(this->locale)) {}

// Accepts exactly one unit and ignores the flags. ctype_ points to a facet of the base's own
// locale, which keeps that facet alive.
template <class CharT, url_char_kind Kind>
bool basic_url_char<CharT, Kind>::match(const CharT* text, std::size_t start, std::size_t end,
                                        match_flags) {
  if (!this->has_unit(text, start, end)) return this->fail();
  const auto u = static_cast<unsigned char>(text[start]);
  // The range test comes before the locale is asked, so a locale that counts a byte such as 0xE8
  // as a letter cannot let it in. The unsigned copy is needed because a plain char may be negative
  // there.
  if (u >= 0x80 ||
      (!ctype_->is(std::ctype_base::alnum, text[start]) &&
       url_char_punctuation(Kind).find(static_cast<char>(u)) == std::string_view::npos))
    return this->fail();
  return this->accept(start, start + 1);
}

// basic_url_path

template <class CharT>
basic_url_path<CharT>::basic_url_path(part<CharT> path_char_, part<CharT> query_start_,
                                      part<CharT> fragment_start_, const std::locale& loc)
    : basic_parser<CharT>(loc),
      path_char(std::move(path_char_)),
      query_start(std::move(query_start_)),
      fragment_start(std::move(fragment_start_)) {}

// Clears the three component intervals along with the parser's own; the character and delimiter
// parts are left as they are.
template <class CharT>
void basic_url_path<CharT>::invalidate() {
  path.invalidate();
  query.invalidate();
  fragment.invalidate();
  basic_parser<CharT>::invalidate();
}

// Returns pos unchanged when no character fits, which gives an empty query or fragment.
template <class CharT>
std::size_t basic_url_path<CharT>::take_chars(const CharT* text, std::size_t pos, std::size_t end,
                                              match_flags flags, bool stop_at_fragment) {
  std::size_t next;
  while (this->has_unit(text, pos, end)) {
    // "#" is itself a path character, so a query must look for it before path_char takes it. In a
    // fragment it is an ordinary character and stop_at_fragment is false.
    if (stop_at_fragment && fragment_start->match(text, pos, end, flags)) break;
    if (!step<CharT>(*path_char, text, pos, end, flags, next)) break;
    pos = next;
  }
  return pos;
}

// Tests for "?" and "#" ahead of path_char at each position, because path_char would accept both.
// For "/a?b=1#c" at 0 the path is {0, 2}, the query {3, 6} and the fragment {7, 8}: the delimiters
// belong to none of them. A later "?" inside the query is an ordinary character.
template <class CharT>
bool basic_url_path<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                  match_flags flags) {
  // The object is reused, and the returns below set only the components they found, so old
  // intervals must go first.
  path.invalidate();
  query.invalidate();
  fragment.invalidate();
  std::size_t p = start;
  while (this->has_unit(text, p, end)) {
    std::size_t after = p;
    if (match_at<CharT>(*query_start, text, after, end, flags)) {
      path = {start, p};
      const std::size_t query_end = take_chars(text, after, end, flags, true);
      query = {after, query_end};
      std::size_t fragment_begin = query_end;
      if (match_at<CharT>(*fragment_start, text, fragment_begin, end, flags)) {
        fragment = {fragment_begin, take_chars(text, fragment_begin, end, flags, false)};
        return this->accept(start, fragment.end);
      }
      return this->accept(start, query_end);
    }
    // Reuses after, which relies on a failed match_at leaving its position where it was.
    if (match_at<CharT>(*fragment_start, text, after, end, flags)) {
      path = {start, p};
      fragment = {after, take_chars(text, after, end, flags, false)};
      return this->accept(start, fragment.end);
    }
    std::size_t next;
    if (!step<CharT>(*path_char, text, p, end, flags, next)) break;
    p = next;
  }
  // Reached only without a delimiter. Text that begins with "?" or "#" has already been accepted
  // above with an empty path.
  if (p == start) return this->fail();
  path = {start, p};
  return this->accept(start, p);
}

// basic_url

template <class CharT>
basic_url<CharT>::basic_url(part<CharT> http_scheme_, part<CharT> ftp_scheme_,
                            part<CharT> mailto_scheme_, part<CharT> file_scheme_,
                            part<CharT> colon_, part<CharT> slash_, part<CharT> username_,
                            part<CharT> password_, part<CharT> at_, part<CharT> left_bracket_,
                            part<CharT> right_bracket_, part<CharT> ipv4_address_,
                            part<CharT> ipv6_address_, part<CharT> dns_name_,
                            std::shared_ptr<basic_integer<CharT>> port_,
                            std::shared_ptr<basic_url_path<CharT>> path_, const std::locale& loc)
    : basic_parser<CharT>(loc),
      http_scheme(std::move(http_scheme_)),
      ftp_scheme(std::move(ftp_scheme_)),
      mailto_scheme(std::move(mailto_scheme_)),
      file_scheme(std::move(file_scheme_)),
      username(std::move(username_)),
      password(std::move(password_)),
      ipv4_address(std::move(ipv4_address_)),
      ipv6_address(std::move(ipv6_address_)),
      dns_name(std::move(dns_name_)),
      port(std::move(port_)),
      path(std::move(path_)),
      colon(std::move(colon_)),
      slash(std::move(slash_)),
      at(std::move(at_)),
      left_bracket(std::move(left_bracket_)),
      right_bracket(std::move(right_bracket_)) {}

// port and path are handled apart from the loop because a braced list in a range-for needs one
// pointer type. No pointer is tested for null, so the graph must supply each component.
template <class CharT>
void basic_url<CharT>::invalidate() {
  for (auto* p :
       {http_scheme.get(), ftp_scheme.get(), mailto_scheme.get(), file_scheme.get(), username.get(),
        password.get(), ipv4_address.get(), ipv6_address.get(), dns_name.get()})
    p->invalidate();
  port->invalidate();
  path->invalidate();
  basic_parser<CharT>::invalidate();
}

// Leaves exactly the matched scheme part valid; pos moves past the scheme's punctuation.
template <class CharT>
bool basic_url<CharT>::match_scheme(const CharT* text, std::size_t& pos, std::size_t end,
                                    match_flags flags) {
  auto* c = colon.get();
  auto* s = slash.get();
  basic_parser<CharT>* matched = nullptr;
  if (sequence<CharT>({http_scheme.get(), c, s, s}, text, pos, end, flags))
    matched = http_scheme.get();
  else if (sequence<CharT>({ftp_scheme.get(), c, s, s}, text, pos, end, flags))
    matched = ftp_scheme.get();
  else if (sequence<CharT>({mailto_scheme.get(), c}, text, pos, end, flags))
    matched = mailto_scheme.get();
  else if (sequence<CharT>({file_scheme.get(), c, s, s}, text, pos, end, flags))
    matched = file_scheme.get();
  // A scheme word may have matched without its punctuation, as "ftp" does at the start of a host
  // name. Its interval must go, because match chooses its route by asking mailto_scheme and
  // file_scheme whether they matched.
  for (auto* scheme : {http_scheme.get(), ftp_scheme.get(), mailto_scheme.get(), file_scheme.get()})
    if (scheme != matched) scheme->invalidate();
  return matched != nullptr;
}

// "user:password@" or "user@" before the host; nothing else counts as user information.
template <class CharT>
void basic_url<CharT>::match_user_info(const CharT* text, std::size_t& pos, std::size_t end,
                                       match_flags flags) {
  // Cannot fail: without an "@" pos stays put and the host is read from the same text. In
  // "www:80/" the user name takes "www" and the password "80", then the missing "@" undoes both.
  std::size_t p = pos;
  if (match_at<CharT>(*username, text, p, end, flags)) {
    const std::size_t after_user = p;
    if (sequence<CharT>({colon.get(), password.get(), at.get()}, text, p, end, flags)) {
      pos = p;
      return;
    }
    // The password may have matched before the "@" was found missing.
    password->invalidate();
    p = after_user;
    if (match_at<CharT>(*at, text, p, end, flags)) {
      pos = p;
      return;
    }
  }
  username->invalidate();
  password->invalidate();
}

// Tries a bare IPv4 address before the DNS name, so text that both would accept ends up in
// ipv4_address. The false passed on means that an IPv4 address in brackets is not a host on this
// route.
template <class CharT>
bool basic_url<CharT>::match_host(const CharT* text, std::size_t& pos, std::size_t end,
                                  match_flags flags) {
  if (match_at<CharT>(*ipv4_address, text, pos, end, flags)) {
    ipv6_address->invalidate();
    dns_name->invalidate();
    return true;
  }
  return bracketed_or_dns_host<CharT>(false, *left_bracket, *ipv4_address, *ipv6_address, *dns_name,
                                      *right_bracket, text, pos, end, flags);
}

// c is the running end of the URL and start stays fixed for the final interval. A scheme is
// optional, and so are port and path; the host is required except after file.
template <class CharT>
bool basic_url<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                             match_flags flags) {
  std::size_t c = start;
  const bool has_scheme = match_scheme(text, c, end, flags);

  if (mailto_scheme->matched()) {
    // User name and "@" are mandatory here. With "mailto:info@" at 0 the scheme ends at 7 and the
    // host starts at 12. An IPv4 address is read into ipv4_address only when it stands in
    // brackets.
    if (!sequence<CharT>({username.get(), at.get()}, text, c, end, flags) ||
        !bracketed_or_dns_host<CharT>(true, *left_bracket, *ipv4_address, *ipv6_address, *dns_name,
                                      *right_bracket, text, c, end, flags))
      return this->fail();
    password->invalidate();
    port->invalidate();
    path->invalidate();
    return this->accept(start, c);
  }

  if (file_scheme->matched()) {
    match_at<CharT>(*path, text, c, end, flags);
    for (auto* p :
         {username.get(), password.get(), ipv4_address.get(), ipv6_address.get(), dns_name.get()})
      p->invalidate();
    port->invalidate();
    return this->accept(start, c);
  }

  // User information is read only after a scheme. Without one, both parts still have to be cleared
  // of an earlier match.
  if (has_scheme) {
    match_user_info(text, c, end, flags);
  } else {
    username->invalidate();
    password->invalidate();
  }

  if (!match_host(text, c, end, flags)) return this->fail();

  // A colon counts only with a number after it. If the host ends at 19, ":80" gives the port {20,
  // 22} and moves c to 22; otherwise c stays in front of the colon.
  std::size_t p = c;
  if (sequence<CharT>({colon.get(), port.get()}, text, p, end, flags))
    c = p;
  else
    port->invalidate();

  // Optional as well, so a bare host is a complete match. Query and fragment are read through
  // path.
  match_at<CharT>(*path, text, c, end, flags);
  return this->accept(start, c);
}

// basic_email_address

template <class CharT>
basic_email_address<CharT>::basic_email_address(part<CharT> local_part_, part<CharT> ipv4_address_,
                                                part<CharT> ipv6_address_, part<CharT> dns_name_,
                                                part<CharT> at_, part<CharT> left_bracket_,
                                                part<CharT> right_bracket_, const std::locale& loc)
    : basic_parser<CharT>(loc),
      local_part(std::move(local_part_)),
      ipv4_address(std::move(ipv4_address_)),
      ipv6_address(std::move(ipv6_address_)),
      dns_name(std::move(dns_name_)),
      at(std::move(at_)),
      left_bracket(std::move(left_bracket_)),
      right_bracket(std::move(right_bracket_)) {}

// Covers the local part and the host parts; "@" and the brackets keep their last intervals.
template <class CharT>
void basic_email_address<CharT>::invalidate() {
  for (auto* p : {local_part.get(), ipv4_address.get(), ipv6_address.get(), dns_name.get()})
    p->invalidate();
  basic_parser<CharT>::invalidate();
}

// The true lets the shared helper accept an IPv4 address in brackets, the only form in which one
// is read into ipv4_address. On success the helper has left a single host part valid.
template <class CharT>
bool basic_email_address<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                       match_flags flags) {
  std::size_t p = start;
  if (!sequence<CharT>({local_part.get(), at.get()}, text, p, end, flags) ||
      !bracketed_or_dns_host<CharT>(true, *left_bracket, *ipv4_address, *ipv6_address, *dns_name,
                                    *right_bracket, text, p, end, flags))
    return this->fail();
  return this->accept(start, p);
}

// The member templates are defined only in this file, so another character type or url_char_kind
// needs a line here and a matching extern declaration in the header, or its users will not link.
template class basic_url_char<char, url_char_kind::username>;
template class basic_url_char<char, url_char_kind::password>;
template class basic_url_char<char, url_char_kind::path>;
template class basic_url_path<char>;
template class basic_url<char>;
template class basic_email_address<char>;

}  // namespace vantil::parser
