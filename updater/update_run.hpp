#pragma once
// One run of the update daemon MUpdate: network check, channel, signed update list,
// version comparison, signed package, silent marker, installer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "updater/minisign.hpp"
#include "veskal/version.hpp"

namespace MUpdate {

inline constexpr std::uint32_t own_version = veskal::version_number;
inline constexpr const char* user_agent = "MUpdate/" VESKAL_VERSION;
inline constexpr const char* product_name = "Morvik Veskal";
inline constexpr const char* settings_domain = "si.morvik.Veskal.MUpdate";
inline constexpr const char* marker_name = "si.morvik.Veskal.MUpdate.plist";  // in the work folder
inline constexpr const char* package_type = "application/vnd.debian.binary-package";

// The build's settings of a run (the program takes them from the build; tests use
// their own server and key).
struct run_config {
  std::string server_host;
  std::uint16_t server_port = 80;
  std::optional<vantil::minisign::public_key> key;
  std::uint64_t max_package_bytes = 0;
  std::string installer;  // absolute path of dpkg
};

enum class exit_code : int { done = 0, no_network = 1, failed = 2 };

// The update list holds at most this much.
inline constexpr std::uint64_t list_cap = 64 * 1024;
// Whole-transfer limits of the list and of the package.
inline constexpr long list_timeout_seconds = 120;
inline constexpr long package_timeout_seconds = 3600;

// args: the command line after the program name; the first is the package suffix.
exit_code run(const run_config& config, const std::vector<std::string>& args);

// The path of the list on the update server for a channel.
std::string list_path(const std::string& channel);

// The package file name for a suffix already checked.
std::string package_name(const std::string& suffix);

}  // namespace MUpdate
