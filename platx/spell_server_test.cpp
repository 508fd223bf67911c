// The spell-server stand-in: the language registry, the listening socket and the preferred
// interface languages.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platx/spell_server.hpp"
#include "platx/test_support.hpp"

namespace {

namespace fs = std::filesystem;
using platx::test::scoped_env;

// Gives each test its own registry by pointing XDG_RUNTIME_DIR at a fresh scratch folder, so no
// test touches the user's real one. The fixture plants entries for other processes by hand, since
// the registration call can only name the process that runs it.
class spell_registry : public ::testing::Test {
 protected:
  // Runs before the members below are destroyed, so the call still sees the scratch registry and
  // not the user's.
  void TearDown() override { platx::spell::unregister_languages(); }
  // Writes the two-line entry format directly, with whatever vendor and process id the case needs.
  // The tests pass getppid() for a process that is alive but is not this one.
  void write_entry(const std::string& tag, const std::string& vendor, long pid) {
    fs::create_directories(platx::spell::registry_dir());
    std::ofstream(platx::spell::registry_dir() / tag) << vendor << "\n" << pid << "\n";
  }
  // A missing entry reads as an empty string, which matches no vendor name used here.
  std::string entry_vendor(const std::string& tag) {
    std::ifstream in(platx::spell::registry_dir() / tag);
    std::string vendor;
    std::getline(in, vendor);
    return vendor;
  }
  // Gives the id of a process that has surely ended. The wait matters: until it is reaped, an
  // exited child is a zombie whose id still exists and would pass a liveness probe.
  static long ended_process() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
  }

  // The order of these three members counts: the path comes from the folder and the variable from
  // the path. Destruction runs backwards, so the variable is restored before the folder is
  // deleted.
  platx::test::scratch_dir scratch_{"spell_registry"};
  const fs::path dir_ = scratch_.path();
  scoped_env env_{"XDG_RUNTIME_DIR", dir_.c_str()};
};

// A language is refused in just one of the four cases: the holder is another vendor and its
// process still runs. An ended process or the same vendor gives way.
TEST_F(spell_registry, AnotherVendorsLiveEntryRefusesTheLanguage) {
  struct Case {
    const char* name;
    const char* vendor;
    long pid;  // 0: none written
    bool accepted;
  };
  const Case cases[] = {
      {"no entry", nullptr, 0, true},
      {"other vendor, live", "Other", ::getppid(), false},
      {"other vendor, ended", "Other", ended_process(), true},
      {"same vendor, live", "Veskal", ::getppid(), true},
  };
  for (const Case& c : cases) {
    // Clears the entry left by the previous case. It also removes the folder itself, so the "no
    // entry" case shows that registering creates the registry when it is missing.
    fs::remove_all(platx::spell::registry_dir());
    if (c.vendor) write_entry("sl", c.vendor, c.pid);
    EXPECT_EQ(platx::spell::register_language("sl", "Veskal"), c.accepted) << c.name;
    // A refusal must leave the holder's entry as it was; an acceptance must put the new vendor in
    // its place.
    EXPECT_EQ(entry_vendor("sl"), c.accepted ? "Veskal" : c.vendor) << c.name;
  }
}

// The tag becomes a file name inside the registry, so an empty tag, a slash or ".." would name the
// folder itself or something outside it.
TEST_F(spell_registry, TagsThatAreNoFileNamesAreRefused) {
  for (const char* tag : {"", "../sl", "sl/x", ".."})
    EXPECT_FALSE(platx::spell::register_language(tag, "Veskal")) << tag;
}

TEST_F(spell_registry, LinkAtAnEntryIsReplacedNotFollowed) {
  fs::create_directories(platx::spell::registry_dir());
  const fs::path target = dir_ / "target";
  // Process 1 is always running, so if the link were followed, this would read as a live entry of
  // another vendor and the registration would be refused.
  std::ofstream(target) << "Other\n1\n";
  fs::create_symlink(target, platx::spell::registry_dir() / "sl");
  EXPECT_TRUE(platx::spell::register_language("sl", "Veskal"));
  EXPECT_FALSE(fs::is_symlink(platx::spell::registry_dir() / "sl"));
  std::ifstream in(target);
  std::string vendor;
  std::getline(in, vendor);
  // The target keeps its text, which shows that the new entry was not written through the link.
  EXPECT_EQ(vendor, "Other");
}

// Ownership goes by process: "sl" was registered by this one and goes, while "hr" names the parent
// and stays.
TEST_F(spell_registry, OrderlyExitRemovesOnlyOwnEntries) {
  ASSERT_TRUE(platx::spell::register_language("sl", "Veskal"));
  write_entry("hr", "Other", ::getppid());
  platx::spell::unregister_languages();
  EXPECT_FALSE(fs::exists(platx::spell::registry_dir() / "sl"));
  EXPECT_TRUE(fs::exists(platx::spell::registry_dir() / "hr"));
}

