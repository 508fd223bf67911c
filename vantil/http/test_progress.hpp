/*
 * Lets a transfer test see which progress calls the code under test makes and choose how its
 * cancel question is answered. The test sets mode, runs the transfer, then reads the counters, the
 * last range and the last value.
 */
#pragma once
// Test support: a progress object that records what it is told and cancels on demand.
#include <atomic>
#include <stdexcept>
#include <string_view>

#include "vantil/progress.hpp"

namespace vantil::http_test {

class recording_progress : public vantil::progress<unsigned long> {
 public:
  enum class cancel_mode { answer_false, answer_true, throws };

  void set_text(std::string_view) override {}
  void set_range(unsigned long start, unsigned long end) override {
    range_start = start;
    range_end = end;
  }
  void set(unsigned long v) override {
    value = v;
    ++sets;
  }
  void show(bool) override {}
  bool cancel() override {
    ++cancel_calls;
    if (mode == cancel_mode::throws) throw std::runtime_error("progress failed");
    return mode == cancel_mode::answer_true;
  }

  std::atomic<cancel_mode> mode{cancel_mode::answer_false};
  std::atomic<int> cancel_calls{0};
  // Plain fields, unlike the two atomics above: another thread may read them only once the
  // transfer has ended.
  unsigned long range_start = 0;
  unsigned long range_end = 0;
  unsigned long value = 0;
  int sets = 0;
};

}  // namespace vantil::http_test
