#include "vantil/progress.hpp"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using progress = vantil::progress<unsigned long>;

// Records what it is told; safe for concurrent callers.
class recorder : public progress {
 public:
  void set_text(std::string_view text) override {
    std::lock_guard lock(mutex_);
    text_ = text;
  }
  void set_range(unsigned long start, unsigned long end) override {
    std::lock_guard lock(mutex_);
    start_ = start;
    end_ = end;
    ++range_calls_;
  }
  void set(unsigned long value) override {
    std::lock_guard lock(mutex_);
    value_ = value;
    ++set_calls_;
  }
  void show(bool flag) override {
    std::lock_guard lock(mutex_);
    shown_ = flag;
  }
  bool cancel() override { return stop; }
  // Last range start, range end and value.
  std::array<unsigned long, 3> state() {
    std::lock_guard lock(mutex_);
    return {start_, end_, value_};
  }

  bool stop = false;
  std::string text_;
  unsigned long start_ = 7, end_ = 7, value_ = 7;
  int range_calls_ = 0, set_calls_ = 0;
  bool shown_ = false;

 private:
  std::mutex mutex_;
};

TEST(Progress, CancelledCarriesItsText) {
  EXPECT_STREQ(vantil::user_cancelled().what(), "operation cancelled");
  EXPECT_STREQ(vantil::user_cancelled("stop").what(), "stop");
  try {
    throw vantil::user_cancelled();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "operation cancelled");
  }
}

struct mapping_case {
  unsigned long local_start, local_end, share_start, share_end, value, expected;
};

TEST(GlobalProgress, MapsIntoTheShare) {
  const std::vector<mapping_case> cases =
      {
          {0, 1000, 300, 700, 500, 500},
          {0, 1000, 300, 700, 0, 300},
          {0, 1000, 300, 700, 1000, 700},
          {0, 3, 0, 100, 1, 33},  // truncated towards zero
          {100, 200, 0, 1000, 150, 500},
          {0, 1000, 700, 300, 900, 700},  // a share ending below its start is empty
          {0, 10, 0, 100, 20, 200},       // nothing clamps past the end
      };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    recorder host;
    vantil::global_progress<unsigned long> p(&host);
    p.set_share(c.share_start, c.share_end);
    p.set_range(c.local_start, c.local_end);
    EXPECT_EQ(host.range_calls_, 0);  // the local range is not forwarded
    p.set(c.value);
    EXPECT_EQ(host.value_, c.expected);
  }
}

TEST(GlobalProgress, ValueBelowTheLocalStartSaturates) {
  recorder host;
  vantil::global_progress<unsigned long> p(&host);
  p.set_share(1000, 2000);
  p.set_range(100, 101);
  p.set(50);  // wraps to a fraction near 2^64: the product cannot be represented
  EXPECT_EQ(host.value_, 1000 + std::numeric_limits<unsigned long>::max());
}

TEST(GlobalProgress, EmptyLocalRangeForwardsNothing) {
  recorder host;
  vantil::global_progress<unsigned long> p(&host);
  p.set_share(0, 100);
  p.set(5);  // the initial range 1..0 is empty
  p.set_range(5, 5);
  p.set(5);
  EXPECT_EQ(host.set_calls_, 0);
}

TEST(GlobalProgress, ForwardsTextShowAndCancel) {
  recorder host;
  vantil::global_progress<unsigned long> p(&host);
  p.set_text("step");
  p.show(true);
  EXPECT_EQ(host.text_, "step");
  EXPECT_TRUE(host.shown_);
  EXPECT_FALSE(p.cancel());
  host.stop = true;
  EXPECT_TRUE(p.cancel());
}

TEST(GlobalProgress, WithoutHostDoesNothing) {
  vantil::global_progress<unsigned long> p;
  p.set_share(0, 100);
  p.set_range(0, 10);
  p.set(5);
  p.set_text("x");
  p.show(true);
  EXPECT_FALSE(p.cancel());
}

struct stage {
  progress* current = nullptr;
};

