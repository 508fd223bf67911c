/*
 * Turns the head of a request into one text entry and writes it to whichever sinks are set, the
 * console stream and the log file. The mutex keeps entries from different threads apart and covers
 * replacing or closing the file.
 */
#include "server/core/request_log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>

#include "vantil/time.hpp"

namespace VexStr {

console::~console() {
  for (std::FILE* f : {err_, out_, in_})
    if (f) std::fclose(f);
}

int request_log::open_file(const std::filesystem::path& path) {
  // Created here first so that a new log is not readable by everyone.
  const int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0640);
  if (created < 0) return errno;
  ::close(created);
  namespace om = vantil::stream::open_mode;
  // Opened aside and put in place only once it is usable, so a failed open keeps the previous log.
  auto f = std::make_unique<vantil::stream::file>();
  f->open(path, om::write | om::create_always | om::shared_lock | om::sync_writes);
  if (f->state() != vantil::stream::state_t::ok || !f->is_open()) return errno ? errno : EIO;
  std::lock_guard lock(mutex_);
  file_ = std::move(f);
  return 0;
}

void request_log::close_file() {
  std::lock_guard lock(mutex_);
  file_.reset();
}

std::string request_log::banner(std::int64_t julian_ms) {
  const std::int64_t day = julian_ms / 86400000;
  // A rest of 45296000 ms prints as 12:34:56: 12 whole hours, 754 minutes % 60 = 34, and 45296
  // seconds % 60 = 56.
  const std::int64_t in_day = julian_ms % 86400000;
  std::uint8_t d = 0, m = 0;
  std::int32_t y = 0;
  vantil::date_from_julian_day(static_cast<std::uint32_t>(day), d, m, y);
  char text[256];
  std::snprintf(text, sizeof text, "\r\n---=== %04" PRId32 "-%02u-%02u %02u:%02u:%02u ===---\r\n",
                y, unsigned{m}, unsigned{d}, static_cast<unsigned>(in_day / 3600000),
                static_cast<unsigned>(in_day / 60000 % 60),
                static_cast<unsigned>(in_day / 1000 % 60));
  return text;
}

std::string request_log::head_lines(const http::request& r) {
  std::string out = r.method + " " + r.target + " " + r.version + "\r\n";
  for (const auto& [name, value] : r.headers.fields()) {
    // Header names ignore case, so "cookie" is caught too. The name is still logged; only the
    // value is replaced.
    const bool secret = http::iequals(name, "Authorization") ||
                        http::iequals(name, "Proxy-Authorization") || http::iequals(name, "Cookie");
    out += name + ": " + (secret ? std::string("<redacted>") : value) + "\r\n";
  }
  return out;
}

void request_log::log(const http::request& r) {
  if (!console_ && !file_) return;
  std::lock_guard lock(mutex_);
  // The time is taken under the lock, so banners follow the order in which entries are written.
  const std::string entry = banner(vantil::time_now_ms()) + head_lines(r);
  if (console_) std::fwrite(entry.data(), 1, entry.size(), console_);
  // After a failed write the file gets nothing more.
  if (file_ && file_->state() == vantil::stream::state_t::ok)
    file_->write(entry.data(), entry.size());
}

request_log& the_request_log() {
  // Created on first use; the language makes this initialization thread-safe.
  static request_log log;
  return log;
}

void log_request(const http::request& r) { the_request_log().log(r); }

}  // namespace VexStr
