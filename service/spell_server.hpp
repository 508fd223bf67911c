#pragma once
// The spell server the service registers its languages with and whose requests it answers:
// clients connect to a Unix socket and send one JSON request a line; requests are answered
// one at a time on the calling thread, in the order their lines complete.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "service/delegate.hpp"

namespace VexOSX {

class spell_server {
 public:
  // Takes the socket handed over by the service manager, else listens at `socket_path`;
  // SIGTERM and SIGINT end `run`. Raises std::system_error when neither is possible.
  explicit spell_server(const std::filesystem::path& socket_path);
  // Closes the socket, removes the socket file it made and its language entries.
  ~spell_server();
  spell_server(const spell_server&) = delete;
  spell_server& operator=(const spell_server&) = delete;

  // False when another vendor's live service holds the language.
  bool register_language(std::string_view tag, std::string_view vendor);
  void set_delegate(VexSpellServerDelegate* delegate) { delegate_ = delegate; }
  // Serves until SIGTERM or SIGINT.
  void run();

  // Blocks SIGTERM and SIGINT in the calling thread and the threads it starts later, so that
  // only `run` sees them; call before any thread starts.
  static void block_stop_signals();

 private:
  struct client {
    int fd = -1;
    std::string buffer;     // bytes of the line being read
    bool overlong = false;  // the line passed the limit: its rest is dropped
  };
  void serve_input(client& c);
  void send_line(client& c, const std::string& answer);

  std::filesystem::path socket_path_;
  bool own_socket_file_ = false;
  int listener_ = -1;
  int signals_ = -1;
  VexSpellServerDelegate* delegate_ = nullptr;
  std::vector<client> clients_;
};

}  // namespace VexOSX
