#pragma once
// Processes running an installed program.
#include <filesystem>

namespace installer {

// Sends SIGTERM to every process whose executable is the program at this full path (also
// when the file has been replaced since the process started) and belongs to root, or to
// the installing user. Processes of other programs, even of the same file name, are left.
void terminate_program(const std::filesystem::path& program);

}  // namespace installer
