#pragma once
// The system log. Each program logs under its identifier (subsystem) and a category.
// Sink: VESKAL_LOG = "stderr", "file:PATH" or "journal"; by default journald when its
// socket exists, else stderr.
#include <string>
#include <string_view>

namespace platx {

enum class log_level { debug, info, error, fault };

class logger {
 public:
  logger(std::string subsystem, std::string category);
  void write(log_level level, std::string_view message) const;
  void debug(std::string_view m) const { write(log_level::debug, m); }
  void info(std::string_view m) const { write(log_level::info, m); }
  void error(std::string_view m) const { write(log_level::error, m); }
  void fault(std::string_view m) const { write(log_level::fault, m); }
  const std::string& subsystem() const { return subsystem_; }
  const std::string& category() const { return category_; }

 private:
  std::string subsystem_;
  std::string category_;
};

// User text goes to the log as "<private>" unless VESKAL_LOG_PRIVATE=1.
std::string private_text(std::string_view user_text);

}  // namespace platx
