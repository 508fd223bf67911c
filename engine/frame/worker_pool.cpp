#include "engine/frame/worker_pool.hpp"

#include <algorithm>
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

}  // namespace lxt
