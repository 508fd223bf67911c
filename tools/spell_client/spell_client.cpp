/*
 * Exchanges newline-terminated requests and answers over one Unix stream socket. Each public call
 * turns the timeout into a single absolute deadline, which the send and receive loops share with
 * the poll that sleeps when the socket is not ready. Bytes that arrive after a line feed stay
 * buffered for the next read, so answers are paired with requests by order alone.
 */
#include "tools/spell_client/spell_client.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace spell_client {

connection::connection(const std::filesystem::path& socket, limits bounds) : bounds_(bounds) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socket.string();
  // The path must leave room for its terminating zero, which the copy below includes.
  if (path.size() >= sizeof address.sun_path)
    throw std::system_error(ENAMETOOLONG, std::generic_category(), path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const bool bounded = bounds_.timeout.count() >= 0;
  // Connecting blocks only without a time limit (a full backlog is then waited for); reads and
  // writes never block, each wait is a poll with the time left.
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (bounded ? SOCK_NONBLOCK : 0), 0);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "socket");
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // Saved first because close may overwrite errno; the destructor does not run when a
    // constructor throws, so the descriptor is closed here.
    const int e = errno;
    ::close(fd_);
    throw std::system_error(e, std::generic_category(), "cannot connect to " + path);
  }
  // The loops reach wait() only through EAGAIN, so the socket must be non-blocking from here on.
  if (!bounded) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

connection::~connection() { ::close(fd_); }

connection::clock::time_point connection::deadline() const {
  return bounds_.timeout.count() < 0 ? clock::time_point::max() : clock::now() + bounds_.timeout;
}

void connection::wait(short events, clock::time_point deadline) const {
  for (;;) {
    int wait_ms = -1;
    if (deadline != clock::time_point::max()) {
      // Rounded up: 0.4 ms left becomes 1, not 0, which would count as expired early.
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
      if (left <= 0) throw std::system_error(ETIMEDOUT, std::generic_category(), "no answer");
      // The cap keeps the value within int; when poll returns 0 the loop computes the remaining
      // time again.
      wait_ms = static_cast<int>(std::min<long long>(left, 1 << 30));
    }
    pollfd p{fd_, events, 0};
    const int n = ::poll(&p, 1, wait_ms);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::system_error(errno, std::generic_category(), "poll");
    // Also reached on a hangup or socket error, which the caller's next send or recv then reports.
    if (n > 0) return;
  }
}

void connection::send_until(std::string_view bytes, clock::time_point deadline) {
  while (!bytes.empty()) {
    // With MSG_NOSIGNAL a closed peer gives EPIPE instead of a SIGPIPE that would end the process.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait(POLLOUT, deadline);
      continue;
    }
    if (n <= 0) throw std::system_error(errno, std::generic_category(), "send");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string connection::receive_until(clock::time_point deadline) {
  for (;;) {
    if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
      // One chunk can bring a whole overlong line, so complete lines are checked too: with
      // max_line 10, 10 bytes pass and 11 fail.
      if (end > bounds_.max_line) break;
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    if (pending_.size() > bounds_.max_line) break;
    char chunk[65536];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait(POLLIN, deadline);
      continue;
    }
    if (n <= 0) throw std::runtime_error("the service closed the connection");
    pending_.append(chunk, static_cast<std::size_t>(n));
  }
  throw std::runtime_error("answer line longer than " + std::to_string(bounds_.max_line) +
                           " bytes");
}

void connection::send(std::string_view bytes) { send_until(bytes, deadline()); }

std::string connection::receive_line() { return receive_until(deadline()); }

std::string connection::ask(std::string_view request) {
  const clock::time_point until = deadline();
  std::string line(request);
  line += '\n';
  send_until(line, until);
  return receive_until(until);
}

}  // namespace spell_client
