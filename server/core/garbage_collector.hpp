#pragma once
// Frees the idle engine objects once the server has gone a whole idle interval without a
// request: every request pings the collector; after an interval without pings its thread
// runs the release work, then sleeps until the next ping.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace VexStr {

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

  std::uint64_t requests_ = 0;
  bool stop_ = false;
  std::chrono::nanoseconds idle_interval_;
  release_work work_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace VexStr
