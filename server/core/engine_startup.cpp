/*
 * Runs the start body on a thread of its own and lets callers wait for its end. run() stores the
 * outcome and sets done_ under mutex_; a waiter that sees done_ joins the thread, and wait_ready()
 * then rethrows the stored failure. The destructor goes through the same wait, so the stop body
 * never overlaps the start body.
 */
#include "server/core/engine_startup.hpp"

#include <system_error>
#include <utility>

#include "server/core/shared_holder.hpp"

namespace VexStr {

engine_startup::engine_startup(proofing_settings settings, engine_bodies bodies)
    : settings_(std::move(settings)), bodies_(std::move(bodies)) {
  try {
    thread_ = std::thread(&engine_startup::run, this);
  } catch (const std::system_error& e) {
    throw std::system_error(e.code(), "thread constructor failed");
  }
}

engine_startup::~engine_startup() {
  wait_done();
  // Runs after a failed start too.
  if (bodies_.stop) bodies_.stop();
}

void engine_startup::run() {
  std::exception_ptr failure;
  try {
    if (bodies_.start) bodies_.start(settings_);
  } catch (...) {
    failure = std::current_exception();
  }
  {
    // Waiters join while holding mutex_, so run() must not take it again after this block, or both
    // would hang.
    std::lock_guard lock(mutex_);
    failure_ = failure;
    done_ = true;
  }
  done_signal_.notify_all();
}

void engine_startup::join() {
  // Later waiters find the thread already joined and skip this.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void engine_startup::wait_done() {
  std::unique_lock lock(mutex_);
  done_signal_.wait(lock, [&] { return done_; });
  join();
}

bool engine_startup::wait_for(std::chrono::nanoseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!done_signal_.wait_for(lock, timeout, [&] { return done_; })) return false;
  join();
  return true;
}

void engine_startup::wait_ready() {
  wait_done();
  std::lock_guard lock(mutex_);
  if (failure_) std::rethrow_exception(failure_);
}

namespace {
// The replaced start-up is waited for and released outside the holder's lock.
shared_holder<engine_startup> current;
}  // namespace

std::shared_ptr<engine_startup> current_engine() { return current.get(); }

void set_current_engine(std::shared_ptr<engine_startup> engine) { current.set(std::move(engine)); }

}  // namespace VexStr
