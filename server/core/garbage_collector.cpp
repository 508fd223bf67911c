/*
 * A thread sleeps until the idle deadline and then calls the release work, once per idle spell.
 * ping(), run() and the destructor share count_ and stop_ under mutex_. The work itself runs with
 * the mutex free, so requests can ping meanwhile.
 */
#include "server/core/garbage_collector.hpp"

#include <system_error>

#include "server/core/component_registry.hpp"
#include "server/core/engine_objects.hpp"
#include "server/core/http_log.hpp"
#include "vantil/strings.hpp"

namespace VexStr {

garbage_collector::garbage_collector(release_work work, std::chrono::nanoseconds idle_interval)
    : count_(idle_interval, idle_count::clock::now()), work_(std::move(work)) {
  try {
    // Started in the body, when every member that run() uses has been built.
    thread_ = std::thread(&garbage_collector::run, this);
  } catch (const std::system_error& e) {
    throw std::system_error(e.code(), "thread constructor failed");
  }
}

garbage_collector::~garbage_collector() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void garbage_collector::ping() {
  {
    std::lock_guard lock(mutex_);
    count_.request(idle_count::clock::now());
  }
  // After a release the thread waits without a deadline; only this wake makes it see the new one.
  wake_.notify_one();
}

void garbage_collector::run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    // Counting until the deadline (a ping moves it); once released, idle until the next ping.
    if (count_.released())
      wake_.wait(lock);
    else
      wake_.wait_until(lock, count_.deadline());
    // Also filters early wakes: with a 300 s interval, a ping at 200 s moves the deadline to 500
    // s, so due() refuses and the loop waits again.
    if (stop_ || !count_.due(idle_count::clock::now())) continue;

    lock.unlock();
    try {
      if (work_) work_();
    } catch (const std::exception& e) {
      // Leaving the thread by exception would end the process.
      std::string text;
      vantil::get_exception_text(text, e);
      http::log(http::priority_error, "[VexStr::garbage_collector]", text);
    }
    lock.lock();
  }
}

void garbage_collector::release_all() {
  get_component<detector_pool>()->clear();
  get_component<spell_checker_pools>()->clear();
  get_component<gram_checker_pools>()->clear();
  get_component<thesaurus_pools>()->clear();
  get_component<upstream_pool>()->clear();
}

}  // namespace VexStr
