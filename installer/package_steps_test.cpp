// The update daemon's and the spelling service's package steps and the client's removal.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include "installer/installer_test_support.hpp"
#include "installer/processes.hpp"
#include "server/core/plist.hpp"

namespace {

using namespace installer::testing;

// Paths of the two property lists the update daemon's setup works on: the job description it edits
// and the marker it removes.
class package_steps : public installer_test {
 protected:
  fs::path job() const { return root() / "etc/veskal/jobs/si.morvik.Veskal.MUpdate.plist"; }
  fs::path marker() const {
    return root() / "var/cache/veskal/update/si.morvik.Veskal.MUpdate.plist";
  }
};

TEST_F(package_steps, UpdateDaemonSetupSetsItsKeysKeepsOthersAndStartsTheTimer) {
  // An existing job with a foreign key and two values the setup must replace: 60 seconds becomes
  // 3600, and true at load becomes false.
  write_text(
      job(),
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Lastni</key><string>ostane</string>"
      "<key>StartInterval</key><integer>60</integer><key>RunAtLoad</key><true/></dict></plist>");
  write_text(marker(),
             "<?xml version=\"1.0\"?><plist "
             "version=\"1.0\"><dict><key>Silent</key><true/></dict></plist>");
  ASSERT_EQ(run_step("90-MUpdate"), 0) << log();

  const VexStr::plist_ptr dict = VexStr::read_plist_dictionary(job());
  ASSERT_TRUE(dict);
  EXPECT_EQ(VexStr::plist_text(VexStr::plist_item(dict.get(), "Lastni")), "ostane");
  EXPECT_EQ(VexStr::plist_text(VexStr::plist_item(dict.get(), "Label")),
            "si.morvik.Veskal.MUpdate");
  // This and at_load below start at values the test rejects, so a getter that leaves them
  // untouched cannot pass.
  uint64_t interval = 0;
  plist_get_uint_val(VexStr::plist_item(dict.get(), "StartInterval"), &interval);
  EXPECT_EQ(interval, 3600u);
  uint8_t at_load = 1;
  plist_get_bool_val(VexStr::plist_item(dict.get(), "RunAtLoad"), &at_load);
  EXPECT_EQ(at_load, 0);
  EXPECT_FALSE(fs::exists(marker()));  // the next installation a user starts is not silent

  const std::string timer = read_text(units() / "si.morvik.Veskal.MUpdate.timer");
  // OnUnitActiveSec repeats the run an hour after the last one; OnActiveSec sets the first run an
  // hour after the timer starts.
  EXPECT_NE(timer.find("OnUnitActiveSec=3600s\n"), std::string::npos) << timer;
  EXPECT_NE(timer.find("OnActiveSec=3600s\n"), std::string::npos) << timer;  // not at load
  EXPECT_NE(read_text(units() / "si.morvik.Veskal.MUpdate.service")
                .find((support() / "MUpdate").string()),
            std::string::npos);
  // The reload comes first, so that systemd knows the new timer when it is enabled.
  const std::vector<std::string> expected = {
      "systemctl daemon-reload", "systemctl enable --now si.morvik.Veskal.MUpdate.timer"};
  EXPECT_EQ(recorded(), expected);
  EXPECT_EQ(log().find("error"), std::string::npos) << log();
}

TEST_F(package_steps, UpdateDaemonRemovalUndoesTheSetupAndNeverFailsOnTheServiceManager) {
  ASSERT_EQ(run_step("90-MUpdate"), 0) << log();
  // The test puts the receipt there itself, so that the removal has one to delete.
  write_text(root() / "var/lib/veskal/receipts/si.morvik.Veskal.MUpdate", "receipt");
  // Drops the setup's calls, so that the list below holds the removal's alone.
  fs::remove(record_file());
  // From here on each systemctl call exits with 1; the removal must still delete its files and
  // exit with 0.
  record_tool("systemctl", 1);
  ASSERT_EQ(run_step("10-MUpdate"), 0) << log();
  EXPECT_FALSE(fs::exists(job()));
  EXPECT_FALSE(fs::exists(units() / "si.morvik.Veskal.MUpdate.timer"));
  EXPECT_FALSE(fs::exists(units() / "si.morvik.Veskal.MUpdate.service"));
  EXPECT_FALSE(fs::exists(root() / "var/lib/veskal/receipts/si.morvik.Veskal.MUpdate"));
  // The timer goes before the service, so it cannot start it again, and the reload follows once
  // both are dealt with.
  const std::vector<std::string> expected = {
      "systemctl disable --now si.morvik.Veskal.MUpdate.timer",
      "systemctl stop si.morvik.Veskal.MUpdate.service", "systemctl daemon-reload"};
  EXPECT_EQ(recorded(), expected);
  // Already gone: nothing to complain about.
  ASSERT_EQ(run_step("10-MUpdate"), 0);
  EXPECT_EQ(log().find("error"), std::string::npos) << log();
}

TEST_F(package_steps, ClientRemovalEndsWellAlsoWhenTheClientIsGone) {
  write_text(root() / "opt/Veskal.app/bin/Veskal", "x");
  write_text(root() / "opt/Veskal.localized/sl.strings", "x");
  // The second pass starts with both folders gone and must end just as well.
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(run_step("10-VexClient"), 0) << log();
    EXPECT_FALSE(fs::exists(root() / "opt/Veskal.app"));
    EXPECT_FALSE(fs::exists(root() / "opt/Veskal.localized"));
  }
}

