/*
 * Keeps a registry of which vendor's process serves which language and opens the socket the
 * service listens on. Each language has one small file, named by its tag and holding vendor and
 * process id, and it counts just while that process lives, so a crash needs no cleanup before
 * others can register. Processes share the files; within a process, a locked list remembers which
 * ones it wrote, for unregister_languages. A language held by another vendor gives false, while
 * folder, file and socket failures throw std::system_error.
 */
#include "platx/spell_server.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

namespace platx::spell {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

[[noreturn]] void fail(int code, const std::string& what) {
  throw std::system_error(code, std::generic_category(), what);
}

// A folder of the user's own that is not a link; made with owner-only permissions when missing.
void private_folder(const fs::path& dir) {
  // mkdir comes first because it sets the permissions itself. Missing parents are made with the
  // default ones, and an error there shows up in the second mkdir.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    std::error_code ec;
    fs::create_directories(dir.parent_path(), ec);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
      fail(errno, "cannot create " + dir.string());
  }
  struct stat st {};
  // mkdir also accepts an existing name, so it is examined here. lstat does not follow links, so a
  // link to a folder fails the folder check.
  if (::lstat(dir.c_str(), &st) != 0) fail(errno, "cannot read " + dir.string());
  if (!S_ISDIR(st.st_mode)) fail(ENOTDIR, dir.string() + " is not a folder");
  if (st.st_uid != ::getuid()) fail(EPERM, dir.string() + " belongs to another user");
}

bool process_alive(long pid) {
  // Signal 0 sends nothing and just tests for the process; EPERM means it exists under another
  // user. Zero and negative ids are excluded because kill would take them for process groups.
  return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// Tags name files: letters, digits, "-" and "_" only.
bool valid_tag(std::string_view tag) {
  // With no dot or slash allowed, a tag cannot lead out of the registry folder, and names that
  // start with a dot are skipped when the folder is listed.
  if (tag.empty() || tag.size() > 64) return false;
  for (char c : tag)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '_'))
      return false;
  return true;
}

struct entry {
  std::string vendor;
  long pid = 0;
};

// The entry of a language; none for a missing file, a link or anything not a regular file.
bool read_entry(const fs::path& file, entry& out) {
  // O_NONBLOCK keeps the open from waiting if the name turns out to be a pipe; the type is checked
  // once it is open.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  char buffer[256];
  ssize_t n = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = ::read(fd, buffer, sizeof buffer - 1);
  ::close(fd);
  if (n <= 0) return false;
  const std::string text(buffer, static_cast<std::size_t>(n));
  const std::size_t line = text.find('\n');
  if (line == std::string::npos) return false;
  out.vendor = text.substr(0, line);
  // Text without a number gives 0, which process_alive treats as dead, so such an entry does not
  // block a language.
  out.pid = std::strtol(text.c_str() + line + 1, nullptr, 10);
  return true;
}

// Guards the list below.
std::mutex registered_mutex;
std::vector<fs::path> registered;  // entries this process wrote
bool activated = false;

}  // namespace

fs::path runtime_dir() {
  std::string base = env("XDG_RUNTIME_DIR");
  if (base.empty()) base = "/run/user/" + std::to_string(::getuid());
  return fs::path(base) / "veskal";
}

fs::path socket_path() {
  const std::string s = env("VESKAL_SPELL_SOCKET");
  return s.empty() ? runtime_dir() / "spell.sock" : fs::path(s);
}

fs::path registry_dir() { return runtime_dir() / "registry"; }

bool register_language(std::string_view tag, std::string_view vendor) {
  if (!valid_tag(tag)) return false;
  private_folder(runtime_dir());
  private_folder(registry_dir());
  const fs::path file = registry_dir() / std::string(tag);
  entry held;
  // Refused just when another vendor's live process holds the language. The same vendor, or a
  // holder that has died, is replaced.
  if (read_entry(file, held) && held.vendor != vendor && process_alive(held.pid)) return false;

  // Written aside and renamed over the entry, so a link at the entry is replaced, not followed.
  const std::string text = std::string(vendor) + "\n" + std::to_string(::getpid()) + "\n";
  // In the same folder, so the rename is atomic and readers see the old entry or the new one, not
  // half of it. For tag "sl" and process 1234 the name is ".sl.1234".
  const fs::path temporary =
      registry_dir() / ("." + std::string(tag) + "." + std::to_string(::getpid()));
  ::unlink(temporary.c_str());
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) fail(errno, "cannot write " + temporary.string());
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // Saved at once because close may change errno.
  const int write_error = errno;
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
    const int code = written ? errno : write_error;
    ::unlink(temporary.c_str());
    fail(code, "cannot write " + file.string());
  }
  std::lock_guard lock(registered_mutex);
  registered.push_back(file);
  return true;
}

