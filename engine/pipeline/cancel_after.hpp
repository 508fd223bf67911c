#pragma once
// A progress for tests and fuzz targets that cancels a check at a chosen point.
#include <atomic>
#include <string_view>

#include "vantil/progress.hpp"

namespace engine_test {

// A progress that asks to cancel once it has been asked `after` times.
class cancel_after : public vantil::progress<unsigned long> {
 public:
  explicit cancel_after(int after) : left_(after) {}
  void set_text(std::string_view) override {}
  void set_range(unsigned long, unsigned long) override {}
  void set(unsigned long) override {}
  void show(bool) override {}
  bool cancel() override { return left_.fetch_sub(1) <= 0; }

 private:
  std::atomic<int> left_;
};

}  // namespace engine_test
