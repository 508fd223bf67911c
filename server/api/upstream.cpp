/*
 * Sends a GET or a form POST to the configured upstream server over a pooled libcurl connection
 * and turns the final answer into a response for the client. upstream_get and upstream_post both
 * lead to upstream_request, which takes a connection, sets its options, runs the transfer and
 * gives the connection back only after success. Callbacks collect headers and body in one
 * upstream_transfer and let the caller's progress stop the wait. forward_upstream_response then
 * reads the collected body and passes on little more than status and JSON type. The server address
 * and the limits are process-wide values, read anew for every request.
 */
#include "server/api/upstream.hpp"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "vantil/http/connection.hpp"
#include "vantil/http/curl.hpp"
#include "vantil/http/url.hpp"

namespace VexStr {

// Read without a lock by upstream_request, so change it only while no request is running.
upstream_limits upstream_request_limits;

namespace {

using vantil::set_option;

// Headers of interim and redirect answers are not the final answer's: a new status line
// starts the collection again.
std::size_t header_callback(char* data, std::size_t size, std::size_t count,
                            void* transfer) noexcept {
  auto& t = *static_cast<upstream_transfer*>(transfer);
  const std::size_t length = size * count;
  // libcurl's header data is not zero-terminated, so the length is checked before five bytes are
  // compared.
  if (length >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
    // With a 307 of type text/html followed by a 200 of type application/json, only the JSON type
    // is left at the end.
    t.headers.clear();
    t.header_name.clear();
    t.status_line = true;
  }
  // The status line is passed on too. libcurl takes a returned count other than the length as a
  // failed write and ends the transfer.
  return upstream_header_callback(data, size, count, transfer);
}

// Polled while the transfer waits, so that a client that went away or a stop ends the wait.
int poll_callback(void* transfer, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
  try {
    // Any value but 0 makes curl_easy_perform end with CURLE_ABORTED_BY_CALLBACK.
    return static_cast<upstream_transfer*>(transfer)->cancelled() ? 1 : 0;
  } catch (...) {
    // An exception must not pass through libcurl's C code, so a failing progress counts as a stop.
    return 1;
  }
}

// A null form_body means GET, otherwise POST. The call blocks until the transfer ends, and
// form_body and progress must stay valid until then. Null comes back when no server is configured
// or the pool yields no connection; failures after that are thrown.
std::shared_ptr<upstream_response> upstream_request(const std::string& path,
                                                    const std::string* form_body,
                                                    vantil::progress<unsigned long>* progress,
                                                    upstream_pool& pool) {
  if (upstream_server.scheme == scheme_none) return nullptr;
  std::unique_ptr<http_connection> connection = http_connection::acquire(pool);
  if (!connection) return nullptr;

  // From here a failure drops the connection (unique_ptr) instead of returning it.
  CURL* handle = connection->handle();
  const std::string target = upstream_url(path).to_string();
  const std::string proxy_credentials = apply_system_proxy(handle, target);

  set_option(handle, CURLOPT_URL, target.c_str(), "CURLOPT_URL");
  set_option(handle, CURLOPT_FOLLOWLOCATION, 1L, "CURLOPT_FOLLOWLOCATION");
  set_option(handle, CURLOPT_MAXREDIRS, upstream_request_limits.redirects, "CURLOPT_MAXREDIRS");
  set_option(handle, CURLOPT_PROTOCOLS_STR, "http,https", "CURLOPT_PROTOCOLS_STR");
  set_option(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https", "CURLOPT_REDIR_PROTOCOLS_STR");
  // libcurl wants a long in milliseconds: the default of 10 seconds becomes 10000.
  set_option(handle, CURLOPT_CONNECTTIMEOUT_MS,
             static_cast<long>(upstream_request_limits.connect.count() * 1000),
             "CURLOPT_CONNECTTIMEOUT_MS");
  set_option(handle, CURLOPT_TIMEOUT_MS,
             static_cast<long>(upstream_request_limits.total.count() * 1000), "CURLOPT_TIMEOUT_MS");
  // Timeouts by signal are not thread-safe.
  set_option(handle, CURLOPT_NOSIGNAL, 1L, "CURLOPT_NOSIGNAL");
  // The handle may have served another request before, so null clears credentials left on it.
  // Strings of fewer than two characters, such as a lone ":", count as none.
  set_option(handle, CURLOPT_PROXYUSERPWD,
             proxy_credentials.size() >= 2 ? proxy_credentials.c_str() : nullptr,
             "CURLOPT_PROXYUSERPWD");

  vantil::curl_slist_holder headers;
  if (form_body) {
    vantil::append_line(headers, "Content-Type: application/x-www-form-urlencoded");
    vantil::append_line(headers, "Accept: */*");
    set_option(handle, CURLOPT_POST, 1L, "CURLOPT_POST");
    set_option(handle, CURLOPT_HTTPHEADER, headers.get(), "CURLOPT_HTTPHEADER");
    set_option(handle, CURLOPT_WRITEFUNCTION, nullptr, "CURLOPT_WRITEFUNCTION");
    // libcurl keeps this pointer and does not copy the text, so the body has to outlive
    // curl_easy_perform.
    set_option(handle, CURLOPT_POSTFIELDS, form_body->c_str(), "CURLOPT_POSTFIELDS");
    // With the size given, libcurl does not look for a terminating zero to find the end of the
    // body.
    set_option(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form_body->size()),
               "CURLOPT_POSTFIELDSIZE_LARGE");
    set_option(handle, CURLOPT_READDATA, nullptr, "CURLOPT_READDATA");
    set_option(handle, CURLOPT_READFUNCTION, nullptr, "CURLOPT_READFUNCTION");
  } else {
    vantil::append_line(headers, "Cache-Control: no-cache");
    vantil::append_line(headers, "Pragma: no-cache");
    vantil::append_line(headers, "Accept: */*");
    // A pooled handle may have sent a POST last; this switches it back to GET.
    set_option(handle, CURLOPT_HTTPGET, 1L, "CURLOPT_POST");
    set_option(handle, CURLOPT_HTTPHEADER, headers.get(), "CURLOPT_HTTPHEADER");
  }

  // Shared by the header, body and poll callbacks, which libcurl calls on this thread during
  // curl_easy_perform.
  upstream_transfer transfer;
  transfer.progress = progress;
  set_option(handle, CURLOPT_HEADERDATA, &transfer, "CURLOPT_HEADERDATA");
  set_option(handle, CURLOPT_HEADERFUNCTION, &header_callback, "CURLOPT_HEADERFUNCTION");
  set_option(handle, CURLOPT_WRITEDATA, &transfer, "CURLOPT_WRITEDATA");
  set_option(handle, CURLOPT_WRITEFUNCTION, &upstream_body_callback, "CURLOPT_WRITEFUNCTION");
  set_option(handle, CURLOPT_XFERINFODATA, &transfer, "CURLOPT_XFERINFODATA");
  set_option(handle, CURLOPT_XFERINFOFUNCTION, &poll_callback, "CURLOPT_XFERINFOFUNCTION");
  // The poll callback runs only when NOPROGRESS is 0, so a request without progress ends early
  // only by a limit or an error.
  set_option(handle, CURLOPT_NOPROGRESS, progress ? 0L : 1L, "CURLOPT_NOPROGRESS");

  // Declared outside the block, so that the cleanup has run before the connection is released
  // below.
  std::shared_ptr<upstream_response> answer;
  {
    // Its destructor runs on success and on every throw from the block, while transfer and headers
    // still exist. Results of curl_easy_setopt are ignored there, since a destructor must not
    // throw during unwinding.
    struct unset {
      CURL* handle;
      ~unset() {
        // The handle goes back to the pool: nothing may point at this call's locals.
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, nullptr);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, nullptr);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, nullptr);
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, nullptr);
      }
    } cleanup{handle};

    const CURLcode code = curl_easy_perform(handle);
    if (code != CURLE_OK) {
      // A stop shows up as an aborted callback or as a failed write. A write can also fail for
      // other reasons, so progress is asked again before the error is reported as a cancellation.
      if ((code == CURLE_WRITE_ERROR || code == CURLE_ABORTED_BY_CALLBACK) && progress &&
          progress->cancel())
        throw vantil::user_cancelled();
      throw vantil::curl_runtime_error(code, "Request failed");
    }
    // The status of the last answer, so after redirects that of the final one. A 404 or 500 is no
    // transfer error and reaches the caller as an ordinary answer.
    long status = 0;
    const CURLcode info = curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (info != CURLE_OK)
      throw vantil::curl_runtime_error(info, "curl_easy_getinfo(CURLINFO_RESPONSE_CODE) failed");
    answer = make_response(static_cast<int>(status),
                           copy_headers(transfer.headers.data(), transfer.headers.size()),
                           make_body_stream(std::move(transfer.body)));
  }
  // Reached only after a complete transfer; a throw above destroys the connection instead.
  http_connection::release(pool, std::move(connection));
  return answer;
}

}  // namespace

