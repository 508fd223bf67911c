#pragma once
// systemd user units of the spelling service: a socket unit that listens on the service's
// socket and starts the service on the first connection.
#include <filesystem>
#include <string>
#include <vector>

namespace platx {

struct unit_file {
  std::string name;  // "VexOSX.socket"
  std::string text;
};

// The socket and service units that start `program` on demand; the socket is handed over
// under the name "spell" at %t/veskal/spell.sock, owner-only.
std::vector<unit_file> spell_service_units(const std::filesystem::path& program);

// Writes each unit into the folder (made when missing), replacing an older file atomically.
// Raises std::filesystem::filesystem_error on failure.
void write_units(const std::filesystem::path& folder, const std::vector<unit_file>& units);

}  // namespace platx
