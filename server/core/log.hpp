#pragma once
// The server's system log: one handle (subsystem "si.morvik.Veskal.VexStr", category
// "general"), administrator messages that are keys of the strings table "VexStrSp", and the
// bridge that carries the HTTP layer's diagnostics into the same log.
#include <string>
#include <string_view>
#include <vector>

#include "platx/log.hpp"
#include "server/core/http_log.hpp"

namespace VexStr {

inline constexpr const char* bundle_identifier = "si.morvik.Veskal.VexStr";

const platx::logger& log_handle();

// Empty until main sets it to the bundle identifier.
extern std::string bundle_identifier_text;

// The localised text of a "VexStrSp" key with its arguments.
std::string localized_message(std::string_view key, const std::vector<std::string>& arguments);
void log_message(platx::log_level level, std::string_view key,
                 const std::vector<std::string>& arguments);

// Writes the HTTP layer's messages: verbose and debug at debug level, info at info, warning
// at error, error and above at fault, as "tag: message".
class Logger : public http::logger {
 public:
  void log(int priority, std::string_view tag, std::string_view message) override;
  bool is_enabled(int priority) const override;

  static platx::log_level level_of(int priority);
};

}  // namespace VexStr
