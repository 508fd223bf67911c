/*
 * Runs the whole update against a local HTTP server, a scratch root folder and a shell script in
 * place of dpkg. The fixture prepares the environment, serve() publishes a signed list and
 * package, and run() starts one update in this process. Tests then look at the traces it left: the
 * requests the server saw, the files in the work folder, the script's recordings and the new part
 * of the log. A parameterized suite starts from the same valid site, spoils one thing per case and
 * expects that nothing gets installed.
 */
#include "updater/update_run.hpp"

#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platx/proxy_test_env.hpp"
#include "platx/test_support.hpp"
#include "platx/tools.hpp"
#include "updater/test_signer.hpp"
#include "updater/test_site.hpp"
#include "vantil/http/test_server.hpp"

namespace fs = std::filesystem;

namespace {

using vantil::http_test::reply;

using platx::test::read_text;

// The stream is a temporary, so the file is flushed and closed before the function returns.
void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Takes over the dictionary and frees it, so a caller must not use it afterwards.
std::string xml_of(plist_t dict) {
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(dict, &xml, &length);
  std::string text(xml, length);
  std::free(xml);
  plist_free(dict);
  return text;
}

std::string channel_settings(const char* channel) {
  plist_t dict = plist_new_dict();
  plist_dict_set_item(dict, "Channel", plist_new_string(channel));
  return xml_of(dict);
}

// Spelt out here, so a change to MUpdate::list_path() makes these tests fail instead of following
// along.
const std::string list_path = "/Veskal/MUpdate-stable.txt";

// Update-list version lines: the program's own version, and the next one.
std::string version_line(std::uint32_t version) {
  // Eight hexadecimal digits and the terminating NUL need 9 of the 16 bytes.
  char text[16];
  std::snprintf(text, sizeof text, "%08X", version);
  return text;
}
const std::string own_version_line = version_line(MUpdate::own_version);
// The smallest version that counts as newer, which also pins down that the comparison has no gap.
const std::string newer_version_line = version_line(MUpdate::own_version + 1);
// 24 bytes long; the first 8, up to and including the first LF, are what the StopsMidway case lets
// through.
const std::string package_body = "!<arch>\nthe new package\n";

// One update server on 127.0.0.1, a root folder, a recording installer.
// The log sink is chosen once per process: one file for every run of this program.
class log_file : public testing::Environment {
 public:
  static inline fs::path path;
  void SetUp() override {
    // The process id keeps test programs that run at the same time out of each other's log.
    path = fs::temp_directory_path() / ("mupdate_test_" + std::to_string(::getpid()) + ".log");
    ::setenv("VESKAL_LOG", ("file:" + path.string()).c_str(), 1);
  }
  void TearDown() override { fs::remove(path); }
};
// Registered during static initialization, before the tests start. GoogleTest takes ownership of
// the object and deletes it.
testing::Environment* const log_environment = testing::AddGlobalTestEnvironment(new log_file);

class UpdateRun : public testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_ / "root";
    fs::create_directories(root_);
    env_.set("VESKAL_ROOT", root_.c_str());
    // The three fields are satisfied, expensive and constrained, so this is a connected network
    // without limits.
    env_.set("VESKAL_NETWORK_STATE", "1,0,0");
    // The expected log lines are English, so the language must not depend on the machine.
    env_.set("LC_ALL", "en_US.UTF-8");
    fs::create_directories(root_ / "usr/share/veskal");
    fs::copy(fs::path(VESKAL_SOURCE_DIR) / "data/MUpdate", root_ / "usr/share/veskal/MUpdate",
             fs::copy_options::recursive);
    installer_ = dir_ / "dpkg";
    // The script records its arguments one per line, copies the file named by the second one to
    // "installed", and prints a line that should reach the package log. It exits with 3 to show
    // that the installer's status does not change the result of the run.
    write_file(installer_, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (dir_ / "dpkg.args").string() +
                               "'\ncat \"$2\" > '" + (dir_ / "installed").string() +
                               "'\necho dpkg was here\nexit 3\n");
    fs::permissions(installer_, fs::perms(0755));
    // All tests append to one log file, so its present size marks where this test's lines begin.
    // Before the first log line the file may not exist.
    log_start_ = fs::exists(log_file::path) ? fs::file_size(log_file::path) : 0;
  }
  void put(const std::string& at, std::string body) { site_.put(at, std::move(body)); }
  // A list offering version with the package base URL, and a signed package.
  void serve(const std::string& version, const std::string& base_path = "/pkg",
             const std::string& suffix = "") {
    // The middle line is filler, which the parser skips; the final LF is needed, or the URL line
    // would not be read.
    const std::string list = version +
                             "\nrelease notes\nhttp://127.0.0.1:" + std::to_string(server_.port()) +
                             base_path + "\n";
    put(list_path, list);
    put(list_path + ".minisig", key_.sign(list, "MUpdate-stable.txt"));
    const std::string package = base_path + "/Veskal" + suffix + ".deb";
    put(package, package_body);
    // The name goes into the trusted comment, so it must match the file requested, suffix
    // included.
    put(package + ".minisig", key_.sign(package_body, "Veskal" + suffix + ".deb"));
  }

  MUpdate::exit_code run(const std::vector<std::string>& args = {}) {
    MUpdate::run_config config;
    config.server_host = "127.0.0.1";
    config.server_port = server_.port();
    config.key = key_.key();
    // 1 MiB, far above the 24 bytes of the test package.
    config.max_package_bytes = 1 << 20;
    config.installer = installer_.string();
    return MUpdate::run(config, args);
  }

  std::string log_text() const {
    const std::string all = read_text(log_file::path);
    // substr() throws when the start lies past the end, hence the clamp.
    return all.substr(std::min<std::size_t>(log_start_, all.size()));
  }
  std::vector<std::string> targets() const { return site_.targets(); }
  fs::path update_dir() const { return root_ / "var/cache/veskal/update"; }
  bool installed() const { return fs::exists(dir_ / "installed"); }

  platx::proxy_test_env no_proxy_;
  platx::test::scoped_env env_;
  platx::test::scratch_dir scratch_{"mupdate_run"};
  // A reference into scratch_, which must therefore be declared first. In the same way pages_ and
  // server_ below refer into site_.
  const fs::path& dir_ = scratch_.path();
  fs::path root_, installer_;
  std::uintmax_t log_start_ = 0;
  // Every test gets its own key pair, because the fixture is built anew for each.
  updater_test::signer key_;
  updater_test::site site_;
  std::map<std::string, reply>& pages_ = site_.pages;
  const vantil::http_test::server& server_ = site_.server;
};

