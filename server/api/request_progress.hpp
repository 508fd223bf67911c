#pragma once
// The progress of one request: passes on the server's stop and, whenever the work polls it at
// least an interval after the request began or after the last interim answer, writes an
// interim "102 Processing" to the client. When that cannot be written the client has gone and
// the work is told to stop. There is no timer: interim answers go out only while work polls.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string_view>

#include "server/core/http.hpp"
#include "vantil/progress.hpp"

namespace VexStr {

// Clock is steady_clock in the server; tests pass a clock they move themselves.
template <class T, class Clock = std::chrono::steady_clock>
class HTTPProgress : public vantil::progress<T> {
 public:
  using clock = Clock;

  // parent may be null; the request and the exchange must outlive the progress.
  HTTPProgress(vantil::progress<T>* parent, typename clock::duration interval,
               const http::request& request, http::exchange& exchange)
      : parent_(parent),
        interval_(interval),
        next_deadline_((clock::now() + interval).time_since_epoch().count()),
        request_(request),
        exchange_(exchange) {}
  HTTPProgress(const HTTPProgress&) = delete;
  HTTPProgress& operator=(const HTTPProgress&) = delete;

  void set_text(std::string_view) override {}
  void set_range(T, T) override {}
  void set(T) override {}
  void show(bool) override {}

  // Workers of one check poll at once: one of them writes, the others see the new deadline.
  bool cancel() override {
    if (parent_ && parent_->cancel()) return true;
    const auto now = clock::now().time_since_epoch().count();
    if (next_deadline_.load(std::memory_order_relaxed) >= now) return false;
    std::lock_guard lock(write_mutex_);
    if (next_deadline_.load(std::memory_order_relaxed) >= now) return false;
    // An HTTP/1.0 client does not know interim answers: it gets none.
    if (request_.version_number >= 11 && !exchange_.send_processing()) return true;
    next_deadline_.store(now + interval_.count(), std::memory_order_relaxed);
    return false;
  }

 private:
  vantil::progress<T>* parent_;
  typename clock::duration interval_;
  std::atomic<typename clock::rep> next_deadline_;
  std::mutex write_mutex_;
  const http::request& request_;
  http::exchange& exchange_;
};

// The interval between interim answers.
inline constexpr std::chrono::seconds processing_interval{3};

}  // namespace VexStr
