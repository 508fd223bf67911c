// The server's job step (the second half of 50-VexStr): the job description keeps foreign
// keys, the generated units hold the listeners, the service manager and the installation
// page are called as they should, and the server started from the units answers over TLS
// with the generated certificate.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <regex>

#include "installer/installer_test_support.hpp"
#include "server/core/plist.hpp"
#include "server/core/test_support.hpp"

namespace {

using namespace installer::testing;

const char* const job_name = "si.morvik.Veskal.VexStr";

// Helpers to write a job description by hand, run the step and read back the job and its units.
class server_job : public installer_test {
 protected:
  fs::path job() const { return root() / "etc/veskal/jobs" / (std::string(job_name) + ".plist"); }
  fs::path marker() const {
    return root() / "var/cache/veskal/update/si.morvik.Veskal.MUpdate.plist";
  }

  // Takes only the items inside the root dictionary, and creates the folder or replaces the file
  // as needed.
  void write_job(const std::string& items) const {
    write_text(job(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" +
                          items + "</dict></plist>\n");
  }

  // The service is passed with its tags, so that a test can give the port as a string or an
  // integer.
  static std::string socket_entry(const std::string& host, const std::string& service) {
    return "<dict><key>SockNodeName</key><string>" + host + "</string><key>SockServiceName</key>" +
           service + "</dict>";
  }

  std::string unit(const std::string& name) const { return read_text(units() / name); }

  // The values of every "key=" line of a unit.
  static std::vector<std::string> values(const std::string& unit_text, const std::string& key) {
    std::vector<std::string> out;
    std::istringstream in(unit_text);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(key + "=", 0) == 0) out.push_back(line.substr(key.size() + 1));
    return out;
  }