TEST_F(UpdateRun, NewerPackageIsVerifiedAndInstalledSilently) {
  serve(newer_version_line);
  // A marker with a foreign key already exists, so the test can tell merging from overwriting.
  write_file(update_dir() / MUpdate::marker_name, [] {
    plist_t d = plist_new_dict();
    plist_dict_set_item(d, "Other", plist_new_string("kept"));
    return xml_of(d);
  }());
  EXPECT_EQ(run(), MUpdate::exit_code::done);
  const fs::path package = update_dir() / "Veskal.deb";
  EXPECT_EQ(read_text(dir_ / "dpkg.args"), "-i\n" + package.string() + "\n");
  EXPECT_EQ(read_text(dir_ / "installed"), package_body);
  EXPECT_EQ(read_text(update_dir() / "Veskal.log"), "dpkg was here\n");
  // Each signature is requested before the file it belongs to. The indexes below rely on this
  // order: 1 is the list, 3 the package.
  EXPECT_EQ(targets(), (std::vector<std::string>{list_path + ".minisig", list_path,
                                                 "/pkg/Veskal.deb.minisig", "/pkg/Veskal.deb"}));
  const auto requests = server_.requests();
  EXPECT_EQ(*requests[1].header("Cache-Control"), "no-cache");
  EXPECT_EQ(*requests[1].header("Pragma"), "no-cache");
  EXPECT_EQ(*requests[3].header("Accept"), MUpdate::package_type);
  // The package request is sent without the cache headers of the list request.
  EXPECT_EQ(requests[3].header("Pragma"), nullptr);

  plist_t marker = nullptr;
  const std::string xml = read_text(update_dir() / MUpdate::marker_name);
  plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &marker);
  ASSERT_NE(marker, nullptr);
  uint8_t silent = 0;
  // Checked before the value is read, because a missing key would give a null node.
  ASSERT_NE(plist_dict_get_item(marker, "Silent"), nullptr);
  plist_get_bool_val(plist_dict_get_item(marker, "Silent"), &silent);
  EXPECT_EQ(silent, 1);
  EXPECT_NE(plist_dict_get_item(marker, "Other"), nullptr);
  plist_free(marker);

  struct stat st {};
  ASSERT_EQ(::stat(update_dir().c_str(), &st), 0);
  // The folder is closed to all but its owner, and the package file below has no execute bits
  // either.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(package.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A successful run logs nothing, even though the script exited with 3.
  EXPECT_EQ(log_text(), "");
}

