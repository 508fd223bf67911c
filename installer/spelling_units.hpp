#pragma once
// The spelling service's systemd user units (a socket that starts the service on the first
// connection, handed over under the name "spell"), installed for every user.
#include <filesystem>
#include <vector>

#include "installer/units.hpp"

namespace installer {

inline constexpr const char* spelling_socket_unit = "VexOSX.socket";

std::vector<unit_file> spelling_service_units(const std::filesystem::path& program);

// The folder of user units that every user's service manager reads (etc/systemd/user).
std::filesystem::path user_unit_dir();

}  // namespace installer
