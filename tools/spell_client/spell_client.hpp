#pragma once
// A client of the spelling service: one connection, requests sent as lines, answers read as
// lines.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

namespace spell_client {

// Bounds of a connection: how long connecting, one send, one read or one request with its
// answer may take (negative: no limit), and the longest answer line.
struct limits {
  std::chrono::milliseconds timeout{-1};
  std::size_t max_line = std::numeric_limits<std::size_t>::max();
};

class connection {
 public:
  // Raises std::system_error when the service's socket does not accept the connection (with
  // a time limit also when its backlog is full).
  explicit connection(const std::filesystem::path& socket, limits bounds = {});
  ~connection();
  connection(const connection&) = delete;
  connection& operator=(const connection&) = delete;

  // Sends the bytes as they are (a request line ends with a line feed).
  void send(std::string_view bytes);
  // The next answer line without its line feed; std::runtime_error when the service closes
  // the connection first or the line is longer than the limit, std::system_error (ETIMEDOUT)
  // when it does not come in time.
  std::string receive_line();
  // Sends one request line and waits for its answer; the time limit covers both.
  std::string ask(std::string_view request);
  // The time limit of the following calls.
  void set_timeout(std::chrono::milliseconds timeout) { bounds_.timeout = timeout; }

 private:
  using clock = std::chrono::steady_clock;
  void send_until(std::string_view bytes, clock::time_point deadline);
  std::string receive_until(clock::time_point deadline);
  clock::time_point deadline() const;
  // Waits until the socket is ready for `events` or the deadline passes (ETIMEDOUT).
  void wait(short events, clock::time_point deadline) const;

  int fd_ = -1;
  limits bounds_;
  std::string pending_;
};

}  // namespace spell_client
