/*
 * Answers OPTIONS requests with a bare 204 and adds the cross-origin headers to answers. The 204
 * built here carries no cross-origin headers itself; a preflight gets them when its answer passes
 * through a response interceptor. ResponseInterceptor supplies the server's fixed values and adds
 * the private network header to the four of its base class.
 */
#include "server/core/interceptors.hpp"

namespace VexStr::http {

std::optional<response> allow_options_global::intercept(const request& r) {
  if (r.method != "OPTIONS") return std::nullopt;
  response answer;
  answer.status = 204;
  return answer;
}

allow_cors_global::allow_cors_global(std::string origin, std::string methods, std::string headers,
                                     std::string max_age)
    : origin_(std::move(origin)),
      methods_(std::move(methods)),
      headers_(std::move(headers)),
      max_age_(std::move(max_age)) {}

void allow_cors_global::intercept(const request&, response& answer) {
  // A handler that set its own origin keeps it, while the other three names are still filled in.
  answer.headers.put_if_absent("Access-Control-Allow-Origin", origin_);
  answer.headers.put_if_absent("Access-Control-Allow-Methods", methods_);
  answer.headers.put_if_absent("Access-Control-Allow-Headers", headers_);
  answer.headers.put_if_absent("Access-Control-Max-Age", max_age_);
}

}  // namespace VexStr::http

namespace VexStr {

ResponseInterceptor::ResponseInterceptor()
    : http::allow_cors_global(
          "*", "GET, POST, OPTIONS",
          "DNT, User-Agent, X-Requested-With, If-Modified-Since, Cache-Control, Content-Type, "
          "Range, Authorization",
          "1728000") {}

void ResponseInterceptor::intercept(const http::request& r, http::response& answer) {
  answer.headers.put_if_absent("Access-Control-Allow-Private-Network", "true");
  http::allow_cors_global::intercept(r, answer);
}

}  // namespace VexStr
