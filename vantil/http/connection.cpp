#include "vantil/http/connection.hpp"

#include <stdexcept>
#include <utility>

#include "platx/proxy.hpp"
#include "vantil/strings.hpp"

namespace VexStr {

http_connection::http_connection(vantil::curl_runtime* runtime, std::string user_agent)
    : runtime_(runtime), user_agent_(std::move(user_agent)), handle_(curl_easy_init()) {
  if (!handle_) throw std::runtime_error("Failed to initialize curl");
  CURL* h = handle_.get();
  vantil::set_option(h, CURLOPT_USERAGENT, user_agent_.c_str(), "CURLOPT_USERAGENT");
  vantil::set_option(h, CURLOPT_LOW_SPEED_LIMIT, 100L, "CURLOPT_LOW_SPEED_LIMIT");
  vantil::set_option(h, CURLOPT_LOW_SPEED_TIME, 10L, "CURLOPT_LOW_SPEED_TIME");
}

const http_connection::endpoint& http_connection::bind(const url& target) {
  endpoint_.connection = this;
  endpoint_.scheme = target.scheme;
  endpoint_.host = target.host;
  endpoint_.port = target.port;
  return endpoint_;
}

std::unique_ptr<http_connection> http_connection::acquire(vantil::pool<http_connection>& pool) {
  if (upstream_server.scheme == scheme_none) return nullptr;
  if (std::unique_ptr<http_connection> idle = pool.pop(0)) return idle;
  auto fresh =
      std::make_unique<http_connection>(&vantil::global_curl_runtime(), upstream_user_agent);
  fresh->bind(upstream_server);
  return fresh;
}

void http_connection::release(vantil::pool<http_connection>& pool,
                              std::unique_ptr<http_connection> connection) {
  pool.push(0, std::move(connection));
}

std::string apply_system_proxy(CURL* handle, const std::string& url_text) {
  const platx::proxy p = platx::proxy_for_url(url_text);
  if (p.type == platx::proxy_type::none) {
    vantil::set_option(handle, CURLOPT_PROXY, "", "CURLOPT_PROXY");
    return {};
  }
  std::string address = p.host;
  // A bare IPv6 address needs its brackets before a port.
  if (address.find(':') != std::string::npos) address = '[' + address + ']';
  if (p.port > 0) vantil::appendf(address, ":%u", nullptr, static_cast<unsigned>(p.port));
  long type = CURLPROXY_HTTP;
  if (p.type == platx::proxy_type::https) type = CURLPROXY_HTTPS;
  if (p.type == platx::proxy_type::socks) type = CURLPROXY_SOCKS5;
  vantil::set_option(handle, CURLOPT_PROXY, address.c_str(), "CURLOPT_PROXY");
  vantil::set_option(handle, CURLOPT_PROXYTYPE, type, "CURLOPT_PROXYTYPE");
  std::string credentials;
  if (p.user || p.password) {
    const std::string user = p.user.value_or("");
    const std::string password = p.password.value_or("");
    vantil::append_url_encoded(credentials, user.c_str(), user.size());
    credentials += ':';
    vantil::append_url_encoded(credentials, password.c_str(), password.size());
  }
  return credentials;
}

}  // namespace VexStr
