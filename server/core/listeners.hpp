#pragma once
// The listeners: sockets handed over by the service manager, else the addresses of the job
// description's Sockets, else the built-in ones; each runs its server on a thread of its own.
#include <netdb.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/core/app_components.hpp"
#include "server/core/network_server.hpp"
#include "server/core/plist.hpp"
#include "vantil/progress.hpp"

namespace VexStr {

inline constexpr const char* job_label = "si.morvik.Veskal.VexStr";

struct addrinfo_deleter {
  void operator()(addrinfo* a) const noexcept { ::freeaddrinfo(a); }
};

// One listener candidate during start-up.
struct listener {
  int descriptor = -1;  // an inherited socket, or -1 for an address
  std::string host;
  std::string service;
  bool https = false;
  std::unique_ptr<addrinfo, addrinfo_deleter> addresses;
};

// Sockets the service manager handed over, by name ("http", "https").
struct activated_sockets {
  std::vector<int> http;
  std::vector<int> https;
  bool launched = false;  // at least one name was handed over
};
extern activated_sockets activated;

// The stop flag; once set it stays set.
extern std::atomic<bool> stop_flag;

// One running listener.
class Server {
 public:
  // The process-wide progress: its cancel answers the stop flag.
  class progress_t : public vantil::progress<unsigned long> {
   public:
    void set_text(std::string_view) override {}
    void set_range(unsigned long, unsigned long) override {}
    void set(unsigned long) override {}
    void show(bool) override {}
    bool cancel() override { return stop_flag.load(std::memory_order_relaxed); }
  };

  explicit Server(std::unique_ptr<http::network_server> server) : server_(std::move(server)) {}
  virtual ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // std::system_error "thread constructor failed" when the thread cannot be started.
  void start();
  void stop() { server_->stop(); }
  void join();

 private:
  std::unique_ptr<http::network_server> server_;
  std::thread thread_;
};

Server::progress_t& process_progress();

void resolve_listener(std::vector<listener>& list, plist_t entry, bool https);
void add_default_listener(std::vector<listener>& list, bool https);

// Reads the job description, creates the components, opens the listeners and starts their
// threads. Raises when no server runs; then no server thread is left running.
void start_servers(const controller_factory& controllers = {});
// Joins every server thread, then drops the components.
void join_servers();
// Sets the stop flag and stops every server, also those started later.
void stop_servers();
// Destroys the servers (their threads must have ended).
void destroy_servers();

}  // namespace VexStr
