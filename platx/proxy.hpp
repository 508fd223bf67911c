#pragma once
// The proxy that applies to a URL, from the environment the way curl and most
// tools read it: http_proxy (lower case only), https_proxy / HTTPS_PROXY,
// all_proxy / ALL_PROXY, and no_proxy / NO_PROXY for the hosts reached directly.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platx {

enum class proxy_type { none, http, https, socks };

struct proxy {
  proxy_type type = proxy_type::none;
  std::string host;        // without brackets for an IPv6 address
  std::uint16_t port = 0;  // 0 when the setting gives none
  // Decoded; absent when the setting has no user (or no password) part.
  std::optional<std::string> user;
  std::optional<std::string> password;
};

// Type none means a direct connection: no setting, an empty one, a host listed in
// no_proxy, or a proxy scheme other than http, https, socks5, socks5h and socks.
proxy proxy_for_url(std::string_view url);

}  // namespace platx
