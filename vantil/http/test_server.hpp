/*
 * Gives HTTP client tests a peer inside the test process. One thread accepts connections and
 * starts a worker for each, which reads a request, records it, asks the handler for a reply and
 * sends it, until the connection or the server ends. The workers share the list of open sockets
 * and the recorded requests under one mutex, and an atomic flag tells the threads to stop. A gate
 * lets a handler hold its answer back, and a listener that never answers serves tests of waiting
 * clients.
 */
#pragma once
// Test support: a small HTTP/1.1 server on 127.0.0.1, plain or over TLS with a
// self-signed certificate made at run time (test_certificate.hpp), and a guard that keeps a
// libcurl handle from connecting anywhere but 127.0.0.1.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "vantil/http/test_certificate.hpp"
#include "vantil/http/transfer.hpp"

namespace vantil::http_test {

struct received {
  std::string method;
  std::string target;
  VexStr::header_pairs headers;
  std::string body;

  // Two names are equal when neither orders before the other, so ASCII case does not matter. Gives
  // the first match or null; the pointer goes into headers and holds only while they stay
  // unchanged.
  const std::string* header(std::string_view name) const {
    for (const auto& [n, v] : headers)
      if (!VexStr::header_less()(n, name) && !VexStr::header_less()(name, n)) return &v;
    return nullptr;
  }
};

struct reply {
  int status = 200;
  std::string reason = "OK";
  VexStr::header_pairs headers;
  std::string body;
  std::chrono::milliseconds delay{0};  // before anything is sent
  // Without a length or other framing in headers, an HTTP/1.1 client reads the body until the
  // connection closes, so such a reply needs close as well.
  bool content_length = true;          // send a Content-Length header
  bool close = false;                  // close the connection after the reply
};

// Trusts the certificate for TLS on the handle (in memory, no file).
inline void trust(CURL* handle, const certificate& cert) {
  // The blob's data pointer is not const, hence the cast. CURL_BLOB_COPY makes libcurl keep its
  // own copy, so cert may go before the handle does.
  curl_blob blob{const_cast<char*>(cert.cert_pem.data()), cert.cert_pem.size(), CURL_BLOB_COPY};
  curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &blob);
}

namespace detail {

using ctx_ptr = std::unique_ptr<SSL_CTX, freer<SSL_CTX, SSL_CTX_free>>;

inline curl_socket_t open_loopback_only(void*, curlsocktype, curl_sockaddr* address) {
  // The family comes first because the cast below is right only for an IPv4 address.
  if (address->family != AF_INET) return CURL_SOCKET_BAD;
  const auto* in = reinterpret_cast<const sockaddr_in*>(&address->addr);
  if (in->sin_addr.s_addr != htonl(INADDR_LOOPBACK)) return CURL_SOCKET_BAD;
  return ::socket(address->family, address->socktype, address->protocol);
}

// A socket listening on a free port of 127.0.0.1, and that port.
inline int listen_on_loopback(int backlog, std::uint16_t& port, const char* failure) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed struct asks for port 0, which makes the kernel choose a free one; getsockname then
  // writes that port back into the same struct. The caller owns the returned descriptor.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
      ::listen(fd, backlog) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error(failure);
  }
  port = ntohs(a.sin_port);
  return fd;
}

}  // namespace detail

// Every socket the handle opens must go to 127.0.0.1; any other address fails to connect.
inline void restrict_to_loopback(CURL* handle) {
  curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, &detail::open_loopback_only);
}

// A listening socket on 127.0.0.1 that never accepts: connections hang in the backlog.
class silent_listener {
 public:
  // The kernel completes connections by itself while the backlog has room, so a client can connect
  // and send, then waits for an answer that never comes.
  silent_listener() { fd_ = detail::listen_on_loopback(8, port_, "silent listener failed"); }
  silent_listener(const silent_listener&) = delete;
  silent_listener& operator=(const silent_listener&) = delete;
  ~silent_listener() { ::close(fd_); }
  std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// Holds a mock's answers until the test opens it; `arrived` is ready once the first request
// has reached it. Tests wait on these events instead of on time. Open at the latest when the
// gate goes, so that a failed test cannot leave the mock's threads waiting.
class gate {
 public:
  gate() = default;
  gate(const gate&) = delete;
  gate& operator=(const gate&) = delete;
  ~gate() { open(); }

