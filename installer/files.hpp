#pragma once
// Files the install steps write: whole files, private files whose owner and mode are set
// before any byte, property lists replaced atomically.
#include <plist/plist.h>

#include <filesystem>
#include <string_view>

#include "installer/certificate.hpp"
#include "platx/account.hpp"
#include "server/core/plist.hpp"

namespace installer {

// Created or truncated. std::system_error "Failed to open <path> for writing" or
// "Failed to write to <path>".
void write_file(const fs::path& path, std::string_view data, mode_t mode = 0644);
void write_file(const fs::path& path, const bytes& data);

// As write_file, but the open file gets mode 0600 and the service account before the
// first byte ("Failed to chmod <path> - refusing to write private key", "Failed to get
// nobody UID", ..., "Failed to chown <path> - refusing to write private key").
void write_private_file(const fs::path& path, const bytes& data);

// Mode 0600 and the service account for an existing private file ("... - refusing to use
// private key").
void secure_private_file(const fs::path& path);

// The file's root dictionary, or an empty dictionary when it is missing or unreadable.
VexStr::plist_ptr read_dictionary_or_empty(const fs::path& path);

// Writes the dictionary as XML to a temporary file beside path, syncs it and renames it
// over path; false when any of that fails (path is then unchanged).
bool write_plist_atomically(plist_t dictionary, const fs::path& path);

// Gives the file to the system owner (std::system_error "Failed to chown <path>").
void give_to_system_owner(const fs::path& path);
// Sets mode 0644 (std::system_error "Failed to chmod <path>").
void make_world_readable(const fs::path& path);

}  // namespace installer