TEST_F(UpdateRun, SuffixAndBasePathNameThePackage) {
  serve(newer_version_line, "/dir", "-x");
  // The second argument has no effect; the suffix shows up in the package name and in the name of
  // its log.
  EXPECT_EQ(run({"-x", "ignored"}), MUpdate::exit_code::done);
  EXPECT_EQ(read_text(dir_ / "dpkg.args"),
            "-i\n" + (update_dir() / "Veskal-x.deb").string() + "\n");
  EXPECT_TRUE(fs::exists(update_dir() / "Veskal-x.log"));
}

TEST_F(UpdateRun, UnsafeSuffixIsIgnored) {
  serve(newer_version_line);
  // The slash makes the suffix unusable, but the run goes on as if none had been given.
  EXPECT_EQ(run({"a/b"}), MUpdate::exit_code::done);
  EXPECT_EQ(read_text(dir_ / "dpkg.args"), "-i\n" + (update_dir() / "Veskal.deb").string() + "\n");
}

TEST_F(UpdateRun, VerifiedPackageOfAnEarlierRunIsInstalledWithoutDownload) {
  serve(newer_version_line);
  fs::create_directories(update_dir());
  write_file(update_dir() / "Veskal.deb", package_body);
  // The same mode a finished run leaves behind, so the file looks like the result of an earlier
  // one.
  fs::permissions(update_dir() / "Veskal.deb", fs::perms(0600));
  EXPECT_EQ(run(), MUpdate::exit_code::done);
  // The last request is for the signature: the file on disk already matches it, so the package
  // itself is not fetched.
  EXPECT_EQ(targets().back(), "/pkg/Veskal.deb.minisig");
  EXPECT_EQ(read_text(dir_ / "installed"), package_body);
}

TEST_F(UpdateRun, LinkInPlaceOfThePackageIsNotFollowed) {
  serve(newer_version_line);
  fs::create_directories(update_dir());
  const fs::path victim = dir_ / "victim";
  write_file(victim, "keep");
  fs::create_symlink(victim, update_dir() / "Veskal.deb");
  EXPECT_EQ(run(), MUpdate::exit_code::done);
  // Writing through the link would have changed this file. The link has been replaced by a regular
  // file in the work folder.
  EXPECT_EQ(read_text(victim), "keep");
  EXPECT_FALSE(fs::is_symlink(update_dir() / "Veskal.deb"));
  EXPECT_EQ(read_text(dir_ / "installed"), package_body);
}

TEST_F(UpdateRun, WorkFolderThatIsALinkIsRefused) {
  serve(newer_version_line);
  const fs::path elsewhere = dir_ / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(update_dir().parent_path());
  // Here the work folder itself is the link. It is refused although its target is an ordinary,
  // usable folder, and that target must stay empty.
  fs::create_directory_symlink(elsewhere, update_dir());
  EXPECT_EQ(run(), MUpdate::exit_code::failed);
  EXPECT_FALSE(installed());
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_NE(log_text().find("could not be updated: Failed to open the update folder"),
            std::string::npos)
      << log_text();
}

// One way to spoil a valid update, with the exit code and log text it should lead to. An empty log
// means that no line may be written.
struct refusal_case {
  const char* name;
  std::function<void(UpdateRun&)> arrange;  // after a newer version is served
  MUpdate::exit_code exit;
  std::string log;  // the line's message after the level
};

}  // namespace

// Lets the table reach the fixture's helpers.
class UpdateRunRefusal : public UpdateRun, public testing::WithParamInterface<refusal_case> {
 public:
  using UpdateRun::env_;
  using UpdateRun::key_;
  using UpdateRun::pages_;
  using UpdateRun::put;
  using UpdateRun::root_;
};

namespace {

// Replaces a page that serve() has already published. The cast is unchecked, so f must really be
// an UpdateRunRefusal, as it is for the cases of this suite.
void tamper(UpdateRun& f, const std::string& at, std::string body) {
  auto& t = static_cast<UpdateRunRefusal&>(f);
  t.put(at, std::move(body));
}

UpdateRunRefusal& fixture(UpdateRun& f) { return static_cast<UpdateRunRefusal&>(f); }

const std::string failed = "error: Morvik Veskal could not be updated: ";

}  // namespace

TEST_P(UpdateRunRefusal, NothingIsInstalled) {
  const refusal_case& c = GetParam();
  serve(newer_version_line);
  // Has to follow serve(), which would otherwise overwrite the spoilt pages with valid ones.
  c.arrange(*this);
  EXPECT_EQ(run(), c.exit);
  EXPECT_FALSE(installed());
  const std::string log = log_text();
  if (c.log.empty()) {
    EXPECT_EQ(log, "");
  } else {
    // A substring is enough, so a case may give just the stable beginning of a message whose end
    // comes from the HTTP library.
    EXPECT_NE(log.find(c.log), std::string::npos) << log;
  }
}

