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
  wait_for(std::chrono::nanoseconds::max());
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
    std::lock_guard lock(mutex_);
    failure_ = failure;
    done_ = true;
  }
  done_signal_.notify_all();
}

bool engine_startup::wait_for(std::chrono::nanoseconds timeout) {
  std::unique_lock lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  // The largest timeout means no limit: the deadline saturates instead of wrapping.
  const auto deadline = timeout >= std::chrono::steady_clock::time_point::max() - now
                            ? std::chrono::steady_clock::time_point::max()
                            : now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout);
  if (deadline == std::chrono::steady_clock::time_point::max())
    done_signal_.wait(lock, [&] { return done_; });
  else if (!done_signal_.wait_until(lock, deadline, [&] { return done_; }))
    return false;
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  return true;
}

void engine_startup::wait_ready() {
  wait_for(std::chrono::nanoseconds::max());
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
