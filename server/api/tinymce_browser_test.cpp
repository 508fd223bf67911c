// A real client of the TinyMCE spellchecker endpoint: TinyMCE 4 with its spellchecker plugin,
// on the page tinymce_page.html served by the test, in headless Chromium. The page checks its
// sentence, opens the suggestions of the marked word and posts what the editor shows back to
// the test. Skipped when Chromium or TinyMCE (scripts/setup) is missing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/api/api_test_support.hpp"
#include "server/api/core_engine_test_support.hpp"

extern char** environ;

namespace {

using namespace VexStr;
using namespace VexStr::api_testing;
namespace ht = vantil::http_test;
namespace fs = std::filesystem;
using json = http::json;

const fs::path source_dir = VESKAL_SOURCE_DIR;
const fs::path tinymce_dir = source_dir / "node_modules/tinymce";
const char* const page_path = "/server/api/tinymce_page.html";

std::optional<fs::path> find_chromium() {
  for (const char* p : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
    if (fs::exists(p)) return fs::path(p);
  return std::nullopt;
}

const char* content_type(const fs::path& p) {
  const std::string e = p.extension().string();
  if (e == ".js") return "application/javascript";
  if (e == ".css") return "text/css";
  if (e == ".html") return "text/html; charset=utf-8";
  return "application/octet-stream";
}

// The page and TinyMCE's files over HTTP from the source tree, and the page's report.
class page_server {
 public:
  page_server() : http_([this](const ht::received& r) { return answer(r); }) {}

  // The page, checking by itself and reporting, with the spell server on spell_port.
  std::string url(std::uint16_t spell_port) const {
    return http_.base_url() + page_path +
           "?report=1&server=http://127.0.0.1:" + std::to_string(spell_port);
  }

  // Waits for the page's report or for the browser's end.
  std::optional<std::string> wait_report() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return report_.has_value() || browser_gone_; });
    return report_;
  }
  void wait_browser_gone() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return browser_gone_; });
  }
  void browser_gone() {
    std::lock_guard lock(mutex_);
    browser_gone_ = true;
    changed_.notify_all();
  }

 private:
  ht::reply answer(const ht::received& r) {
    ht::reply out;
    if (r.method == "POST" && r.target == "/result") {
      std::lock_guard lock(mutex_);
      if (!report_) report_ = r.body;
      changed_.notify_all();
      return out;
    }
    // Only the page and TinyMCE's own files are served.
    const std::string path = r.target.substr(0, r.target.find('?'));
    const fs::path file = source_dir / fs::path(path).relative_path();
    const bool allowed = path == page_path || (path.starts_with("/node_modules/tinymce/") &&
                                               path.find("..") == std::string::npos);
    if (!allowed || !fs::is_regular_file(file)) {
      out.status = 404;
      out.reason = "Not Found";
      return out;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    out.headers.emplace_back("Content-Type", content_type(file));
    out.body = s.str();
    return out;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::string> report_;
  bool browser_gone_ = false;
  ht::server http_;
};

// A Chromium started by the test. A thread waits for its end and calls `ended`; the
// destructor ends it when it still runs.
class browser {
 public:
  browser(const fs::path& program, std::vector<std::string> args, std::function<void()> ended)
      : profile_(make_profile()) {
    args.insert(args.begin(),
                {program.string(), "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                 "--disable-extensions", "--disable-background-networking",
                 "--window-size=1024,768", "--user-data-dir=" + profile_.string()});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Its messages go to a file beside the test, read when a case fails.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "chromium.log", O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    const int spawned = posix_spawn(&pid_, program.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
      pid_ = -1;
      ended();
      return;
    }
    watcher_ = std::thread([this, ended = std::move(ended)] {
      int status = 0;
      ::waitpid(pid_, &status, 0);
      exited_ = true;
      ended();
    });
  }
  ~browser() {
    if (pid_ > 0 && !exited_) ::kill(pid_, SIGTERM);
    if (watcher_.joinable()) watcher_.join();
    std::error_code ignored;
    fs::remove_all(profile_, ignored);
  }
  browser(const browser&) = delete;
  browser& operator=(const browser&) = delete;

  bool started() const { return pid_ > 0; }

 private:
  static fs::path make_profile() {
    std::string pattern = (fs::temp_directory_path() / "veskal-chromium-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no profile folder for Chromium");
    return pattern;
  }

  fs::path profile_;
  pid_t pid_ = -1;
  std::atomic<bool> exited_{false};
  std::thread watcher_;
};

class TinyMCEBrowser : public core_engine_suite {
 protected:
  void SetUp() override {
    core_engine_suite::SetUp();
    if (IsSkipped()) return;
    chromium = find_chromium();
    if (!chromium) GTEST_SKIP() << "no Chromium (scripts/setup installs it)";
    if (!fs::exists(tinymce_dir / "tinymce.min.js"))
      GTEST_SKIP() << "no TinyMCE (scripts/setup installs it)";
  }

  std::optional<fs::path> chromium;
  test_server server;
};

TEST_F(TinyMCEBrowser, SpellcheckerMarksTheMisspelledWordWithSuggestions) {
  page_server pages;
  std::optional<std::string> report;
  {
    browser b(*chromium, {"--remote-debugging-port=0", pages.url(server.port())},
              [&] { pages.browser_gone(); });
    ASSERT_TRUE(b.started());
    report = pages.wait_report();
  }
  json result;
  if (report) result = json::parse(*report, nullptr, false);
  const bool marked =
      result.is_object() && result.value("marked", json::array()) == json::array({"hisa"});
  const json shown =
      result.is_object() ? result.value("suggestions", json::array()) : json::array();
  const bool suggested = std::find(shown.begin(), shown.end(), "hi\u0161a") != shown.end();
  if (!marked || !suggested) {
    // What the page looked like, for the failure.
    const fs::path shot = fs::current_path() / "tinymce_spell_failure.png";
    page_server again;
    browser b(*chromium, {"--screenshot=" + shot.string(), again.url(server.port())},
              [&] { again.browser_gone(); });
    again.wait_browser_gone();
    ADD_FAILURE() << "the page reported " << (report ? *report : std::string("nothing"))
                  << "; screenshot " << shot << "; Chromium's messages in "
                  << fs::current_path() / "chromium.log";
  }
}

}  // namespace
