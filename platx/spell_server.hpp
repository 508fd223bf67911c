#pragma once
// What stands in for the system spell server: a Unix stream socket that clients connect to,
// a registry folder in which each language has one entry naming the vendor and process that
// serve it, and the user's preferred interface languages.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platx::spell {

namespace fs = std::filesystem;

// $XDG_RUNTIME_DIR/veskal (else /run/user/<uid>/veskal).
fs::path runtime_dir();
// VESKAL_SPELL_SOCKET, else runtime_dir()/spell.sock.
fs::path socket_path();
// runtime_dir()/registry.
fs::path registry_dir();

// Registers this process as the server of a language for a vendor: refused (false) while
// the entry of a live process of another vendor holds the language. Entries are plain files
// "<vendor>\n<pid>\n"; links and anything not a regular file are never followed or written
// through. Raises std::system_error when the registry cannot be written.
bool register_language(std::string_view tag, std::string_view vendor);
// Removes this process's own entries (an orderly exit).
void unregister_languages();
// Removes the entries of processes that no longer run (the refresh after an install); other
// files in the registry are left alone.
void refresh_registry();
// The languages whose entries name the vendor and a process that still runs, sorted.
std::vector<std::string> registered_languages(std::string_view vendor);

// The listening socket: the descriptor handed over by socket activation under the name
// "spell", else a new socket bound at `path` with owner-only permissions in a folder only
// the owner can enter. A stale socket file is replaced; a link or any other file at the path
// is refused (std::system_error), and so is a parent folder that is a link or not owned by
// the user.
int listen_socket(const fs::path& path);
// True when the descriptor came from socket activation (the file is then not ours).
bool socket_activated();

// The user's interface languages, most preferred first, as tags ("sl_SI" from
// LANGUAGE, LC_ALL, LC_MESSAGES or LANG; encoding and modifier dropped; "C" and "POSIX"
// left out).
std::vector<std::string> preferred_languages();

}  // namespace platx::spell
