#pragma once
// The service's wire protocol: one JSON object a line in, one a line out (see PROTOCOL.md).
#include <cstddef>
#include <string>
#include <string_view>

#include "service/delegate.hpp"

namespace VexOSX {

// Longest request line, without its line feed.
inline constexpr std::size_t max_request_line = 1024 * 1024;

// The answer to one request line (without its line feed). Bad requests get an error answer.
std::string answer_request(VexSpellServerDelegate& delegate, std::string_view line);

// The error answer of a request that could not be read; `id` is JSON text or empty.
std::string error_answer(std::string_view code, std::string_view message, std::string_view id = {});

}  // namespace VexOSX
