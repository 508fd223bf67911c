#pragma once
// What the steps share: exception texts, folder creation that only logs, the update marker.
#include <exception>
#include <filesystem>
#include <string>

#include "platx/log.hpp"

namespace installer {

std::string exception_text(const std::exception& e);
// The system's message for errno.
std::string errno_text(int err);

// Creates the folder with its parents; a failure is logged ("Failed to create directory
// <path>: <message>") and the step goes on.
void create_folder_or_log(const std::filesystem::path& folder, const platx::logger& log);

// The update daemon's hand-over marker (a property list with the boolean Silent).
std::filesystem::path update_marker();
inline constexpr const char* update_daemon_label = "si.morvik.Veskal.MUpdate";

// Drops the package's receipt, so that the system no longer counts it as installed.
void forget_package(const std::string& identifier);

}  // namespace installer
