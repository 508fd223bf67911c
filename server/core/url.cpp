#include "server/core/url.hpp"

#include <array>
#include <memory>
#include <stdexcept>

#include "vantil/parser/basic.hpp"
#include "vantil/parser/host.hpp"
#include "vantil/parser/url.hpp"

namespace VexStr {
namespace {

namespace vp = vantil::parser;

struct scheme_row {
  const char* prefix;
  std::int32_t kind;
  std::uint16_t default_port;
};
// In the order the literals are tried: a literal before its own prefix.
constexpr std::array<scheme_row, 4> schemes{{
    {"https", scheme_https, 443},
    {"http", scheme_http, 80},
    {"wss", scheme_wss, 443},
    {"ws", scheme_ws, 80},
}};

std::uint16_t default_port(std::int32_t kind) {
  for (const scheme_row& s : schemes)
    if (s.kind == kind) return s.default_port;
  return 0;
}

template <class P, class... Args>
vp::part<char> make(Args&&... args) {
  return std::make_shared<P>(std::forward<Args>(args)...);
}

vp::part<char> character(char c) { return make<vp::basic_cu<char>>(c); }

// The URL grammar, built per parse: a parser graph keeps match state.
struct url_graph {
  url_graph() {
    std::array<vp::part<char>, 10> decimal;
    std::array<vp::part<char>, 16> hex;
    for (int i = 0; i < 10; ++i) hex[i] = decimal[i] = character(static_cast<char>('0' + i));
    const char* letters[] = {"aA", "bB", "cC", "dD", "eE", "fF"};
    for (int i = 0; i < 6; ++i) hex[10 + i] = make<vp::basic_cu_set<char>>(letters[i]);
    auto dot = character('.');
    auto colon = character(':');
    scheme = std::make_shared<vp::basic_string_branch<char, vp::basic_string<char>>>(
        "https\0http\0wss\0ws\0");
    auto username = std::make_shared<vp::basic_iterations<char>>(
        make<vp::basic_url_username_char<char>>(), 1, vp::no_hit, true);
    auto password = std::make_shared<vp::basic_iterations<char>>(
        make<vp::basic_url_password_char<char>>(), 1, vp::no_hit, true);
    ipv4 = std::make_shared<vp::basic_ipv4_address<char>>(decimal, dot);
    ipv6 = std::make_shared<vp::basic_ipv6_address<char>>(hex, colon, nullptr, nullptr);
    dns = std::make_shared<vp::basic_dns_name<char>>(
        0, std::make_shared<vp::basic_dns_domain_char<char>>(false), dot);
    port = std::make_shared<vp::basic_integer10<char>>(decimal);
    path = std::make_shared<vp::basic_url_path<char>>(make<vp::basic_url_path_char<char>>(),
                                                      character('?'), character('#'));
    parser = std::make_shared<vp::basic_url<char>>(
        scheme, make<vp::basic_string<char>>("ftp"), make<vp::basic_string<char>>("mailto"),
        make<vp::basic_string<char>>("file"), colon, character('/'), username, password,
        character('@'), character('['), character(']'), ipv4, ipv6, dns, port, path);
  }

  std::shared_ptr<vp::basic_string_branch<char, vp::basic_string<char>>> scheme;
  std::shared_ptr<vp::basic_ipv4_address<char>> ipv4;
  std::shared_ptr<vp::basic_ipv6_address<char>> ipv6;
  std::shared_ptr<vp::basic_dns_name<char>> dns;
  std::shared_ptr<vp::basic_integer10<char>> port;
  std::shared_ptr<vp::basic_url_path<char>> path;
  std::shared_ptr<vp::basic_url<char>> parser;
};

std::string slice(std::string_view text, const vp::match_interval& i) {
  return i.valid() ? std::string(text.substr(i.start, i.end - i.start)) : std::string();
}

// The parser's integer wraps; a port of more than five significant digits is out of range.
bool port_in_range(std::string_view digits, std::uint64_t value) {
  const std::size_t first = digits.find_first_not_of('0');
  const std::size_t significant = first == std::string_view::npos ? 0 : digits.size() - first;
  return significant <= 5 && value < 65536;
}

}  // namespace

void parse_url(url& record, std::string_view text) {
  record = url{};
  if (text.empty()) return;
  url_graph g;
  const std::string copy(text);  // the parsers treat a NUL as the end
  const bool matched = g.parser->match(copy.c_str(), 0, copy.size(), vp::match_case_insensitive);
  // The parser also takes a bare host; a URL here needs its scheme.
  const bool any_scheme = g.scheme->matched() || g.parser->ftp_scheme->matched() ||
                          g.parser->mailto_scheme->matched() || g.parser->file_scheme->matched();
  if (!matched || !any_scheme) throw std::runtime_error("Failed to parse URL");
  if (!g.scheme->matched() || g.scheme->hit >= schemes.size())
    throw std::invalid_argument("Unrecognized scheme");

  url parsed;
  parsed.scheme = schemes[g.scheme->hit].kind;
  const std::string port_digits = slice(copy, g.port->interval);
  parsed.port = g.port->matched() && port_in_range(port_digits, g.port->value)
                    ? static_cast<std::uint16_t>(g.port->value)
                    : default_port(parsed.scheme);
  if (g.ipv4->matched())
    parsed.host = slice(copy, g.ipv4->interval);
  else if (g.ipv6->matched())
    parsed.host = slice(copy, g.ipv6->interval);
  else
    parsed.host = slice(copy, g.dns->interval);
  parsed.user = slice(copy, g.parser->username->interval);
  parsed.password = slice(copy, g.parser->password->interval);
  parsed.path = slice(copy, g.path->interval);
  record = std::move(parsed);
}

std::string redact_url_password(std::string_view text) {
  const std::size_t scheme_end = text.find("://");
  const std::size_t start = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
  const std::size_t authority_end = std::min(text.find_first_of("/?#", start), text.size());
  const std::size_t at = text.substr(0, authority_end).rfind('@');
  if (at == std::string_view::npos || at < start) return std::string(text);
  const std::size_t colon = text.substr(0, at).find(':', start);
  if (colon == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, colon + 1)) + "***" + std::string(text.substr(at));
}

}  // namespace VexStr
