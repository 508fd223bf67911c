#pragma once
// The signed update list: line 0 the offered version (hexadecimal, 32 bits), line 1
// not used, line 2 the package base URL. Only lines that end with LF count.
#include <cstdint>
#include <string>

#include "vantil/stream/basic.hpp"

namespace MUpdate {

struct update_list {
  std::uint32_t version = 0;
  std::string package_base_url;
};

// Reads the list from the stream's position to its end.
update_list read_update_list(vantil::stream::basic& in);

// The version line, already trimmed: an optional sign, an optional "0x", hexadecimal
// digits. More than 32 bits give 0xFFFFFFFF; "-" gives the complement of the value
// (0 when it needs more than 32 bits).
std::uint32_t parse_version(const std::string& line);

// Letters, digits, ".", "_" and "-" only, and not empty: what a channel or a package
// suffix may hold, so that neither can change the path it is put into.
bool is_safe_name(const std::string& text);

}  // namespace MUpdate
