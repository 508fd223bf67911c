// The request's progress: the server's stop, interim answers every interval, a client gone.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "server/api/request_progress.hpp"

namespace {

using namespace VexStr;
using namespace std::chrono_literals;

struct counting_exchange : http::exchange {
  bool send_processing() override {
    ++sent;
    std::this_thread::sleep_for(2ms);  // long enough for a second poller to arrive
    return writable;
  }
  std::atomic<int> sent{0};
  std::atomic<bool> writable{true};
};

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

TEST(RequestProgress, NothingBeforeTheInterval) {
  counting_exchange x;
  const http::request r = request_of(11);
  HTTPProgress<unsigned long> p(nullptr, 1h, r, x);
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(p.cancel());
  EXPECT_EQ(x.sent, 0);
}

TEST(RequestProgress, OneInterimAnswerPerIntervalEvenWithManyPollers) {
  counting_exchange x;
  const http::request r = request_of(11);
  HTTPProgress<unsigned long> p(nullptr, 50ms, r, x);
  const auto until = std::chrono::steady_clock::now() + 180ms;
  std::vector<std::thread> workers;
  std::atomic<int> cancelled{0};
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&] {
      while (std::chrono::steady_clock::now() < until)
        if (p.cancel()) ++cancelled;
    });
  for (auto& t : workers) t.join();
  EXPECT_EQ(cancelled, 0);
  EXPECT_GE(x.sent, 2);
  EXPECT_LE(x.sent, 4);
}

TEST(RequestProgress, ServerStopAnswersAtOnceWithoutWriting) {
  counting_exchange x;
  flag_progress server;
  const http::request r = request_of(11);
  HTTPProgress<unsigned long> p(&server, 0ns, r, x);
  server.stop = true;
  EXPECT_TRUE(p.cancel());
  EXPECT_EQ(x.sent, 0);
}

TEST(RequestProgress, AClientThatIsGoneStopsTheWorkAfterTheDeadline) {
  counting_exchange x;
  x.writable = false;
  const http::request r = request_of(11);
  HTTPProgress<unsigned long> late(nullptr, 1h, r, x);
  EXPECT_FALSE(late.cancel());
  HTTPProgress<unsigned long> p(nullptr, 0ns, r, x);
  std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(p.cancel());
  EXPECT_TRUE(p.cancel());  // the deadline stays, so does the answer
}

TEST(RequestProgress, NoInterimAnswersForHttp10) {
  counting_exchange x;
  x.writable = false;
  const http::request r = request_of(10);
  HTTPProgress<unsigned long> p(nullptr, 0ns, r, x);
  std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(p.cancel());
  EXPECT_EQ(x.sent, 0);
}

}  // namespace
