/*
 * Gives the step tests a scratch installation and a way to see what a step did to it. SetUp
 * exports the scratch root, log file, accounts and recorder scripts as environment variables,
 * run_step then starts a step program as a child process, and the test reads back the files, the
 * log and the recorded tool calls. Paths all derive from dir_, so tests do not share files.
 * Variables a test adds must be among those TearDown clears, or they reach the next test in the
 * same process.
 */
#pragma once
// A scratch installation root, tools replaced by recorders and the step programs run as
// child processes.
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platx/tools.hpp"
#include "vantil/stream/test_support.hpp"

namespace installer::testing {

namespace fs = std::filesystem;
using vantil::stream::testing::scratch_dir;

inline std::string read_text(const fs::path& p) {
  std::stringstream s;
  // A file that is missing or cannot be opened reads as an empty string.
  s << std::ifstream(p, std::ios::binary).rdbuf();
  return s.str();
}

inline void write_text(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

inline std::string user_name(uid_t uid) {
  const passwd* pw = ::getpwuid(uid);
  // An id without an account entry, as in some containers, is given as its number.
  return pw ? pw->pw_name : std::to_string(uid);
}

inline std::string group_name(gid_t gid) {
  const group* gr = ::getgrgid(gid);
  return gr ? gr->gr_name : std::to_string(gid);
}

class installer_test : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root());
    ::setenv("VESKAL_ROOT", root().c_str(), 1);
    ::setenv("VESKAL_LOG", ("file:" + log_file().string()).c_str(), 1);
    // The service account is the test's own user, so that no step needs root rights.
    ::setenv("VESKAL_SERVICE_USER", user_name(::geteuid()).c_str(), 1);
    ::setenv("VESKAL_SERVICE_GROUP", group_name(::getegid()).c_str(), 1);
    ::setenv("VESKAL_CONSOLE_USER", "0", 1);
    record_tool("systemctl");
    record_tool("update-ca-certificates");
    record_tool("xdg-open");
  }

  void TearDown() override {
    for (const char* name :
         {"VESKAL_ROOT", "VESKAL_LOG", "VESKAL_SERVICE_USER", "VESKAL_SERVICE_GROUP",
          "VESKAL_CONSOLE_USER", "VESKAL_TOOL_SYSTEMCTL", "VESKAL_TOOL_UPDATE_CA_CERTIFICATES",
          "VESKAL_TOOL_XDG_OPEN", "XDG_CONFIG_HOME"})
      ::unsetenv(name);
  }

  fs::path root() const { return dir_.path() / "root"; }
  fs::path log_file() const { return dir_.path() / "steps.log"; }
  fs::path record_file() const { return dir_.path() / "tools.txt"; }
  fs::path support() const { return root() / "opt/morvik/veskal"; }
  fs::path units() const { return root() / "etc/systemd/system"; }

  // The tool becomes a script that appends "<name> <arguments>" to the record file (or
  // to `record`) and exits with `status`.
  void record_tool(const std::string& name, int status = 0, const fs::path& record = {}) {
    // A second call for the same tool overwrites the script, which is how a test changes the exit
    // status halfway.
    const fs::path script = dir_.path() / "bin" / name;
    // One redirection for the whole line: a FIFO reader sees it as one write.
    write_text(script, "#!/bin/sh\n{ printf '%s' '" + name +
                           "'; for a; do printf ' %s' \"$a\"; done; echo; } >> '" +
                           (record.empty() ? record_file() : record).string() + "'\nexit " +
                           std::to_string(status) + "\n");
    // Group and others may run it too, since a step can start a tool as another user.
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    // Letters become capitals and other signs underscores: update-ca-certificates gives
    // VESKAL_TOOL_UPDATE_CA_CERTIFICATES.
    std::string variable = "VESKAL_TOOL_" + name;
    for (char& c : variable)
      c = std::isalnum(static_cast<unsigned char>(c)) ? std::toupper(c) : '_';
    ::setenv(variable.c_str(), script.c_str(), 1);
  }

  std::vector<std::string> recorded() const {
    // One entry per call in the order made, such as "systemctl daemon-reload"; empty when no tool
    // has run.
    std::vector<std::string> lines;
    std::istringstream in(read_text(record_file()));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  static int run_step(const std::string& program, const std::vector<std::string>& arguments = {}) {
    return platx::tools::run(std::string(INSTALLER_PROGRAMS) + "/" + program, arguments)
        .exit_status;
  }

  std::string log() const { return read_text(log_file()); }

  scratch_dir dir_;
};

}  // namespace installer::testing
