#pragma once
// One listener and its connections: accepts on a listening socket (bound here, or inherited
// from the service manager), optionally under TLS, reads requests within the limits of the
// connection handler, runs their endpoints on worker threads and writes the answers.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "server/core/connection_handler.hpp"

namespace VexStr::http {

// Certificate and private key, each DER or PEM; the key has no password.
struct tls_files {
  std::filesystem::path certificate;
  std::filesystem::path key;
};

// Bodies up to this many bytes are small requests (a short text checked, a word spelled).
inline constexpr std::size_t small_request_body = 4096;
// Answers over this many bytes are large: after one, free memory goes back to the system.
inline constexpr std::size_t large_answer_body = std::size_t{1} << 20;
// Threads that run endpoints, for small requests and again for the others.
unsigned endpoint_threads();

struct timeouts {
  // For the next request's head, and again for its body.
  std::chrono::milliseconds idle{std::chrono::seconds(60)};
  std::chrono::milliseconds write{std::chrono::seconds(300)};     // for an answer
  std::chrono::milliseconds handshake{std::chrono::seconds(30)};  // TLS
  std::chrono::milliseconds interim{std::chrono::seconds(10)};    // a "102 Processing"
  std::chrono::milliseconds drain{std::chrono::seconds(10)};      // answers in progress at stop
};

class network_server {
 public:
  // The thread in run() must have returned before destruction.
  virtual ~network_server() = default;

  // Binds the numeric host address and port and listens (IPv6 addresses only for IPv6).
  // Raises std::system_error (or std::exception for unreadable TLS files) on failure.
  static std::unique_ptr<network_server> listen(const std::string& host, std::uint16_t port,
                                                const tls_files* tls,
                                                std::shared_ptr<connection_handler> handler,
                                                timeouts t = {});
  // Serves an inherited listening TCP socket; the server owns the descriptor from this call
  // on, also when the call fails, and closes it when stopped.
  static std::unique_ptr<network_server> adopt(int descriptor, const tls_files* tls,
                                               std::shared_ptr<connection_handler> handler,
                                               timeouts t = {});

  // Serves until stopped; answers in progress at the stop are finished first (at most the
  // drain time), idle connections are closed.
  virtual void run() = 0;
  // Any thread, any number of times; also before run.
  virtual void stop() = 0;
  virtual std::uint16_t port() const = 0;
};

}  // namespace VexStr::http
