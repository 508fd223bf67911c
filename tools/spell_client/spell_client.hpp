#pragma once
// A client of the spelling service: one connection, requests sent as lines, answers read as
// lines.
#include <filesystem>
#include <string>
#include <string_view>

namespace spell_client {

class connection {
 public:
  // Raises std::system_error when the service's socket does not accept the connection.
  explicit connection(const std::filesystem::path& socket);
  ~connection();
  connection(const connection&) = delete;
  connection& operator=(const connection&) = delete;

  // Sends the bytes as they are (a request line ends with a line feed).
  void send(std::string_view bytes);
  // The next answer line without its line feed; std::runtime_error when the service closes
  // the connection first.
  std::string receive_line();
  // Sends one request line and waits for its answer.
  std::string ask(std::string_view request);

 private:
  int fd_ = -1;
  std::string pending_;
};

}  // namespace spell_client
