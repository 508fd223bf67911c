#pragma once
// The punctuation that URL user names, passwords and paths accept besides letters and digits.

#include <string_view>

namespace vantil::parser {

enum class url_char_kind { username, password, path };

constexpr std::string_view url_char_punctuation(url_char_kind kind) {
  switch (kind) {
    case url_char_kind::username:
      return "!$%&'*+,-.;=_~";
    case url_char_kind::password:
      return "!$%&'()*+,-.:;=_~";
    case url_char_kind::path:
      break;
  }
  return "!#$%&'()*+,-./:;=?@_~";
}

}  // namespace vantil::parser
