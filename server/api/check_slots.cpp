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
  const std::uint64_t ticket = q.next_ticket++;
  // Waiters are woken by every release; only the one whose turn it is goes on.
  released.notify_all();
  released.wait(lock, [&] { return q.serving == ticket && q.busy < limit; });
  ++q.serving;
  ++q.busy;
  lock.unlock();
  // The next in line may fit as well.
  released.notify_all();
}

void check_slots::release(check_lane l) {
  {
    std::lock_guard lock(mutex);
    --of(l).busy;
  }
  released.notify_all();
}

void acquire_check_slot(check_lane lane) { the_check_slots().acquire(lane); }
void release_check_slot(check_lane lane) { the_check_slots().release(lane); }

}  // namespace VexStr
