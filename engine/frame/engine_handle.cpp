/*
 * Counts the uses of the engine in one shared record and lets a start-up or release run only while
 * that count is zero. Handles raise and lower the count; an exclusive section waits for zero, sets
 * a flag that makes acquire() wait, and clears it when destroyed. One mutex guards the whole
 * record, and one condition variable serves both kinds of waiter, hence notify_all.
 */
#include "engine/frame/engine_handle.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace lxt {

namespace {

// How often a waiting start-up asks whether to stop.
constexpr std::chrono::milliseconds stop_poll{2};

struct engine_uses {
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t held = 0;     // handles
  bool exclusive = false;   // a start-up or release runs
  std::size_t waiting = 0;  // start-ups and releases waiting to run
};

engine_uses& uses() {
  static engine_uses state;
  return state;
}

}  // namespace

engine_handle engine_handle::acquire() {
  engine_uses& u = uses();
  std::unique_lock lock(u.mutex);
  u.changed.wait(lock, [&] { return !u.exclusive; });
  ++u.held;
  engine_handle h;
  h.held_ = true;
  return h;
}

engine_handle::engine_handle(const engine_handle& other) noexcept : held_(other.held_) {
  if (!held_) return;
  // The other handle keeps the count above zero, so no start-up or release can run.
  engine_uses& u = uses();
  std::lock_guard lock(u.mutex);
  ++u.held;
}

engine_handle::engine_handle(engine_handle&& other) noexcept
    : held_(std::exchange(other.held_, false)) {}

// Taking the argument by value makes one operator serve copy and move; the old use leaves with
// `other`, whose destructor drops it.
engine_handle& engine_handle::operator=(engine_handle other) noexcept {
  std::swap(held_, other.held_);
  return *this;
}

engine_handle::~engine_handle() { reset(); }

void engine_handle::reset() noexcept {
  if (!std::exchange(held_, false)) return;
  engine_uses& u = uses();
  bool last = false;
  {
    std::lock_guard lock(u.mutex);
    last = --u.held == 0;
  }
  if (last) u.changed.notify_all();
}

std::size_t engine_handles_held() {
  engine_uses& u = uses();
  std::lock_guard lock(u.mutex);
  return u.held;
}

std::size_t engine_exclusives_waiting() {
  engine_uses& u = uses();
  std::lock_guard lock(u.mutex);
  return u.waiting;
}

engine_exclusive::engine_exclusive(const std::function<void()>& between_waits) {
  engine_uses& u = uses();
  std::unique_lock lock(u.mutex);
  auto free = [&] { return !u.exclusive && u.held == 0; };
  ++u.waiting;
  try {
    if (between_waits) {
      while (!u.changed.wait_for(lock, stop_poll, free)) {
        // The callback runs unlocked, so it may itself drop or count handles without blocking on
        // this mutex.
        lock.unlock();
        between_waits();
        lock.lock();
      }
    } else {
      u.changed.wait(lock, free);
    }
  } catch (...) {
    // A throwing callback leaves the mutex unlocked, and `waiting` may change only under it.
    if (!lock.owns_lock()) lock.lock();
    --u.waiting;
    throw;
  }
  --u.waiting;
  u.exclusive = true;
}

engine_exclusive::~engine_exclusive() {
  engine_uses& u = uses();
  {
    std::lock_guard lock(u.mutex);
    u.exclusive = false;
  }
  u.changed.notify_all();
}

}  // namespace lxt
