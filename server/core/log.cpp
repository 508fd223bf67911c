#include "server/core/log.hpp"

#include "platx/strings_table.hpp"

namespace VexStr {

std::string bundle_identifier_text;

const platx::logger& log_handle() {
  static const platx::logger handle(bundle_identifier, "general");
  return handle;
}

std::string localized_message(std::string_view key, const std::vector<std::string>& arguments) {
  static const platx::strings_table table("VexStr", "VexStrSp");
  return platx::format_localized(table.lookup(key), arguments);
}

void log_message(platx::log_level level, std::string_view key, const std::vector<std::string>& arguments) {
  log_handle().write(level, localized_message(key, arguments));
}

void Logger::log(int priority, std::string_view tag, std::string_view message) {
  if (!is_enabled(priority)) return;
  platx::log_level level = platx::log_level::fault;
  if (priority < http::priority_info)
    level = platx::log_level::debug;
  else if (priority == http::priority_info)
    level = platx::log_level::info;
  else if (priority == http::priority_warning)
    level = platx::log_level::error;
  std::string text(tag);
  text += ": ";
  text += message;
  log_handle().write(level, text);
}

bool Logger::is_enabled(int) const { return true; }

}  // namespace VexStr