  // The job description as XML written back by libplist.
  std::string job_xml() const {
    const VexStr::plist_ptr dict = VexStr::read_plist_dictionary(job());
    // An ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(dict);
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(dict.get(), &xml, &length);
    // Copied by length, because the buffer is libplist's and is freed on the next line.
    std::string text(xml, length);
    std::free(xml);
    return text;
  }
};

TEST_F(server_job, ANewJobHasTheDefaultSocketsAndItsUnitsAreStarted) {
  ASSERT_EQ(run_step("50-VexStr"), 0) << log();
  const VexStr::plist_ptr dict = VexStr::read_plist_dictionary(job());
  ASSERT_TRUE(dict);
  // Label, ProgramArguments, UserName, GroupName, Sockets, RunAtLoad and KeepAlive, and nothing
  // else.
  EXPECT_EQ(plist_dict_get_size(dict.get()), 7u);
  EXPECT_EQ(VexStr::plist_text(VexStr::plist_item(dict.get(), "Label")), job_name);
  EXPECT_EQ(VexStr::plist_text(VexStr::plist_item(dict.get(), "UserName")), user_name(::geteuid()));
  EXPECT_EQ(VexStr::plist_text(VexStr::plist_item(dict.get(), "GroupName")),
            group_name(::getegid()));
  // The remaining values are looked for in the text, where the nested socket entries are easier to
  // reach; tab and line break follow libplist's layout.
  const std::string xml = job_xml();
  for (const char* expected :
       {"<key>RunAtLoad</key>\n\t<false/>", "<key>KeepAlive</key>\n\t<false/>",
        "<integer>225</integer>", "<integer>4225</integer>", "<string>IPv4</string>",
        "<string>IPv6</string>", "<string>TCP</string>", "<string>localhost</string>"})
    EXPECT_NE(xml.find(expected), std::string::npos) << expected << "\n" << xml;
  // The default entries leave the socket type out, and the units below still get stream listeners.
  EXPECT_EQ(xml.find("SockType"), std::string::npos);
  EXPECT_NE(xml.find((support() / "VexStr").string()), std::string::npos);

  struct stat st {};
  ASSERT_EQ(::stat(job().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  EXPECT_EQ(values(unit("si.morvik.Veskal.VexStr-http.socket"), "FileDescriptorName"),
            std::vector<std::string>{"http"});
  EXPECT_EQ(values(unit("si.morvik.Veskal.VexStr-https.socket"), "FileDescriptorName"),
            std::vector<std::string>{"https"});
  // Only the IPv4 line is expected, since whether localhost also has an IPv6 address depends on
  // the machine.
  EXPECT_NE(unit("si.morvik.Veskal.VexStr-http.socket").find("ListenStream=127.0.0.1:225\n"),
            std::string::npos);
  EXPECT_NE(unit("si.morvik.Veskal.VexStr-https.socket").find("ListenStream=127.0.0.1:4225\n"),
            std::string::npos);
  const std::string service = unit("si.morvik.Veskal.VexStr.service");
  // One quoted argument, so a space in the path would not split the command.
  EXPECT_EQ(values(service, "ExecStart"),
            std::vector<std::string>{"\"" + (support() / "VexStr").string() + "\""});
  EXPECT_EQ(values(service, "User"), std::vector<std::string>{user_name(::geteuid())});
  // Both units stand on one line, http before https.
  EXPECT_EQ(values(service, "Sockets"),
            std::vector<std::string>{
                "si.morvik.Veskal.VexStr-http.socket si.morvik.Veskal.VexStr-https.socket"});

  const std::vector<std::string> calls = recorded();
  // The certificate store is updated before the units are touched, and the reload precedes the
  // enabling of units systemd has not seen. No page is opened, because SetUp names user 0 as the
  // console's.
  const std::vector<std::string> expected_calls = {
      "update-ca-certificates", "systemctl daemon-reload",
      "systemctl enable --now si.morvik.Veskal.VexStr-http.socket "
      "si.morvik.Veskal.VexStr-https.socket"};
  EXPECT_EQ(calls, expected_calls);
}

TEST_F(server_job, AnExistingJobKeepsItsOwnKeysAndSockets) {
  const std::uint16_t http = VexStr::testing::free_port(), https = VexStr::testing::free_port();
  // The http entry is a lone dictionary with its port as text, the https one an array with an
  // integer, so both accepted forms are covered. Two foreign keys must survive, while the user
  // name must not.
  write_job(
      "<key>Parametri</key><dict><key>DatotekaDnevnika</key><string>/var/log/vexstr.log</string></"
      "dict>"
      "<key>Lastni</key><string>ostane</string><key>UserName</key><string>someone-else</string>"
      "<key>Sockets</key><dict><key>http</key>" +
      socket_entry("127.0.0.1", "<string>" + std::to_string(http) + "</string>") +
      "<key>https</key><array>" +
      socket_entry("127.0.0.1", "<integer>" + std::to_string(https) + "</integer>") +
      "</array></dict>");
  ASSERT_EQ(run_step("50-VexStr"), 0) << log();
  const std::string xml = job_xml();
  for (const std::string& kept :
       {std::string("<string>/var/log/vexstr.log</string>"), std::string("<string>ostane</string>"),
        "<string>" + std::to_string(http) + "</string>",
        "<integer>" + std::to_string(https) + "</integer>"})
    EXPECT_NE(xml.find(kept), std::string::npos) << kept << "\n" << xml;
  // The default port would mean that the sockets had been replaced.
  EXPECT_EQ(xml.find("<integer>225</integer>"), std::string::npos);
  EXPECT_EQ(xml.find("<string>someone-else</string>"),
            std::string::npos);  // the service account is set again
  // Exactly one listener each, on the port taken from the job.
  EXPECT_EQ(values(unit("si.morvik.Veskal.VexStr-http.socket"), "ListenStream"),
            std::vector<std::string>{"127.0.0.1:" + std::to_string(http)});
  EXPECT_EQ(values(unit("si.morvik.Veskal.VexStr-https.socket"), "ListenStream"),
            std::vector<std::string>{"127.0.0.1:" + std::to_string(https)});
}

TEST_F(server_job, ASocketNameThatIsGoneLosesItsUnit) {
  ASSERT_EQ(run_step("50-VexStr"), 0) << log();
  // Sockets is present, so the defaults are not filled in again and https is really gone.
  write_job("<key>Sockets</key><dict><key>http</key>" +
            socket_entry("127.0.0.1", "<string>8225</string>") + "</dict>");
  // The first run's calls are of no interest; only the second run's are compared.
  fs::remove(record_file());
  ASSERT_EQ(run_step("50-VexStr"), 0) << log();
  EXPECT_FALSE(fs::exists(units() / "si.morvik.Veskal.VexStr-https.socket"));
  EXPECT_EQ(values(unit("si.morvik.Veskal.VexStr.service"), "Sockets"),
            std::vector<std::string>{"si.morvik.Veskal.VexStr-http.socket"});
  // The old socket is disabled before the reload, while systemd still knows its unit. The
  // certificate store is not updated this time.
  const std::vector<std::string> expected_calls = {
      "systemctl disable --now si.morvik.Veskal.VexStr-https.socket", "systemctl daemon-reload",
      "systemctl enable --now si.morvik.Veskal.VexStr-http.socket"};
  EXPECT_EQ(recorded(), expected_calls);
}

TEST_F(server_job, FailingServiceManagerCallsDoNotFailTheStep) {
  // Each systemctl call now exits with 1, yet the step must report success.
  record_tool("systemctl", 1);
  EXPECT_EQ(run_step("50-VexStr"), 0) << log();
}

TEST_F(server_job, RemovalUndoesTheSetupOutsideTheSupportFolder) {
  ASSERT_EQ(run_step("50-VexStr"), 0) << log();
  const fs::path anchors = root() / "usr/local/share/ca-certificates/veskal";
  // Makes sure there is a certificate to remove; otherwise the check after the removal would prove
  // nothing.
  ASSERT_FALSE(fs::is_empty(anchors));
  fs::remove(record_file());

  ASSERT_EQ(run_step("10-VexStr"), 0) << log();
  for (const char* name : {"si.morvik.Veskal.VexStr.service", "si.morvik.Veskal.VexStr-http.socket",
                           "si.morvik.Veskal.VexStr-https.socket"})
    EXPECT_FALSE(fs::exists(units() / name)) << name;
  // The whole jobs folder goes, not just the server's file in it.
  EXPECT_FALSE(fs::exists(job().parent_path()));
  EXPECT_FALSE(fs::exists(anchors));
  // Both sockets are disabled before the service is stopped, so that a connection cannot start it
  // again.
  const std::vector<std::string> expected = {
      "systemctl disable --now si.morvik.Veskal.VexStr-http.socket "
      "si.morvik.Veskal.VexStr-https.socket",
      "systemctl stop si.morvik.Veskal.VexStr.service", "systemctl daemon-reload",
      "update-ca-certificates"};
  EXPECT_EQ(recorded(), expected);

  // A second removal finds nothing to do and still ends well; a certificate of someone
  // else in the folder stays.
  write_text(anchors / "other.crt", "not ours");
  EXPECT_EQ(run_step("10-VexStr"), 0) << log();
  // The folder was deleted by the first removal and made again by the test, so this file is all it
  // holds.
  EXPECT_TRUE(fs::exists(anchors / "other.crt"));
  EXPECT_EQ(log().find("error"), std::string::npos) << log();
}

TEST_F(server_job, AnUnwritableJobFolderFailsTheStep) {
  // A file in the folder's place makes the step fail for root as well, whom missing write
  // permission would not stop.
  write_text(root() / "etc/veskal/jobs", "a file where the folder belongs");
  EXPECT_EQ(run_step("50-VexStr"), 1);
  EXPECT_NE(log().find("Failed to create directory " + (root() / "etc/veskal/jobs").string()),
            std::string::npos);
  // Both messages are wanted: the folder that could not be made and the job file that was not
  // written.
  EXPECT_NE(log().find("Failed to write to " + job().string()), std::string::npos) << log();
}

// The installation page: opened for the console user unless the update daemon said the
// installation is silent. The opener writes its arguments into a FIFO the test reads, so
// the test waits for the page's child process to get there.
struct page_case {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  const char* marker;  // the marker's items; null: no marker
  // Whether the opener is expected to run.
  bool opened;
};

// Adds the parameter to the job fixture; a class of its own keeps the plain tests free of it.
class install_page : public server_job, public ::testing::WithParamInterface<page_case> {};

TEST_P(install_page, IsOpenedUnlessSilent) {
  const fs::path fifo = dir_.path() / "opener";
  // The umask may narrow the mode given here, so it is set again on the next line; the opener can
  // run as another user who must be able to write.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  ::chmod(fifo.c_str(), 0666);
  // Sends this tool's calls to the FIFO instead of the common record file, replacing the recorder
  // from SetUp.
  record_tool("xdg-open", 0, fifo);
  // The page opens as the console user; as root the test takes "nobody", who must reach the FIFO.
  if (::geteuid() == 0) {
    ::setenv("VESKAL_CONSOLE_USER", "nobody", 1);
    // Passing through the scratch folder takes the execute right on it, which is added to the
    // rights it has.
    fs::permissions(dir_.path(), fs::perms::others_exec | fs::perms::group_exec,
                    fs::perm_options::add);
  } else {
    ::setenv("VESKAL_CONSOLE_USER", std::to_string(::geteuid()).c_str(), 1);
  }
  // No marker at all is a case of its own and must open the page.
  if (GetParam().marker)
    write_text(marker(), std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>") +
                             GetParam().marker + "</dict></plist>");
  // Opened before the step, so the opener's write does not wait for a reader; the step's
  // run ends only when the opener (which shares its output) has ended too.
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  // With O_NONBLOCK the open returns at once, although there is no writer yet.
  ASSERT_GE(fd, 0);
  ASSERT_EQ(run_step("50-VexStr"), 0) << log();
  char buffer[512];
  // One read is enough, as the recorder writes its single short line in one go. If no opener ran,
  // the read finds no writer and returns 0, which gives the empty string below.
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  const std::string written =
      n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
  // The line holds the tool's name and the address as its only argument.
  EXPECT_EQ(written, GetParam().opened ? "xdg-open " VESKAL_INSTALL_PAGE_URL "\n" : "") << log();
}

// True and the integer 1 count as silent; false, a missing marker and even the text "1" do not.
INSTANTIATE_TEST_SUITE_P(
    cases, install_page,
    ::testing::Values(page_case{"NoMarker", nullptr, true},
                      page_case{"SilentTrue", "<key>Silent</key><true/>", false},
                      page_case{"SilentOne", "<key>Silent</key><integer>1</integer>", false},
                      page_case{"SilentFalse", "<key>Silent</key><false/>", true},
                      page_case{"SilentText", "<key>Silent</key><string>1</string>", true}),
    [](const ::testing::TestParamInfo<page_case>& info) { return std::string(info.param.name); });

TEST_F(server_job, NoPageWhenRootOwnsTheConsole) {
  ::setenv("VESKAL_CONSOLE_USER", "0", 1);
  ASSERT_EQ(run_step("50-VexStr"), 0) << log();
  // The other tools still record their calls, so each line is checked for the opener's name.
  for (const std::string& line : recorded())
    EXPECT_EQ(line.rfind("xdg-open", 0), std::string::npos) << line;
}

// The server started the way the generated units say (sockets handed over by name) serves
// HTTPS with the generated certificate, which curl accepts for 127.0.0.1 and localhost.
TEST_F(server_job, TheServerStartedFromTheUnitsAnswersOverTls) {
  // The sockets are really bound here, so free ports replace the defaults, which may be taken or
  // need root rights.
  const std::uint16_t http = VexStr::testing::free_port(), https = VexStr::testing::free_port();
  write_job("<key>Sockets</key><dict><key>http</key>" +
            socket_entry("127.0.0.1", "<string>" + std::to_string(http) + "</string>") +
            "<key>https</key>" +
            socket_entry("127.0.0.1", "<integer>" + std::to_string(https) + "</integer>") +
            "</dict>");
  fs::create_directories(support());
  // The unit names the program in the support folder, so a link there leads to the server that was
  // built.
  fs::create_symlink(VEXSTR_EXECUTABLE, support() / "VexStr");
  fs::create_directories(root() / "usr/share/veskal");
  // The data folder is laid out under the scratch root as an installation would have it, with the
  // documentation files added below.
  fs::copy(fs::path(VESKAL_SOURCE_DIR) / "data/VexStr", root() / "usr/share/veskal/VexStr",
           fs::copy_options::recursive);
  fs::create_directories(root() / "usr/share/veskal/VexStr/oatpp-swagger");
  fs::copy(VEXSTR_DOCUMENTATION_FILES, root() / "usr/share/veskal/VexStr/oatpp-swagger/res",
           fs::copy_options::recursive);
  // Must come before the units are read, since it writes them and the certificate used further
  // down.
  ASSERT_EQ(run_step("50-VexStr"), 0) << log();

  // The activator's command line, from the units.
  std::vector<std::string> argv = {"/usr/bin/systemd-socket-activate"};
  // One name for each address, joined by colons in the order of the --listen options: "http:https"
  // here. The activator matches the two lists by position.
  std::string names;
  for (const char* name : {"http", "https"}) {
    const std::string socket = unit(std::string(job_name) + "-" + name + ".socket");
    for (const std::string& address : values(socket, "ListenStream")) {
      argv.push_back("--listen=" + address);
      names += (names.empty() ? "" : ":") + values(socket, "FileDescriptorName").at(0);
    }
  }
  argv.push_back("--fdname=" + names);
  ::setenv("XDG_CONFIG_HOME", (dir_.path() / "config").c_str(), 1);
  // The activator does not hand its whole environment on, so each variable the server needs is
  // named; those not set are left out.
  for (const char* variable :
       {"VESKAL_ROOT", "VESKAL_LOG", "XDG_CONFIG_HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS"})
    if (std::getenv(variable)) argv.push_back(std::string("--setenv=") + variable);
  const std::string exec = values(unit(std::string(job_name) + ".service"), "ExecStart").at(0);
  // The first and last characters are the quotes, which execv would take as part of the path.
  argv.push_back(exec.substr(1, exec.size() - 2));  // one quoted argument

  int report[2];
  // The pipe's own ends close at exec; the copy that dup2 puts on standard error does not and
  // stays open in the activator.
  ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
  std::vector<char*> args;
  // These pointers lead into the strings of argv, which must not be changed or destroyed before
  // the exec.
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(report[1], 2);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(report[1]);
  // The activator says "Listening on ..." once per socket before it accepts anything.
  std::string said;
  // Each name has a single IPv4 address in this job, so two messages are due, after which
  // connections are accepted or queued.
  for (int listening = 0; listening < 2;) {
    char buffer[256];
    const ssize_t n = ::read(report[0], buffer, sizeof buffer);
    // A result of 0 means that the activator ended before it was listening; what it said is shown.
    ASSERT_GT(n, 0) << said;
    said.append(buffer, static_cast<std::size_t>(n));
    // Counted afresh over the whole text, because one read can end in the middle of a message.
    listening = 0;
    for (std::size_t at = said.find("Listening on"); at != std::string::npos;
         at = said.find("Listening on", at + 1))
      ++listening;
  }
  // The read end stays open: the server inherits the activator's standard error.

  const fs::path ca = *fs::directory_iterator(root() / "usr/local/share/ca-certificates/veskal");
  const std::string port = std::to_string(https);
  const struct {
    std::vector<std::string> arguments;
  } requests[] = {
      {{"https://127.0.0.1:" + port + "/nothing"}},
      {{"--resolve", "localhost:" + port + ":127.0.0.1", "https://localhost:" + port + "/nothing"}},
      {{"http://127.0.0.1:" + std::to_string(http) + "/nothing"}}};
  for (const auto& request : requests) {
    // The body is discarded and the status code printed, so the output is just three digits unless
    // curl reports an error. Only the generated certificate is given as an authority.
    std::vector<std::string> arguments = {"--silent",    "--show-error", "--cacert",
                                          ca.string(),   "--output",     "/dev/null",
                                          "--write-out", "%{http_code}"};
    arguments.insert(arguments.end(), request.arguments.begin(), request.arguments.end());
    const platx::tools::result r = platx::tools::run("/usr/bin/curl", arguments);
    // curl fails here when it does not accept the certificate for the address or name; a 404 alone
    // is no failure to it.
    EXPECT_EQ(r.exit_status, 0) << r.output;
    // The path does not exist, so 404 shows that the server itself handled the request.
    EXPECT_EQ(r.output, "404") << request.arguments.back();
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The activator became the server by exec, so this is the server's own status: it must end by
  // itself with 0 on SIGTERM, not be killed by the signal.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ::close(report[0]);
}

}  // namespace
