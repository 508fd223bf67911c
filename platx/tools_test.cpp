/*
 * Runs real system programs through platx::tools and checks exit status, captured output and log
 * files. A table of run_case values drives the parameterised test of plain runs, separate tests
 * cover the output cap and the tool path overrides, and the ToolsDir fixture gives the logged runs
 * a scratch directory. A status of -1 is expected both for a tool that cannot be started and for
 * one that a signal ends.
 */
#include "platx/tools.hpp"
#include "platx/test_support.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// One row of the table. The name becomes part of the test's name, so it must be unique within the
// table and hold only letters and digits.
struct run_case {
  const char* name;
  std::string path;
  std::vector<std::string> args;
  int exit_status;
  std::string output;
};

class ToolRun : public testing::TestWithParam<run_case> {};

TEST_P(ToolRun, ExitStatusAndOutput) {
  const run_case& c = GetParam();
  platx::tools::result r = platx::tools::run(c.path, c.args);
  EXPECT_EQ(r.exit_status, c.exit_status);
  EXPECT_EQ(r.output, c.output);
}

// printf reuses its format until the arguments run out, so "%s|" with four arguments gives four
// fields, each closed by a bar. A split "a b" or an expanded "*" would change the fields and fail
// the row.
INSTANTIATE_TEST_SUITE_P(
    Tools, ToolRun,
    testing::Values(run_case{"Success", "/bin/true", {}, 0, ""},
                    run_case{"Failure", "/bin/false", {}, 1, ""},
                    run_case{"StatusAndBothStreams",
                             "/bin/sh",
                             {"-c", "echo out; echo err >&2; exit 7"},
                             7,
                             "out\nerr\n"},
                    // Arguments reach the tool verbatim: no shell splits or expands them.
                    run_case{"ArgumentsVerbatim",
                             "/usr/bin/printf",
                             {"%s|", "a b", "$HOME", "*", "'q'"},
                             0,
                             "a b|$HOME|*|'q'|"},
                    run_case{"StandardInputIsEmpty", "/bin/cat", {}, 0, ""},
                    run_case{"MissingTool", "/nonexistent/tool", {}, -1, ""},
                    run_case{"RelativePathIsNotSearched", "true", {}, -1, ""},
                    run_case{"KilledBySignal", "/bin/sh", {"-c", "kill -KILL $$"}, -1, ""}),
    [](const testing::TestParamInfo<run_case>& info) { return info.param.name; });

TEST(Tools, OutputIsCappedAndTheToolRunsToItsEnd) {
  // Twice the cap: the tool must not be stopped by a closed pipe.
  std::string count = std::to_string(2 * platx::tools::output_cap);
  // head ends with status 0 only if it could write all its bytes, so status 0 and a size of
  // exactly output_cap together show that the excess was read and dropped.
  platx::tools::result r = platx::tools::run("/usr/bin/head", {"-c", count, "/dev/zero"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.output.size(), platx::tools::output_cap);
}

class ToolsDir : public testing::Test {
 protected:
  static std::string read(const fs::path& p) { return platx::test::read_text(p); }
  platx::test::scratch_dir scratch_{"platx_tools"};
  // Bound to the path of scratch_, so it must stay declared after it: members are initialised in
  // the order of declaration.
  const fs::path& dir_ = scratch_.path();
};

TEST_F(ToolsDir, LoggedRunWritesBothStreamsToTheLogOnly) {
  fs::path log = dir_ / "tool.log";
  // Longer than the new output, so a log opened without truncation would keep a tail of the old
  // text.
  std::ofstream(log) << "an older, longer log that must go\n";
  platx::tools::result r =
      platx::tools::run_logged("/bin/sh", {"-c", "echo out; echo err >&2; exit 4"}, log);
  EXPECT_EQ(r.exit_status, 4);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(read(log), "out\nerr\n");
}

TEST_F(ToolsDir, LoggedRunCreatesTheLogPrivate) {
  fs::path log = dir_ / "new.log";
  EXPECT_EQ(platx::tools::run_logged("/bin/true", {}, log).exit_status, 0);
  struct stat st {};
  // This must be an ASSERT: after a failed stat the zeroed st would pass the mode check below.
  ASSERT_EQ(::stat(log.c_str(), &st), 0);
  // 077 selects the permission bits of group and others: 0600 gives 0, while 0644 gives 044 and
  // fails.
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(ToolsDir, LoggedRunDoesNotFollowALinkAndDoesNotStart) {
  fs::path target = dir_ / "victim";
  std::ofstream(target) << "keep";
  fs::path log = dir_ / "link.log";
  fs::create_symlink(target, log);
  fs::path marker = dir_ / "ran";
  // touch would create the marker, so its absence shows that the tool was never started, not
  // merely that its output was lost.
  platx::tools::result r = platx::tools::run_logged("/usr/bin/touch", {marker.string()}, log);
  EXPECT_EQ(r.exit_status, -1);
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_EQ(read(target), "keep");
}

using platx::test::scoped_env;

// An unset and an empty variable both leave the given default in force. Dashes become underscores,
// so update-ca-certificates is looked up as VESKAL_TOOL_UPDATE_CA_CERTIFICATES.
TEST(Tools, PathTakesTheOverrideByUpperCasedName) {
  {
    scoped_env unset("VESKAL_TOOL_DPKG", nullptr);
    EXPECT_EQ(platx::tools::path("dpkg", "/usr/bin/dpkg"), "/usr/bin/dpkg");
  }
  {
    scoped_env empty("VESKAL_TOOL_DPKG", "");
    EXPECT_EQ(platx::tools::path("dpkg", "/usr/bin/dpkg"), "/usr/bin/dpkg");
  }
  scoped_env set("VESKAL_TOOL_DPKG", "/tmp/recorder");
  EXPECT_EQ(platx::tools::path("dpkg", "/usr/bin/dpkg"), "/tmp/recorder");
  scoped_env dashed("VESKAL_TOOL_UPDATE_CA_CERTIFICATES", "/bin/true");
  EXPECT_EQ(platx::tools::path("update-ca-certificates", "/usr/sbin/update-ca-certificates"),
            "/bin/true");
}

}  // namespace
