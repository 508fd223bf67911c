/*
 * Drives the two libcurl callbacks by hand, without a network: the helpers pass one header line or
 * one piece of body to a transfer object, and the tests then look at what it holds and at the
 * recorded progress. The last two tests cover the header map and the response built from the
 * parts.
 */
#include "vantil/http/transfer.hpp"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "vantil/http/test_progress.hpp"

namespace {

using vantil::http_test::recording_progress;
using VexStr::upstream_transfer;

// Taken by value because the callback wants a pointer to non-const characters.
std::size_t header(upstream_transfer& t, std::string line) {
  return VexStr::upstream_header_callback(line.data(), 1, line.size(), &t);
}
std::size_t body(upstream_transfer& t, std::string data) {
  return VexStr::upstream_body_callback(data.data(), 1, data.size(), &t);
}

TEST(UpstreamHeaders, StatusLineIsSkippedAndFieldsAreTrimmed) {
  upstream_transfer t;
  // 15 characters and the line end make 17: a skipped line must still be reported as taken in
  // full, or libcurl would end the transfer.
  EXPECT_EQ(header(t, "HTTP/1.1 200 OK\r\n"), 17u);
  header(t, "Content-Type:  application/json ; charset=utf-8  \r\n");
  header(t, "  X-Empty:\r\n");
  header(t, "X-Tab :\tv\r\n");
  // The blank line that ends the headers must add nothing, so three fields remain.
  header(t, "\r\n");
  ASSERT_EQ(t.headers.size(), 3u);
  EXPECT_EQ(t.headers[0],
            (VexStr::header_pair{"Content-Type", "application/json ; charset=utf-8"}));
  EXPECT_EQ(t.headers[1], (VexStr::header_pair{"X-Empty", ""}));
  EXPECT_EQ(t.headers[2], (VexStr::header_pair{"X-Tab", "v"}));
  EXPECT_FALSE(t.status_line);
}

TEST(UpstreamHeaders, ALineWithoutColonNamesButAddsNothing) {
  upstream_transfer t;
  header(t, "HTTP/1.1 100 Continue\r\n");
  // The first status line used up the flag, so this one is parsed like a field and leaves its text
  // as the last name.
  header(t, "HTTP/1.1 200 OK\r\n");
  EXPECT_TRUE(t.headers.empty());
  EXPECT_EQ(t.header_name, "HTTP/1.1 200 OK");
}

TEST(UpstreamHeaders, ContentLengthReservesUpToTheLimit) {
  struct length_case {
    const char* line;
    std::uint64_t expected;
    std::size_t at_least;
    // Where nothing should be reserved, 64 leaves room for the capacity an empty string has
    // anyway; twice the limit allows for a library that rounds a reservation up.
    std::size_t at_most;
  };
  const std::size_t limit = VexStr::body_reserve_limit;
  const length_case cases[] = {
      {"content-length: 1234\r\n", 1234, 1234, limit},
      {"CONTENT-LENGTH:1234\r\n", 1234, 1234, limit},
      {"Content-Length: 0\r\n", 0, 0, 64},
      {"Content-Length: 99999999999999\r\n", 99999999999999u, limit, 2 * limit},
      {"Content-Length: -5\r\n", ~std::uint64_t{5}, limit, 2 * limit},
      {"Content-Lengthy: 1234\r\n", 0, 0, 64},
      {"Content-Length\r\n", 0, 0, 64},
  };
  for (const length_case& c : cases) {
    SCOPED_TRACE(c.line);
    recording_progress progress;
    upstream_transfer t;
    // Without this the line under test would be taken for the status line; its length would be
    // read but its field not stored.
    t.status_line = false;
    t.progress = &progress;
    header(t, c.line);
    EXPECT_EQ(t.expected, c.expected);
    EXPECT_GE(t.body.capacity(), c.at_least);
    EXPECT_LE(t.body.capacity(), c.at_most);
    if (c.expected != 0) {
      EXPECT_EQ(progress.range_end, c.expected);
    }
  }
}

TEST(UpstreamHeaders, ContentLengthWithoutProgressOnlyReserves) {
  upstream_transfer t;
  t.status_line = false;
  header(t, "Content-Length: 5000\r\n");
  EXPECT_GE(t.body.capacity(), 5000u);
  // expected serves progress reports alone, so it stays 0 without a progress object.
  EXPECT_EQ(t.expected, 0u);
}

TEST(UpstreamBody, AppendsAndReportsProgressOnceTheLengthIsKnown) {
  recording_progress progress;
  upstream_transfer t;
  t.progress = &progress;
  EXPECT_EQ(body(t, "abc"), 3u);
  EXPECT_EQ(progress.sets, 0);
  // Set by hand in place of a header line. The 3 bytes before it are in the body but not counted,
  // so received is 4 and not 7.
  t.expected = 10;
  EXPECT_EQ(body(t, "defg"), 4u);
  EXPECT_EQ(t.body, "abcdefg");
  EXPECT_EQ(t.received, 4u);
  EXPECT_EQ(progress.value, 4u);
}

TEST(UpstreamCallbacks, CancelAndFailuresInsideStopTheTransferWithoutThrowing) {
  // The two modes leave the callbacks by different ways: a true answer by the early return, a
  // throw by the catch.
  for (const auto mode :
       {recording_progress::cancel_mode::answer_true, recording_progress::cancel_mode::throws}) {
    recording_progress progress;
    progress.mode = mode;
    upstream_transfer t;
    t.progress = &progress;
    EXPECT_EQ(header(t, "HTTP/1.1 200 OK\r\n"), 0u);
    EXPECT_EQ(body(t, "abc"), 0u);
    EXPECT_TRUE(t.body.empty());
    std::string none;
    // For an empty piece 0 would mean success, so a refusal has to be some other number.
    EXPECT_NE(VexStr::upstream_body_callback(none.data(), 1, 0, &t), 0u);
  }
}

TEST(HeaderMap, FirstOfEqualNamesWinsAndOrderIgnoresCase) {
  const VexStr::header_pair pairs[] = {{"content-type", "a"},
                                       {"Accept", "b"},
                                       {"Content-Type", "c"},
                                       {"x-api-key", "d"},
                                       {"Date", "e"}};
  const VexStr::header_map map = VexStr::copy_headers(pairs, 5);
  ASSERT_EQ(map.size(), 4u);
  EXPECT_EQ(map.at("CONTENT-TYPE"), "a");
  std::vector<std::string> names;
  for (const auto& [name, value] : map) names.push_back(name);
  // Plain byte order would put "Date" before "content-type", as capitals come first there.
  EXPECT_EQ(names, (std::vector<std::string>{"Accept", "content-type", "Date", "x-api-key"}));
}

TEST(Response, CarriesStatusHeadersAndBody) {
  VexStr::header_map headers;
  headers.emplace("Content-Type", "application/json");
  auto response =
      VexStr::make_response(418, std::move(headers), VexStr::make_body_stream("{\"a\":1}"));
  EXPECT_EQ(response->status, 418);
  EXPECT_EQ(response->reason, "");
  EXPECT_EQ(response->headers.at("content-type"), "application/json");
  std::string text;
  // The body has no newline, so a single getline reads all of it.
  std::getline(*response->body, text);
  EXPECT_EQ(text, "{\"a\":1}");
}

}  // namespace
