#pragma once
// Request interceptors run before routing and may answer a request themselves; response
// interceptors see every answer to a request whose head was read.
#include <optional>
#include <string>

#include "server/core/http.hpp"

namespace VexStr::http {

class request_interceptor {
 public:
  virtual ~request_interceptor() = default;
  // An answer ends the request here; none passes it on.
  virtual std::optional<response> intercept(const request& r) = 0;
};

class response_interceptor {
 public:
  virtual ~response_interceptor() = default;
  virtual void intercept(const request& r, response& answer) = 0;
};

// Answers every preflight (OPTIONS) request with 204 and an empty body.
class allow_options_global : public request_interceptor {
 public:
  std::optional<response> intercept(const request& r) override;
};

// Puts the four cross-origin headers on an answer, each only when it has none of that name.
class allow_cors_global : public response_interceptor {
 public:
  allow_cors_global(std::string origin, std::string methods, std::string headers,
                    std::string max_age);
  void intercept(const request& r, response& answer) override;

 private:
  std::string origin_, methods_, headers_, max_age_;
};

}  // namespace VexStr::http

namespace VexStr {

// The server's cross-origin answer: also lets public pages reach the server on the user's
// own machine (private network access).
class ResponseInterceptor : public http::allow_cors_global {
 public:
  ResponseInterceptor();
  void intercept(const http::request& r, http::response& answer) override;
};

}  // namespace VexStr
