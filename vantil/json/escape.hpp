#pragma once
// The body of a JSON string: what goes between its double quotes.

#include <cstddef>
#include <string>

namespace vantil {

// Appends text (up to length bytes or its first NUL; null appends nothing) escaped for use
// inside a JSON string: the short escapes for backspace, tab, line feed, form feed and
// carriage return, a backslash before '"', '/' and '\', "\u00xx" for the other control
// characters; every other byte as it is.
void json_escape(std::string& output, const char* text,
                 std::size_t length = static_cast<std::size_t>(-1));

}  // namespace vantil
