#include "server/api/check_slots.hpp"

#include "platx/cpu.hpp"

namespace VexStr {

check_slots& the_check_slots() {
  static check_slots slots;
  return slots;
}

std::uint64_t get_processing_capacity() { return platx::processing_capacity(); }

std::uint64_t check_limit(std::uint64_t capacity) { return capacity >= 3000 ? capacity / 3000 : 1; }

void check_slots::acquire(check_lane l) {
  std::unique_lock lock(mutex);
  if (limit == 0) limit = check_limit(get_processing_capacity());
  lane& q = of(l);
  if (q.queue.empty() && q.busy < limit) {
    ++q.busy;
  } else {
    // A release hands its slot to the first waiter directly, so that a hundred waiting checks
    // are not all woken to find that one of them may go on.
    waiter w;
    q.queue.push_back(&w);
    released.notify_all();
    w.turn.wait(lock, [&] { return w.admitted; });
  }
}

void check_slots::release(check_lane l) {
  {
    std::lock_guard lock(mutex);
    lane& q = of(l);
    --q.busy;
    while (!q.queue.empty() && q.busy < limit) {
      waiter* next = q.queue.front();
      q.queue.pop_front();
      ++q.busy;
      next->admitted = true;
      // Under the lock: the waiter cannot leave (and take its condition with it) before this.
      next->turn.notify_one();
    }
  }
  released.notify_all();
}

void acquire_check_slot(check_lane lane) { the_check_slots().acquire(lane); }
void release_check_slot(check_lane lane) { the_check_slots().release(lane); }

}  // namespace VexStr