TEST(ProgressSwitcher, BatchReportsIntoItemShares) {
  recorder host;
  stage s{&host};
  {
    vantil::progress_switcher<unsigned long> switcher(s.current, 300);
    EXPECT_EQ(s.current, &switcher);
    EXPECT_EQ(host.start_, 0u);
    EXPECT_EQ(host.end_, 300u);
    EXPECT_EQ(switcher.global_end(), 300u);
    switcher.begin_item(1);
    s.current->set_range(0, 100);  // the item's own scale
    s.current->set(50);
    EXPECT_EQ(host.value_, 150u);
    switcher.begin_item(2);
    s.current->set(100);
    EXPECT_EQ(host.value_, 300u);
  }
  EXPECT_EQ(s.current, &host);
}

TEST(ProgressSwitcher, RestoresOnAnEarlyExit) {
  recorder host;
  stage s{&host};
  try {
    vantil::progress_switcher<unsigned long> switcher(s.current, 1000);
    EXPECT_EQ(s.current, &switcher);
    throw vantil::user_cancelled();
  } catch (const vantil::user_cancelled&) {}
  EXPECT_EQ(s.current, &host);
}

TEST(ProgressSwitcher, NestsAndWorksWithoutHost) {
  stage s;
  {
    vantil::progress_switcher<unsigned long> outer(s.current, 1000);
    EXPECT_EQ(outer.host(), nullptr);
    {
      vantil::progress_switcher<unsigned long> inner(s.current, 200);
      EXPECT_EQ(inner.host(), &outer);
      EXPECT_FALSE(s.current->cancel());
    }
    EXPECT_EQ(s.current, &outer);
  }
  EXPECT_EQ(s.current, nullptr);
}

TEST(AggregateProgress, AnnouncesZeroToTheParent) {
  recorder parent;
  vantil::aggregate_progress<unsigned long> a(3, &parent);
  EXPECT_EQ(a.size(), 3u);
  EXPECT_EQ(parent.state(), (std::array<unsigned long, 3>{0, 0, 0}));
}

TEST(AggregateProgress, SumsTheChildren) {
  recorder parent;
  vantil::aggregate_progress<unsigned long> a(2, &parent);
  a.child(0).set_range(0, 100);
  a.child(1).set_range(0, 100);
  a.child(0).set(30);
  a.child(1).set(50);
  EXPECT_EQ(parent.state(), (std::array<unsigned long, 3>{0, 200, 80}));
  // Reporting again replaces the child's own share, also when it shrinks.
  a.child(0).set_range(10, 40);
  a.child(0).set(20);
  EXPECT_EQ(parent.state(), (std::array<unsigned long, 3>{10, 140, 70}));
}

TEST(AggregateProgress, ChildrenForwardAndAsk) {
  recorder parent;
  vantil::aggregate_progress<unsigned long> a(1, &parent);
  a.child(0).set_text("block");
  a.child(0).show(true);
  EXPECT_EQ(parent.text_, "block");
  EXPECT_TRUE(parent.shown_);
  EXPECT_FALSE(a.child(0).cancel());
  parent.stop = true;
  EXPECT_TRUE(a.child(0).cancel());

  vantil::aggregate_progress<unsigned long> orphan(1, nullptr);
  orphan.child(0).set_range(0, 9);
  orphan.child(0).set(4);
  EXPECT_FALSE(orphan.child(0).cancel());
  EXPECT_THROW(orphan.child(1), std::out_of_range);
}

TEST(AggregateProgress, WorkersReportConcurrently) {
  recorder parent;
  constexpr std::size_t workers = 4;
  constexpr unsigned long steps = 2000;
  vantil::aggregate_progress<unsigned long> a(workers, &parent);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < workers; ++i) {
    threads.emplace_back([&a, i] {
      auto& child = a.child(i);
      child.set_range(0, steps);
      for (unsigned long v = 1; v <= steps; ++v) child.set(v);
    });
  }
  for (auto& t : threads) t.join();
  a.child(0).set(steps);  // no change; hands the parent the final sum
  EXPECT_EQ(parent.value_, workers * steps);
  a.child(0).set_range(0, steps);
  EXPECT_EQ(parent.end_, workers * steps);
}

}  // namespace
