#include "server/api/check_slots.hpp"

#include "platx/cpu.hpp"

namespace VexStr {

check_slots& the_check_slots() {
  static check_slots slots;
  return slots;
}

std::uint64_t get_processing_capacity() { return platx::processing_capacity(); }

std::uint64_t check_limit(std::uint64_t capacity) { return capacity >= 3000 ? capacity / 3000 : 1; }

void acquire_check_slot() {
  check_slots& s = the_check_slots();
  std::unique_lock lock(s.mutex);
  if (s.limit == 0) s.limit = check_limit(get_processing_capacity());
  s.released.wait(lock, [&] { return s.busy < s.limit; });
  ++s.busy;
}

void release_check_slot() {
  check_slots& s = the_check_slots();
  {
    std::lock_guard lock(s.mutex);
    --s.busy;
  }
  s.released.notify_all();
}

}  // namespace VexStr
