/*
 * Gives a test a known proxy environment through one object whose constructor saves, clears and
 * sets variables and whose destructor puts them back. The environment belongs to the whole
 * process, so nested objects must end in reverse order.
 */
#pragma once
// Test support: clears every proxy variable of the environment for a scope, sets
// the given ones, and restores the old values afterwards.
#include <stdlib.h>

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platx {

class proxy_test_env {
 public:
  proxy_test_env(std::initializer_list<std::pair<const char*, const char*>> values)
      : proxy_test_env(std::vector<std::pair<const char*, const char*>>(values)) {}
  explicit proxy_test_env(const std::vector<std::pair<const char*, const char*>>& values = {}) {
    // Must name each variable that proxy_for_url reads, or a value from outside would reach the
    // tests.
    static const char* const names[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                        "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};
    for (const char* name : names) {
      const char* old = std::getenv(name);
      // The value is copied because the pointer from getenv may not survive the change that
      // follows.
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      ::unsetenv(name);
    }
    for (const auto& [name, value] : values) ::setenv(name, value, 1);
  }
  // A copy would restore the same variables a second time.
  proxy_test_env(const proxy_test_env&) = delete;
  proxy_test_env& operator=(const proxy_test_env&) = delete;
  ~proxy_test_env() {
    for (const auto& [name, value] : saved_)
      value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }

 private:
  // The names point to string literals, so they need no copy; an empty optional marks a variable
  // to unset.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

}  // namespace platx
