/*
 * Checks URL text and percent-encoding against tables of inputs and exact results, and that a
 * request URL is built without changing the configured server.
 */
#include "vantil/http/url.hpp"

#include <string>

#include <gtest/gtest.h>

namespace {

using VexStr::url;

TEST(UrlText, SchemePortUserAndHost) {
  struct text_case {
    url record;
    const char* text;
  };
  // The http and https rows with each other's ports show that the default belongs to the scheme.
  // The "::1" rows show that brackets are added once and not doubled, and the last two that both
  // no scheme and an unknown number give empty text.
  const text_case cases[] = {
      {url(VexStr::scheme_https, 443, "api.example.com", "", "", "/v1/x"),
       "https://api.example.com/v1/x"},
      {url(VexStr::scheme_https, 8443, "api.example.com", "", "", "/v1/x"),
       "https://api.example.com:8443/v1/x"},
      {url(VexStr::scheme_http, 80, "h", "", "", "/"), "http://h/"},
      {url(VexStr::scheme_http, 443, "h", "", "", "/"), "http://h:443/"},
      {url(VexStr::scheme_ws, 80, "h", "", "", ""), "ws://h"},
      {url(VexStr::scheme_wss, 443, "h", "", "", "/s"), "wss://h/s"},
      {url(VexStr::scheme_http, 80, "h", "ana", "", "/"), "http://ana@h/"},
      {url(VexStr::scheme_http, 80, "h", "ana", "geslo", "/"), "http://ana:geslo@h/"},
      {url(VexStr::scheme_http, 80, "h", "", "geslo", "/"), "http://h/"},
      {url(VexStr::scheme_http, 8080, "::1", "", "", "/"), "http://[::1]:8080/"},
      {url(VexStr::scheme_http, 80, "[::1]", "", "", "/"), "http://[::1]/"},
      {url(VexStr::scheme_none, 80, "h", "", "", "/"), ""},
      {url(9, 80, "h", "", "", "/"), ""},
  };
  for (const text_case& c : cases) EXPECT_EQ(c.record.to_string(), c.text);
}

TEST(UrlText, UpstreamUrlAppendsToTheConfiguredPath) {
  // The server record is global to the process, so it is put back for other tests. EXPECT checks
  // carry on after a failure and still reach that line; a failed ASSERT would return before it.
  const url saved = VexStr::upstream_server;
  VexStr::upstream_server = url(VexStr::scheme_https, 8081, "lt.example", "", "", "/v2/");
  const url check = VexStr::upstream_url("check");
  EXPECT_EQ(check.to_string(), "https://lt.example:8081/v2/check");
  EXPECT_EQ(VexStr::upstream_server.path, "/v2/");
  VexStr::upstream_server = saved;
}

TEST(UrlEncoding, ReservedAndNonPrintableBytesBecomeEscapes) {
  struct encoding_case {
    std::string input;
    // Passed apart from the input so that a row can stop short: "abcdef" with 3 gives "abc". The
    // row with a NUL inside builds its string with an explicit size, as a plain literal would be
    // cut at the NUL, and shows that the NUL ends the text before the length does.
    std::size_t length;
    const char* output;
  };
  const encoding_case cases[] = {
      {"a b/c", 5, "a%20b%2Fc"},
      {"\xE8", 1, "%E8"},
      {"!*'()-._", 8, "!*'()-._"},
      {" #$%&+/:;<=>?@[\\]^`{|}~", 23,
       "%20%23%24%25%26%2B%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D%7E"},
      {"\x01\x1f\x7f", 3, "%01%1F%7F"},
      {std::string("ab\0cd", 5), 5, "ab"},
      {"abcdef", 3, "abc"},
  };
  for (const encoding_case& c : cases) {
    // Starts with some text to show that the function appends and does not overwrite.
    std::string out = "x=";
    vantil::append_url_encoded(out, c.input.data(), c.length);
    EXPECT_EQ(out, std::string("x=") + c.output) << c.input;
  }
}

}  // namespace
