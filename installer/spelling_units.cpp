/*
 * Builds the text of the spelling service's socket and service units and names the folder they
 * belong in. The callers write, enable and remove them.
 */
#include "installer/spelling_units.hpp"

#include "platx/paths.hpp"

namespace installer {

// The two units refer to each other: the service requires the socket and starts after it, and
// Also= makes enabling the service enable the socket too. systemd replaces %t with the user's
// runtime folder.
std::vector<unit_file> spelling_service_units(const std::filesystem::path& program) {
  const std::string description = "Veskal spelling and grammar service";
  return {
      {spelling_socket_unit, "[Unit]\nDescription=" + description +
                                 " (socket)\n\n[Socket]\nListenStream=%t/veskal/spell.sock\n"
                                 "FileDescriptorName=spell\nSocketMode=0600\nDirectoryMode=0700\n\n"
                                 "[Install]\nWantedBy=sockets.target\n"},
      {"VexOSX.service",
       "[Unit]\nDescription=" + description + "\nRequires=" + spelling_socket_unit +
           "\nAfter=" + spelling_socket_unit + "\n\n[Service]\nType=simple\nExecStart=" +
           exec_line({program.string()}) + "\n\n[Install]\nAlso=" + spelling_socket_unit + "\n"}};
}

std::filesystem::path user_unit_dir() {
  return platx::paths::systemd_unit_dir().parent_path() / "user";
}

}  // namespace installer
