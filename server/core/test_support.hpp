#pragma once
// Test helpers: a raw HTTP client over POSIX sockets (so that tests can also send what no
// proper client sends), a TLS client over OpenSSL, a self-signed test certificate, temporary
// folders and free ports. Tests only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "vantil/http/test_certificate.hpp"
#include "vantil/stream/test_support.hpp"

namespace VexStr::testing {

namespace fs = std::filesystem;

using vantil::stream::testing::scratch_dir;

class socket_fd {
 public:
  explicit socket_fd(int fd = -1) : fd_(fd) {}
  ~socket_fd() { reset(); }
  socket_fd(socket_fd&& o) noexcept : fd_(o.release()) {}
  socket_fd& operator=(socket_fd&& o) noexcept {
    reset(o.release());
    return *this;
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

inline socket_fd listening_socket(std::uint16_t port = 0) {
  socket_fd s(::socket(AF_INET, SOCK_STREAM, 0));
  int one = 1;
  ::setsockopt(s.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (::bind(s.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s.get(), 64) != 0)
    throw std::runtime_error("cannot listen");
  return s;
}

inline std::uint16_t port_of(int fd) {
  sockaddr_in a{};
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  return ntohs(a.sin_port);
}

// A port that was free a moment ago.
inline std::uint16_t free_port() { return port_of(listening_socket().get()); }

// A connection to 127.0.0.1:port. Reads on it wait as long as the server takes: a test waits
// on the server's answer or close, and a hang is ended by the test runner's own time-out.
// A receive timeout is set only when a test asks for one.
inline socket_fd connect_to(
    std::uint16_t port, std::chrono::milliseconds receive_timeout = std::chrono::milliseconds(0)) {
  socket_fd s(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (::connect(s.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return socket_fd();
  if (receive_timeout.count() > 0) {
    timeval tv{};
    tv.tv_sec = receive_timeout.count() / 1000;
    tv.tv_usec = (receive_timeout.count() % 1000) * 1000;
    ::setsockopt(s.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  return s;
}

inline void send_all(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Everything the peer sends until it closes.
inline std::string receive_all(int fd) {
  std::string out;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

// Sends the raw request text and reads until the server closes.
inline std::string raw_exchange(std::uint16_t port, const std::string& request) {
  socket_fd s = connect_to(port);
  if (s.get() < 0) return {};
  send_all(s.get(), request);
  return receive_all(s.get());
}

struct reply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  bool has(const std::string& name) const { return headers.count(name) != 0; }
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

// The answers in a byte stream, interim ones included; bodies by Content-Length.
inline std::vector<reply> parse_replies(const std::string& raw) {
  std::vector<reply> out;
  std::size_t pos = 0;
  while (pos < raw.size()) {
    const std::size_t head_end = raw.find("\r\n\r\n", pos);
    if (head_end == std::string::npos) break;
    reply r;
    const std::string head = raw.substr(pos, head_end - pos);
    std::size_t line_end = head.find("\r\n");
    const std::string status_line = head.substr(0, line_end);
    if (status_line.size() >= 12) r.status = std::stoi(status_line.substr(9, 3));
    while (line_end != std::string::npos) {
      const std::size_t next = head.find("\r\n", line_end + 2);
      const std::string line = head.substr(
          line_end + 2, next == std::string::npos ? std::string::npos : next - line_end - 2);
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::size_t v = colon + 1;
        while (v < line.size() && line[v] == ' ') ++v;
        r.headers[name] = line.substr(v);
      }
      line_end = next;
    }
    pos = head_end + 4;
    if (r.has("content-length")) {
      const std::size_t length = std::stoul(r.header("content-length"));
      r.body = raw.substr(pos, length);
      pos += length;
    }
    out.push_back(std::move(r));
  }
  return out;
}

inline reply single_reply(const std::string& raw) {
  std::vector<reply> all = parse_replies(raw);
  return all.empty() ? reply{} : all.back();
}

inline const char* const cors_headers[] = {
    "access-control-allow-private-network", "access-control-allow-origin",
    "access-control-allow-methods", "access-control-allow-headers", "access-control-max-age"};

using vantil::http_test::certificate;

// A self-signed certificate for localhost and 127.0.0.1.
inline certificate make_test_certificate() {
  return vantil::http_test::make_certificate({"localhost"});
}

// Writes the certificate and its key in DER, as the server's own files are.
inline void write_der(const certificate& c, const fs::path& certificate_file,
                      const fs::path& key_file) {
  vantil::stream::testing::put_file(certificate_file, c.cert_der);
  vantil::stream::testing::put_file(key_file, c.key_der);
}

// One request over TLS; answers the bytes the server sent and its certificate in DER.
struct tls_result {
  bool handshake = false;
  std::string raw;
  std::string peer_certificate_der;
  std::string protocol;
};

inline tls_result tls_exchange(std::uint16_t port, const std::string& request) {
  tls_result out;
  socket_fd s = connect_to(port);
  if (s.get() < 0) return out;
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ctx(SSL_CTX_new(TLS_client_method()),
                                                        SSL_CTX_free);
  SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_NONE, nullptr);
  std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(ctx.get()), SSL_free);
  SSL_set_fd(ssl.get(), s.get());
  SSL_set_tlsext_host_name(ssl.get(), "localhost");
  if (SSL_connect(ssl.get()) != 1) return out;
  out.handshake = true;
  out.protocol = SSL_get_version(ssl.get());
  if (X509* peer = SSL_get1_peer_certificate(ssl.get())) {
    unsigned char* bytes = nullptr;
    const int n = i2d_X509(peer, &bytes);
    if (n > 0)
      out.peer_certificate_der.assign(reinterpret_cast<char*>(bytes), static_cast<std::size_t>(n));
    OPENSSL_free(bytes);
    X509_free(peer);
  }
  SSL_write(ssl.get(), request.data(), static_cast<int>(request.size()));
  char buffer[4096];
  for (;;) {
    const int n = SSL_read(ssl.get(), buffer, sizeof buffer);
    if (n <= 0) break;
    out.raw.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

}  // namespace VexStr::testing