void unregister_languages() {
  std::lock_guard lock(registered_mutex);
  for (const fs::path& file : registered) {
    entry held;
    // Another process may have taken over the entry since, so it is removed just while it still
    // carries this process's id.
    if (read_entry(file, held) && held.pid == ::getpid()) ::unlink(file.c_str());
  }
  registered.clear();
}

void refresh_registry() {
  std::error_code ec;
  // With an error code given, a missing folder yields an empty loop instead of an exception.
  for (const fs::directory_entry& file : fs::directory_iterator(registry_dir(), ec)) {
    entry held;
    if (valid_tag(file.path().filename().string()) && read_entry(file.path(), held) &&
        !process_alive(held.pid))
      ::unlink(file.path().c_str());
  }
}

std::vector<std::string> registered_languages(std::string_view vendor) {
  std::vector<std::string> tags;
  std::error_code ec;
  for (const fs::directory_entry& file : fs::directory_iterator(registry_dir(), ec)) {
    const std::string tag = file.path().filename().string();
    entry held;
    // Dead entries are filtered here too, so the answer does not depend on refresh_registry having
    // run.
    if (valid_tag(tag) && read_entry(file.path(), held) && held.vendor == vendor &&
        process_alive(held.pid))
      tags.push_back(tag);
  }
  // Folder order is unspecified; sorting makes the result repeatable.
  std::sort(tags.begin(), tags.end());
  return tags;
}

int listen_socket(const fs::path& path) {
  char** names = nullptr;
  // The argument 1 removes the variables that announce the sockets, so child processes do not take
  // them for theirs.
  const int count = sd_listen_fds_with_names(1, &names);
  int handed = -1;
  for (int i = 0; names && i < count; ++i)
    if (handed < 0 && std::strcmp(names[i], "spell") == 0) handed = SD_LISTEN_FDS_START + i;
  if (names) {
    // The caller owns both the strings and the array that holds them.
    for (char** n = names; *n; ++n) std::free(*n);
    std::free(names);
  }
  // A socket handed over by systemd is already bound and listening, so path is not used.
  if (handed >= 0) {
    activated = true;
    return handed;
  }

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string p = path.string();
  // The terminating zero must fit too, hence ">=".
  if (p.empty() || p.size() >= sizeof address.sun_path)
    fail(ENAMETOOLONG, "socket path too long: " + p);
  std::memcpy(address.sun_path, p.c_str(), p.size() + 1);
  private_folder(path.has_parent_path() ? path.parent_path() : fs::path("."));

  struct stat st {};
  if (::lstat(p.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) fail(EEXIST, "not a socket, left alone: " + p);
    // A socket that still answers belongs to a running service.
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A successful connect means a live service. Otherwise the file is treated as left over and
    // removed, since bind fails on an existing name.
    const bool live = probe >= 0 && ::connect(probe, reinterpret_cast<const sockaddr*>(&address),
                                              sizeof address) == 0;
    if (probe >= 0) ::close(probe);
    if (live) fail(EADDRINUSE, "a service already listens on " + p);
    ::unlink(p.c_str());
  }

  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) fail(errno, "socket failed");
  // Owner-only from the moment the file exists.
  const mode_t previous = ::umask(0177);
  // The mask 0177 leaves 0600 of the full 0777. It applies to the whole process, so it is put back
  // straight after bind.
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int bind_error = errno;
  ::umask(previous);
  if (bound != 0 || ::listen(fd, 64) != 0) {
    const int code = bound != 0 ? bind_error : errno;
    ::close(fd);
    fail(code, "cannot listen on " + p);
  }
  return fd;
}

bool socket_activated() { return activated; }

std::vector<std::string> preferred_languages() {
  std::vector<std::string> tags;
  auto add = [&](std::string value) {
    // Drops encoding and modifier: "sl_SI.UTF-8" becomes "sl_SI".
    value = value.substr(0, value.find_first_of(".@"));
    if (value.empty() || value == "C" || value == "POSIX") return;
    tags.push_back(std::move(value));
  };
  const std::string language = env("LANGUAGE");
  for (std::size_t at = 0; !language.empty() && at <= language.size();) {
    // For "sl:en" the rounds take 0 to 2 and 3 to 5; at then becomes 6, past the size of 5, and
    // the loop ends.
    const std::size_t end = std::min(language.find(':', at), language.size());
    add(language.substr(at, end - at));
    at = end + 1;
  }
  // The first variable that is not empty decides, even when its value adds nothing: LC_ALL=C hides
  // LANG.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string value = env(name);
    if (value.empty()) continue;
    add(value);
    break;
  }
  return tags;
}

}  // namespace platx::spell
