#pragma once
// Charset names as HTTP headers and meta elements write them. The lookup lives with the HTML
// reader, which needs it for meta elements, so that the server's form helpers and the reader
// share one table without the library depending on the server.

#include "vantil/charset.hpp"

namespace VexStr {

// The charset of a name, ASCII letters compared without case; the whole name must match.
// 0 (the system charset) when the name is not in the table.
vantil::charset_id find_charset(const char* name);

}  // namespace VexStr
