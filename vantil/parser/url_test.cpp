#include "vantil/parser/url.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "vantil/parser/test_graphs.hpp"

namespace vp = vantil::parser;
using vp::match_interval;
using vp::testing::cut;

namespace {

TEST(UrlCharacters, Classes) {
  vp::basic_url_username_char<char> user;
  vp::basic_url_password_char<char> password;
  vp::basic_url_path_char<char> path;
  struct char_case {
    char c;
    bool user, password, path;
  } cases[] = {
      {'a', true, true, true},    {'Z', true, true, true},       {'7', true, true, true},
      {'.', true, true, true},    {'~', true, true, true},       {'&', true, true, true},
      {'(', false, true, true},   {':', false, true, true},      {'/', false, false, true},
      {'?', false, false, true},  {'#', false, false, true},     {'@', false, false, true},
      {' ', false, false, false}, {'"', false, false, false},    {'<', false, false, false},
      {'>', false, false, false}, {'\xe8', false, false, false}, {'\0', false, false, false},
      {'[', false, false, false},
  };
  for (const auto& c : cases) {
    const char text[2] = {c.c, 'x'};
    EXPECT_EQ(user.match(text, 0, 2, 0), c.user) << c.c;
    EXPECT_EQ(password.match(text, 0, 2, 0), c.password) << c.c;
    EXPECT_EQ(path.match(text, 0, 2, 0), c.path) << c.c;
  }
}

struct path_case {
  std::string_view text;
  bool matches;
  std::string_view all, path, query, fragment;
};

TEST(UrlPath, PathQueryAndFragment) {
  const path_case cases[] = {
      {"/a/b c", true, "/a/b", "/a/b", "-", "-"},
      {"/p?q=1#frag x", true, "/p?q=1#frag", "/p", "q=1", "frag"},
      {"?", true, "?", "", "", "-"},
      {"#", true, "#", "", "-", ""},
      {"/p?a?b#c#d?e", true, "/p?a?b#c#d?e", "/p", "a?b", "c#d?e"},
      {"/p#f?g", true, "/p#f?g", "/p", "-", "f?g"},
      {"x", true, "x", "x", "-", "-"},
      {" /", false, "-", "-", "-", "-"},
      {"", false, "-", "-", "-", "-"},
  };
  vp::testing::url_graph g;
  for (const auto& c : cases) {
    ASSERT_EQ(g.path->match(c.text.data(), 0, c.text.size(), 0), c.matches) << c.text;
    EXPECT_EQ(cut(c.text, g.path->interval), c.all) << c.text;
    EXPECT_EQ(cut(c.text, g.path->path), c.path) << c.text;
    EXPECT_EQ(cut(c.text, g.path->query), c.query) << c.text;
    EXPECT_EQ(cut(c.text, g.path->fragment), c.fragment) << c.text;
  }
}

enum class scheme { none, http, ftp, mailto, file };
enum class host { none, ipv4, ipv6, dns };

struct url_case {
  std::string_view text;
  bool matches;
  std::string_view url;
  scheme s;
  std::string_view scheme_text;
  std::string_view user, password;
  host h;
  std::string_view host_text;
  bool has_port;
  std::uint64_t port;
  std::string_view path;
};

TEST(Url, Components) {
  const url_case cases[] = {
      {"https://www.example.com/a?b#c x", true, "https://www.example.com/a?b#c", scheme::http,
       "https", "-", "-", host::dns, "www.example.com", false, 0, "/a?b#c"},
      // The path need not start with a slash, so a final dot joins it.
      {"http://example.com. next", true, "http://example.com.", scheme::http, "http", "-", "-",
       host::dns, "example.com", false, 0, "."},
      {"https://user:pa(ss)@host.si/x", true, "https://user:pa(ss)@host.si/x", scheme::http,
       "https", "user", "pa(ss)", host::dns, "host.si", false, 0, "/x"},
      {"https://user@host.si", true, "https://user@host.si", scheme::http, "https", "user", "-",
       host::dns, "host.si", false, 0, "-"},
      {"ftp://anon:x@ftp.host.si/pub", true, "ftp://anon:x@ftp.host.si/pub", scheme::ftp, "ftp",
       "anon", "x", host::dns, "ftp.host.si", false, 0, "/pub"},
      {"ftp://anon@ftp.host.si", true, "ftp://anon@ftp.host.si", scheme::ftp, "ftp", "anon", "-",
       host::dns, "ftp.host.si", false, 0, "-"},
      {"http://example.com:8080/path", true, "http://example.com:8080/path", scheme::http, "http",
       "-", "-", host::dns, "example.com", true, 8080, "/path"},
      {"192.168.0.1:80 x", true, "192.168.0.1:80", scheme::none, "-", "-", "-", host::ipv4,
       "192.168.0.1", true, 80, "-"},
      {"http://[::1]:8080/", true, "http://[::1]:8080/", scheme::http, "http", "-", "-", host::ipv6,
       "::1", true, 8080, "/"},
      {"example.com/word x", true, "example.com/word", scheme::none, "-", "-", "-", host::dns,
       "example.com", false, 0, "/word"},
      {"host:x", true, "host:x", scheme::none, "-", "-", "-", host::dns, "host", false, 0, ":x"},
      // No user information without a scheme.
      {"user@host.si", true, "user@host.si", scheme::none, "-", "-", "-", host::dns, "user", false,
       0, "@host.si"},
      {"mailto:ana@posta.si/x", true, "mailto:ana@posta.si", scheme::mailto, "mailto", "ana", "-",
       host::dns, "posta.si", false, 0, "-"},
      {"mailto:ana@[10.0.0.1]", true, "mailto:ana@[10.0.0.1]", scheme::mailto, "mailto", "ana", "-",
       host::ipv4, "10.0.0.1", false, 0, "-"},
      {"file:///etc/hosts x", true, "file:///etc/hosts", scheme::file, "file", "-", "-", host::none,
       "-", false, 0, "/etc/hosts"},
      {"file:// x", true, "file://", scheme::file, "file", "-", "-", host::none, "-", false, 0,
       "-"},
      {"HTTP://example.com", true, "HTTP://example.com", scheme::none, "-", "-", "-", host::dns,
       "HTTP", false, 0, "://example.com"},
      // Failures: a scheme without a host is not cut back.
      {"https:// x", false, "-", scheme::none, "-", "-", "-", host::none, "-", false, 0, "-"},
      {"mailto:@x.si", false, "-", scheme::none, "-", "-", "-", host::none, "-", false, 0, "-"},
      {"mailto:ana", false, "-", scheme::none, "-", "-", "-", host::none, "-", false, 0, "-"},
      {"[1.2.3.4]", false, "-", scheme::none, "-", "-", "-", host::none, "-", false, 0, "-"},
      {"http://[::1", false, "-", scheme::none, "-", "-", "-", host::none, "-", false, 0, "-"},
      {" x", false, "-", scheme::none, "-", "-", "-", host::none, "-", false, 0, "-"},
  };
  vp::testing::url_graph g;
  auto& u = *g.url;
  for (const auto& c : cases) {
    ASSERT_EQ(u.match(c.text.data(), 0, c.text.size(), 0), c.matches) << c.text;
    EXPECT_EQ(cut(c.text, u.interval), c.url) << c.text;
    EXPECT_EQ(u.http_scheme->matched(), c.s == scheme::http) << c.text;
    EXPECT_EQ(u.ftp_scheme->matched(), c.s == scheme::ftp) << c.text;
    EXPECT_EQ(u.mailto_scheme->matched(), c.s == scheme::mailto) << c.text;
    EXPECT_EQ(u.file_scheme->matched(), c.s == scheme::file) << c.text;
    if (c.s != scheme::none) {
      vp::basic_parser<char>* parts[] = {nullptr, u.http_scheme.get(), u.ftp_scheme.get(),
                                         u.mailto_scheme.get(), u.file_scheme.get()};
      EXPECT_EQ(cut(c.text, parts[static_cast<int>(c.s)]->interval), c.scheme_text) << c.text;
    }
    EXPECT_EQ(cut(c.text, u.username->interval), c.user) << c.text;
    EXPECT_EQ(cut(c.text, u.password->interval), c.password) << c.text;
    EXPECT_EQ(u.ipv4_address->matched(), c.h == host::ipv4) << c.text;
    EXPECT_EQ(u.ipv6_address->matched(), c.h == host::ipv6) << c.text;
    EXPECT_EQ(u.dns_name->matched(), c.h == host::dns) << c.text;
    vp::basic_parser<char>* hosts[] = {nullptr, u.ipv4_address.get(), u.ipv6_address.get(),
                                       u.dns_name.get()};
    if (c.h != host::none) {
      EXPECT_EQ(cut(c.text, hosts[static_cast<int>(c.h)]->interval), c.host_text) << c.text;
    }
    EXPECT_EQ(u.port->matched(), c.has_port) << c.text;
    EXPECT_EQ(u.port->value, c.port) << c.text;
    EXPECT_EQ(cut(c.text, u.path->interval), c.path) << c.text;
  }
}

TEST(Url, HttpsRecordsTheLongerScheme) {
  vp::testing::url_graph g;
  const std::string_view text = "https://a.si";
  ASSERT_TRUE(g.url->match(text.data(), 0, text.size(), 0));
  EXPECT_EQ(g.http->hit, 0u);
  EXPECT_EQ(cut(text, g.http->interval), "https");
}

TEST(Url, CaseInsensitiveSchemeWithFlag) {
  vp::testing::url_graph g;
  const std::string_view text = "HTTPS://A.SI";
  ASSERT_TRUE(g.url->match(text.data(), 0, text.size(), vp::match_case_insensitive));
  EXPECT_TRUE(g.url->http_scheme->matched());
  EXPECT_EQ(g.url->interval.end, text.size());
}

TEST(Url, FailureInvalidatesEveryComponent) {
  vp::testing::url_graph g;
  const std::string_view good = "http://u:p@h.si:1/x";
  const std::string_view bad = "http://u:p@ ";
  ASSERT_TRUE(g.url->match(good.data(), 0, good.size(), 0));
  ASSERT_FALSE(g.url->match(bad.data(), 0, bad.size(), 0));
  auto& u = *g.url;
  for (auto* p : {u.http_scheme.get(), u.ftp_scheme.get(), u.mailto_scheme.get(),
                  u.file_scheme.get(), u.username.get(), u.password.get(), u.ipv4_address.get(),
                  u.ipv6_address.get(), u.dns_name.get()})
    EXPECT_FALSE(p->matched());
  EXPECT_FALSE(u.port->matched());
  EXPECT_FALSE(u.path->matched());
  EXPECT_FALSE(u.path->path.valid());
}

struct email_case {
  std::string_view text;
  bool matches;
  std::string_view address, local;
  host h;
  std::string_view host_text;
};

TEST(EmailAddress, LocalPartAndHost) {
  const email_case cases[] = {
      {"ana.novak@posta.si, x", true, "ana.novak@posta.si", "ana.novak", host::dns, "posta.si"},
      {"a+b@[192.168.1.1]", true, "a+b@[192.168.1.1]", "a+b", host::ipv4, "192.168.1.1"},
      {"a@[fe80::1]", true, "a@[fe80::1]", "a", host::ipv6, "fe80::1"},
      {"a@192.168.1.1", true, "a@192.168.1.1", "a", host::dns, "192.168.1.1"},
      {"a@[1.2.3.4", false, "-", "-", host::none, "-"},
      {"@posta.si", false, "-", "-", host::none, "-"},
      {"ana@", false, "-", "-", host::none, "-"},
      {"ana posta.si", false, "-", "-", host::none, "-"},
  };
  vp::testing::url_graph g;
  auto& e = *g.email;
  for (const auto& c : cases) {
    ASSERT_EQ(e.match(c.text.data(), 0, c.text.size(), 0), c.matches) << c.text;
    EXPECT_EQ(cut(c.text, e.interval), c.address) << c.text;
    EXPECT_EQ(cut(c.text, e.local_part->interval), c.local) << c.text;
    EXPECT_EQ(e.ipv4_address->matched(), c.h == host::ipv4) << c.text;
    EXPECT_EQ(e.ipv6_address->matched(), c.h == host::ipv6) << c.text;
    EXPECT_EQ(e.dns_name->matched(), c.h == host::dns) << c.text;
    vp::basic_parser<char>* hosts[] = {nullptr, e.ipv4_address.get(), e.ipv6_address.get(),
                                       e.dns_name.get()};
    if (c.h != host::none) {
      EXPECT_EQ(cut(c.text, hosts[static_cast<int>(c.h)]->interval), c.host_text) << c.text;
    }
  }
}

}  // namespace