// Cases that expect done are runs with nothing to do, not errors. The network cases set several
// flags at once to fix their priority: "0,1,1" reports no connection, and "1,1,1" reports a
// metered one.
INSTANTIATE_TEST_SUITE_P(
    Updater, UpdateRunRefusal,
    testing::Values(
        refusal_case{
            "TamperedPackage",
            [](UpdateRun& f) { tamper(f, "/pkg/Veskal.deb", "!<arch>\nsomething else\n"); },
            MUpdate::exit_code::failed, failed + "Invalid Minisign signature\n"},
        refusal_case{"SignatureOfAnotherFile",
                     [](UpdateRun& f) {
                       // The signature fits the content, but its trusted comment names
                       // Veskal-old.deb, so an old package cannot pass under the new name.
                       tamper(f, "/pkg/Veskal.deb.minisig",
                              fixture(f).key_.sign(package_body, "Veskal-old.deb"));
                     },
                     MUpdate::exit_code::failed,
                     failed + "Minisign signature is for another file\n"},
        refusal_case{"TrustedCommentChanged",
                     [](UpdateRun& f) {
                       auto parts = fixture(f).key_.sign_parts(package_body, "Veskal-old.deb");
                       // Now the name fits, but the global signature was made over the old comment
                       // and no longer matches.
                       parts.trusted_comment = "timestamp:1765000000\tfile:Veskal.deb\thashed";
                       tamper(f, "/pkg/Veskal.deb.minisig", parts.text());
                     },
                     MUpdate::exit_code::failed, failed + "Invalid Minisign trusted comment\n"},
        refusal_case{"TruncatedSignature",
                     [](UpdateRun& f) {
                       // The untrusted comment and its LF take 45 characters, so the cut at 90
                       // leaves 45 of the 100 characters in the signature line.
                       tamper(f, "/pkg/Veskal.deb.minisig",
                              fixture(f).key_.sign(package_body, "Veskal.deb").substr(0, 90));
                     },
                     MUpdate::exit_code::failed, failed + "Minisign signature is too short\n"},
        refusal_case{"ListSignatureMissing",
                     [](UpdateRun& f) { fixture(f).pages_.erase(list_path + ".minisig"); },
                     MUpdate::exit_code::failed,
                     failed + "Failed to load Minisign signature: 404\n"},
        refusal_case{"StopsMidway",
                     [](UpdateRun& f) {
                       // The reply announces 24 bytes, sends 8 and closes the connection.
                       fixture(f).pages_["/pkg/Veskal.deb"] =
                           updater_test::cut_short(package_body, 8);
                     },
                     MUpdate::exit_code::failed, failed + "Failed to load content: Request failed"},
        refusal_case{"SameVersion",
                     [](UpdateRun& f) {
                       // The run must end at the version comparison; port 1 in the URL makes an
                       // attempted package download fail visibly.
                       const std::string list = own_version_line + "\n\nhttp://127.0.0.1:1/pkg\n";
                       tamper(f, list_path, list);
                       tamper(f, list_path + ".minisig",
                              fixture(f).key_.sign(list, "MUpdate-stable.txt"));
                     },
                     MUpdate::exit_code::done, ""},
        refusal_case{"OlderVersion",
                     [](UpdateRun& f) {
                       // Works as long as this value is not above own_version. The "0x" prefix is
                       // accepted too.
                       const std::string list = "0x05000000\n\nhttp://127.0.0.1:1/pkg\n";
                       tamper(f, list_path, list);
                       tamper(f, list_path + ".minisig",
                              fixture(f).key_.sign(list, "MUpdate-stable.txt"));
                     },
                     MUpdate::exit_code::done, ""},
        refusal_case{"NoPackageUrl",
                     [](UpdateRun& f) {
                       // The URL line lacks its LF and is therefore not read, which leaves the
                       // base URL empty although the version is newer.
                       const std::string list = newer_version_line + "\n\nhttp://127.0.0.1:1/pkg";
                       tamper(f, list_path, list);
                       tamper(f, list_path + ".minisig",
                              fixture(f).key_.sign(list, "MUpdate-stable.txt"));
                     },
                     MUpdate::exit_code::failed, failed + "update URL unavailable\n"},
        refusal_case{
            "MeteredConnection",
            [](UpdateRun& f) { fixture(f).env_.set("VESKAL_NETWORK_STATE", "1,1,1"); },
            MUpdate::exit_code::no_network,
            "info: Morvik Veskal: the network connection is metered; looking for updates later.\n"},
        refusal_case{"NoConnectivity",
                     [](UpdateRun& f) { fixture(f).env_.set("VESKAL_NETWORK_STATE", "0,1,1"); },
                     MUpdate::exit_code::no_network,
                     "info: Morvik Veskal: no network connection; looking for updates later.\n"},
        refusal_case{
            "ConstrainedConnection",
            [](UpdateRun& f) { fixture(f).env_.set("VESKAL_NETWORK_STATE", "1,0,1"); },
            MUpdate::exit_code::no_network,
            "info: Morvik Veskal: the network connection saves data; looking for updates later.\n"},
        refusal_case{"EmptyChannel",
                     [](UpdateRun& f) {
                       write_file(fixture(f).root_ / "etc/veskal/si.morvik.Veskal.MUpdate.plist",
                                  channel_settings(""));
                     },
                     MUpdate::exit_code::done, ""},
        refusal_case{"ChannelOutsideItsCharacters",
                     [](UpdateRun& f) {
                       // The slashes fail is_safe_name(), so the value never becomes part of a
                       // request path.
                       write_file(fixture(f).root_ / "etc/veskal/si.morvik.Veskal.MUpdate.plist",
                                  channel_settings("../../x"));
                     },
                     MUpdate::exit_code::failed, failed + "invalid update channel\n"}),
    [](const testing::TestParamInfo<refusal_case>& info) { return info.param.name; });

