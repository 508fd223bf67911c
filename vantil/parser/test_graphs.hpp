/*
 * Builds wired recognisers for IP addresses, DNS names, URLs, e-mail addresses and JSON strings
 * out of small character parts. Helper functions make the leaves, and the graph structs hand the
 * same part pointers to several larger parsers, first over plain characters and then, in
 * sgml_graph, over entity text. A caller runs match on a member and reads the intervals left in
 * the parts, which cut turns into text. Because parts are shared, a match by one parser can
 * overwrite what another left there, so results are read before the next match.
 */
#pragma once
// Parser graphs over plain ASCII parts, shared by the tests and the fuzz targets. The graphs
// own their parts (make_shared), which the framework allows as well as borrowed parts.

#include <array>
#include <locale>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "vantil/parser/basic.hpp"
#include "vantil/parser/host.hpp"
#include "vantil/parser/sgml_parsers.hpp"
#include "vantil/parser/url.hpp"

namespace vantil::parser::testing {

// "sl_SI.UTF-8" where it is installed, else the classic locale.
inline std::locale slovenian_locale() {
  try {
    // The constructor throws std::runtime_error for a name the system does not know, so the
    // handler is the normal route on a machine without that locale.
    return std::locale("sl_SI.UTF-8");
  } catch (const std::runtime_error&) {
    return std::locale::classic();
  }
}

// The matched text, or "-" for no match.
inline std::string_view cut(std::string_view text, const match_interval& i) {
  // Intervals are half-open offsets from the start of text, so {2, 5} gives the three characters 2
  // to 4. The text must be the one that was matched; substr throws std::out_of_range when start
  // lies past its end.
  return i.valid() ? text.substr(i.start, i.end - i.start) : std::string_view("-");
}

// Returns the new P as a pointer to its base, so that leaves of different classes fit in one array
// or parameter type. Where members of the concrete class are needed, the graphs call
// std::make_shared directly.
template <class P, class... Args>
std::shared_ptr<basic_parser<char>> make(Args&&... args) {
  return std::make_shared<P>(std::forward<Args>(args)...);
}

// The index of a part is the value of its digit. Each call makes ten new parts, so parsers built
// from separate calls share no digit state.
inline std::array<part<char>, 10> decimal_digits(const std::locale& loc = std::locale()) {
  std::array<part<char>, 10> d;
  for (int i = 0; i < 10; ++i) d[i] = make<basic_cu<char>>(static_cast<char>('0' + i), false, loc);
  return d;
}

// 0 to 9, then a to f in either case.
inline std::array<part<char>, 16> hex_digits(const std::locale& loc = std::locale()) {
  std::array<part<char>, 16> d;
  for (int i = 0; i < 10; ++i) d[i] = make<basic_cu<char>>(static_cast<char>('0' + i), false, loc);
  const char* letters[] = {"aA", "bB", "cC", "dD", "eE", "fF"};
  // The offset keeps index equal to value: i = 1 puts "bB" at index 11.
  for (int i = 0; i < 6; ++i) d[10 + i] = make<basic_cu_set<char>>(letters[i], false, loc);
  return d;
}

// Scope ids of IPv6 addresses: letters, digits, "-", ":" and "_", any number of them.
inline part<char> plain_scope_id(const std::locale& loc = std::locale()) {
  auto set = make<basic_cu_set<char>>(
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-:_", false, loc);
  return std::make_shared<basic_iterations<char>>(set, 0, no_hit, true, loc);
}

// Members are initialised in declaration order, whatever the constructor's list says, so the
// separators and domain_char must stay declared before the parsers that copy them.
struct host_graph {
  // Without with_scope the IPv6 parser gets null pointers for both the "%" part and the scope id,
  // which go together. The percent member itself is created in either case.
  explicit host_graph(bool absolute = false, bool international = false, bool with_scope = true,
                      const std::locale& loc = std::locale())
      : dot(make<basic_cu<char>>('.', false, loc)),
        colon(make<basic_cu<char>>(':', false, loc)),
        percent(make<basic_cu<char>>('%', false, loc)),
        domain_char(std::make_shared<basic_dns_domain_char<char>>(international, loc)),
        ipv4(std::make_shared<basic_ipv4_address<char>>(decimal_digits(loc), dot, loc)),
        ipv6(std::make_shared<basic_ipv6_address<char>>(
            hex_digits(loc), colon, with_scope ? percent : nullptr,
            with_scope ? plain_scope_id(loc) : nullptr, loc)),
        dns(std::make_shared<basic_dns_name<char>>(absolute ? 1 : 0, domain_char, dot, loc)) {}

  part<char> dot, colon, percent;
  std::shared_ptr<basic_dns_domain_char<char>> domain_char;
  std::shared_ptr<basic_ipv4_address<char>> ipv4;
  std::shared_ptr<basic_ipv6_address<char>> ipv6;
  std::shared_ptr<basic_dns_name<char>> dns;
};

// URL and e-mail recognisers on top of a host_graph. hosts, port and path must stay declared
// before url and email, which copy pointers out of them. url and email hold the same username and
// host parts, so matching one changes the components seen through the other.
struct url_graph {
  // The http literal packs two words, each ended by a NUL, and the literal's own terminator adds a
  // second NUL after the last. User name and password need at least one character.
  explicit url_graph(const std::locale& loc = std::locale())
      : hosts(false, false, false, loc),
        http(std::make_shared<basic_string_branch<char, basic_string<char>>>("https\0http\0", loc)),
        ftp(make<basic_string<char>>("ftp", no_hit, loc)),
        mailto(make<basic_string<char>>("mailto", no_hit, loc)),
        file(make<basic_string<char>>("file", no_hit, loc)),
        slash(make<basic_cu<char>>('/', false, loc)),
        at(make<basic_cu<char>>('@', false, loc)),
        left_bracket(make<basic_cu<char>>('[', false, loc)),
        right_bracket(make<basic_cu<char>>(']', false, loc)),
        username(std::make_shared<basic_iterations<char>>(make<basic_url_username_char<char>>(loc),
                                                          1, no_hit, true, loc)),
        password(std::make_shared<basic_iterations<char>>(make<basic_url_password_char<char>>(loc),
                                                          1, no_hit, true, loc)),
        port(std::make_shared<basic_integer10<char>>(decimal_digits(loc), loc)),
        path(std::make_shared<basic_url_path<char>>(make<basic_url_path_char<char>>(loc),
                                                    make<basic_cu<char>>('?', false, loc),
                                                    make<basic_cu<char>>('#', false, loc), loc)),
        url(std::make_shared<basic_url<char>>(http, ftp, mailto, file, hosts.colon, slash, username,
                                              password, at, left_bracket, right_bracket, hosts.ipv4,
                                              hosts.ipv6, hosts.dns, port, path, loc)),
        email(std::make_shared<basic_email_address<char>>(
            username, hosts.ipv4, hosts.ipv6, hosts.dns, at, left_bracket, right_bracket, loc)) {}

  host_graph hosts;
  std::shared_ptr<basic_string_branch<char, basic_string<char>>> http;
  part<char> ftp, mailto, file, slash, at, left_bracket, right_bracket, username, password;
  std::shared_ptr<basic_integer10<char>> port;
  std::shared_ptr<basic_url_path<char>> path;
  std::shared_ptr<basic_url<char>> url;
  std::shared_ptr<basic_email_address<char>> email;
};

// A JSON string literal over plain code units.
inline std::shared_ptr<basic_json_string<char>> plain_json_string(
    const std::locale& loc = std::locale()) {
  auto cu = [&loc](char c) { return make<basic_cu<char>>(c, false, loc); };
  // The parts go in by position: quote, any character, backslash, the characters that can follow a
  // backslash, and last the hexadecimal integer for the digits after "u".
  return std::make_shared<basic_json_string<char>>(
      cu('"'), make<basic_any_cu<char>>(loc), cu('\\'), cu('/'), cu('b'), cu('f'), cu('n'), cu('r'),
      cu('t'), cu('u'), std::make_shared<basic_integer16<char>>(hex_digits(loc), loc), loc);
}

// The host, URL and e-mail recognisers over entity-text parts, configured as the tokenizer
// configures them (international DNS names, "%25" before the scope id of a URL's IPv6 host).
struct sgml_graph {
  // Everything is assigned in the body, so statement order matters: a part used before its
  // assignment would be passed on as a null pointer without a compile error.
  explicit sgml_graph(const std::locale& loc = std::locale()) {
    const char* hex_letters[] = {"aA", "bB", "cC", "dD", "eE", "fF"};
    std::array<part<char>, 16> hex;
    for (int i = 0; i < 10; ++i) {
      const char d[2] = {static_cast<char>('0' + i), '\0'};
      // One object serves as both decimal and hexadecimal digit, so the IPv4, IPv6 and port
      // parsers share these leaves.
      ascii_digits[i] = hex[i] = make<sgml_cp>(d, loc);
      // These wider forms go into integer only; addresses and ports stay with ascii_digits.
      digits[i] = make<sgml_cp_set>(sgml_digit_forms[i], loc);
    }
    for (int i = 0; i < 6; ++i) hex[10 + i] = make<sgml_cp_set>(hex_letters[i], loc);
    auto cp = [&loc](const char* c) { return make<sgml_cp>(c, loc); };
    dot = cp(".");
    colon = cp(":");
    auto scope_id = std::make_shared<basic_iterations<char>>(make<sgml_ipv6_scope_id_char>(loc), 0,
                                                             no_hit, true, loc);
    ipv4 = std::make_shared<basic_ipv4_address<char>>(ascii_digits, dot, loc);
    ipv6 = std::make_shared<basic_ipv6_address<char>>(hex, colon, cp("%"), scope_id, loc);
    // Differs from ipv6 only in the separator, since a literal "%" is written "%25" in a URL. A
    // URL match leaves its address in url_ipv6, an e-mail match in ipv6.
    url_ipv6 = std::make_shared<basic_ipv6_address<char>>(
        hex, colon, make<sgml_string>("%25", no_hit, loc), scope_id, loc);
    domain_char = std::make_shared<sgml_dns_domain_char>(true, loc);
    dns = std::make_shared<basic_dns_name<char>>(0, domain_char, dot, loc);
    integer = std::make_shared<basic_integer10<char>>(digits, loc);
    // This part has no member of its own; it is reached as url->username and email->local_part,
    // which are one object.
    auto username = std::make_shared<basic_iterations<char>>(make<sgml_url_username_char>(loc), 1,
                                                             no_hit, true, loc);
    auto password = std::make_shared<basic_iterations<char>>(make<sgml_url_password_char>(loc), 1,
                                                             no_hit, true, loc);
    path = std::make_shared<basic_url_path<char>>(make<sgml_url_path_char>(loc), cp("?"), cp("#"),
                                                  loc);
    auto at = cp("@"), left_bracket = cp("["), right_bracket = cp("]");
    url = std::make_shared<basic_url<char>>(
        std::make_shared<basic_string_branch<char, sgml_string>>("https\0http\0", loc),
        make<sgml_string>("ftp", no_hit, loc), make<sgml_string>("mailto", no_hit, loc),
        make<sgml_string>("file", no_hit, loc), colon, cp("/"), username, password, at,
        left_bracket, right_bracket, ipv4, url_ipv6, dns,
        std::make_shared<basic_integer10<char>>(ascii_digits, loc), path, loc);
    email = std::make_shared<basic_email_address<char>>(username, ipv4, ipv6, dns, at, left_bracket,
                                                        right_bracket, loc);
  }

  std::array<part<char>, 10> ascii_digits, digits;
  part<char> dot, colon;
  std::shared_ptr<basic_ipv4_address<char>> ipv4;
  std::shared_ptr<basic_ipv6_address<char>> ipv6, url_ipv6;
  std::shared_ptr<sgml_dns_domain_char> domain_char;
  std::shared_ptr<basic_dns_name<char>> dns;
  std::shared_ptr<basic_integer10<char>> integer;
  std::shared_ptr<basic_url_path<char>> path;
  std::shared_ptr<basic_url<char>> url;
  std::shared_ptr<basic_email_address<char>> email;
};

}  // namespace vantil::parser::testing
