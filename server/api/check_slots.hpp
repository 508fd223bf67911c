#pragma once
// The server-wide limit of local checks that run at the same time: one per 3000 MHz of total
// processor frequency, at least one.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace VexStr {

struct check_slots {
  std::mutex mutex;
  std::condition_variable released;
  std::uint64_t busy = 0;
  std::uint64_t limit = 0;  // 0 until the first local check computes it
};

check_slots& the_check_slots();

// Processors times their maximum frequency in MHz.
std::uint64_t get_processing_capacity();
std::uint64_t check_limit(std::uint64_t capacity);

// Waits without a limit (and without polling cancel) for a free slot.
void acquire_check_slot();
void release_check_slot();

// Holds a slot from construction to destruction.
class check_slot_guard {
 public:
  check_slot_guard() { acquire_check_slot(); }
  ~check_slot_guard() { release_check_slot(); }
  check_slot_guard(const check_slot_guard&) = delete;
  check_slot_guard& operator=(const check_slot_guard&) = delete;
};

}  // namespace VexStr
