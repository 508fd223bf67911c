#include "engine/frame/worker_pool.hpp"

#include "platx/cpu.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <system_error>

namespace lxt {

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

void run_in_parallel(std::size_t count, std::size_t helpers, const std::function<void(std::size_t)>& item) {
  struct shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;      // the caller no longer waits for helpers to join
    std::size_t running = 0;  // helpers inside
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::exception_ptr failure;
  };
  auto state = std::make_shared<shared>();
  auto work = [&item, count](shared& s) {
    try {
      for (std::size_t i; !s.stop && (i = s.next++) < count;) item(i);
    } catch (...) {
      std::lock_guard lock(s.mutex);
      if (!s.failure) s.failure = std::current_exception();
      s.stop = true;
    }
  };
  helpers = std::min(helpers, count > 0 ? count - 1 : 0);
  worker_pool& pool = check_worker_pool();
  for (std::size_t h = 0; h < helpers; ++h) {
    pool.post([state, &work] {
      {
        std::lock_guard lock(state->mutex);
        if (state->closed) return;
        ++state->running;
      }
      work(*state);
      {
        std::lock_guard lock(state->mutex);
        --state->running;
      }
      state->changed.notify_all();
    });
  }
  work(*state);
  std::unique_lock lock(state->mutex);
  state->closed = true;
  state->changed.wait(lock, [&] { return state->running == 0; });
  if (state->failure) std::rethrow_exception(state->failure);
}

}  // namespace lxt
