/*
 * Keeps the process-wide logger behind a mutex that guards only the pointer; messages are written
 * outside the lock, so a slow logger holds up no install or removal.
 */
#include "server/core/http_log.hpp"

#include <mutex>

namespace VexStr::http {
namespace {

std::mutex logger_mutex;
std::shared_ptr<logger> installed;

std::shared_ptr<logger> current() {
  std::lock_guard lock(logger_mutex);
  return installed;
}

}  // namespace

void environment_init(std::shared_ptr<logger> l) {
  std::lock_guard lock(logger_mutex);
  installed = std::move(l);
}

void environment_destroy() {
  std::lock_guard lock(logger_mutex);
  installed.reset();
}

void log(int priority, std::string_view tag, std::string_view message) {
  // The local copy keeps the logger alive if environment_destroy() runs meanwhile.
  if (auto l = current(); l && l->is_enabled(priority)) l->log(priority, tag, message);
}

}  // namespace VexStr::http
