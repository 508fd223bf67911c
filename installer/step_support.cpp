/*
 * Small helpers for the steps, built so that failing file operations do not stop the caller: one
 * logs the error, another drops it.
 */
#include "installer/step_support.hpp"

#include <cstring>
#include <system_error>

#include "platx/paths.hpp"
#include "vantil/strings.hpp"

namespace installer {

std::string exception_text(const std::exception& e) {
  std::string text;
  vantil::get_exception_text(text, e);
  return text;
}

std::string errno_text(int err) { return std::generic_category().message(err); }

// A folder that already exists is no error, so repeated installations log nothing here.
void create_folder_or_log(const std::filesystem::path& folder, const platx::logger& log) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) log.error("Failed to create directory " + folder.string() + ": " + ec.message());
}

std::filesystem::path update_marker() {
  return platx::paths::update_dir() / (std::string(update_daemon_label) + ".plist");
}

// A receipt that is missing or cannot be deleted goes unreported.
void forget_package(const std::string& identifier) {
  std::error_code ignored;
  std::filesystem::remove_all(platx::paths::receipts_dir() / identifier, ignored);
}

}  // namespace installer
