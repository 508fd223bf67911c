#pragma once
// mbedtls failures as exceptions that keep the library's code.
#include <string>

#include "vantil/num_runtime_error.hpp"

namespace vantil::mbedtls {

// The message is the text, ": " and mbedtls's text for the code.
class runtime_error : public num_runtime_error<int> {
 public:
  runtime_error(int code, const std::string& text);
};

// Raises runtime_error(code, text) when code is negative; returns it otherwise.
int check(int code, const char* text);

}  // namespace vantil::mbedtls