// The vendor plays no part in a refresh; only whether the process named in the entry still runs.
TEST_F(spell_registry, RefreshDropsOnlyEntriesOfEndedProcesses) {
  write_entry("sl", "Veskal", ended_process());
  write_entry("hr", "Other", ::getppid());
  platx::spell::refresh_registry();
  EXPECT_FALSE(fs::exists(platx::spell::registry_dir() / "sl"));
  EXPECT_TRUE(fs::exists(platx::spell::registry_dir() / "hr"));
}

// Of five files only two qualify: "hr" has an ended process, "de" another vendor, and the dotted
// name is no finished entry. "sl" is written before "en", so the expected order also checks the
// sorting.
TEST_F(spell_registry, RegisteredLanguagesAreTheVendorsLiveEntries) {
  write_entry("sl", "Veskal", ::getppid());
  write_entry("en", "Veskal", ::getppid());
  write_entry("hr", "Veskal", ended_process());
  write_entry("de", "Other", ::getppid());
  write_entry(".sl.123", "Veskal", ::getppid());  // a registration being written
  EXPECT_EQ(platx::spell::registered_languages("Veskal"), (std::vector<std::string>{"en", "sl"}));
  // A registry folder that does not exist counts as no languages, not as an error.
  fs::remove_all(platx::spell::registry_dir());
  EXPECT_TRUE(platx::spell::registered_languages("Veskal").empty());
}

// Walks one socket path through its states: new, in use, then stale. Closing the descriptor leaves
// the socket file on disk with nobody listening, which is what makes it stale. The later paths
// hold things that must be refused.
TEST_F(spell_registry, SocketIsOwnerOnlyAndNeverReplacesOtherFiles) {
  // The "sock" folder does not exist yet, so the call has to create it, and its mode can be
  // checked below.
  const fs::path socket = dir_ / "sock" / "s.sock";
  const int fd = platx::spell::listen_socket(socket);
  ASSERT_GE(fd, 0);
  struct stat st {};
  ASSERT_EQ(::lstat(socket.c_str(), &st), 0);
  // The mask keeps the permission bits and drops the file type that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::lstat(socket.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A second service on the same live socket is refused.
  EXPECT_THROW(platx::spell::listen_socket(socket), std::system_error);
  ::close(fd);
  // A stale socket is replaced.
  const int again = platx::spell::listen_socket(socket);
  EXPECT_GE(again, 0);
  ::close(again);

  const fs::path regular = dir_ / "file";
  std::ofstream(regular) << "x";
  EXPECT_THROW(platx::spell::listen_socket(regular), std::system_error);
  const fs::path link = dir_ / "link";
  // The link dangles on purpose: its target has never existed, so finding it absent afterwards
  // shows that nothing was created through the link.
  fs::create_symlink(dir_ / "nowhere", link);
  EXPECT_THROW(platx::spell::listen_socket(link), std::system_error);
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
  const fs::path linked_folder = dir_ / "linked";
  // Leads to the very folder that was accepted above, so the link is the only reason left for a
  // refusal.
  fs::create_directory_symlink(dir_ / "sock", linked_folder);
  EXPECT_THROW(platx::spell::listen_socket(linked_folder / "t.sock"), std::system_error);
}

TEST(SpellPaths, SocketAndRegistryFollowTheEnvironment) {
  scoped_env runtime("XDG_RUNTIME_DIR", "/run/user/1234");
  {
    // Null unsets the variable for this block, so the path has to come from the runtime folder
    // even if the developer's environment sets an override.
    scoped_env socket("VESKAL_SPELL_SOCKET", nullptr);
    EXPECT_EQ(platx::spell::socket_path(), "/run/user/1234/veskal/spell.sock");
  }
  scoped_env socket("VESKAL_SPELL_SOCKET", "/tmp/x/s.sock");
  EXPECT_EQ(platx::spell::socket_path(), "/tmp/x/s.sock");
  // The socket override moves the socket alone; the registry stays under the runtime folder.
  EXPECT_EQ(platx::spell::registry_dir(), "/run/user/1234/veskal/registry");
}

TEST(SpellPaths, PreferredLanguagesComeFromTheLocaleVariables) {
  struct Case {
    const char* language;
    const char* lc_all;
    const char* lang;
    std::vector<std::string> expected;
  };
  // LANGUAGE may list several tags and comes first, followed by the locale: "en_US:sl" with LANG
  // "sl_SI.UTF-8" gives three tags. LC_ALL hides LANG, so the third row yields "de_DE" alone.
  const Case cases[] = {
      {nullptr, nullptr, "sl_SI.UTF-8", {"sl_SI"}},
      {"en_US:sl", nullptr, "sl_SI.UTF-8", {"en_US", "sl", "sl_SI"}},
      {nullptr, "de_DE@euro", "sl_SI.UTF-8", {"de_DE"}},
      {nullptr, nullptr, "C.UTF-8", {}},
      {nullptr, nullptr, nullptr, {}},
  };
  for (const Case& c : cases) {
    // All four variables are set or unset in each round, so the locale of the machine running the
    // test cannot leak in.
    scoped_env a("LANGUAGE", c.language), b("LC_ALL", c.lc_all), m("LC_MESSAGES", nullptr),
        l("LANG", c.lang);
    EXPECT_EQ(platx::spell::preferred_languages(), c.expected) << (c.lang ? c.lang : "-");
  }
}

}  // namespace
