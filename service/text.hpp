#pragma once
// Texts between the protocol (UTF-8) and the engine (UTF-16), and the service's log.
#include <string>
#include <string_view>

#include "platx/log.hpp"

namespace VexOSX {

// Well-formed UTF-8 (as the JSON reader leaves it) to UTF-16; a zero character stays.
std::u16string from_utf8(std::string_view text);
// Lone surrogate halves become U+FFFD.
std::string to_utf8(std::u16string_view text);
// Wide (UTF-32) text to UTF-16.
std::u16string from_wide(std::wstring_view text);

// Subsystem "si.morvik.Veskal.VexOSX", category "general".
const platx::logger& log_handle();

}  // namespace VexOSX
