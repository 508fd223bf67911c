// The request's progress: the server's stop, interim answers every interval, a client gone.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "server/api/request_progress.hpp"

namespace {

using namespace VexStr;
using namespace std::chrono_literals;

// Takes the place of the client connection: counts the interim answers asked for, also those it
// reports as unwritable, and lets a test play a client that has gone. Both members are atomic
// because several workers may reach them through cancel().
struct counting_exchange : http::exchange {
  bool send_processing() override {
    ++sent;
    return writable;
  }
  std::atomic<int> sent{0};
  std::atomic<bool> writable{true};
};

// A clock that moves only when a test moves it.
struct test_clock {
  using rep = std::int64_t;
  using period = std::nano;
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<test_clock>;
  static constexpr bool is_steady = true;
  // Shared by all tests and never set back, so a test may rely only on the time passed since it
  // constructed its progress, not on the absolute value.
  static inline std::atomic<rep> ticks{0};
  static time_point now() { return time_point(duration(ticks.load())); }
  static void advance(duration d) { ticks += d.count(); }
};

using test_progress = HTTPProgress<unsigned long, test_clock>;

// The parent of a progress under test; setting stop plays the server's shutdown.
struct flag_progress : vantil::progress<unsigned long> {
  void set_text(std::string_view) override {}
  void set_range(unsigned long, unsigned long) override {}
  void set(unsigned long) override {}
  void show(bool) override {}
  bool cancel() override { return stop; }
  bool stop = false;
};

http::request request_of(unsigned version) {
  http::request r;
  r.version_number = version;
  r.version = version >= 11 ? "HTTP/1.1" : "HTTP/1.0";
  return r;
}

// The last of the 100 polls happens 990 ms after the start, well inside the 3 s interval.
TEST(RequestProgress, NothingBeforeTheInterval) {
  counting_exchange x;
  const http::request r = request_of(11);
  test_progress p(nullptr, 3s, r, x);
  for (int i = 0; i < 100; ++i) {
    EXPECT_FALSE(p.cancel());
    test_clock::advance(10ms);
  }
  EXPECT_EQ(x.sent, 0);
}

// A check of 10 s whose work polls every 100 ms: interim answers at about 3, 6 and 9 s.
TEST(RequestProgress, ATenSecondCheckGetsAnInterimAnswerAboutEveryThreeSeconds) {
  counting_exchange x;
  const http::request r = request_of(11);
  test_progress p(nullptr, processing_interval, r, x);
  std::vector<int> sent_at;
  for (int tenth = 1; tenth <= 100; ++tenth) {
    test_clock::advance(100ms);
    const int before = x.sent;
    EXPECT_FALSE(p.cancel());
    if (x.sent != before) sent_at.push_back(tenth);
  }
  // A poll writes only when the deadline lies strictly before now. The first deadline is 3.0 s, so
  // the poll at 3.0 s is still silent and the one at 3.1 s writes and moves the deadline to 6.1 s.
  // The next answers go out at 6.2 s (deadline then 9.2 s) and at 9.3 s, and the following
  // deadline, 12.3 s, is past the end.
  EXPECT_EQ(sent_at, (std::vector<int>{31, 62, 93}));
}

TEST(RequestProgress, OneInterimAnswerPerIntervalEvenWithManyPollers) {
  counting_exchange x;
  const http::request r = request_of(11);
  test_progress p(nullptr, 1s, r, x);
  // The clock is already 1 s beyond the deadline when the workers start. Whichever writes first
  // moves the deadline to 1 s ahead of the halted clock, so the other 3999 polls find nothing due.
  test_clock::advance(2s);
  std::vector<std::thread> workers;
  std::atomic<int> cancelled{0};
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&] {
      for (int i = 0; i < 1000; ++i)
        if (p.cancel()) ++cancelled;
    });
  for (auto& t : workers) t.join();
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(x.sent, 1);  // the clock stood still
}

// cancel() asks the parent before it looks at the deadline, so a stopped server ends the work
// without a write.
TEST(RequestProgress, ServerStopAnswersAtOnceWithoutWriting) {
  counting_exchange x;
  flag_progress server;
  const http::request r = request_of(11);
  test_progress p(&server, 0ns, r, x);
  server.stop = true;
  EXPECT_TRUE(p.cancel());
  EXPECT_EQ(x.sent, 0);
}

TEST(RequestProgress, AClientThatIsGoneStopsTheWorkAfterTheDeadline) {
  counting_exchange x;
  x.writable = false;
  const http::request r = request_of(11);
  test_progress p(nullptr, 1s, r, x);
  EXPECT_FALSE(p.cancel());
  // The extra nanosecond matters: at exactly 1 s the deadline equals now and does not yet count as
  // passed.
  test_clock::advance(1s + 1ns);
  EXPECT_TRUE(p.cancel());
  EXPECT_TRUE(p.cancel());  // the deadline stays, so does the answer
}

TEST(RequestProgress, NoInterimAnswersForHttp10) {
  counting_exchange x;
  // An attempted write would fail and make cancel() return true, so the false expected below also
  // shows that no write was tried.
  x.writable = false;
  const http::request r = request_of(10);
  test_progress p(nullptr, 0ns, r, x);
  // Even with a zero interval the clock has to move, since a deadline equal to now is not due.
  test_clock::advance(1ms);
  EXPECT_FALSE(p.cancel());
  EXPECT_EQ(x.sent, 0);
}

}  // namespace
