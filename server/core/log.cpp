/*
 * Sends two kinds of text to one system log handle: administrator messages, looked up by key and
 * filled with their arguments, and the HTTP layer's messages, prefixed with their tag.
 */
#include "server/core/log.hpp"

#include "platx/strings_table.hpp"

namespace VexStr {

std::string bundle_identifier_text;

const platx::logger& log_handle() {
  static const platx::logger handle(bundle_identifier, "general");
  return handle;
}

std::string localized_message(std::string_view key, const std::vector<std::string>& arguments) {
  // Created on the first call and shared by later ones; initialisation of a local static is
  // thread-safe.
  static const platx::strings_table table("VexStr", "VexStrSp");
  return platx::format_localized(table.lookup(key), arguments);
}

void log_message(platx::log_level level, std::string_view key,
                 const std::vector<std::string>& arguments) {
  log_handle().write(level, localized_message(key, arguments));
}

platx::log_level Logger::level_of(int priority) {
  if (priority < http::priority_info) return platx::log_level::debug;
  if (priority == http::priority_info) return platx::log_level::info;
  if (priority == http::priority_warning) return platx::log_level::error;
  return platx::log_level::fault;
}

void Logger::log(int priority, std::string_view tag, std::string_view message) {
  if (!is_enabled(priority)) return;
  std::string text(tag);
  text += ": ";
  text += message;
  log_handle().write(level_of(priority), text);
}

// Lets every priority through, so the check in log drops nothing unless a subclass overrides this.
bool Logger::is_enabled(int) const { return true; }

}  // namespace VexStr
