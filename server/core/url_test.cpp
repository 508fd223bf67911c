#include "server/core/url.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using VexStr::url;

TEST(ParseUrl, TakesTheUpstreamSchemes) {
  struct row {
    const char* text;
    std::int32_t scheme;
    std::uint16_t port;
    const char* host;
    const char* user;
    const char* password;
    const char* path;
  } rows[] = {
      {"HTTPS://LocalHost/V2/", 2, 443, "LocalHost", "", "", "/V2/"},
      {"http://user:pa:ss@localhost:8081/base/", 1, 8081, "localhost", "user", "pa:ss", "/base/"},
      {"http://[::1]:8081/", 1, 8081, "::1", "", "", "/"},
      {"http://127.0.0.1/", 1, 80, "127.0.0.1", "", "", "/"},
      {"https://example.org:70000/v2/", 2, 443, "example.org", "", "", "/v2/"},
      {"https://example.org:000443/v2/", 2, 443, "example.org", "", "", "/v2/"},
      {"https://example.org:18446744073709551696/", 2, 443, "example.org", "", "", "/"},
      {"wss://example.org/", 4, 443, "example.org", "", "", "/"},
      {"ws://example.org/", 3, 80, "example.org", "", "", "/"},
      {"http://h.si/p?q=1#f and more", 1, 80, "h.si", "", "", "/p?q=1#f"},
      {"http://user@h.si/", 1, 80, "h.si", "user", "", "/"},
      {"http://h.si", 1, 80, "h.si", "", "", ""},
  };
  for (const row& r : rows) {
    url u;
    ASSERT_NO_THROW(VexStr::parse_url(u, r.text)) << r.text;
    EXPECT_EQ(u.scheme, r.scheme) << r.text;
    EXPECT_EQ(u.port, r.port) << r.text;
    EXPECT_EQ(u.host, r.host) << r.text;
    EXPECT_EQ(u.user, r.user) << r.text;
    EXPECT_EQ(u.password, r.password) << r.text;
    EXPECT_EQ(u.path, r.path) << r.text;
  }
}

TEST(ParseUrl, EmptyTextGivesTheEmptyRecord) {
  url u{2, 443, "h", "u", "p", "/"};
  VexStr::parse_url(u, "");
  EXPECT_EQ(u.scheme, 0);
  EXPECT_EQ(u.port, 0);
  EXPECT_EQ(u.host, "");
  EXPECT_EQ(u.to_string(), "");
}

TEST(ParseUrl, RefusesOtherSchemesAndTextsWithoutScheme) {
  for (const char* text : {"ftp://example.org/", "file:///etc/passwd", "mailto:ana@example.org"}) {
    url u{2, 443, "h", "", "", "/"};
    EXPECT_THROW(VexStr::parse_url(u, text), std::invalid_argument) << text;
    EXPECT_EQ(u.scheme, 0) << text;
    EXPECT_EQ(u.host, "") << text;
  }
  for (const char* text : {"localhost:8081/base/", "http//x/", "  http://x/"}) {
    url u{2, 443, "h", "", "", "/"};
    try {
      VexStr::parse_url(u, text);
      ADD_FAILURE() << text;
    } catch (const std::invalid_argument&) {
      ADD_FAILURE() << text;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Failed to parse URL");
    }
    EXPECT_EQ(u.scheme, 0) << text;
  }
}

TEST(UrlText, RedactsThePasswordForLogs) {
  struct row {
    const char* text;
    const char* redacted;
  } rows[] = {
      {"https://ana:geslo@h.si/v2/", "https://ana:***@h.si/v2/"},
      {"ftp://ana:ge:slo@h.si/", "ftp://ana:***@h.si/"},
      {"https://ana@h.si/", "https://ana@h.si/"},
      {"https://h.si:8080/a@b", "https://h.si:8080/a@b"},
      {"ana:geslo@h.si/", "ana:***@h.si/"},
      {"localhost:8081/base/", "localhost:8081/base/"},
      {"", ""},
  };
  for (const row& r : rows) EXPECT_EQ(VexStr::redact_url_password(r.text), r.redacted) << r.text;
}

}  // namespace
