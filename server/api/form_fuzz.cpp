// Fuzz target of the form and header helpers: the input's first line is the Content-Type, its
// second the Accept-Language header, the rest a form body. The charset check may refuse the
// request only with a 400; every field is decoded as the endpoints decode fields.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/api/form.hpp"
#include "server/api/language.hpp"
#include "tools/fuzz_input/fuzz_input.hpp"

namespace {

using fuzz_input::require;

// The next line of the input, or all that is left.
std::string_view TakeLine(std::string_view& input) {
  const std::size_t end = std::min(input.find('\n'), input.size());
  const auto line = input.substr(0, end);
  input.remove_prefix(std::min(end + 1, input.size()));
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  VexStr::http::request r;
  r.method = "POST";
  r.headers.add("Content-Type", std::string(TakeLine(input)));
  r.headers.add("Accept-Language", std::string(TakeLine(input)));
  r.body = input;
  try {
    VexStr::get_form_charset(r);
  } catch (const VexStr::http::error& e) {
    require(e.status() == 400);
  }
  VexStr::get_request_language(r);
  const VexStr::form_fields form(r.body);
  for (std::string_view name : {"text", "data", "language", "mode", "enabledOnly", "format"}) {
    const std::string* value = form.find(name);
    VexStr::form_boolean(value);
    VexStr::keyword_equals(value, "html");
    if (!value) continue;
    std::string decoded = VexStr::url_decode(*value);
    require(decoded.size() <= value->size());
    // Only the CR of each CR LF pair goes ("\r\r\n" keeps one CR before the LF).
    std::size_t pairs = 0;
    for (std::size_t at = decoded.find("\r\n"); at != std::string::npos;
         at = decoded.find("\r\n", at + 2))
      ++pairs;
    const std::size_t before = decoded.size();
    VexStr::normalize_crlf(decoded);
    require(decoded.size() == before - pairs);
  }
  return 0;
}
