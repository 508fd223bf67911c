#pragma once
// Engine start-up as the server sees it: a thread that runs the engine's start-up with the
// proofing settings, a done signal, and the failure that ended it. The engine itself plugs
// in through the two bodies; without them the thread ends at once with nothing loaded.
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "server/core/settings.hpp"

namespace VexStr {

struct engine_bodies {
  // Runs on the start-up thread; what it throws is kept as the start-up failure.
  std::function<void(const proofing_settings&)> start;
  // The engine's done step, after start-up has ended.
  std::function<void()> stop;
};

class engine_startup {
 public:
  // Starts the thread; std::system_error "thread constructor failed" when it cannot.
  engine_startup(proofing_settings settings, engine_bodies bodies);
  // Waits for the thread without a limit, then runs the done step.
  ~engine_startup();
  engine_startup(const engine_startup&) = delete;
  engine_startup& operator=(const engine_startup&) = delete;

  // Waits without a limit for start-up to end; then the thread has been joined.
  void wait_done();
  // True once start-up has ended (then the thread has been joined), false at the deadline.
  bool wait_for(std::chrono::nanoseconds timeout);
  // Waits without a limit and rethrows the start-up failure.
  void wait_ready();

  const proofing_settings& settings() const { return settings_; }

 private:
  void run();
  // After the done signal, under the lock.
  void join();

  proofing_settings settings_;
  engine_bodies bodies_;
  std::mutex mutex_;
  std::condition_variable done_signal_;
  bool done_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

// The process's current engine start-up; none before main installs it and after the stop.
std::shared_ptr<engine_startup> current_engine();
void set_current_engine(std::shared_ptr<engine_startup> engine);

}  // namespace VexStr
