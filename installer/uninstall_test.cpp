// The uninstaller: removal steps in byte order with its arguments, the last failure as its
// status, only safe steps run, then the support folders removed.
#include "installer/installer_test_support.hpp"

namespace {

using namespace installer::testing;

// Each step made here appends one line to the record file, so the order of those lines is the
// order in which the steps ran, and a step that was refused leaves no line.
class uninstaller : public installer_test {
 protected:
  fs::path steps() const { return support() / "preuninstall.d"; }

  // A removal step that records its name (or, with full_path, its $0) and arguments.
  void step(const std::string& name, const std::string& ending = "exit 0", bool full_path = false,
            fs::perms mode = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec) {
    // The shell's "for a" without a list walks the script's arguments, so step "2-c" run with
    // "one" and "two" records "2-c one two". The ending comes after the record, so a step that
    // fails or kills itself is still recorded.
    write_text(steps() / name, "#!/bin/sh\n{ printf '%s' \"" +
                                   std::string(full_path ? "$0" : "$(basename \"$0\")") +
                                   "\"; for a; do printf ' %s' \"$a\"; done; echo; } >> '" +
                                   record_file().string() + "'\n" + ending + "\n");
    // The default mode is 0750: the owner may execute the step and nobody else may write it, which
    // is what the uninstaller demands before it runs one.
    fs::permissions(steps() / name, mode);
  }

  int uninstall(const std::vector<std::string>& arguments = {}) {
    return run_step("uninstall", arguments);
  }
};

TEST_F(uninstaller, RunsTheStepsInByteOrderWithItsArgumentsThenRemovesTheFolders) {
  // The steps are made out of order, and byte order compares '1' < '2' < '9', so "10-a" runs
  // first; numeric order would run it last.
  step("9-b");
  // A script's $0 is the path given to execv, so this step shows that steps are started by their
  // full path.
  step("10-a", "exit 0", true);
  step("2-c");
  EXPECT_EQ(uninstall({"one", "two"}), 0) << log();
  const std::vector<std::string> expected = {(steps() / "10-a").string() + " one two",
                                             "2-c one two", "9-b one two"};
  EXPECT_EQ(recorded(), expected);
  EXPECT_FALSE(fs::exists(support()));
  EXPECT_FALSE(fs::exists(root() / "opt/morvik"));
  EXPECT_NE(log().find("Performing preuninstall.d tasks"), std::string::npos);
  EXPECT_NE(log().find("Removing Morvik Veskal"), std::string::npos);
}

TEST_F(uninstaller, EndsWithTheStatusOfTheLastFailure) {
  // The status is the last one that is not zero: 3 then 5 gives 5, while 3 then 0 stays 3 because
  // a success does not reset it.
  const struct {
    std::vector<std::string> endings;
    int status;
  } cases[] = {{{"exit 3", "exit 5"}, 5},
               {{"exit 3", "exit 0"}, 3},
               {{"exit 0", "exit 0"}, 0},
               {{"kill -9 $$", "exit 0"}, 0}};  // a step ended by a signal counts as a success
  for (const auto& c : cases) {
    fs::remove_all(root());
    // Without this the lines of earlier cases would add up and the count of two below would fail.
    fs::remove(record_file());
    for (std::size_t i = 0; i < c.endings.size(); ++i)
      step("step-" + std::to_string(i), c.endings[i]);
    EXPECT_EQ(uninstall(), c.status) << c.endings[0] << ", " << c.endings[1];
    EXPECT_EQ(recorded().size(), 2u);  // a failure never stops the others
    EXPECT_FALSE(fs::exists(support()));
  }
  // This text can only come from the first two cases; in the others step-0 logs no failure.
  EXPECT_NE(log().find((steps() / "step-0").string() + " returned non-zero: 3"), std::string::npos)
      << log();
}

TEST_F(uninstaller, SkipsEntriesThatAreNoProgramsAndRefusesUnsafeOnes) {
  step("1-run");
  // Without the owner's execute bit the entry is dropped while the folder is listed, so it is
  // neither refused nor logged.
  step("2-not-executable", "exit 0", false, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directories(steps() / "3-folder");
  // These two are executable and therefore listed; the check just before the run refuses them for
  // their write bits.
  step("4-group-writable", "exit 0", false, fs::perms::owner_all | fs::perms::group_write);
  step("5-world-writable", "exit 0", false, fs::perms::owner_all | fs::perms::others_write);
  // The link's target would pass every check as a step of its own, so the refusal is due to the
  // link alone.
  step("elsewhere");
  fs::rename(steps() / "elsewhere", dir_.path() / "elsewhere");
  fs::create_symlink(dir_.path() / "elsewhere", steps() / "6-link");
  step("7-run");
  // Each refusal counts as status 1, and the success of 7-run afterwards does not clear it.
  EXPECT_EQ(uninstall(), 1) << log();
  const std::vector<std::string> expected = {"1-run", "7-run"};
  EXPECT_EQ(recorded(), expected);
  for (const char* refused : {"4-group-writable", "5-world-writable", "6-link"})
    EXPECT_NE(log().find((steps() / refused).string() + " refused"), std::string::npos)
        << refused << "\n"
        << log();
  EXPECT_EQ(log().find("2-not-executable"), std::string::npos);
  EXPECT_FALSE(fs::exists(support()));
}

TEST_F(uninstaller, RefusesAStepFolderOthersCanWriteAndKeepsEverything) {
  step("1-run");
  // The step itself is acceptable. The folder's mode alone makes the uninstaller throw before it
  // lists any step, which also skips the removal of the support folder.
  fs::permissions(steps(), fs::perms::others_write, fs::perm_options::add);
  EXPECT_EQ(uninstall(), 1);
  EXPECT_TRUE(recorded().empty());
  EXPECT_TRUE(fs::exists(support()));
  EXPECT_NE(log().find("Refusing to run the steps of " + steps().string()), std::string::npos)
      << log();
}

TEST_F(uninstaller, RefusesALinkedStepFolder) {
  step("1-run");
  // The link leads to a proper folder with a proper step, so only opening without following links
  // can stop the run.
  fs::rename(steps(), dir_.path() / "steps");
  fs::create_symlink(dir_.path() / "steps", steps());
  EXPECT_EQ(uninstall(), 1);
  EXPECT_TRUE(recorded().empty());
  EXPECT_TRUE(fs::exists(support()));
}

TEST_F(uninstaller, WithoutStepsOnlyRemovesTheFoldersAndKeepsAMakerFolderInUse) {
  // There is no preuninstall.d here; a missing folder is no failure and leads straight to the
  // removal.
  write_text(support() / "VexStr.cer", "x");
  // This file keeps the maker's folder from being empty, so its removal fails, and that error is
  // ignored.
  write_text(root() / "opt/morvik/other/file", "x");
  EXPECT_EQ(uninstall(), 0) << log();
  EXPECT_FALSE(fs::exists(support()));
  EXPECT_TRUE(fs::exists(root() / "opt/morvik/other/file"));
}

}  // namespace
