#pragma once
// Reading form requests: the content-type check with the form's charset, percent-decoding
// of form and path components, the form body's fields, and line ends of texts put into
// answers.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "server/core/http.hpp"
#include "vantil/charset.hpp"
#include "vantil/html/charset_names.hpp"

namespace VexStr {

// The charset of a form request from its Content-Type (UTF-8 when none is named or known).
// Raises http::error 400 "Content-Type not application/x-www-form-urlencoded", and 400
// 'Charset "<name>" is not supported for forms' for UTF-16 and UTF-32, whose forms are not
// ASCII.
vantil::charset_id get_form_charset(const http::request& r);

// Appends the decoded bytes of one component ("+" a blank, "%hh" a byte; malformed escapes
// stay as written); a NUL ends the input.
void url_decode(std::string& output, const char* input, std::size_t length);
std::string url_decode(std::string_view input);

// Every CR directly followed by LF is removed; a lone CR stays.
void normalize_crlf(std::string& text);

// The fields of a form body ("name=value" pairs separated by "&"), values as sent, not
// decoded. Of a name given twice the first value counts.
class form_fields {
 public:
  explicit form_fields(std::string_view body);

  const std::string* find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }

 private:
  std::map<std::string, std::string, std::less<>> fields_;
};

// Keywords are compared without regard to ASCII case.
bool keyword_equals(const std::string* value, std::string_view keyword);

// A boolean field: "true" (any case) or a number other than 0; anything else, and an absent
// field, is false.
bool form_boolean(const std::string* value);

}  // namespace VexStr
