/*
 * Runs a poll loop over a signalfd for the stop signals, the listening socket and the connected
 * clients. Bytes from a client gather in its buffer until a newline ends the request; the answer
 * then goes out before the next byte is looked at. The constructor opens the signal and listening
 * descriptors, run works on them and the destructor closes them. The delegate must be set before
 * run, or requests are answered with "unavailable".
 */
#include "service/spell_server.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platx/spell_server.hpp"
#include "service/protocol.hpp"

namespace VexOSX {

namespace {
sigset_t stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}
}  // namespace

void spell_server::block_stop_signals() {
  const sigset_t set = stop_signals();
  // pthread_sigmask returns the error number and does not set errno, so the exception is built
  // from e.
  if (int e = ::pthread_sigmask(SIG_BLOCK, &set, nullptr); e != 0)
    throw std::system_error(e, std::generic_category(), "sigprocmask failed");
}

spell_server::spell_server(const std::filesystem::path& socket_path) : socket_path_(socket_path) {
  // The stop signals are read from a descriptor, so they end the loop between requests.
  block_stop_signals();
  const sigset_t set = stop_signals();
  // The signals must already be blocked here: an unblocked one would take its default action
  // instead of waiting in the descriptor.
  signals_ = ::signalfd(-1, &set, SFD_CLOEXEC);
  if (signals_ < 0) throw std::system_error(errno, std::generic_category(), "signalfd failed");
  try {
    listener_ = platx::spell::listen_socket(socket_path_);
  } catch (...) {
    ::close(signals_);
    // The destructor does not run when a constructor throws, so the descriptor has to be closed
    // here.
    throw;
  }
  own_socket_file_ = !platx::spell::socket_activated();
  ::fcntl(listener_, F_SETFL, ::fcntl(listener_, F_GETFL) | O_NONBLOCK);
}

spell_server::~spell_server() {
  for (client& c : clients_) ::close(c.fd);
  if (listener_ >= 0) ::close(listener_);
  if (own_socket_file_) ::unlink(socket_path_.c_str());
  if (signals_ >= 0) ::close(signals_);
  platx::spell::unregister_languages();
}

bool spell_server::register_language(std::string_view tag, std::string_view vendor) {
  return platx::spell::register_language(tag, vendor);
}

void spell_server::send_line(client& c, const std::string& answer) {
  std::string line = answer + "\n";
  for (std::size_t sent = 0; sent < line.size();) {
    // MSG_NOSIGNAL turns a write to a departed client into an error; without it SIGPIPE would end
    // the process. send may take just a part of the line, hence the loop.
    const ssize_t n = ::send(c.fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{c.fd, POLLOUT, 0};
      ::poll(&p, 1, -1);
      continue;
    }
    if (n <= 0) {
      // The client has gone: drop it, the service goes on.
      ::shutdown(c.fd, SHUT_RDWR);
      return;
    }
    sent += static_cast<std::size_t>(n);
  }
}

void spell_server::serve_input(client& c) {
  char chunk[65536];
  const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
  if (n <= 0) {
    ::close(c.fd);
    // Marks the client for removal. run erases it after the pass, since erasing it now would shift
    // the indices in use there.
    c.fd = -1;
    return;
  }
  for (ssize_t i = 0; i < n && c.fd >= 0; ++i) {
    const char b = chunk[i];
    if (b != '\n') {
      if (c.overlong) continue;
      // A line of exactly max_request_line bytes is still accepted; one byte more drops it and
      // frees its memory. The error goes out once, when the newline comes.
      if (c.buffer.size() >= max_request_line) {
        c.overlong = true;
        c.buffer.clear();
        c.buffer.shrink_to_fit();
        continue;
      }
      c.buffer += b;
      continue;
    }
    // Stays empty for a blank line, which therefore gets no answer.
    std::string answer;
    if (c.overlong)
      answer = error_answer("line_too_long", "request line longer than 1048576 bytes");
    else if (!c.buffer.empty() && c.buffer.find_first_not_of(" \t\r") != std::string::npos)
      answer = delegate_ ? answer_request(*delegate_, c.buffer)
                         : error_answer("unavailable", "no delegate");
    c.buffer.clear();
    c.overlong = false;
    if (!answer.empty()) send_line(c, answer);
  }
}

void spell_server::run() {
  for (;;) {
    std::vector<pollfd> watched;
    watched.push_back({signals_, POLLIN, 0});
    watched.push_back({listener_, POLLIN, 0});
    for (const client& c : clients_) watched.push_back({c.fd, POLLIN, 0});
    if (::poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "poll failed");
    }
    if (watched[0].revents & POLLIN) {
      signalfd_siginfo info{};
      if (::read(signals_, &info, sizeof info) == sizeof info) return;
    }
    // watched[i] matches clients_[i - 2] only while clients_ is unchanged, so erasing and
    // accepting come after this loop.
    for (std::size_t i = 2; i < watched.size(); ++i)
      if (watched[i].revents & (POLLIN | POLLHUP | POLLERR)) serve_input(clients_[i - 2]);
    std::erase_if(clients_, [](const client& c) { return c.fd < 0; });
    if (watched[1].revents & POLLIN) {
      // The listener is non-blocking, so accept4 fails once no connection is waiting and the loop
      // ends instead of hanging.
      for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) break;
        clients_.push_back({fd, {}, false});
      }
    }
  }
}

}  // namespace VexOSX
