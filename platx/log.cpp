/*
 * Sends log messages either to the journal with separate fields or to a stream as one line of
 * text. The first message picks the sink for the whole process, and all loggers share it. Stream
 * lines are written under one mutex, so messages from several threads do not mix.
 */
#include "platx/log.hpp"

#include <sys/stat.h>
#include <syslog.h>
#include <systemd/sd-journal.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace platx {
namespace {

const char* level_name(log_level l) {
  switch (l) {
    case log_level::debug:
      return "debug";
    case log_level::info:
      return "info";
    case log_level::error:
      return "error";
    case log_level::fault:
      return "fault";
  }
  return "info";
}

int level_priority(log_level l) {
  switch (l) {
    case log_level::debug:
      return LOG_DEBUG;
    case log_level::info:
      return LOG_INFO;
    case log_level::error:
      return LOG_ERR;
    case log_level::fault:
      return LOG_CRIT;
  }
  return LOG_INFO;
}

struct sink {
  enum kind { journal, stream } kind = stream;
  std::FILE* out = stderr;
};

// Chosen once per process; the environment is read only here.
const sink& current_sink() {
  static const sink s = [] {
    sink r;
    const char* v = std::getenv("VESKAL_LOG");
    std::string_view want = v ? v : "";
    if (want == "stderr") return r;
    if (want.substr(0, 5) == "file:") {
      std::string path(want.substr(5));
      // If the file cannot be opened, the sink stays stderr and no message is lost to a null
      // stream.
      if (std::FILE* f = std::fopen(path.c_str(), "a")) r.out = f;
      return r;
    }
    struct stat st {};
    // An explicit "journal" is taken without looking for the socket; an unset or unknown value
    // lets the socket decide.
    if (want == "journal" || ::stat("/run/systemd/journal/socket", &st) == 0)
      r.kind = sink::journal;
    return r;
  }();
  return s;
}

std::mutex stream_mutex;

}  // namespace

logger::logger(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

void logger::write(log_level level, std::string_view message) const {
  const sink& s = current_sink();
  if (s.kind == sink::journal) {
    // The view may lack a terminating null, which %s needs, hence the copy.
    std::string text(message);
    sd_journal_send("MESSAGE=%s", text.c_str(), "PRIORITY=%d", level_priority(level),
                    "SYSLOG_IDENTIFIER=%s", subsystem_.c_str(), "VESKAL_SUBSYSTEM=%s",
                    subsystem_.c_str(), "VESKAL_CATEGORY=%s", category_.c_str(), nullptr);
    return;
  }
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // The reentrant form writes to a local variable, so it can run before the lock is taken.
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%F %T", &tm);
  std::lock_guard lock(stream_mutex);
  // The precision limits the output to the view's length, so no terminating null is needed. A line
  // ends like "[uninstall] info: Removing Morvik Veskal".
  std::fprintf(s.out, "%s %s[%s] %s: %.*s\n", stamp, subsystem_.c_str(), category_.c_str(),
               level_name(level), static_cast<int>(message.size()), message.data());
  // Flushing at once matters for a forked child that logs and then calls _exit, which would
  // discard buffered text.
  std::fflush(s.out);
}

std::string private_text(std::string_view user_text) {
  // Read at the first call only; a value other than exactly "1" keeps the text hidden.
  static const bool show = [] {
    const char* v = std::getenv("VESKAL_LOG_PRIVATE");
    return v && std::string_view(v) == "1";
  }();
  return show ? std::string(user_text) : std::string("<private>");
}

}  // namespace platx