// Copies of sleep stand in for the spelling service: only the one running the installed
// program (also after that file was replaced) is stopped.
class running_copies : public installer_test {
 protected:
  void TearDown() override {
    // Only children not yet collected are still listed. They sleep without end, so they are killed
    // here, and the wait keeps them from staying as zombies.
    for (pid_t pid : children_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    installer_test::TearDown();
  }

  // Starts a copy and returns once it runs the program: the pipe's write end closes at exec.
  pid_t start(const fs::path& program) {
    fs::create_directories(program.parent_path());
    // Copied only when absent: after a test removes the file, the next start makes a new one,
    // while the older process keeps running the deleted file.
    if (!fs::exists(program)) fs::copy_file("/bin/sleep", program);
    int exec_done[2];
    // O_CLOEXEC closes the child's ends at a successful exec, which is the signal the parent waits
    // for.
    EXPECT_EQ(::pipe2(exec_done, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Each copy gets the same arguments, so only the path of the executable tells them apart.
      char* argv[] = {const_cast<char*>("sleep"), const_cast<char*>("infinity"), nullptr};
      ::execv(program.c_str(), argv);
      ::_exit(127);
    }
    ::close(exec_done[1]);
    char c;
    // Nothing is ever written, so the read returns 0 once no write end is open. The parent must
    // have closed its own by now, or this would block. Without the wait, a step could still see
    // the child running the test program.
    EXPECT_EQ(::read(exec_done[0], &c, 1), 0);
    ::close(exec_done[0]);
    children_.push_back(pid);
    return pid;
  }

  // Whether the child ended with SIGTERM (waits for it); a running child answers false.
  bool terminated(pid_t pid, bool wait) {
    int status = 0;
    // With WNOHANG a child that is still running gives 0 rather than its id, and the answer is
    // false.
    const pid_t r = ::waitpid(pid, &status, wait ? 0 : WNOHANG);
    if (r != pid) return false;
    // A collected process id may be given to another process, so TearDown must not signal it.
    children_.erase(std::find(children_.begin(), children_.end(), pid));
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
  }

  // Children started and not yet waited for.
  std::vector<pid_t> children_;
};

TEST_F(running_copies, OnlyTheInstalledProgramIsStopped) {
  const fs::path installed = support() / "VexOSX";
  // A service whose file was replaced since it started is still the service: /proc names
  // its program "<installed> (deleted)".
  const pid_t replaced = start(installed);
  // Removed while in use, so that the next start puts a new file at the same path.
  fs::remove(installed);
  const pid_t service = start(installed);
  // Two that must survive: the same file name in another folder, and a path that merely begins
  // with the installed one.
  const pid_t same_name = start(dir_.path() / "elsewhere/VexOSX");
  const pid_t longer_name = start(support() / "VexOSX-helper");

  ASSERT_EQ(run_step("50-VexOSX"), 0) << log();
  // The step's signals are sent by the time it returns, so waiting for these two cannot hang
  // unless one was missed.
  EXPECT_TRUE(terminated(service, true));
  EXPECT_TRUE(terminated(replaced, true));
  EXPECT_FALSE(terminated(same_name, false));
  EXPECT_FALSE(terminated(longer_name, false));
  for (const char* text :
       {"Removing VexOSX service", "Killing VexOSX service", "Updating dynamic services"})
    EXPECT_NE(log().find(text), std::string::npos) << text;
  // Only the socket is enabled, for all users' service managers; the service itself is not named.
  EXPECT_EQ(recorded(), std::vector<std::string>{"systemctl --global enable VexOSX.socket"});
  const std::string unit = read_text(root() / "etc/systemd/user/VexOSX.service");
  EXPECT_NE(unit.find("ExecStart=\"" + installed.string() + "\"\n"), std::string::npos) << unit;
  EXPECT_NE(read_text(root() / "etc/systemd/user/VexOSX.socket").find("FileDescriptorName=spell\n"),
            std::string::npos);
}

TEST_F(running_copies, RemovalStopsTheServiceAndRemovesItsUnits) {
  ASSERT_EQ(run_step("50-VexOSX"), 0) << log();
  // systemctl is only a recorder here, so nothing has started the service and the test does it.
  const pid_t service = start(support() / "VexOSX");
  fs::remove(record_file());

  ASSERT_EQ(run_step("10-VexOSX"), 0) << log();
  EXPECT_TRUE(terminated(service, true));
  EXPECT_EQ(recorded(), std::vector<std::string>{"systemctl --global disable VexOSX.socket"});
  EXPECT_FALSE(fs::exists(root() / "etc/systemd/user/VexOSX.service"));
  EXPECT_FALSE(fs::exists(root() / "etc/systemd/user/VexOSX.socket"));
}

}  // namespace
