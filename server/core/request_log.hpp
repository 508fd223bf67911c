#pragma once
// The request log: the head of every request that reaches the main endpoints (a dated
// banner, the request line and the header lines, CR LF line ends, never the body), written
// to the console in console mode and to the file named by the job description. Credentials
// (Authorization, Proxy-Authorization, Cookie) are never written.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "server/core/http.hpp"
#include "vantil/stream/file.hpp"

namespace VexStr {

// The process's three standard streams in console mode. Replacing the holder closes the
// replaced one's streams: error, then output, then input.
class console {
 public:
  console(std::FILE* in, std::FILE* out, std::FILE* err) : in_(in), out_(out), err_(err) {}
  ~console();
  console(const console&) = delete;
  console& operator=(const console&) = delete;

  std::FILE* input() const { return in_; }
  std::FILE* output() const { return out_; }
  std::FILE* error() const { return err_; }

 private:
  std::FILE* in_;
  std::FILE* out_;
  std::FILE* err_;
};

class request_log {
 public:
  // Sinks are set up before serving and not changed while requests are logged.
  void set_console(std::FILE* output) { console_ = output; }
  // Opens (creates with mode 0640, truncates) the file write-only with a shared lock and
  // synchronous writes. Returns 0 or the error number.
  int open_file(const std::filesystem::path& path);
  void close_file();

  void log(const http::request& r);

  // "\r\n---=== %F %T ===---\r\n" of a time in milliseconds on the Julian day scale (UTC).
  static std::string banner(std::int64_t julian_ms);
  // The request line and the header lines of an entry, credentials redacted.
  static std::string head_lines(const http::request& r);

 private:
  std::mutex mutex_;
  std::FILE* console_ = nullptr;
  std::unique_ptr<vantil::stream::file> file_;
};

// The server's request log.
request_log& the_request_log();
void log_request(const http::request& r);

}  // namespace VexStr
