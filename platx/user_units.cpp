/*
 * Builds the texts of a systemd socket unit and its service unit, and writes lists of units into a
 * folder. Building touches no files; write_units puts each text into a temporary file first and
 * then renames it over the target.
 */
#include "platx/user_units.hpp"

#include <unistd.h>

#include <fstream>
#include <system_error>

namespace platx {

std::vector<unit_file> spell_service_units(const std::filesystem::path& program) {
  const std::string description = "Veskal spelling and grammar service";
  // systemd expands %t to the runtime directory. The quotes in ExecStart keep a program path with
  // spaces in one piece.
  return {
      {"VexOSX.socket",
       "[Unit]\n"
       "Description=" + description + " (socket)\n"
       "\n"
       "[Socket]\n"
       "ListenStream=%t/veskal/spell.sock\n"
       "FileDescriptorName=spell\n"
       "SocketMode=0600\n"
       "DirectoryMode=0700\n"
       "\n"
       "[Install]\n"
       "WantedBy=sockets.target\n"},
      {"VexOSX.service",
       "[Unit]\n"
       "Description=" + description + "\n"
       "Requires=VexOSX.socket\n"
       "After=VexOSX.socket\n"
       "\n"
       "[Service]\n"
       "Type=simple\n"
       "ExecStart=\"" + program.string() + "\"\n"
       "\n"
       "[Install]\n"
       "Also=VexOSX.socket\n"},
  };
}

void write_units(const std::filesystem::path& folder, const std::vector<unit_file>& units) {
  std::filesystem::create_directories(folder);
  for (const unit_file& unit : units) {
    const std::filesystem::path target = folder / unit.name;
    // Placed in the target's own folder so that the rename stays within one file system; the
    // process id keeps two processes off the same temporary.
    const std::filesystem::path temporary = folder / ("." + unit.name + "." + std::to_string(::getpid()));
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out << unit.text;
      // Closed before the state is tested, so that an error in the last flush is seen too.
      out.close();
      if (!out)
        throw std::filesystem::filesystem_error("cannot write unit", temporary,
                                                std::make_error_code(std::errc::io_error));
    }
    std::filesystem::rename(temporary, target);
  }
}

}  // namespace platx
