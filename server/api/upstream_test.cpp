// The upstream client against a local mock upstream server, and the relay of its answers.
#include <gtest/gtest.h>

#include <thread>

#include "platx/proxy_test_env.hpp"
#include "server/api/upstream.hpp"
#include "vantil/http/connection.hpp"
#include "vantil/http/curl.hpp"
#include "vantil/http/test_progress.hpp"
#include "vantil/http/test_server.hpp"

namespace {

using namespace VexStr;
namespace ht = vantil::http_test;

// Points the process's upstream server at the mock for the test's scope; the pool starts
// with a connection that may only reach 127.0.0.1.
struct upstream_fixture : ::testing::Test {
  // Call it before the first request, with a mock that outlives the requests. The connection is
  // bound to the address just stored in upstream_server and then handed to the pool under key 0,
  // the key the tests pop later.
  void use(const ht::server& mock) {
    // The base path ends in a slash, so "languages" is requested as /v2/languages.
    upstream_server = url(scheme_http, mock.port(), "127.0.0.1", "", "", "/v2/");
    auto connection =
        std::make_unique<http_connection>(&vantil::global_curl_runtime(), upstream_user_agent);
    ht::restrict_to_loopback(connection->handle());
    connection->bind(upstream_server);
    pool.push(0, std::move(connection));
  }
  // Server address and limits are shared by the whole process. Restoring them here, which also
  // happens after a failed assertion, keeps one test's short timeouts out of the next.
  void TearDown() override {
    upstream_server = saved;
    upstream_request_limits = upstream_limits{};
  }

  platx::proxy_test_env no_proxy;
  // Copied when the fixture is constructed, before a test body can change upstream_server.
  url saved = upstream_server;
  upstream_pool pool;
};

TEST_F(upstream_fixture, NothingHappensWithoutAnUpstreamServer) {
  // A default url has the scheme that upstream_request takes as not configured, so both calls
  // return before they touch the empty pool.
  upstream_server = url();
  EXPECT_EQ(upstream_get("languages", nullptr, pool), nullptr);
  EXPECT_EQ(upstream_post("check", "text=a", nullptr, pool), nullptr);
  // Written as try and catch because the message is checked too; ADD_FAILURE is reached only when
  // nothing was thrown.
  try {
    forward_upstream_response(nullptr);
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "No upstream response");
  }
}

TEST_F(upstream_fixture, GetAndPostSendTheirHeadersAndTheBodyUnchanged) {
  ht::server mock([](const ht::received&) {
    return ht::reply{200, "OK", {{"Content-Type", "application/json"}}, "[]"};
  });
  use(mock);
  ASSERT_NE(upstream_get("languages", nullptr, pool), nullptr);
  // %20 and %26 show whether the body is encoded a second time or decoded on its way.
  const std::string body = "text=Hello%20world&language=en-US&x=%26";
  ASSERT_NE(upstream_post("check", body, nullptr, pool), nullptr);

  const auto requests = mock.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/v2/languages");
  // Fatal, because a missing header is a null pointer and the next line dereferences it.
  ASSERT_NE(requests[0].header("Cache-Control"), nullptr);
  EXPECT_EQ(*requests[0].header("Cache-Control"), "no-cache");
  EXPECT_EQ(*requests[0].header("Pragma"), "no-cache");
  EXPECT_EQ(*requests[0].header("Accept"), "*/*");
  EXPECT_EQ(*requests[0].header("User-Agent"), std::string("VexStr/") + veskal::version);
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].target, "/v2/check");
  EXPECT_EQ(*requests[1].header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[1].body, body);
  // The same connection served both and is back in the pool.
  EXPECT_NE(pool.pop(0), nullptr);
  // One connection went in and one came out, so neither request left an additional one behind.
  EXPECT_EQ(pool.pop(0), nullptr);
}

TEST_F(upstream_fixture, RelayKeepsStatusBodyAndContentTypeOnly) {
  // The rows cover a JSON type beside a header that must vanish, no type at all, a lower-case
  // header name with a type that is not relayed, and a +json type with a parameter.
  const struct {
    int status;
    ht::reply answer;
    const char* content_type;
  } cases[] = {
      {404,
       {404, "Not Found", {{"Content-Type", "application/json"}, {"X-Other", "1"}}, R"({"e":1})"},
       "application/json"},
      {299, {299, "Whatever", {}, "odd"}, "text/plain"},
      {500,
       {500, "Internal Server Error", {{"content-type", "text/html"}}, "<p>x</p>"},
       "text/plain"},
      {400,
       {400, "Bad Request", {{"Content-Type", "application/problem+json; charset=utf-8"}}, "{}"},
       "application/problem+json; charset=utf-8"},
  };
  for (const auto& c : cases) {
    ht::server mock([&](const ht::received&) { return c.answer; });
    use(mock);
    const http::response r = forward_upstream_response(upstream_get("languages", nullptr, pool));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.answer.body);
    ASSERT_NE(r.headers.find("Content-Type"), nullptr);
    EXPECT_EQ(*r.headers.find("Content-Type"), c.content_type);
    // Content-Type is the only field left, which proves for the 404 row that X-Other was dropped.
    EXPECT_EQ(r.headers.fields().size(), 1u);
  }
}

