/*
 * Picks a proxy setting for a URL and splits it into type, host, port and credentials.
 * proxy_for_url first takes scheme and host from the URL, then lets the bypass list decide, and
 * looks for a setting just when the host is not listed. Both the URL and the setting go through
 * split_host_port, which lowers the host's case, so names compare equal however they were typed. A
 * setting that cannot be used ends as a direct connection, not as an error.
 */
#include "platx/proxy.hpp"

#include <cstdlib>

namespace platx {
namespace {

// Changes ASCII letters alone, so the result does not depend on the process locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

// The range from tab to carriage return also takes in newline, vertical tab and form feed.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// The first of the variables that is set and not empty.
std::string_view first_set(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    // An empty variable is passed over like an unset one. The view points into the environment, so
    // it must be used before the variable is changed.
    if (const char* v = std::getenv(name); v && *v) return v;
  }
  return {};
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" without two hex digits after it is kept as it stands. "%40" gives 4 * 16 + 0 = 64,
    // which is "@".
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

struct host_port {
  std::string host;
  // Views the text given to split_host_port, which must outlive it; host is a copy.
  std::string_view port;
  bool ok = false;
};

// "host", "host:port", "[v6]" or "[v6]:port".
host_port split_host_port(std::string_view authority) {
  host_port r;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    // ok is still false here, which tells parse_proxy to drop the setting.
    if (close == std::string_view::npos) return r;
    // Brackets keep the colons of an IPv6 address apart from the port: "[::1]:3128" gives host
    // "::1" and port "3128".
    r.host = lowered(authority.substr(1, close - 1));
    std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return r;
      r.port = rest.substr(1);
    }
  } else {
    const std::size_t colon = authority.rfind(':');
    r.host = lowered(authority.substr(0, colon));
    if (colon != std::string_view::npos) r.port = authority.substr(colon + 1);
  }
  r.ok = true;
  return r;
}

struct target {
  std::string scheme;
  std::string host;
};

target parse_target(std::string_view url) {
  target t;
  const std::size_t sep = url.find("://");
  if (sep != std::string_view::npos) {
    t.scheme = lowered(url.substr(0, sep));
    url.remove_prefix(sep + 3);
  }
  // The path is cut off before the "@" is looked for, so an "@" in a path or query is not taken
  // for the end of credentials.
  std::string_view authority = url.substr(0, url.find_first_of("/?#"));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  t.host = split_host_port(authority).host;
  return t;
}

// no_proxy: "*" for every host, else a list of host names or addresses; a name
// also covers its sub-domains, with or without a leading dot.
bool bypassed(std::string_view host, std::string_view list) {
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    std::string_view entry = trimmed(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    if (entry == "*") return true;
    while (!entry.empty() && entry.front() == '.') entry.remove_prefix(1);
    if (entry.size() >= 2 && entry.front() == '[' && entry.back() == ']')
      entry = entry.substr(1, entry.size() - 2);
    // Skips what "a,,b" or a lone dot leaves behind.
    if (entry.empty()) continue;
    const std::string name = lowered(entry);
    if (host == name) return true;
    // The character before the suffix must be a dot. With "example", "api.a.example" has one at 13
    // - 7 - 1 = 5 and matches; "badexample" has "d" at 10 - 7 - 1 = 2 and does not.
    if (host.size() > name.size() && host.substr(host.size() - name.size()) == name &&
        host[host.size() - name.size() - 1] == '.')
      return true;
  }
  return false;
}

std::optional<std::uint16_t> port_number(std::string_view text) {
  // No port is valid and becomes 0; no value is kept for text that is not a port.
  if (text.empty()) return 0;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Checked after each digit, so value stays far below overflow however long the text is.
    if (value > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

// "[scheme://][user[:password]@]host[:port][/...]"; a setting without a scheme is an HTTP proxy.
proxy parse_proxy(std::string_view setting) {
  proxy p;
  setting = trimmed(setting);
  proxy_type type = proxy_type::http;
  if (const std::size_t sep = setting.find("://"); sep != std::string_view::npos) {
    const std::string scheme = lowered(setting.substr(0, sep));
    if (scheme == "http") {
      type = proxy_type::http;
    } else if (scheme == "https") {
      type = proxy_type::https;
    } else if (scheme == "socks5" || scheme == "socks5h" || scheme == "socks") {
      type = proxy_type::socks;
    } else {
      return p;
    }
    setting.remove_prefix(sep + 3);
  }
  std::string_view authority = setting.substr(0, setting.find_first_of("/?#"));
  // The last "@" ends the credentials, so a password may hold an unescaped one.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    const std::string_view userinfo = authority.substr(0, at);
    // The split comes before decoding, so an escaped colon stays inside its part. The first colon
    // counts: "u:p:q" is user "u" with password "p:q".
    const std::size_t colon = userinfo.find(':');
    p.user = percent_decoded(userinfo.substr(0, colon));
    if (colon != std::string_view::npos) p.password = percent_decoded(userinfo.substr(colon + 1));
    authority.remove_prefix(at + 1);
  }
  const host_port hp = split_host_port(authority);
  const std::optional<std::uint16_t> port = port_number(hp.port);
  // Returns a fresh object because p may already hold the user and password.
  if (!hp.ok || hp.host.empty() || !port) return proxy{};
  p.type = type;
  p.host = hp.host;
  p.port = *port;
  return p;
}

}  // namespace

proxy proxy_for_url(std::string_view url) {
  const target t = parse_target(url);
  if (bypassed(t.host, first_set({"no_proxy", "NO_PROXY"}))) return {};
  std::string_view setting;
  // Upper-case HTTP_PROXY is ignored: a CGI program would take it from a request header.
  if (t.scheme == "http" || t.scheme == "ws") {
    setting = first_set({"http_proxy"});
  } else if (t.scheme == "https" || t.scheme == "wss") {
    setting = first_set({"https_proxy", "HTTPS_PROXY"});
  }
  // Also serves URLs with other schemes or none, for which no variable was looked up above.
  if (setting.empty()) setting = first_set({"all_proxy", "ALL_PROXY"});
  if (setting.empty()) return {};
  return parse_proxy(setting);
}

}  // namespace platx
