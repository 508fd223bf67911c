#include "server/core/request_log.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "server/core/test_support.hpp"
#include "vantil/time.hpp"

namespace {

using namespace VexStr;
using VexStr::testing::scratch_dir;

http::request sample_request() {
  http::request r;
  r.method = "POST";
  r.target = "/api/v2/check?x=1";
  r.version = "HTTP/1.1";
  r.headers.add("Host", "127.0.0.1:8225");
  r.headers.add("authorization", "Basic YW5hOmdlc2xv");
  r.headers.add("Proxy-Authorization", "Bearer abc");
  r.headers.add("Cookie", "seja=123");
  r.headers.add("Content-Type", "application/x-www-form-urlencoded");
  r.body = "text=Skrivnost";
  return r;
}

std::string file_text(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  return out;
}

TEST(RequestLog, TheBannerIsTheUtcDateAndTime) {
  // 2025-12-31 23:59:59.999 UTC.
  EXPECT_EQ(request_log::banner(vantil::unix_epoch_ms + 1767225599999),
            "\r\n---=== 2025-12-31 23:59:59 ===---\r\n");
  EXPECT_EQ(request_log::banner(vantil::unix_epoch_ms),
            "\r\n---=== 1970-01-01 00:00:00 ===---\r\n");
}

TEST(RequestLog, WritesTheHeadWithoutBodyOrCredentials) {
  EXPECT_EQ(request_log::head_lines(sample_request()),
            "POST /api/v2/check?x=1 HTTP/1.1\r\n"
            "Host: 127.0.0.1:8225\r\n"
            "authorization: <redacted>\r\n"
            "Proxy-Authorization: <redacted>\r\n"
            "Cookie: <redacted>\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\n");
  http::request bare;
  bare.method = "GET";
  bare.target = "/";
  bare.version = "HTTP/1.0";
  EXPECT_EQ(request_log::head_lines(bare), "GET / HTTP/1.0\r\n");
}

TEST(RequestLog, WritesNothingWithoutSinks) {
  request_log log;
  log.log(sample_request());  // no sink, no failure
}

TEST(RequestLog, EntriesFromManyThreadsNeverMix) {
  std::FILE* console = std::tmpfile();
  ASSERT_NE(console, nullptr);
  request_log log;
  log.set_console(console);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 50; ++i) {
        http::request r;
        r.method = "GET";
        r.target = "/t" + std::to_string(t);
        r.version = "HTTP/1.1";
        r.headers.add("X-Thread", std::to_string(t));
        log.log(r);
      }
    });
  }
  for (auto& th : threads) th.join();
  const std::string text = file_text(console);
  std::fclose(console);
  // Every entry: banner, request line, the header of the same thread.
  std::size_t pos = 0, entries = 0;
  while ((pos = text.find("\r\n---=== ", pos)) != std::string::npos) {
    const std::size_t line = text.find(" ===---\r\n", pos) + 9;
    const std::string rest = text.substr(line, text.find("\r\n---=== ", line) - line);
    ASSERT_EQ(rest.substr(0, 6), "GET /t");
    const char t = rest[6];
    EXPECT_EQ(rest, std::string("GET /t") + t + " HTTP/1.1\r\nX-Thread: " + t + "\r\n");
    ++entries;
    pos = line;
  }
  EXPECT_EQ(entries, 200u);
}

TEST(RequestLog, TheFileIsCreatedPrivateTruncatedAndFilled) {
  scratch_dir dir;
  const auto path = dir.path() / "zahteve.log";
  std::ofstream(path) << "old contents\n";
  const mode_t old_mask = ::umask(022);
  {
    request_log log;
    ASSERT_EQ(log.open_file(path), 0);
    log.log(sample_request());
  }
  const auto fresh = dir.path() / "nova.log";
  {
    request_log log;
    ASSERT_EQ(log.open_file(fresh), 0);
  }
  ::umask(old_mask);
  struct stat st {};
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  EXPECT_EQ(text.str().find("old contents"), std::string::npos);
  EXPECT_NE(text.str().find("\r\nPOST /api/v2/check?x=1 HTTP/1.1\r\nHost: 127.0.0.1:8225\r\n"),
            std::string::npos);
  EXPECT_EQ(text.str().find("Skrivnost"), std::string::npos);
  EXPECT_EQ(text.str().find("YW5h"), std::string::npos);
}

TEST(RequestLog, AFileThatCannotBeOpenedGivesItsError) {
  scratch_dir dir;
  request_log log;
  EXPECT_EQ(log.open_file(dir.path() / "no" / "such" / "folder.log"), ENOENT);
}

TEST(RequestLog, AfterAFailedFileWriteTheConsoleGoesOn) {
  std::FILE* console = std::tmpfile();
  request_log log;
  if (log.open_file("/dev/full") != 0) GTEST_SKIP() << "no /dev/full";
  log.set_console(console);
  log.log(sample_request());
  log.log(sample_request());
  const std::string text = file_text(console);
  std::fclose(console);
  std::size_t entries = 0;
  for (std::size_t pos = 0; (pos = text.find("POST /api/v2/check", pos)) != std::string::npos;
       ++pos)
    ++entries;
  EXPECT_EQ(entries, 2u);
}

}  // namespace