  // Called by the mock's handler: tells that a request came, then waits for the opening.
  void pass() {
    // Several handler threads may pass, and a second set_value on a promise throws; the exchange
    // lets only the first one set it.
    if (!seen_.exchange(true)) first_.set_value();
    opened_.wait();
  }
  void open() {
    if (!open_.exchange(true)) open_promise_.set_value();
  }

 private:
  // The initialisers of opened_ and arrived take their futures from these promises, so both
  // promises must be declared before them.
  std::promise<void> first_;
  std::promise<void> open_promise_;
  std::shared_future<void> opened_ = open_promise_.get_future().share();
  std::atomic<bool> seen_{false};
  std::atomic<bool> open_{false};

 public:
  std::shared_future<void> arrived = first_.get_future().share();
};

class server {
 public:
  using handler = std::function<reply(const received&)>;

  // With a certificate the server speaks TLS only.
  explicit server(handler h, const certificate* tls = nullptr) : handler_(std::move(h)) {
    // SSL_write cannot be given MSG_NOSIGNAL as send is, so a client that hangs up early could end
    // the process by SIGPIPE. The setting is process-wide and outlives the server.
    std::signal(SIGPIPE, SIG_IGN);
    if (tls) tls_ = make_context(*tls);
    listen_fd_ = detail::listen_on_loopback(64, port_, "test server cannot listen");
    // Started last, because the thread uses the listening socket and the TLS context as soon as it
    // runs.
    acceptor_ = std::thread([this] { accept_loop(); });
  }
  server(const server&) = delete;
  server& operator=(const server&) = delete;

  ~server() {
    // The order matters. Once the acceptor has been joined, no new socket or worker can appear, so
    // both lists are complete. Shutting the sockets down then wakes workers blocked in a read or
    // write.
    stop_ = true;
    acceptor_.join();
    {
      std::lock_guard lock(mutex_);
      for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    }
    // Joined without the mutex, since each worker takes it in forget on its way out. A handler
    // still waiting, at a gate for example, holds this join up until it returns.
    for (std::thread& t : workers_) t.join();
    ::close(listen_fd_);
  }

  std::uint16_t port() const { return port_; }
  std::string base_url() const {
    return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
  }

  std::vector<received> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::size_t request_count() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
  }

 private:
  // One accepted connection, plain or TLS.
  class channel {
   public:
    // Takes ownership of ssl but not of fd, which forget closes.
    channel(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
    channel(const channel&) = delete;
    channel& operator=(const channel&) = delete;
    ~channel() {
      if (ssl_) SSL_free(ssl_);
    }
    long read(char* buffer, std::size_t size) {
      if (ssl_) return SSL_read(ssl_, buffer, static_cast<int>(size));
      return ::recv(fd_, buffer, size, 0);
    }
    bool write(std::string_view data) {
      // send may accept only part of the data, so the rest goes round again.
      while (!data.empty()) {
        const long n = ssl_ ? SSL_write(ssl_, data.data(), static_cast<int>(data.size()))
                            : ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
      }
      return true;
    }

   private:
    int fd_;
    SSL* ssl_;
  };

  static detail::ctx_ptr make_context(const certificate& c) {
    using namespace detail;
    ctx_ptr ctx(SSL_CTX_new(TLS_server_method()));
    check(ctx != nullptr, "context");
    // The memory BIOs read the PEM text in place, so c must outlive them; both end with this
    // function.
    bio_ptr cert_bio(BIO_new_mem_buf(c.cert_pem.data(), static_cast<int>(c.cert_pem.size())));
    bio_ptr key_bio(BIO_new_mem_buf(c.key_pem.data(), static_cast<int>(c.key_pem.size())));
    x509_ptr cert(PEM_read_bio_X509(cert_bio.get(), nullptr, nullptr, nullptr));
    pkey_ptr key(PEM_read_bio_PrivateKey(key_bio.get(), nullptr, nullptr, nullptr));
    check(cert && key, "PEM read");
    // The context takes its own references to the certificate and the key, so the local pointers
    // can release theirs.
    check(SSL_CTX_use_certificate(ctx.get(), cert.get()) == 1, "use certificate");
    check(SSL_CTX_use_PrivateKey(ctx.get(), key.get()) == 1, "use key");
    return ctx;
  }

  void accept_loop() {
    while (!stop_) {
      pollfd p{listen_fd_, POLLIN, 0};
      // The 20 ms limit bounds how long the destructor waits for this loop to see stop_; a
      // blocking accept would not notice it.
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept(listen_fd_, nullptr, nullptr);
      if (fd < 0) continue;
      // Held for the push because workers erase from open_ at the same time. The socket is listed
      // before its worker starts, so forget finds it there.
      std::lock_guard lock(mutex_);
      open_.push_back(fd);
      workers_.emplace_back([this, fd] { serve(fd); });
    }
  }

