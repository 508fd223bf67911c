/*
 * Escapes bytes for a JSON string in a single pass, one switch per byte, appending to the caller's
 * string.
 */
#include "vantil/json/escape.hpp"

#include <cstring>

namespace vantil {

void json_escape(std::string& output, const char* text, std::size_t length) {
  if (text == nullptr) return;
  const std::size_t n = ::strnlen(text, length);
  output.reserve(output.size() + n + n / 8);
  static constexpr char hex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < n; ++i) {
    const char c = text[i];
    switch (c) {
      case '\b':
        output += "\\b";
        break;
      case '\t':
        output += "\\t";
        break;
      case '\n':
        output += "\\n";
        break;
      case '\f':
        output += "\\f";
        break;
      case '\r':
        output += "\\r";
        break;
      case '"':
      case '/':
      case '\\':
        output += '\\';
        output += c;
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          output += "\\u00";
          output += hex[static_cast<unsigned char>(c) >> 4];
          output += hex[static_cast<unsigned char>(c) & 0xF];
        } else {
          output += c;
        }
    }
  }
}

}  // namespace vantil
