#pragma once
// Helpers of the HTML tests: UTF-8 literals to UTF-16 and back, ranges as text.

#include <string>

#include "vantil/charset.hpp"
#include "vantil/parser/parser.hpp"

namespace vantil::html::testing {

inline std::u16string u16(const std::string& utf8) {
  return charset_encoder<char, char16_t>(charset_id::utf8).convert(utf8.data(), utf8.size());
}

inline std::string u8(const std::u16string& text) {
  return charset_encoder<char16_t, char>(charset_id::utf8).convert(text.data(), text.size());
}

// The text of a range, "-" for an invalid one.
inline std::string cut(const std::u16string& text, const vantil::parser::match_interval& r) {
  return r.valid() ? u8(text.substr(r.start, r.end - r.start)) : std::string("-");
}

}  // namespace vantil::html::testing
