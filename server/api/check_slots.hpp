#pragma once
// The server-wide limit of local checks that run at the same time: one per 3000 MHz of total
// processor frequency, at least one. Short texts have a lane of their own with the same limit,
// so that long checks holding every slot never keep a short one waiting behind them; within a
// lane checks are admitted in the order they came.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace VexStr {

enum class check_lane { long_text, short_text };

// Texts up to this many characters go in the short lane.
inline constexpr std::size_t short_text_length = 1000;
inline check_lane lane_of(std::size_t text_length) {
  return text_length <= short_text_length ? check_lane::short_text : check_lane::long_text;
}

struct check_slots {
  // A check waiting for its turn; the release that admits it wakes it alone.
  struct waiter {
    std::condition_variable turn;
    bool admitted = false;
  };
  struct lane {
    std::uint64_t busy = 0;
    std::deque<waiter*> queue;  // the waiting checks in arrival order
    std::uint64_t waiting() const { return queue.size(); }
  };

  std::mutex mutex;
  std::condition_variable released;  // for observers: a slot was released or a check waits
  std::uint64_t limit = 0;           // 0 until the first local check computes it
  lane long_lane, short_lane;

  lane& of(check_lane l) { return l == check_lane::short_text ? short_lane : long_lane; }

  // Waits without a limit (and without polling cancel) for a slot of the lane.
  void acquire(check_lane l);
  void release(check_lane l);
};

check_slots& the_check_slots();

// Processors times their maximum frequency in MHz.
std::uint64_t get_processing_capacity();
std::uint64_t check_limit(std::uint64_t capacity);

void acquire_check_slot(check_lane lane = check_lane::long_text);
void release_check_slot(check_lane lane = check_lane::long_text);

// Holds a slot from construction to destruction.
class check_slot_guard {
 public:
  explicit check_slot_guard(check_lane lane = check_lane::long_text) : lane_(lane) {
    acquire_check_slot(lane);
  }
  ~check_slot_guard() { release_check_slot(lane_); }
  check_slot_guard(const check_slot_guard&) = delete;
  check_slot_guard& operator=(const check_slot_guard&) = delete;

 private:
  check_lane lane_;
};

}  // namespace VexStr
