/*
 * Checks proxy_for_url from the outside by setting variables, asking for a URL and comparing the
 * parts of the answer. One table covers the choice of variable, the parsing and the bypass list; a
 * second test covers credentials, which the table has no columns for. Each lookup runs inside its
 * own proxy_test_env, so neither the developer's proxy settings nor an earlier row can affect it.
 */
#include "platx/proxy.hpp"

#include "platx/proxy_test_env.hpp"

#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct proxy_case {
  const char* name;
  // Variables to set for the row; the others that matter are unset by proxy_test_env.
  std::vector<std::pair<const char*, const char*>> env;
  const char* url;
  platx::proxy_type type;
  // Empty, with port 0, in rows that expect a direct connection, since a refused setting must
  // leave nothing behind.
  const char* host;
  std::uint16_t port;
};

TEST(ProxyForUrl, ChoosesTheVariableOfTheSchemeAndParsesIt) {
  using platx::proxy_type;
  // Rows that expect none after setting a variable show different reasons for it: a variable that
  // does not apply, an unknown scheme, a malformed port, an empty value or a bypassed host. The
  // "badexample" row is the opposite case, where a bypass entry matches the end of the name but
  // not at a dot, so the proxy must stay in use.
  const proxy_case cases[] = {
      {"nothing set", {}, "https://api.example.com/v1", proxy_type::none, "", 0},
      {"https_proxy for https",
       {{"https_proxy", "http://px:3128"}},
       "https://api.example.com/",
       proxy_type::http,
       "px",
       3128},
      {"HTTPS_PROXY upper case",
       {{"HTTPS_PROXY", "px2:8080"}},
       "https://a.example/",
       proxy_type::http,
       "px2",
       8080},
      {"lower case wins",
       {{"https_proxy", "low:1"}, {"HTTPS_PROXY", "up:2"}},
       "https://a.example/",
       proxy_type::http,
       "low",
       1},
      {"http_proxy for http",
       {{"http_proxy", "https://secure-px:443"}},
       "http://a.example/",
       proxy_type::https,
       "secure-px",
       443},
      {"upper-case HTTP_PROXY ignored",
       {{"HTTP_PROXY", "px:1"}},
       "http://a.example/",
       proxy_type::none,
       "",
       0},
      {"http_proxy not for https",
       {{"http_proxy", "px:1"}},
       "https://a.example/",
       proxy_type::none,
       "",
       0},
      {"all_proxy as fallback",
       {{"all_proxy", "socks5://sock:1080"}},
       "https://a.example/",
       proxy_type::socks,
       "sock",
       1080},
      {"socks5h is socks",
       {{"ALL_PROXY", "socks5h://sock"}},
       "http://a.example/",
       proxy_type::socks,
       "sock",
       0},
      {"socks4 unsupported",
       {{"all_proxy", "socks4://sock:1080"}},
       "http://a.example/",
       proxy_type::none,
       "",
       0},
      {"IPv6 proxy",
       {{"https_proxy", "http://[::1]:3128/"}},
       "https://a.example/",
       proxy_type::http,
       "::1",
       3128},
      {"bad port", {{"https_proxy", "px:31x8"}}, "https://a.example/", proxy_type::none, "", 0},
      {"empty value", {{"https_proxy", ""}}, "https://a.example/", proxy_type::none, "", 0},
      {"no_proxy exact",
       {{"https_proxy", "px:1"}, {"no_proxy", "other, a.example"}},
       "https://a.example/",
       proxy_type::none,
       "",
       0},
      {"no_proxy sub-domain",
       {{"https_proxy", "px:1"}, {"no_proxy", ".example"}},
       "https://api.a.example/x",
       proxy_type::none,
       "",
       0},
      {"no_proxy suffix is not a domain",
       {{"https_proxy", "px:1"}, {"no_proxy", "example"}},
       "https://badexample/",
       proxy_type::http,
       "px",
       1},
      {"no_proxy star",
       {{"https_proxy", "px:1"}, {"NO_PROXY", "*"}},
       "https://a.example/",
       proxy_type::none,
       "",
       0},
      {"no_proxy case and port in URL",
       {{"https_proxy", "px:1"}, {"no_proxy", "A.Example"}},
       "https://user:pw@a.example:8443/p",
       proxy_type::none,
       "",
       0},
      {"no_proxy IPv6 literal",
       {{"http_proxy", "px:1"}, {"no_proxy", "[::1]"}},
       "http://[::1]:80/",
       proxy_type::none,
       "",
       0},
  };
  for (const proxy_case& c : cases) {
    // Adds the row's name to failures below, which would otherwise all point at the same lines.
    SCOPED_TRACE(c.name);
    // Must be built before the lookup and live through it; the old values return at the end of
    // each round.
    platx::proxy_test_env env(c.env);
    const platx::proxy p = platx::proxy_for_url(c.url);
    EXPECT_EQ(p.type, c.type);
    EXPECT_EQ(p.host, c.host);
    EXPECT_EQ(p.port, c.port);
  }
}

TEST(ProxyForUrl, CredentialsAreDecodedAndAbsentPartsStayAbsent) {
  {
    // The escaped "@" and ":" must not act as separators. They become characters after the split:
    // "%3a" is 3 * 16 + 10 = 58, a colon, and its lower-case digit is accepted too.
    platx::proxy_test_env env({{"https_proxy", "http://us%20er:p%40ss%3a@px:3128"}});
    const platx::proxy p = platx::proxy_for_url("https://a.example/");
    // A fatal check, because reading an empty optional below would be undefined.
    ASSERT_TRUE(p.user && p.password);
    EXPECT_EQ(*p.user, "us er");
    EXPECT_EQ(*p.password, "p@ss:");
  }
  {
    platx::proxy_test_env env({{"https_proxy", "http://only@px:3128"}});
    const platx::proxy p = platx::proxy_for_url("https://a.example/");
    ASSERT_TRUE(p.user);
    EXPECT_EQ(*p.user, "only");
    // Without a colon the password is absent, which is not the same as the empty one that "only:"
    // would give.
    EXPECT_FALSE(p.password);
  }
  {
    // Without an "@" both parts stay absent.
    platx::proxy_test_env env({{"https_proxy", "http://px:3128"}});
    const platx::proxy p = platx::proxy_for_url("https://a.example/");
    EXPECT_FALSE(p.user);
    EXPECT_FALSE(p.password);
  }
}

}  // namespace
