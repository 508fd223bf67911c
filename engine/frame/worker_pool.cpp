#include "engine/frame/worker_pool.hpp"

#include "platx/cpu.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <system_error>

namespace lxt {

namespace {

// How often a caller that waits for pool workers asks whether to cancel.
constexpr auto cancel_poll = std::chrono::milliseconds(50);

}  // namespace

worker_pool::worker_pool(std::size_t threads) {
  try {
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { serve(); });
  } catch (const std::system_error& e) {
    // Runs still go on, on their callers' threads alone.
    if (threads_.empty()) throw std::system_error(e.code(), "thread constructor failed");
  }
}

worker_pool::~worker_pool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  posted_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void worker_pool::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  posted_.notify_one();
}

void worker_pool::serve() {
  // The pool runs the further slots of long checks only.
  platx::lower_this_thread_priority();
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      posted_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

worker_pool& check_worker_pool() {
  static worker_pool pool(std::max(1u, std::thread::hardware_concurrency()));
  return pool;
}

bool run_with_helpers(std::size_t helpers,
                      const std::function<void(std::size_t, parallel_run&)>& worker,
                      const std::function<bool()>& cancel) {
  // Pool tasks hold the run by a shared pointer: one that starts after the run has ended finds
  // it closed and leaves.
  struct shared : parallel_run {
    std::mutex mutex;
    std::condition_variable changed;  // a pool worker ended
    bool closed = false;              // the caller no longer waits for pool workers to join
    std::size_t running = 0;          // pool workers inside
    std::exception_ptr failure;       // the first one
  };
  auto state = std::make_shared<shared>();
  auto work = [&worker](shared& s, std::size_t w) {
    try {
      worker(w, s);
    } catch (...) {
      std::lock_guard lock(s.mutex);
      if (!s.failure) s.failure = std::current_exception();
      s.stop = true;
    }
  };
  worker_pool& pool = check_worker_pool();
  for (std::size_t w = 1; w <= helpers; ++w) {
    pool.post([state, w, &work] {
      {
        std::lock_guard lock(state->mutex);
        if (state->closed) return;
        ++state->running;
      }
      work(*state, w);
      {
        std::lock_guard lock(state->mutex);
        --state->running;
      }
      state->changed.notify_all();
    });
  }
  work(*state, 0);

  // Tasks that have not started yet never will; wait for those that did.
  bool cancelled = false;
  std::unique_lock lock(state->mutex);
  state->closed = true;
  while (state->running > 0) {
    if (!cancel || cancelled) {
      state->changed.wait(lock, [&] { return state->running == 0; });
      break;
    }
    state->changed.wait_for(lock, cancel_poll);
    if (state->running == 0) break;
    lock.unlock();
    cancelled = cancel();
    lock.lock();
    if (cancelled) state->stop = true;
  }
  if (state->failure) std::rethrow_exception(state->failure);
  return cancelled;
}

void run_in_parallel(std::size_t count, std::size_t helpers,
                     const std::function<void(std::size_t)>& item) {
  run_with_helpers(std::min(helpers, count > 0 ? count - 1 : 0),
                   [&](std::size_t, parallel_run& run) {
                     for (std::size_t i; !run.stop && (i = run.next++) < count;) item(i);
                   });
}

}  // namespace lxt
