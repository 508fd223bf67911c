#include "vantil/http/connection.hpp"

#include <string>

#include <gtest/gtest.h>

#include "platx/proxy_test_env.hpp"
#include "vantil/http/test_progress.hpp"
#include "vantil/http/test_server.hpp"
#include "vantil/http/transfer.hpp"

namespace {

using vantil::http_test::received;
using vantil::http_test::reply;
using vantil::http_test::server;
using VexStr::http_connection;
using VexStr::upstream_transfer;

// A GET with the upstream callbacks, the way the upstream client runs one.
CURLcode perform_get(http_connection& connection, const std::string& url, upstream_transfer& t) {
  CURL* h = connection.handle();
  vantil::http_test::restrict_to_loopback(h);
  const std::string credentials = VexStr::apply_system_proxy(h, url);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROXYUSERPWD, credentials.size() > 1 ? credentials.c_str() : nullptr);
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &VexStr::upstream_header_callback);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &VexStr::upstream_body_callback);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  return curl_easy_perform(h);
}

// A handler that answers 200 with the body.
server::handler body_reply(std::string body) {
  return [body](const received&) {
    reply r;
    r.body = body;
    return r;
  };
}

long response_code(http_connection& connection) {
  long code = 0;
  curl_easy_getinfo(connection.handle(), CURLINFO_RESPONSE_CODE, &code);
  return code;
}

class HttpConnection : public ::testing::Test {
 protected:
  platx::proxy_test_env no_proxies_;
  http_connection connection_{&vantil::global_curl_runtime(), "LXT/1.0"};
};

TEST_F(HttpConnection, TransferCollectsHeadersAndBodyWithTheUserAgent) {
  server srv([](const received&) {
    reply r;
    r.headers = {{"X-Veskal", " ena "}, {"Content-Type", "text/plain"}};
    r.body = "pozdravljen svet";
    return r;
  });
  upstream_transfer t;
  ASSERT_EQ(perform_get(connection_, srv.base_url() + "/v2/languages?x=1", t), CURLE_OK);
  EXPECT_EQ(response_code(connection_), 200);
  EXPECT_EQ(t.body, "pozdravljen svet");
  const VexStr::header_map headers = VexStr::copy_headers(t.headers.data(), t.headers.size());
  EXPECT_EQ(headers.size(), 3u);
  EXPECT_EQ(headers.at("x-veskal"), "ena");
  EXPECT_EQ(headers.at("content-length"), "16");
  const auto requests = srv.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/v2/languages?x=1");
  ASSERT_NE(requests[0].header("User-Agent"), nullptr);
  EXPECT_EQ(*requests[0].header("User-Agent"), "LXT/1.0");
}

TEST_F(HttpConnection, ProgressFollowsTheAnnouncedBody) {
  server srv([](const received&) {
    reply r;
    r.body.assign(300000, 'x');
    return r;
  });
  vantil::http_test::recording_progress progress;
  upstream_transfer t;
  t.progress = &progress;
  ASSERT_EQ(perform_get(connection_, srv.base_url() + "/", t), CURLE_OK);
  EXPECT_EQ(t.body.size(), 300000u);
  EXPECT_EQ(progress.range_end, 300000u);
  EXPECT_EQ(progress.value, 300000u);
}

TEST_F(HttpConnection, CancelEndsTheTransferWithAWriteError) {
  server srv(body_reply("never read"));
  vantil::http_test::recording_progress progress;
  progress.mode = vantil::http_test::recording_progress::cancel_mode::answer_true;
  upstream_transfer t;
  t.progress = &progress;
  EXPECT_EQ(perform_get(connection_, srv.base_url() + "/", t), CURLE_WRITE_ERROR);
  EXPECT_TRUE(t.body.empty());
}

TEST_F(HttpConnection, ProxyFromTheEnvironmentWithEncodedCredentials) {
  server proxy(body_reply("via proxy"));
  const std::string setting = "http://us%20er:p%40ss@127.0.0.1:" + std::to_string(proxy.port());
  platx::proxy_test_env env({{"http_proxy", setting.c_str()}});
  upstream_transfer t;
  ASSERT_EQ(perform_get(connection_, "http://veskal.invalid/check", t), CURLE_OK);
  EXPECT_EQ(t.body, "via proxy");
  const auto requests = proxy.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "http://veskal.invalid/check");
  ASSERT_NE(requests[0].header("Proxy-Authorization"), nullptr);
  EXPECT_EQ(*requests[0].header("Proxy-Authorization"), "Basic dXMgZXI6cEBzcw==");
}

TEST_F(HttpConnection, ADirectConnectionClearsAProxyLeftOnTheHandle) {
  server srv(body_reply("direct"));
  vantil::http_test::silent_listener dead_proxy;
  const std::string stale = "127.0.0.1:" + std::to_string(dead_proxy.port());
  curl_easy_setopt(connection_.handle(), CURLOPT_PROXY, stale.c_str());
  const std::string setting = "http://127.0.0.1:" + std::to_string(dead_proxy.port());
  platx::proxy_test_env env({{"http_proxy", setting.c_str()}, {"no_proxy", "127.0.0.1"}});
  upstream_transfer t;
  ASSERT_EQ(perform_get(connection_, srv.base_url() + "/", t), CURLE_OK);
  EXPECT_EQ(t.body, "direct");
}

TEST(UpstreamPool, AcquireBindsNewConnectionsAndReusesTheLastReturned) {
  vantil::pool<http_connection> pool;
  const VexStr::url saved = VexStr::upstream_server;
  VexStr::upstream_server = VexStr::url();
  EXPECT_EQ(http_connection::acquire(pool), nullptr);

  VexStr::upstream_server = VexStr::url(VexStr::scheme_https, 8443, "lt.example", "", "", "/v2/");
  auto first = http_connection::acquire(pool);
  auto second = http_connection::acquire(pool);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->user_agent(), std::string("VexStr/") + veskal::version);
  EXPECT_EQ(first->bound().connection, first.get());
  EXPECT_EQ(first->bound().scheme, VexStr::scheme_https);
  EXPECT_EQ(first->bound().host, "lt.example");
  EXPECT_EQ(first->bound().port, 8443);

  http_connection* const first_address = first.get();
  http_connection* const second_address = second.get();
  http_connection::release(pool, std::move(first));
  http_connection::release(pool, std::move(second));
  EXPECT_EQ(http_connection::acquire(pool).get(), second_address);
  EXPECT_EQ(http_connection::acquire(pool).get(), first_address);
  VexStr::upstream_server = saved;
}

}  // namespace
