#include "server/core/server_main.hpp"

#include <pthread.h>
#include <signal.h>
#include <systemd/sd-daemon.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "platx/memory.hpp"
#include "server/core/listeners.hpp"
#include "server/core/log.hpp"
#include "server/core/request_log.hpp"
#include "vantil/strings.hpp"

namespace VexStr {
namespace {

std::unique_ptr<console> console_holder;

// The handed-over sockets and their names, asked for once.
struct listen_fds {
  int count = 0;  // negative: the error
  std::vector<std::string> names;
};

const listen_fds& handed_over() {
  static const listen_fds fds = [] {
    listen_fds r;
    char** names = nullptr;
    // Unset so that nothing the server starts inherits them.
    r.count = sd_listen_fds_with_names(1, &names);
    if (names) {
      for (char** n = names; *n; ++n) {
        r.names.emplace_back(*n);
        std::free(*n);
      }
      std::free(names);
    }
    return r;
  }();
  return fds;
}

void log_startup_failure(const std::exception& e) {
  std::string text;
  vantil::get_exception_text(text, e);
  log_message(platx::log_level::error, "VEXSTR_DOG_NAPAKA_ZAGON", {bundle_identifier_text, text});
}

// Signals are taken by one thread with sigwait, so the stop runs in a normal thread context.
class signal_waiter {
 public:
  explicit signal_waiter(const sigset_t& set) : set_(set) {
    thread_ = std::thread([this] { run(); });
  }
  ~signal_waiter() {
    quit_ = true;
    ::pthread_kill(thread_.native_handle(), SIGTERM);
    thread_.join();
  }

 private:
  void run() {
    for (;;) {
      int number = 0;
      if (::sigwait(&set_, &number) != 0) continue;
      if (quit_) return;
      if (number == SIGTERM) on_terminate(number);
      if (number == SIGINT) on_interrupt(number);
    }
  }

  sigset_t set_;
  std::atomic<bool> quit_{false};
  std::thread thread_;
};

void exit_cleanup() {
  destroy_servers();
  console_holder.reset();
  the_request_log().set_console(nullptr);
  the_request_log().close_file();
}

}  // namespace

bool activate_socket(const char* name, std::vector<int>& descriptors) {
  const listen_fds& fds = handed_over();
  if (fds.count == 0) return false;
  if (fds.count < 0) {
    log_handle().error(std::string("launch_activate_socket failed: ") + std::strerror(-fds.count));
    return false;
  }
  for (int i = 0; i < fds.count; ++i)
    if (static_cast<std::size_t>(i) < fds.names.size() && fds.names[i] == name)
      descriptors.push_back(SD_LISTEN_FDS_START + i);
  if (descriptors.empty()) {
    log_handle().error(std::string("launch_activate_socket failed: ") + std::strerror(ESRCH));
    return false;
  }
  return true;
}

void on_terminate(int signal_number) {
  if (signal_number == SIGTERM) stop_all();
}

void on_interrupt(int signal_number) {
  if (signal_number == SIGINT) stop_all();
}

void stop_all() { stop_servers(); }

void destroy_environment() {
  try {
    http::environment_destroy();
  } catch (...) {}
}

void stop_engine() {
  std::shared_ptr<engine_startup> engine = current_engine();
  set_current_engine(nullptr);
  // The destructor waits for start-up without a limit and runs the engine's done step.
  engine.reset();
}

int server_main(const server_options& options) {
  std::optional<signal_waiter> signals;
  // First phase: a failure here is logged but is no failure of the server.
  try {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    if (int e = ::pthread_sigmask(SIG_BLOCK, &set, nullptr); e != 0)
      throw std::system_error(e, std::generic_category(), "sigaction failed");
    bool launched = activate_socket("http", activated.http);
    launched = activate_socket("https", activated.https) || launched;
    activated.launched = launched;
    if (!launched) {
      auto holder = std::make_unique<console>(stdin, stdout, stderr);
      sigaddset(&set, SIGINT);
      if (int e = ::pthread_sigmask(SIG_BLOCK, &set, nullptr); e != 0)
        throw std::system_error(e, std::generic_category(), "sigaction failed");
      std::fputs("Press CTRL+C to stop daemon.\n", stderr);
      console_holder = std::move(holder);
      the_request_log().set_console(console_holder->output());
    }
    signals.emplace(set);
  } catch (const std::exception& e) {
    log_startup_failure(e);
    exit_cleanup();
    return 0;
  }

  int status = 0;
  enum { before_engine, engine_started, environment_ready } reached = before_engine;
  try {
    std::setlocale(LC_NUMERIC, "C");
    // The answers and work areas of long checks are megabytes each: freed, they go straight
    // back to the system instead of staying resident in the allocator's arenas.
    platx::map_large_blocks(std::size_t{1} << 20);
    bundle_identifier_text = bundle_identifier;
    proofing_settings settings;
    read_proofing_settings(settings);
    set_current_engine(std::make_shared<engine_startup>(std::move(settings), options.engine));
    reached = engine_started;
    read_rule_description_prefix();
    http::environment_init(std::make_shared<Logger>());
    reached = environment_ready;
    start_servers(options.controllers);
    join_servers();
    destroy_environment();
    stop_engine();
  } catch (const std::exception& e) {
    if (reached == environment_ready) destroy_environment();
    if (reached >= engine_started) stop_engine();
    log_startup_failure(e);
    status = 1;
  }
  signals.reset();
  exit_cleanup();
  return status;
}

}  // namespace VexStr
