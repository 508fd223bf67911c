#pragma once
// A runtime error that keeps the numeric code of the library or system call that failed.
#include <stdexcept>
#include <string>

namespace vantil {

template <typename Code>
class num_runtime_error : public std::runtime_error {
 public:
  num_runtime_error(Code code, const std::string& message)
      : std::runtime_error(message), code_(code) {}
  Code code() const noexcept { return code_; }

 private:
  Code code_;
};

}  // namespace vantil
