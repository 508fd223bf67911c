#pragma once
// VexOSX as a child process for tests: a folder of its own (settings that point at the core
// data, the runtime folder with the language registry, the socket), its log read from a pipe
// as it is written, and clients of its socket.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platx/test_support.hpp"
#include "tools/spell_client/spell_client.hpp"

namespace VexOSX::testing {

namespace fs = std::filesystem;

inline fs::path core_data_dir() {
#ifdef VESKAL_DATA_CORE_DIR
  return VESKAL_DATA_CORE_DIR;
#else
  return {};
#endif
}

inline bool have_core_data() {
  return !core_data_dir().empty() && fs::exists(core_data_dir() / "PRSLSL.MPZ");
}

// A scratch folder of its own for each use.
class temporary_folder : public platx::test::scratch_dir {
 public:
  temporary_folder() : scratch_dir("vexosx_" + std::to_string(next_number())) {}

 private:
  static int next_number() {
    static int n = 0;
    return ++n;
  }
};

class service_process {
 public:
  // Prepares the folder: settings with the data folder (empty: none) and the prefix flag.
  explicit service_process(const fs::path& data = core_data_dir(), bool prefix = false) {
    fs::create_directories(root() / "etc/veskal");
    std::ofstream(root() / "etc/veskal/si.morvik.Veskal.LXTOdj.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        << "<key>PotZbirke</key><string>" << data.string() << "</string>"
        << "<key>PotSlovarja</key><string>" << data.string() << "</string>"
        << "<key>PredponaOpisaPravila</key><" << (prefix ? "true" : "false") << "/>"
        << "</dict></plist>\n";
    fs::create_directories(runtime());
  }

  ~service_process() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
  }

  fs::path root() const { return dir_.path() / "root"; }
  fs::path runtime() const { return dir_.path() / "run"; }
  fs::path registry() const { return runtime() / "veskal/registry"; }
  fs::path socket() const { return dir_.path() / "spell.sock"; }

  // Starts the program with its log on a pipe; `extra` environment entries are added. A
  // `handed` listening socket is passed the way systemd's socket activation passes one named
  // "spell".
  void start(const std::vector<std::string>& extra = {}, int handed = -1) {
    std::vector<std::string> env = {"VESKAL_ROOT=" + root().string(),
                                    "VESKAL_LOG=stderr",
                                    "VESKAL_SPELL_SOCKET=" + socket().string(),
                                    "XDG_RUNTIME_DIR=" + runtime().string(),
                                    "HOME=" + dir_.path().string(),
                                    "XDG_CONFIG_HOME=" + (dir_.path() / "cfg").string(),
                                    "PATH=/usr/bin:/bin"};
    if (const char* asan = std::getenv("ASAN_OPTIONS"))
      env.push_back(std::string("ASAN_OPTIONS=") + asan);
    env.insert(env.end(), extra.begin(), extra.end());
    if (handed >= 0) {
      env.push_back("LISTEN_FDS=1");
      env.push_back("LISTEN_FDNAMES=spell");
    }
    // The child may only call async-signal-safe code: its LISTEN_PID is written in place.
    static char listen_pid[32];
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    if (handed >= 0) envp.push_back(listen_pid);
    envp.push_back(nullptr);
    std::string program = VEXOSX_EXECUTABLE;
    char* argv[] = {program.data(), nullptr};
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(pipe_fds[1], 2);
      if (handed >= 0) {
        ::dup2(handed, 3);
        ::fcntl(3, F_SETFD, 0);
        char digits[16];
        int n = 0;
        for (pid_t p = ::getpid(); p > 0; p /= 10) digits[n++] = static_cast<char>('0' + p % 10);
        char* out = listen_pid;
        for (const char* t = "LISTEN_PID="; *t;) *out++ = *t++;
        while (n > 0) *out++ = digits[--n];
        *out = '\0';
      }
      ::execve(argv[0], argv, envp.data());
      ::_exit(127);
    }
    ::close(pipe_fds[1]);
    reader_ = std::thread([this, fd = pipe_fds[0]] { read_log(fd); });
  }

  // Waits until the log shows the text (true) or the program's log ends without it (false).
  bool wait_for_log(const std::string& text) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return log_.find(text) != std::string::npos || log_closed_; });
    return log_.find(text) != std::string::npos;
  }

  // Waits until the registration is logged: the socket listens from before it.
  bool wait_ready() { return wait_for_log("Registered "); }

  std::string log() {
    std::lock_guard lock(mutex_);
    return log_;
  }

  // Waits for the exit; its status, or 128 + the signal.
  int wait_exit() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    if (reader_.joinable()) reader_.join();
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  int stop(int signal_number = SIGTERM) {
    ::kill(pid_, signal_number);
    return wait_exit();
  }

  bool running() const { return pid_ > 0 && ::kill(pid_, 0) == 0; }
  pid_t pid() const { return pid_; }

  spell_client::connection connect() const { return spell_client::connection(socket()); }

 private:
  void read_log(int fd) {
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      std::lock_guard lock(mutex_);
      if (n <= 0) {
        log_closed_ = true;
        changed_.notify_all();
        break;
      }
      log_.append(chunk, static_cast<std::size_t>(n));
      changed_.notify_all();
    }
    ::close(fd);
  }

  temporary_folder dir_;
  pid_t pid_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string log_;
  bool log_closed_ = false;
};

// One service for a whole suite: starting the engine is the slow part.
class shared_service : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!have_core_data()) return;
    service_ = new service_process();
    service_->start({"LANG=sl_SI.UTF-8", "LANGUAGE="});
    if (!service_->wait_ready()) ADD_FAILURE() << service_->log();
  }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }
  void SetUp() override {
    if (!service_) GTEST_SKIP() << "no core data in this build";
  }

  static inline service_process* service_ = nullptr;
};

}  // namespace VexOSX::testing
