/*
 * Turns negative mbedtls codes into exceptions: check throws, and the constructor has describe
 * join the caller's text with the library's before the base class takes both.
 */
#include "installer/mbedtls_error.hpp"

#include <mbedtls/error.h>

namespace vantil::mbedtls {
namespace {

std::string describe(int code, const std::string& text) {
  char buffer[1024] = {};
  mbedtls_strerror(code, buffer, sizeof buffer);
  return text + ": " + buffer;
}

}  // namespace

runtime_error::runtime_error(int code, const std::string& text)
    : num_runtime_error<int>(code, describe(code, text)) {}

int check(int code, const char* text) {
  if (code < 0) throw runtime_error(code, text);
  return code;
}

}  // namespace vantil::mbedtls
