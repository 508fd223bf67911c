/*
 * Puts the parts of a URL back together as text, derives request URLs from the one configured
 * server, and percent-encodes text. Building a URL escapes nothing, so a caller must encode what
 * needs it before adding it to a path. Request URLs are made on a copy, which leaves the shared
 * server record unchanged for its readers.
 */
#include "vantil/http/url.hpp"

#include <cstring>
#include <utility>

#include "vantil/strings.hpp"

namespace VexStr {

url upstream_server;

url::url(std::int32_t scheme_, std::uint16_t port_, std::string host_, std::string user_,
         std::string password_, std::string path_)
    : scheme(scheme_),
      port(port_),
      host(std::move(host_)),
      user(std::move(user_)),
      password(std::move(password_)),
      path(std::move(path_)) {}

std::string url::to_string() const {
  const char* prefix = nullptr;
  std::uint16_t default_port = 0;
  switch (scheme) {
    case scheme_http:
      prefix = "http://", default_port = 80;
      break;
    case scheme_https:
      prefix = "https://", default_port = 443;
      break;
    case scheme_ws:
      prefix = "ws://", default_port = 80;
      break;
    case scheme_wss:
      prefix = "wss://", default_port = 443;
      break;
    default:
      return {};
  }
  std::string text = prefix;
  // A password without a user is left out.
  if (!user.empty()) {
    text += user;
    if (!password.empty()) text += ':' + password;
    text += '@';
  }
  // A bare IPv6 address needs its brackets, or its colons would read as a port.
  const bool bracket = host.find(':') != std::string::npos && host.front() != '[';
  if (bracket) text += '[';
  text += host;
  if (bracket) text += ']';
  // Only the scheme's own default is left out: http with port 443 gives ":443", and port 0 gives
  // ":0".
  if (port != default_port) vantil::appendf(text, ":%u", nullptr, static_cast<unsigned>(port));
  text += path;
  return text;
}

url upstream_url(const std::string& path) {
  url copy = upstream_server;
  // Joined as they are, with no slash put between: "/v2/" and "check" give "/v2/check", but "/v2"
  // would give "/v2check".
  copy.path += path;
  return copy;
}

}  // namespace VexStr

namespace vantil {

void append_url_encoded(std::string& output, const char* text, std::size_t length) {
  static const char digits[] = "0123456789ABCDEF";
  static const char reserved[] = " #$%&+/:;<=>?@[\\]^`{|}~";
  for (std::size_t i = 0; i < length && text[i] != 0; ++i) {
    // Unsigned, so that bytes from 0x80 up do not turn negative and index outside digits. 0xE8
    // splits into 14 and 8 and gives "%E8".
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte > ' ' && byte <= '~' && std::strchr(reserved, byte) == nullptr) {
      output += static_cast<char>(byte);
    } else {
      output += '%';
      output += digits[byte >> 4];
      output += digits[byte & 15];
    }
  }
}

}  // namespace vantil
