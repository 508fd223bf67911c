#pragma once
// The punctuation that URL user names, passwords and paths accept besides letters and digits.

#include <string_view>

namespace vantil::parser::url_chars {

inline constexpr std::string_view username = "!$%&'*+,-.;=_~";
inline constexpr std::string_view password = "!$%&'()*+,-.:;=_~";
inline constexpr std::string_view path = "!#$%&'()*+,-./:;=?@_~";

}  // namespace vantil::parser::url_chars
