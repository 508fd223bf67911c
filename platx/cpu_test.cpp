/*
 * Checks the frequency parser with small temporary files, the capacity arithmetic with fixed
 * numbers, and the priority change on a live thread.
 */
#include "platx/cpu.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

namespace {

struct temp_file {
  explicit temp_file(const std::string& content) {
    // The process id separates test programs running at once, and the counter separates files
    // within one.
    path = std::filesystem::temp_directory_path() /
           ("cpu_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::ofstream(path) << content;
  }
  ~temp_file() { std::filesystem::remove(path); }
  std::filesystem::path path;
  static inline int counter = 0;
};

TEST(ProcessingCapacity, FrequencyFromTheKernelFileInKilohertz) {
  // "999" is below one MHz, "-5" fails at its minus sign, and the empty file yields no word to
  // read.
  const struct {
    const char* content;
    std::optional<std::uint64_t> mhz;
  } cases[] = {
      {"3200000\n", 3200}, {"2400000", 2400},     {"999", std::nullopt}, {"0\n", std::nullopt},
      {"", std::nullopt},  {"abc", std::nullopt}, {"-5", std::nullopt},
  };
  for (const auto& c : cases) {
    temp_file f(c.content);
    EXPECT_EQ(platx::max_processor_mhz(f.path), c.mhz) << c.content;
  }
  EXPECT_EQ(platx::max_processor_mhz("/nonexistent/cpuinfo_max_freq"), std::nullopt);
}

TEST(ProcessingCapacity, UnknownFrequencyCountsAsThreeGigahertz) {
  // 8 processors times 3200 MHz is 25600.
  EXPECT_EQ(platx::processing_capacity(8, 3200), 25600u);
  EXPECT_EQ(platx::processing_capacity(8, std::nullopt), 8u * platx::assumed_processor_mhz);
  EXPECT_GE(platx::logical_processor_count(), 1u);
  // This holds on any machine because a frequency is at least 1 MHz or the assumed one.
  EXPECT_GE(platx::processing_capacity(), platx::logical_processor_count());
}

}  // namespace

TEST(ThreadPriority, LoweredOnceForTheCallingThreadOnly) {
  const auto priority_of = [](pid_t tid) {
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  };
  const int process_before = priority_of(::gettid());
  int before = 0, after_once = 0, after_twice = 0;
  // A thread of its own is used because the lowering lasts for the thread's life and would
  // otherwise stay with the test runner.
  std::thread([&] {
    before = priority_of(::gettid());
    platx::lower_this_thread_priority();
    after_once = priority_of(::gettid());
    platx::lower_this_thread_priority();
    after_twice = priority_of(::gettid());
  }).join();
  // From 0 the value becomes 10; from 15 it stops at 19, the weakest priority.
  EXPECT_EQ(after_once, std::min(19, before + 10));
  // A second lowering would have added 10 again.
  EXPECT_EQ(after_twice, after_once);
  EXPECT_EQ(priority_of(::gettid()), process_before);
}
