// The VexStr program as a child process: console mode, sockets handed over by the service
// manager (the LISTEN_FDS protocol), the job description, signals and exit codes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "server/core/test_support.hpp"

namespace {

using namespace VexStr::testing;

std::string read_text(const fs::path& p) {
  std::stringstream s;
  s << std::ifstream(p).rdbuf();
  return s.str();
}

class vexstr : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root() / "etc/veskal/jobs");
    fs::create_directories(root() / "opt/morvik/veskal");
    fs::create_directories(root() / "usr/share/veskal");
    fs::copy(fs::path(VESKAL_SOURCE_DIR) / "data/VexStr", root() / "usr/share/veskal/VexStr",
             fs::copy_options::recursive);
    fs::create_directories(root() / "usr/share/veskal/VexStr/oatpp-swagger");
    fs::copy(VEXSTR_DOCUMENTATION_FILES, root() / "usr/share/veskal/VexStr/oatpp-swagger/res",
             fs::copy_options::recursive);
  }

  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  fs::path root() const { return dir_.path() / "root"; }
  fs::path log_file() const { return dir_.path() / "vexstr.log"; }
  fs::path stderr_file() const { return dir_.path() / "stderr.txt"; }

  void write_certificate() {
    certificate_ = make_test_certificate();
    write_der(certificate_, root() / "opt/morvik/veskal/VexStr.cer",
              root() / "opt/morvik/veskal/VexStr.key");
  }

  void write_job(const std::string& items) {
    std::ofstream(root() / "etc/veskal/jobs/si.morvik.Veskal.VexStr.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << items
        << "</dict></plist>\n";
  }

  static std::string socket_entry(std::uint16_t port) {
    return "<dict><key>SockNodeName</key><string>127.0.0.1</string><key>SockServiceName</"
           "key><string>" +
           std::to_string(port) + "</string></dict>";
  }

  // Starts the program; the descriptors become 3, 4, ... with the given LISTEN_FDNAMES.
  void start(const std::vector<int>& sockets = {}, const std::string& names = {}) {
    std::vector<std::string> env = {"VESKAL_ROOT=" + root().string(),
                                    "VESKAL_LOG=file:" + log_file().string(),
                                    "HOME=" + dir_.path().string(),
                                    "XDG_CONFIG_HOME=" + (dir_.path() / "cfg").string(),
                                    "LANG=C",
                                    "PATH=/usr/bin:/bin"};
    if (const char* asan = std::getenv("ASAN_OPTIONS"))
      env.push_back(std::string("ASAN_OPTIONS=") + asan);
    if (!sockets.empty()) {
      env.push_back("LISTEN_FDS=" + std::to_string(sockets.size()));
      env.push_back("LISTEN_FDNAMES=" + names);
    }
    // Everything the child needs is made before fork: it only may call async-signal-safe code.
    static char listen_pid[32];
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    if (!sockets.empty()) envp.push_back(listen_pid);
    envp.push_back(nullptr);
    const std::string program = VEXSTR_EXECUTABLE;
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const int err = ::open(stderr_file().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(err, 0);

    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::dup2(err, 2);
      ::umask(022);
      int moved[8];
      for (std::size_t i = 0; i < sockets.size(); ++i) moved[i] = ::fcntl(sockets[i], F_DUPFD, 100);
      for (std::size_t i = 0; i < sockets.size(); ++i) {
        ::dup2(moved[i], 3 + static_cast<int>(i));
        ::fcntl(3 + static_cast<int>(i), F_SETFD, 0);  // dup2 onto itself would keep CLOEXEC
      }
      // "LISTEN_PID=<own pid>", written without the allocator.
      char digits[16];
      int n = 0;
      for (pid_t p = ::getpid(); p > 0; p /= 10) digits[n++] = static_cast<char>('0' + p % 10);
      char* out = listen_pid;
      for (const char* s = "LISTEN_PID="; *s;) *out++ = *s++;
      while (n > 0) *out++ = digits[--n];
      *out = '\0';
      ::execve(argv[0], argv, envp.data());
      ::_exit(127);
    }
    ::close(err);
  }

  // The exit status, or 128 + the signal; waits as long as the program runs.
  int wait_exit() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  int stop_with(int signal_number) {
    ::kill(pid_, signal_number);
    return wait_exit();
  }

  // Waits until the log holds the text (true) or the program has ended without it (false);
  // the events are the changes in the log's folder and the program's end. The ready message
  // comes after the listeners open.
  bool log_shows(const std::string& text) {
    socket_fd changes(::inotify_init1(IN_CLOEXEC));
    if (changes.get() < 0 ||
        ::inotify_add_watch(changes.get(), dir_.path().c_str(), IN_CREATE | IN_MODIFY) < 0)
      throw std::runtime_error("inotify failed");
    // Through syscall: Debian 12's <sys/pidfd.h> declares pidfd_open without C linkage.
    socket_fd ended(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
    if (ended.get() < 0) throw std::runtime_error("pidfd_open failed");
    for (;;) {
      if (read_text(log_file()).find(text) != std::string::npos) return true;
      pollfd events[2] = {{changes.get(), POLLIN, 0}, {ended.get(), POLLIN, 0}};
      if (::poll(events, 2, -1) < 0) continue;
      if (events[1].revents & POLLIN) return read_text(log_file()).find(text) != std::string::npos;
      char buffer[4096];
      if (events[0].revents & POLLIN) (void)::read(changes.get(), buffer, sizeof buffer);
    }
  }

  static void expect_cors(const reply& r) {
    for (const char* name : cors_headers) EXPECT_TRUE(r.has(name)) << name;
  }

  scratch_dir dir_;
  pid_t pid_ = -1;
  certificate certificate_;
};

TEST_F(vexstr, ConsoleModeServesTheJobDescriptionsSocketsAndStopsOnSigterm) {
  write_certificate();
  const std::uint16_t http = free_port(), https = free_port();
  write_job("<key>Sockets</key><dict><key>http</key>" + socket_entry(http) +
            "<key>https</key><array>" + socket_entry(https) + "</array></dict>");
  start();
  ASSERT_TRUE(log_shows("is ready: http://127.0.0.1:" + std::to_string(http) +
                        ", https://127.0.0.1:" + std::to_string(https)))
      << read_text(log_file());

  reply r = single_reply(
      raw_exchange(http, "OPTIONS /api/v2/check HTTP/1.1\r\nConnection: close\r\n\r\n"));
  EXPECT_EQ(r.status, 204);
  expect_cors(r);
  r = single_reply(raw_exchange(http, "GET /nothing HTTP/1.1\r\nConnection: close\r\n\r\n"));
  EXPECT_EQ(r.status, 404);
  expect_cors(r);
  const tls_result t = tls_exchange(https, "GET /nothing HTTP/1.1\r\nConnection: close\r\n\r\n");
  ASSERT_TRUE(t.handshake);
  EXPECT_EQ(t.peer_certificate_der, certificate_.cert_der);
  EXPECT_EQ(single_reply(t.raw).status, 404);

  EXPECT_EQ(stop_with(SIGTERM), 0);
  EXPECT_NE(read_text(stderr_file()).find("Press CTRL+C to stop daemon."), std::string::npos);
}

TEST_F(vexstr, CtrlCStopsConsoleMode) {
  const std::uint16_t http = free_port();
  write_job("<key>Sockets</key><dict><key>http</key>" + socket_entry(http) + "</dict>");
  start();
  ASSERT_TRUE(log_shows("is ready: http://127.0.0.1:" + std::to_string(http)));
  EXPECT_EQ(stop_with(SIGINT), 0);
}

TEST_F(vexstr, ServesTheSocketsTheServiceManagerHandsOver) {
  write_certificate();
  socket_fd http = listening_socket(), https = listening_socket();
  const std::uint16_t unused = free_port();
  // Sockets of the job description are not read when sockets were handed over.
  write_job("<key>Sockets</key><dict><key>http</key>" + socket_entry(unused) + "</dict>");
  start({http.get(), https.get()}, "http:https");
  const std::uint16_t http_port = port_of(http.get()), https_port = port_of(https.get());
  http.reset();
  https.reset();
  ASSERT_TRUE(log_shows("is ready: http://socket(3), https://socket(4)")) << read_text(log_file());

  const reply r =
      single_reply(raw_exchange(http_port, "OPTIONS /x HTTP/1.1\r\nConnection: close\r\n\r\n"));
  EXPECT_EQ(r.status, 204);
  expect_cors(r);
  const tls_result t = tls_exchange(https_port, "GET /x HTTP/1.1\r\nConnection: close\r\n\r\n");
  ASSERT_TRUE(t.handshake);
  EXPECT_EQ(single_reply(t.raw).status, 404);
  EXPECT_LT(connect_to(unused).get(), 0);

  EXPECT_EQ(stop_with(SIGTERM), 0);
  EXPECT_EQ(read_text(stderr_file()).find("Press CTRL+C"), std::string::npos);
}

TEST_F(vexstr, OnlyAnHttpSocketHandedOverGivesOnlyHttp) {
  write_certificate();
  socket_fd http = listening_socket();
  const std::uint16_t port = port_of(http.get());
  start({http.get()}, "http");
  http.reset();
  ASSERT_TRUE(log_shows("is ready: http://socket(3)")) << read_text(log_file());
  EXPECT_NE(read_text(log_file()).find("launch_activate_socket failed"), std::string::npos);
  EXPECT_EQ(read_text(log_file()).find("https://"), std::string::npos);
  EXPECT_EQ(single_reply(raw_exchange(port, "GET /x HTTP/1.1\r\nConnection: close\r\n\r\n")).status,
            404);
  EXPECT_EQ(stop_with(SIGTERM), 0);
}

TEST_F(vexstr, NoListenerAtAllIsAStartUpFailure) {
  write_job("<key>Sockets</key><dict/>");
  start();
  EXPECT_EQ(wait_exit(), 1);
  EXPECT_NE(read_text(log_file()).find("could not start: Failed to initialize any servers"),
            std::string::npos)
      << read_text(log_file());
}

TEST_F(vexstr, AFailingListenerIsSkippedAndSettingsProblemsAreLogged) {
  write_certificate();
  socket_fd taken = listening_socket();
  const std::uint16_t http = port_of(taken.get()), https = free_port();
  const fs::path request_log = dir_.path() / "zahteve.log";
  write_job("<key>Sockets</key><dict><key>http</key>" + socket_entry(http) + "<key>https</key>" +
            socket_entry(https) +
            "</dict><key>Parametri</key><dict><key>RivivoroZodoStreznik</key><string>ftp://"
            "ana:geslo@h.si</string>"
            "<key>DatotekaDnevnika</key><string>" +
            request_log.string() + "</string></dict>");
  start();
  ASSERT_TRUE(log_shows("is ready: https://127.0.0.1:" + std::to_string(https)))
      << read_text(log_file());
  const std::string log = read_text(log_file());
  EXPECT_NE(log.find("Listener http://127.0.0.1:" + std::to_string(http) + " could not start"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Invalid upstream server URL \"ftp://ana:***@h.si/\""), std::string::npos)
      << log;
  EXPECT_EQ(log.find("geslo"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(request_log.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(stop_with(SIGTERM), 0);
}

TEST_F(vexstr, WithoutCertificateOnlyHttpRuns) {
  const std::uint16_t http = free_port(), https = free_port();
  write_job("<key>Sockets</key><dict><key>http</key>" + socket_entry(http) + "<key>https</key>" +
            socket_entry(https) +
            "</dict><key>Parametri</key><dict><key>DatotekaDnevnika</key><string>/no/such/folder/"
            "x.log</string></dict>");
  start();
  ASSERT_TRUE(log_shows("is ready: http://127.0.0.1:" + std::to_string(http) + "\n"))
      << read_text(log_file());
  const std::string log = read_text(log_file());
  // The port was free when chosen; a process of another test may have bound it since, and
  // the listener then fails before it looks for its certificate.
  if (log.find("Listener https://127.0.0.1:" + std::to_string(https) +
               " could not start: bind: Address already in use") != std::string::npos) {
    EXPECT_EQ(stop_with(SIGTERM), 0);
    GTEST_SKIP() << "another process took the port";
  }
  EXPECT_NE(log.find("Listener https://127.0.0.1:" + std::to_string(https) +
                     " could not start: cannot read"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Cannot open the request log \"/no/such/folder/x.log\""), std::string::npos)
      << log;
  EXPECT_EQ(stop_with(SIGTERM), 0);
}

}  // namespace