namespace {

// No pages are served here, so each run fails with 404 on the list signature. That single request
// is enough to show which channel was chosen.
TEST_F(UpdateRun, ChannelNamesTheList) {
  plist_t number = plist_new_dict();
  plist_dict_set_item(number, "Channel", plist_new_uint(7));
  struct row {
    const char* name;
    std::string settings;  // "" for no settings file
    std::string first_request;
  } rows[] = {
      {"no settings", "", "/Veskal/MUpdate-stable.txt.minisig"},
      {"channel beta", channel_settings("beta"), "/Veskal/MUpdate-beta.txt.minisig"},
      {"channel not a string", xml_of(number), "/Veskal/MUpdate-stable.txt.minisig"},
      {"not a property list", "Channel=beta", "/Veskal/MUpdate-stable.txt.minisig"},
  };
  const fs::path settings = root_ / "etc/veskal/si.morvik.Veskal.MUpdate.plist";
  for (const auto& r : rows) {
    // Removes the settings of the previous row; for the first row there is nothing to remove,
    // which is not an error.
    fs::remove(settings);
    if (!r.settings.empty()) write_file(settings, r.settings);
    // The server keeps its requests across the rows, so each row counts from where the last one
    // ended.
    const std::size_t before = targets().size();
    EXPECT_EQ(run(), MUpdate::exit_code::failed) << r.name;
    ASSERT_EQ(targets().size(), before + 1) << r.name;
    EXPECT_EQ(targets().back(), r.first_request) << r.name;
  }
}

TEST_F(UpdateRun, EmptyChannelMakesNoRequest) {
  write_file(root_ / "etc/veskal/si.morvik.Veskal.MUpdate.plist", channel_settings(""));
  EXPECT_EQ(run(), MUpdate::exit_code::done);
  // The run ends before the list URL is built, so even the signature is not asked for.
  EXPECT_TRUE(targets().empty());
}

// The program itself: its exit codes before any request.
TEST_F(UpdateRun, ProgramExitCodes) {
  // These rows end before the program would contact the server set in its build: two through the
  // network state, the last through an empty channel.
  struct row {
    const char* network;
    bool empty_channel;
    int exit;
  } rows[] = {{"1,1,0", false, 1}, {"0,0,0", false, 1}, {"1,0,0", true, 0}};
  for (const auto& r : rows) {
    if (r.empty_channel)
      write_file(root_ / "etc/veskal/si.morvik.Veskal.MUpdate.plist", channel_settings(""));
    // Starting through env gives the variables to the child process alone, and logging to stderr
    // lets a failed check show its output.
    const auto result =
        platx::tools::run("/usr/bin/env", {"VESKAL_ROOT=" + root_.string(),
                                           std::string("VESKAL_NETWORK_STATE=") + r.network,
                                           "VESKAL_LOG=stderr", MUPDATE_EXECUTABLE});
    EXPECT_EQ(result.exit_status, r.exit) << r.network << "\n" << result.output;
  }
}

}  // namespace