std::shared_ptr<upstream_response> upstream_get(const std::string& path,
                                                vantil::progress<unsigned long>* progress,
                                                upstream_pool& pool) {
  return upstream_request(path, nullptr, progress, pool);
}

std::shared_ptr<upstream_response> upstream_post(const std::string& path,
                                                 const std::string& form_body,
                                                 vantil::progress<unsigned long>* progress,
                                                 upstream_pool& pool) {
  return upstream_request(path, &form_body, progress, pool);
}

std::string read_body(const upstream_response& answer) {
  std::string body;
  if (!answer.body) return body;
  char buffer[8192];
  // The last, partly filled read reports failure but still has bytes, hence the gcount test. A
  // body of 10000 bytes comes as 8192, then 1808 from a failed read, then 0, which ends the loop.
  while (answer.body->read(buffer, sizeof buffer) || answer.body->gcount() > 0)
    body.append(buffer, static_cast<std::size_t>(answer.body->gcount()));
  return body;
}

bool is_json_content_type(std::string_view type) {
  // Without a semicolon find gives npos and the whole type stays. "application/problem+json;
  // charset=utf-8" becomes "application/problem+json".
  type = type.substr(0, type.find(';'));
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
  const std::string_view suffix = "+json";
  // 12 is the length of "application/". The size must exceed 12 + 5 = 17, so "application/+json",
  // with nothing before the suffix, is refused, while "application/problem+json" with 24
  // characters passes.
  return http::iequals(type, "application/json") ||
         (type.size() > 12 + suffix.size() && http::iequals(type.substr(0, 12), "application/") &&
          http::iequals(type.substr(type.size() - suffix.size()), suffix));
}

http::response forward_upstream_response(const std::shared_ptr<upstream_response>& answer) {
  // upstream_get and upstream_post return null when no server is configured, so callers have to
  // handle that case first.
  if (!answer) throw std::invalid_argument("No upstream response");
  http::response r;
  r.status = answer->status;
  // Only a JSON type is relayed: another (text/html) would let the upstream server's text
  // act as a page of this server in the client's browser.
  const auto type = answer->headers.find("Content-Type");
  // A JSON type is passed on as received, parameters included. A missing type becomes text/plain
  // like any other.
  r.headers.add("Content-Type", type != answer->headers.end() && is_json_content_type(type->second)
                                    ? type->second
                                    : std::string("text/plain"));
  // Reads the answer's stream to its end and does not rewind it, so forward an answer once.
  r.body = read_body(*answer);
  return r;
}

}  // namespace VexStr
