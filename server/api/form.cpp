/*
 * Turns a form request into fields and helps interpret their values. A handler checks the content
 * type and gets the charset, splits the body with form_fields, then decodes the values it needs
 * with url_decode. Splitting has to come before decoding: an escaped "&" or "=" inside a value
 * would otherwise be taken for a separator. Decoding yields bytes in the form's charset, and
 * converting them is left to the caller.
 */
#include "server/api/form.hpp"

#include "vantil/parser/http_header.hpp"
#include "vantil/strings.hpp"

namespace VexStr {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

vantil::charset_id get_form_charset(const http::request& r) {
  const std::string* header = r.headers.find("Content-Type");
  // A request without the header is treated as a form in UTF-8.
  const std::string text = header ? *header : std::string("application/x-www-form-urlencoded");
  vantil::parser::http_media_type media;
  const bool parsed = media.match(text.c_str(), 0, text.size(), 0);
  // The matcher reports positions, not text, so the views cut here are good only while the local
  // text lives.
  auto part = [&](const vantil::parser::match_interval& i) {
    return std::string_view(text).substr(i.start, i.length());
  };
  if (!parsed || !http::iequals(part(media.type.interval), "application") ||
      !http::iequals(part(media.subtype.interval), "x-www-form-urlencoded"))
    throw http::error(400, "Content-Type not application/x-www-form-urlencoded");

  // The first charset parameter with a known name decides. An unknown name comes back as system
  // and the search goes on, ending in UTF-8.
  for (const auto& parameter : media.params) {
    if (!http::iequals(part(parameter.name.interval), "charset")) continue;
    // For a quoted value the content without its quotes is taken, so charset="utf-8" and
    // charset=utf-8 mean the same.
    const auto& value = parameter.value.quoted_string.matched()
                            ? parameter.value.quoted_string.content
                            : parameter.value.token.interval;
    const std::string name(part(value));
    const vantil::charset_id id = find_charset(name.c_str());
    // Form fields and escapes are ASCII: a charset that spells them otherwise cannot be read.
    if (id == vantil::charset_id::utf16le || id == vantil::charset_id::utf32le)
      throw http::error(400, "Charset \"" + name + "\" is not supported for forms");
    if (id != vantil::charset_id::system) return id;
  }
  return vantil::charset_id::utf8;
}

void url_decode(std::string& output, const char* input, std::size_t length) {
  std::size_t i = 0;
  while (i < length && input[i] != '\0') {
    const char c = input[i];
    if (c == '+') {
      output += ' ';
      ++i;
    } else if (c != '%') {
      output += c;
      ++i;
    } else {
      // A bad or missing first digit uses up the percent sign alone, as the next character may
      // start an escape itself: "%%41" becomes "%A".
      const int high = i + 1 < length ? hex_value(input[i + 1]) : -1;
      if (high < 0) {
        output += '%';
        i += 1;
        continue;
      }
      // Here the first digit is known to be plain text, so both characters are copied and reading
      // resumes after them: "%4%41" becomes "%4A".
      const int low = i + 2 < length ? hex_value(input[i + 2]) : -1;
      if (low < 0) {
        output += '%';
        output += input[i + 1];
        i += 2;
        continue;
      }
      output += static_cast<char>(high * 16 + low);
      i += 3;
    }
  }
}

std::string url_decode(std::string_view input) {
  std::string out;
  url_decode(out, input.data(), input.size());
  return out;
}

// Compacts in place; out never gets ahead of i, so no unread character is overwritten. "a\r\r\nb"
// becomes "a\r\nb", as only the CR right before the LF goes.
void normalize_crlf(std::string& text) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    text[out++] = text[i];
  }
  text.resize(out);
}

form_fields::form_fields(std::string_view body) {
  std::size_t start = 0;
  // The last pair sets start to one past the size, which ends the loop; an empty body makes one
  // round and adds nothing.
  while (start <= body.size()) {
    std::size_t amp = body.find('&', start);
    if (amp == std::string_view::npos) amp = body.size();
    const std::string_view pair = body.substr(start, amp - start);
    if (!pair.empty()) {
      // Splits at the first "=" only: "a=b=c" has the value "b=c", and "a" alone an empty value.
      const std::size_t eq = pair.find('=');
      const std::string_view name = pair.substr(0, eq);
      const std::string_view value =
          eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
      // emplace leaves an existing entry alone, so "a=1&a=2" keeps "1". A pair without a name,
      // such as "=x", is dropped.
      if (!name.empty()) fields_.emplace(std::string(name), std::string(value));
    }
    start = amp + 1;
  }
}

// The pointer refers into the map and is good as long as the form_fields object lives; null means
// absent, unlike an empty value.
const std::string* form_fields::find(std::string_view name) const {
  const auto it = fields_.find(name);
  return it == fields_.end() ? nullptr : &it->second;
}

bool keyword_equals(const std::string* value, std::string_view keyword) {
  return value && http::iequals(*value, keyword);
}

bool form_boolean(const std::string* value) {
  if (!value) return false;
  if (http::iequals(*value, "true")) return true;
  return vantil::strtoui(value->c_str(), value->size()) != 0;
}

}  // namespace VexStr
