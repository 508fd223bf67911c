#pragma once
// The process's check workers: threads that live as long as the process and run the tasks of
// every pipeline run in the order they were posted. A run's caller works on its own texts as
// well, so a run goes on even while every pool thread serves other runs.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lxt {

class worker_pool {
 public:
  explicit worker_pool(std::size_t threads);
  ~worker_pool();
  worker_pool(const worker_pool&) = delete;
  worker_pool& operator=(const worker_pool&) = delete;

  // Runs the task on a pool thread once one is free; a task must not throw.
  void post(std::function<void()> task);
  std::size_t size() const { return threads_.size(); }

 private:
  void serve();

  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// The pool of the pipeline: one thread per hardware thread, made on first use.
worker_pool& check_worker_pool();

// What the workers of one run share: the next item to take, and whether to take no more.
struct parallel_run {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};  // a failure or a cancel
};

// Runs worker(0, run) on the calling thread and worker(1 .. helpers, run) on threads of the
// check pool; returns when the caller's worker is done and every pool worker that started has
// ended. Pool workers that would start only after that do nothing, so a busy pool never holds
// the caller up. A worker's exception sets `stop`, and the first is rethrown. While the caller
// waits, it asks `cancel` (when given) now and then, never under a lock of the run (a cancel
// question may write to a slow client); once that says yes, `stop` is set and the result is
// true.
bool run_with_helpers(std::size_t helpers,
                      const std::function<void(std::size_t, parallel_run&)>& worker,
                      const std::function<bool()>& cancel = {});

// Runs item(i) for every i < count on the calling thread and on up to `helpers` threads of the
// check pool; returns when every item is done and rethrows the first failure (the items not
// started by then are skipped).
void run_in_parallel(std::size_t count, std::size_t helpers,
                     const std::function<void(std::size_t)>& item);

}  // namespace lxt
