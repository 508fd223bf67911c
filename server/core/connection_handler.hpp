#pragma once
// What happens to a request between reading and writing: the request interceptors, the
// router, the endpoint with the error handler, and the response interceptors. One handler
// serves every listener.
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "server/core/http.hpp"
#include "server/core/interceptors.hpp"
#include "server/core/router.hpp"

namespace VexStr::http {

class connection_handler {
 public:
  explicit connection_handler(std::shared_ptr<router> r, limits l = {});

  // Set up before serving; not changed afterwards.
  void add_request_interceptor(std::shared_ptr<request_interceptor> i);
  void add_response_interceptor(std::shared_ptr<response_interceptor> i);

  struct routed {
    std::optional<response> answer;    // an interceptor's answer, or not found
    const endpoint* target = nullptr;  // else the endpoint to run
  };
  // Request interceptors, then the router. Cheap: runs on the connection's I/O thread.
  routed route(request& r) const;

  // Runs the endpoint and turns what it throws into an answer: an http::error gives its
  // status and text, any other exception 500. After stop, answers 503 without running it.
  response run(const endpoint& e, const request& r, exchange& x);

  // Response interceptors.
  void finish(const request& r, response& answer) const;

  // An answer made by the handler itself for a status (for example 404, or 400 for a
  // request the server could not read), before the response interceptors.
  static response error_answer(int status, std::string_view message);

  const limits& request_limits() const { return limits_; }

  // Refuses endpoint calls from now on and waits until the running ones have returned.
  void stop();

 private:
  std::shared_ptr<router> router_;
  limits limits_;
  std::vector<std::shared_ptr<request_interceptor>> request_interceptors_;
  std::vector<std::shared_ptr<response_interceptor>> response_interceptors_;

  std::mutex mutex_;
  std::condition_variable idle_;
  std::size_t running_ = 0;
  bool stopped_ = false;
};

}  // namespace VexStr::http
