#pragma once
// The parser of the upstream base URL: only the schemes of the upstream protocol (http,
// https, ws, wss) are taken.
#include <string>
#include <string_view>

#include "vantil/http/url.hpp"

namespace VexStr {

// Resets the record, then parses the text into it (nothing for an empty text). Raises
// std::runtime_error "Failed to parse URL" or std::invalid_argument "Unrecognized scheme";
// the record is empty after a failure. What follows the URL in the text is ignored.
void parse_url(url& record, std::string_view text);

// The text with the password of its user information replaced by "***", for logs.
std::string redact_url_password(std::string_view text);

}  // namespace VexStr
