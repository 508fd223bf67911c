/*
 * Runs external programs and reports their exit status, with the output either captured in memory
 * or sent to a log file. Both ways open the output descriptor first, hand it to a shared
 * fork-and-exec step and then wait for the child. A second, short-lived pipe tells the parent
 * whether the exec worked, so a program that could not start is told apart from one that ran and
 * failed.
 */
#include "platx/tools.hpp"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <optional>

namespace platx::tools {
namespace {

// Owns one descriptor and closes it on every way out. Copying is barred because two owners would
// close the same number twice, and by then it might belong to another file.
class fd_guard {
 public:
  explicit fd_guard(int fd = -1) : fd_(fd) {}
  fd_guard(const fd_guard&) = delete;
  fd_guard& operator=(const fd_guard&) = delete;
  ~fd_guard() { reset(); }
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// A signal arriving during the wait does not end it; the call is repeated. A child killed by a
// signal has no exit code and gives -1.
int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Forks and execs path with args; the child's stdout and stderr become out_fd.
// Everything the child needs is prepared before the fork: after it, only
// async-signal-safe calls.
std::optional<pid_t> start(const std::string& path, const std::vector<std::string>& args,
                           int out_fd) {
  // Room for the path as argument zero and the closing null that execv requires. The pointers
  // borrow from path and args, which outlive the exec.
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // The child reports a failed exec through this pipe; a successful exec closes it.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return std::nullopt;
  fd_guard report_read(report[0]);
  fd_guard report_write(report[1]);

  pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    // The signal mask survives an exec, so it is emptied here; otherwise the tool would start with
    // whatever signals the caller had blocked.
    sigset_t all;
    sigemptyset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
    int null_fd = ::open("/dev/null", O_RDONLY);
    // Copies made by dup2 do not inherit close-on-exec, so the three standard streams stay open in
    // the tool while the originals close.
    if (null_fd < 0 || ::dup2(null_fd, 0) < 0 || ::dup2(out_fd, 1) < 0 || ::dup2(out_fd, 2) < 0) {
      int e = errno;
      (void)!::write(report[1], &e, sizeof e);
      ::_exit(127);
    }
    // No descriptor of ours leaks into the tool.
    ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execv(path.c_str(), argv.data());
    // Saved at once, since the write below may change errno.
    int e = errno;
    (void)!::write(report[1], &e, sizeof e);
    ::_exit(127);
  }
  // The parent must drop its own write end before reading, or the pipe would never reach its end
  // and the read would block forever.
  report_write.reset();
  int child_errno = 0;
  ssize_t n;
  do {
    n = ::read(report_read.get(), &child_errno, sizeof child_errno);
  } while (n < 0 && errno == EINTR);
  // Bytes in the pipe mean that the child failed before or at the exec. It is still waited for, so
  // that it does not remain as a zombie.
  if (n > 0) {
    wait_for(pid);
    return std::nullopt;
  }
  return pid;
}

}  // namespace

std::string path(std::string_view name, std::string_view default_path) {
  std::string var = "VESKAL_TOOL_";
  // The unsigned type matters: passing a negative char to isalnum is undefined.
  for (unsigned char c : name) var += std::isalnum(c) ? static_cast<char>(std::toupper(c)) : '_';
  const char* v = std::getenv(var.c_str());
  return v && *v ? std::string(v) : std::string(default_path);
}

result run(const std::string& path, const std::vector<std::string>& args) {
  result r;
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return r;
  fd_guard out_read(out[0]);
  fd_guard out_write(out[1]);
  std::optional<pid_t> pid = start(path, args, out_write.get());
  // As long as this copy is open, the read loop would not see the end of the output.
  out_write.reset();
  if (!pid) return r;
  // Read to the end even past the cap: a tool must not die of a closed pipe.
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(out_read.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // The stored size never exceeds the cap, so this cannot wrap. With 1,048,000 bytes held, a
    // read of 8192 adds just 576, and later reads add none.
    std::size_t room = output_cap - r.output.size();
    r.output.append(buf, std::min(room, static_cast<std::size_t>(n)));
  }
  // Waiting comes after the reading: a tool blocked on a full pipe would never exit.
  r.exit_status = wait_for(*pid);
  return r;
}

result run_logged(const std::string& path, const std::vector<std::string>& args,
                  const std::filesystem::path& log_file) {
  result r;
  fd_guard log(
      ::open(log_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (log.get() < 0) return r;
  std::optional<pid_t> pid = start(path, args, log.get());
  // No pipe has to be drained here, since the tool writes to the file itself. If it did not start,
  // the status stays -1.
  if (pid) r.exit_status = wait_for(*pid);
  return r;
}

}  // namespace platx::tools
