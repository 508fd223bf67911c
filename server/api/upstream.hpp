#pragma once
// The upstream checking server: GET and POST of a path under the configured upstream base
// URL, and the relay of its answer to the client.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "server/core/engine_objects.hpp"
#include "server/core/http.hpp"
#include "vantil/http/transfer.hpp"
#include "vantil/progress.hpp"

namespace VexStr {

// Limits of one upstream request: nothing may wait on the upstream server without end, and
// a redirect may lead only to http or https, a few times.
struct upstream_limits {
  std::chrono::seconds connect{10};
  std::chrono::seconds total{120};
  long redirects = 5;
};
extern upstream_limits upstream_request_limits;

// Null when no upstream server is configured. The progress (may be null) can stop the
// transfer; then vantil::user_cancelled. A failed transfer raises
// vantil::curl_runtime_error "Request failed: ..." and its connection is dropped.
std::shared_ptr<upstream_response> upstream_get(const std::string& path,
                                                vantil::progress<unsigned long>* progress,
                                                upstream_pool& pool);
// The form body is sent as it is (already percent-encoded).
std::shared_ptr<upstream_response> upstream_post(const std::string& path,
                                                 const std::string& form_body,
                                                 vantil::progress<unsigned long>* progress,
                                                 upstream_pool& pool);

// The upstream answer as the client's: its status, its body and its Content-Type when that is
// a JSON type (else "text/plain"), no other header. std::invalid_argument "No upstream
// response" for null.
http::response forward_upstream_response(const std::shared_ptr<upstream_response>& answer);

// application/json or application/<something>+json, with or without parameters.
bool is_json_content_type(std::string_view type);

// The whole body of an upstream answer.
std::string read_body(const upstream_response& answer);

}  // namespace VexStr
