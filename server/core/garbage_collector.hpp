#pragma once
// Frees the idle engine objects once the server has gone a whole idle interval without a
// request: every request pings the collector; after an interval without pings its thread
// runs the release work, then sleeps until the next ping.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace VexStr {

// The collector's count: a release is due an idle interval after the last request (or the
// start), and once only until the next request.
class idle_count {
 public:
  using clock = std::chrono::steady_clock;

  idle_count(std::chrono::nanoseconds interval, clock::time_point now)
      : interval_(interval), deadline_(now + interval) {}

  // A request starts the count afresh.
  void request(clock::time_point now) {
    deadline_ = now + interval_;
    released_ = false;
  }
  // True when a release is due at now; none is due again until the next request.
  bool due(clock::time_point now) {
    if (released_ || now < deadline_) return false;
    released_ = true;
    return true;
  }
  // Whether this idle spell's release has been given (no deadline is pending).
  bool released() const { return released_; }
  clock::time_point deadline() const { return deadline_; }

 private:
  std::chrono::nanoseconds interval_;
  clock::time_point deadline_;
  bool released_ = false;
};

class garbage_collector {
 public:
  using release_work = std::function<void()>;

  // Starts the collector thread; std::system_error "thread constructor failed" when it
  // cannot be started.
  garbage_collector(release_work work, std::chrono::nanoseconds idle_interval);
  // Stops and joins the thread; the release work does not run again.
  ~garbage_collector();
  garbage_collector(const garbage_collector&) = delete;
  garbage_collector& operator=(const garbage_collector&) = delete;

  void ping();

  // The server's release work: empties the registered pools, in the order detectors,
  // spelling checkers, grammar checkers, thesauri, upstream connections.
  static void release_all();

  static constexpr std::chrono::seconds server_idle_interval{300};

 private:
  void run();

  bool stop_ = false;
  idle_count count_;
  release_work work_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace VexStr
