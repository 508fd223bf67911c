#pragma once
// A reusable libcurl easy handle with the program's user agent and low-speed
// abort, the pool of upstream connections, and the proxy set-up every request runs.
#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "vantil/http/curl.hpp"
#include "vantil/http/url.hpp"
#include "vantil/pool.hpp"
#include "veskal/version.hpp"

namespace VexStr {

class http_connection {
 public:
  // The server a connection was last bound to.
  struct endpoint {
    http_connection* connection = nullptr;
    std::int32_t scheme = scheme_none;
    std::string host;
    std::uint16_t port = 0;
  };

  // Raises std::runtime_error "Failed to initialize curl" or curl_runtime_error for
  // the user agent and the low-speed limit (100 bytes per second over 10 seconds).
  http_connection(vantil::curl_runtime* runtime, std::string user_agent);
  http_connection(const http_connection&) = delete;
  http_connection& operator=(const http_connection&) = delete;
  virtual ~http_connection() = default;

  CURL* handle() const noexcept { return handle_.get(); }
  const std::string& user_agent() const noexcept { return user_agent_; }
  const endpoint& bound() const noexcept { return endpoint_; }

  // Records the URL's scheme, host and port as the endpoint this connection serves.
  const endpoint& bind(const url& target);

  // An idle upstream connection (the most recently returned), or a new one bound
  // to the upstream server; null when no upstream server is configured.
  static std::unique_ptr<http_connection> acquire(vantil::pool<http_connection>& pool);
  // The pool owns the connection again.
  static void release(vantil::pool<http_connection>& pool,
                      std::unique_ptr<http_connection> connection);

 private:
  struct handle_deleter {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
  };

  vantil::curl_runtime* runtime_;
  std::string user_agent_;
  std::unique_ptr<CURL, handle_deleter> handle_;
  endpoint endpoint_;
};

// The user agent of upstream connections.
inline constexpr const char* upstream_user_agent = "VexStr/" VESKAL_VERSION;

// Sets the handle's proxy from the system's proxy settings for the URL: always an
// explicit CURLOPT_PROXY, the empty text for a direct connection, so that libcurl
// never picks a proxy of its own. Returns the proxy credentials,
// "user:password" percent-encoded, or "" when the proxy has neither.
std::string apply_system_proxy(CURL* handle, const std::string& url_text);

}  // namespace VexStr