TEST_F(upstream_fixture, RedirectsAreFollowedOverHttpOnly) {
  // /v2/check leads on to /v2/final, /v2/ftp leads to another protocol, and any other target gets
  // the final JSON answer.
  ht::server mock([](const ht::received& r) {
    if (r.target == "/v2/check")
      return ht::reply{307,
                       "Temporary Redirect",
                       {{"Location", "/v2/final"}, {"Content-Type", "text/html"}},
                       "moved"};
    if (r.target == "/v2/ftp")
      return ht::reply{302, "Found", {{"Location", "ftp://127.0.0.1/x"}}, ""};
    return ht::reply{200, "OK", {{"Content-Type", "application/json"}}, R"({"final":true})"};
  });
  use(mock);
  // The 307 carries its own text/html type and a body. Neither may show in the result, which
  // depends on header_callback starting again at the second status line.
  const http::response r = forward_upstream_response(upstream_post("check", "a=b", nullptr, pool));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, R"({"final":true})");
  EXPECT_EQ(*r.headers.find("Content-Type"), "application/json");
  EXPECT_EQ(mock.requests().back().body, "a=b");  // 307 keeps the method and the body

  // CURLOPT_REDIR_PROTOCOLS_STR allows only http and https, so libcurl refuses the ftp target and
  // the transfer fails.
  try {
    upstream_get("ftp", nullptr, pool);
    ADD_FAILURE();
  } catch (const vantil::curl_runtime_error& e) {
    // rfind with position 0 tests only the start of the text; what follows the prefix is left
    // open.
    EXPECT_EQ(std::string(e.what()).rfind("Request failed: ", 0), 0u) << e.what();
  }
}

TEST_F(upstream_fixture, EndlessRedirectsStop) {
  ht::server mock([](const ht::received&) {
    return ht::reply{302, "Found", {{"Location", "/v2/again"}}, ""};
  });
  use(mock);
  EXPECT_THROW(upstream_get("again", nullptr, pool), vantil::curl_runtime_error);
  // The first request and at most five followed redirects make six requests.
  EXPECT_LE(mock.request_count(), 1u + static_cast<std::size_t>(upstream_limits{}.redirects));
}

TEST_F(upstream_fixture, AFailedTransferDropsItsConnection) {
  ht::silent_listener silent;
  // use() is not called, so the pool starts empty and a connection found in it afterwards could
  // only come from a wrong release.
  upstream_server = url(scheme_http, silent.port(), "127.0.0.1", "", "", "/");
  upstream_request_limits.connect = std::chrono::seconds(1);
  upstream_request_limits.total = std::chrono::seconds(1);
  EXPECT_THROW(upstream_get("languages", nullptr, pool), vantil::curl_runtime_error);
  EXPECT_EQ(pool.pop(0), nullptr);
}

// The mock holds its answer until the test has seen the outcome: no race against a delay.
TEST_F(upstream_fixture, ASlowUpstreamServerHitsTheOverallTimeout) {
  // Declared before the mock, whose handler refers to it, and therefore destroyed after it.
  ht::gate held;
  ht::server mock([&](const ht::received&) {
    held.pass();
    return ht::reply{200, "OK", {}, "late"};
  });
  use(mock);
  // Only the overall limit is shortened: the connection succeeds at once and the wait for the
  // answer has to run into it.
  upstream_request_limits.total = std::chrono::seconds(1);
  try {
    upstream_get("languages", nullptr, pool);
    ADD_FAILURE();
  } catch (const vantil::curl_runtime_error& e) {
    EXPECT_EQ(e.code(), CURLE_OPERATION_TIMEDOUT);
  }
  // Lets the waiting handler finish before the mock is destroyed at the end of the scope.
  held.open();
}

TEST_F(upstream_fixture, TheRequestsCancellationStopsTheTransfer) {
  ht::gate held;
  ht::server mock([&](const ht::received&) {
    held.pass();
    return ht::reply{200, "OK", {}, "late"};
  });
  use(mock);
  ht::recording_progress progress;
  // The cancel comes once the request has reached the mock, while its answer is held.
  std::thread stopper([&] {
    held.arrived.wait();
    // From here on poll_callback returns 1, libcurl aborts, and upstream_request asks the progress
    // once more before it throws user_cancelled.
    progress.mode = ht::recording_progress::cancel_mode::answer_true;
  });
  EXPECT_THROW(upstream_post("check", "a=b", &progress, pool), vantil::user_cancelled);
  // The thread refers to progress and held, so it has to end before they do. EXPECT_THROW above
  // does not leave the test on failure, so the join is still reached.
  stopper.join();
  held.open();
  // A cancelled transfer drops its connection just as a failed one does.
  EXPECT_EQ(pool.pop(0), nullptr);
}

}  // namespace
