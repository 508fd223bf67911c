/*
 * Takes a request through routing, execution and finishing: route yields either a ready answer or
 * an endpoint, run calls that endpoint and turns exceptions into answers, and finish lets the
 * response interceptors edit the result. The mutex guards the running count and the stop flag but
 * is not held during the call, so endpoints run in parallel while stop waits on the count.
 */
#include "server/core/connection_handler.hpp"

#include "server/core/http_log.hpp"
#include "vantil/strings.hpp"

namespace VexStr::http {

connection_handler::connection_handler(std::shared_ptr<router> r, limits l)
    : router_(std::move(r)), limits_(l) {}

void connection_handler::add_request_interceptor(std::shared_ptr<request_interceptor> i) {
  request_interceptors_.push_back(std::move(i));
}

void connection_handler::add_response_interceptor(std::shared_ptr<response_interceptor> i) {
  response_interceptors_.push_back(std::move(i));
}

connection_handler::routed connection_handler::route(request& r) const {
  routed out;
  for (const auto& i : request_interceptors_) {
    // The first interceptor that answers ends the routing; later interceptors and the router do
    // not see the request.
    if (auto answer = i->intercept(r)) {
      out.answer = std::move(answer);
      return out;
    }
  }
  out.target = router_ ? router_->route(r.method, r.path(), r.path_parameters) : nullptr;
  if (!out.target) out.answer = error_answer(404, "Not Found");
  return out;
}

response connection_handler::run(const endpoint& e, const request& r, exchange& x) {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return error_answer(503, "Service Unavailable");
    ++running_;
  }
  // Counts the call out on every way out of run, exceptions included, and wakes stop when the last
  // one leaves.
  struct leave {
    connection_handler& h;
    ~leave() {
      std::lock_guard lock(h.mutex_);
      if (--h.running_ == 0) h.idle_.notify_all();
    }
  } guard{*this};

  try {
    return e.run(r, x);
  } catch (const error& failure) {
    return error_answer(failure.status(), failure.what());
  } catch (const std::exception& failure) {
    std::string text;
    vantil::get_exception_text(text, failure);
    log(priority_error, "[VexStr::http::connection_handler]",
        e.method + " /" + e.path + ": " + text);
    return error_answer(500, text);
  } catch (...) {
    log(priority_error, "[VexStr::http::connection_handler]",
        e.method + " /" + e.path + ": unknown exception");
    return error_answer(500, "Internal Server Error");
  }
}

void connection_handler::finish(const request& r, response& answer) const {
  for (const auto& i : response_interceptors_) i->intercept(r, answer);
}

response connection_handler::error_answer(int status, std::string_view message) {
  return text_response(status, std::string(message));
}

void connection_handler::stop() {
  std::unique_lock lock(mutex_);
  // Set under the lock that run checks, so no new call can slip in once the count reaches zero.
  stopped_ = true;
  idle_.wait(lock, [&] { return running_ == 0; });
}

}  // namespace VexStr::http