  // Sleeps in 5 ms steps so that a long reply delay cannot hold up the destructor; false means the
  // server is stopping and the reply should not be sent.
  bool sleep_unless_stopped(std::chrono::milliseconds delay) {
    const auto until = std::chrono::steady_clock::now() + delay;
    while (std::chrono::steady_clock::now() < until) {
      if (stop_) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !stop_;
  }

  void serve(int fd) {
    SSL* ssl = nullptr;
    if (tls_) {
      ssl = SSL_new(tls_.get());
      SSL_set_fd(ssl, fd);
      if (SSL_accept(ssl) != 1) {
        SSL_free(ssl);
        ssl = nullptr;
        forget(fd);
        return;
      }
    }
    {
      // The inner scope ends the channel, and with it the SSL object, before forget closes the
      // descriptor beneath it.
      channel ch(fd, ssl);
      // Lives as long as the connection: bytes read beyond one request are the start of the next.
      std::string pending;
      while (!stop_) {
        received request;
        if (!read_request(ch, pending, request)) break;
        {
          // Recorded before the handler runs, so a test woken by a gate's arrived already finds
          // the request in requests().
          std::lock_guard lock(mutex_);
          requests_.push_back(request);
        }
        // Called without the lock, so handlers of different connections can run at the same time
        // and must guard what they share.
        const reply answer = handler_(request);
        if (!sleep_unless_stopped(answer.delay) || !ch.write(format(answer)) || answer.close) break;
      }
    }
    forget(fd);
  }

  void forget(int fd) {
    std::lock_guard lock(mutex_);
    // Erased and closed under one lock. Otherwise the destructor could shut down a number that the
    // system had already given to another socket.
    std::erase(open_, fd);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  }

  static std::string format(const reply& r) {
    std::string text = "HTTP/1.1 " + std::to_string(r.status) + " " + r.reason + "\r\n";
    for (const auto& [name, value] : r.headers) text += name + ": " + value + "\r\n";
    if (r.content_length) text += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    text += "\r\n";
    return text + r.body;
  }

  static bool read_more(channel& ch, std::string& pending) {
    char buffer[4096];
    const long n = ch.read(buffer, sizeof buffer);
    if (n <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  static bool read_request(channel& ch, std::string& pending, received& out) {
    std::size_t head_end;
    while ((head_end = pending.find("\r\n\r\n")) == std::string::npos)
      if (!read_more(ch, pending)) return false;
    // For "GET /x HTTP/1.1\r\nHost: a\r\n\r\n" the head is "GET /x HTTP/1.1\r\nHost: a". The
    // spaces are at 3 and 6, so the target is the 2 characters from 4, "/x". The last header line
    // has no line end left, which is why npos ends the loop below.
    const std::string head = pending.substr(0, head_end);
    pending.erase(0, head_end + 4);
    std::size_t line_end = head.find("\r\n");
    const std::string request_line = head.substr(0, line_end);
    const std::size_t sp1 = request_line.find(' ');
    const std::size_t sp2 = request_line.find(' ', sp1 + 1);
    out.method = request_line.substr(0, sp1);
    out.target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
    while (line_end != std::string::npos) {
      const std::size_t start = line_end + 2;
      line_end = head.find("\r\n", start);
      const std::string line =
          head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string value = line.substr(colon + 1);
      // For a value of blanks only the search gives npos, and erase then clears it all.
      value.erase(0, value.find_first_not_of(' '));
      out.headers.emplace_back(line.substr(0, colon), value);
    }
    std::size_t length = 0;
    if (const std::string* cl = out.header("Content-Length")) length = std::stoul(*cl);
    // A client that sends this header holds its body back for the interim answer; without it the
    // read below would wait until the client gave up waiting.
    if (const std::string* expect = out.header("Expect"); expect && *expect == "100-continue")
      if (!ch.write("HTTP/1.1 100 Continue\r\n\r\n")) return false;
    while (pending.size() < length)
      if (!read_more(ch, pending)) return false;
    out.body = pending.substr(0, length);
    pending.erase(0, length);
    return true;
  }

  handler handler_;
  detail::ctx_ptr tls_;
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<int> open_;
  std::vector<std::thread> workers_;
  std::vector<received> requests_;
};

}  // namespace vantil::http_test
