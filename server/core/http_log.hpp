#pragma once
// The HTTP layer's own diagnostics (connection errors, server start and stop, endpoint
// failures) go through one process-wide logger that the program installs when it
// initialises the layer's environment.
#include <memory>
#include <string_view>

namespace VexStr::http {

// Priorities, lowest first.
inline constexpr int priority_verbose = 0;
inline constexpr int priority_debug = 1;
inline constexpr int priority_info = 2;
inline constexpr int priority_warning = 3;
inline constexpr int priority_error = 4;

class logger {
 public:
  virtual ~logger() = default;
  virtual void log(int priority, std::string_view tag, std::string_view message) = 0;
  virtual bool is_enabled(int priority) const = 0;
};

// Installs the logger; destroy drops it. Messages while none is installed are dropped.
void environment_init(std::shared_ptr<logger> l);
void environment_destroy();

void log(int priority, std::string_view tag, std::string_view message);

}  // namespace VexStr::http
