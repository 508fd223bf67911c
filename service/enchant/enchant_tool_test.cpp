// Enchant's own command-line tools with the provider installed where Enchant looks for it
// (its module folder, overlaid in a private mount namespace) and Veskal first for Slovenian.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "service/service_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using VexOSX::testing::service_process;

struct tool_run {
  int status = -1;
  std::string output;
};

// The tools with the module beside the system's providers, the service's socket and runtime
// folder, and an ordering file that puts Veskal first for Slovenian.
class enchant_tools {
 public:
  explicit enchant_tools(const service_process& service) : service_(service) {
    fs::create_directories(modules());
    for (const fs::directory_entry& f : fs::directory_iterator(ENCHANT_SYSTEM_MODULE_DIR))
      if (f.path().extension() == ".so") fs::copy_file(f.path(), modules() / f.path().filename());
    fs::copy_file(ENCHANT_MODULE_FILE, modules() / "enchant_veskal.so");
    fs::create_directories(config());
    std::ofstream(config() / "enchant.ordering") << "sl:veskal,hunspell,nuspell,aspell\n"
                                                 << "sl_SI:veskal,hunspell,nuspell,aspell\n";
  }

  // Runs the tool with the text on its standard input. A tool that hangs is ended after two
  // minutes, which fails the test instead of stopping the suite.
  tool_run run(const std::vector<std::string>& tool, const std::string& input = {},
               const std::string& timeout_ms = "60000") const {
    std::ofstream(dir_.path() / "input.txt") << input;
    // The overlay needs a mount namespace of its own; without root, a user namespace too.
    std::vector<std::string> args = {"/usr/bin/unshare"};
    if (::getuid() != 0) args.push_back("--map-root-user");
    if (::getuid() != 0) args.push_back("--user");
    args.insert(
        args.end(),
        {"--mount", "/bin/sh", "-c", "mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\"", "sh",
         modules().string(), ENCHANT_SYSTEM_MODULE_DIR, "/usr/bin/timeout", "120", "/usr/bin/env"});
#ifdef ENCHANT_TOOL_PRELOAD
    // Only the tool itself gets the sanitizer's runtime, not the programs before it.
    args.push_back("LD_PRELOAD=" ENCHANT_TOOL_PRELOAD);
#endif
    args.insert(args.end(), tool.begin(), tool.end());
    std::vector<std::string> env = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin",
                                    "HOME=" + dir_.path().string(),
                                    "ENCHANT_CONFIG_DIR=" + config().string(),
                                    "XDG_RUNTIME_DIR=" + service_.runtime().string(),
                                    "VESKAL_SPELL_SOCKET=" + service_.socket().string(),
                                    "LANG=C.UTF-8"};
    // A loaded machine under the sanitizers may take longer than an application's 2 seconds;
    // the test of a service that does not answer keeps them.
    if (!timeout_ms.empty()) env.push_back("VESKAL_SPELL_TIMEOUT_MS=" + timeout_ms);
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
      if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);

    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string input_file = (dir_.path() / "input.txt").string();
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int in = ::open(input_file.c_str(), O_RDONLY);
      ::dup2(in, 0);
      ::dup2(out[1], 1);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(out[1]);
    tool_run result;
    char chunk[4096];
    for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      result.output.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
  }

  tool_run list_dicts(const std::string& timeout_ms = "60000") const {
    return run({"/usr/bin/enchant-lsmod-2", "-list-dicts"}, {}, timeout_ms);
  }
  tool_run misspellings(const std::string& text) const {
    return run({"/usr/bin/enchant-2", "-l", "-d", "sl"}, text);
  }

 private:
  fs::path modules() const { return dir_.path() / "modules"; }
  fs::path config() const { return dir_.path() / "config"; }

  VexOSX::testing::temporary_folder dir_;
  const service_process& service_;
};

class enchant_provider : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VexOSX::testing::have_core_data()) GTEST_SKIP() << "no core data in this build";
    service_.start({"LANG=sl_SI.UTF-8", "LANGUAGE="});
    ASSERT_TRUE(service_.wait_ready()) << service_.log();
  }

  service_process service_;
  enchant_tools tools_{service_};
};

TEST_F(enchant_provider, ApplicationsGetTheServicesSlovenianDictionary) {
  const tool_run dicts = tools_.list_dicts();
  EXPECT_EQ(dicts.status, 0);
  EXPECT_THAT(dicts.output, HasSubstr("sl (veskal)\n"));
  const tool_run chosen = tools_.run({"/usr/bin/enchant-lsmod-2", "-lang", "sl_SI"});
  EXPECT_EQ(chosen.output, "sl_SI (veskal)\n");

  // Ispell's pipe format: "& <word> <count> <offset>: <guesses>".
  const tool_run flagged = tools_.run({"/usr/bin/enchant-2", "-a", "-d", "sl"}, "To je hisa.\n");
  EXPECT_EQ(flagged.status, 0);
  EXPECT_THAT(flagged.output, HasSubstr("& hisa ")) << flagged.output;
  const std::size_t guesses = flagged.output.find("& hisa ");
  EXPECT_THAT(flagged.output.substr(guesses, flagged.output.find('\n', guesses) - guesses),
              HasSubstr(" hiša"))
      << flagged.output;

  const tool_run wrong = tools_.misspellings("Hisa in sola.\n");
  EXPECT_EQ(wrong.status, 0);
  EXPECT_EQ(wrong.output, "Hisa\nsola\n");
  const tool_run right = tools_.misspellings("To je hiša in šola.\n");
  EXPECT_EQ(right.status, 0);
  EXPECT_EQ(right.output, "");
}

TEST_F(enchant_provider, ServiceThatDoesNotAnswerIsNotOffered) {
  // Stopped, not ended: the registration and the socket remain, answers never come.
  ASSERT_EQ(::kill(service_.pid(), SIGSTOP), 0);
  const tool_run stopped = tools_.list_dicts("");
  ASSERT_EQ(::kill(service_.pid(), SIGCONT), 0);
  EXPECT_EQ(stopped.status, 0);
  EXPECT_THAT(stopped.output, Not(HasSubstr("(veskal)")));

  EXPECT_EQ(service_.stop(), 0);
  const tool_run ended = tools_.list_dicts();
  EXPECT_EQ(ended.status, 0);
  EXPECT_THAT(ended.output, Not(HasSubstr("(veskal)")));
  // Enchant falls back to the next provider of the ordering.
  const tool_run chosen = tools_.run({"/usr/bin/enchant-lsmod-2", "-lang", "sl"});
  EXPECT_THAT(chosen.output, Not(HasSubstr("veskal")));
  EXPECT_EQ(tools_.misspellings("To je hiša.\n").status, 0);
}

}  // namespace
