/*
 * Tests path building, descriptor locks, locale-bound formatting and the log's file sink against
 * the real process environment and temporary folder. Variables are set through scoped_env objects,
 * so their scopes decide what each path lookup sees. Names of temporary files carry the process id
 * to keep parallel runs apart.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platx/file_lock.hpp"
#include "platx/locale_format.hpp"
#include "platx/log.hpp"
#include "platx/paths.hpp"
#include "platx/test_support.hpp"

namespace fs = std::filesystem;

namespace {

using platx::test::scoped_env;

TEST(Paths, EveryLocationLiesUnderTheRoot) {
  scoped_env root("VESKAL_ROOT", "/tmp/vroot");
  EXPECT_EQ(platx::paths::support_dir(), fs::path("/tmp/vroot/opt/morvik/veskal"));
  EXPECT_EQ(platx::paths::default_collection_dir(),
            fs::path("/tmp/vroot/opt/morvik/veskal/Zbirke"));
  EXPECT_EQ(platx::paths::system_settings("LXTOdj"),
            fs::path("/tmp/vroot/etc/veskal/LXTOdj.plist"));
  EXPECT_EQ(platx::paths::job_description("si.morvik.VexStr"),
            fs::path("/tmp/vroot/etc/veskal/jobs/si.morvik.VexStr.plist"));
  EXPECT_EQ(platx::paths::update_dir(), fs::path("/tmp/vroot/var/cache/veskal/update"));
}

TEST(Paths, DefaultRootIsSlash) {
  scoped_env root("VESKAL_ROOT", nullptr);
  EXPECT_EQ(platx::paths::maker_dir(), fs::path("/opt/morvik"));
}

TEST(Paths, UserSettingsFollowXdgThenHome) {
  // HOME stays set for both halves, so the second half also shows that XDG_CONFIG_HOME wins over
  // it.
  scoped_env home("HOME", "/home/ana");
  {
    scoped_env xdg("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(platx::paths::user_settings("LXTOdj"),
              fs::path("/home/ana/.config/veskal/LXTOdj.plist"));
  }
  scoped_env xdg("XDG_CONFIG_HOME", "/cfg");
  EXPECT_EQ(platx::paths::user_settings("LXTOdj"), fs::path("/cfg/veskal/LXTOdj.plist"));
}

TEST(FileLock, ExclusiveLockBlocksASecondOpen) {
  fs::path p = fs::temp_directory_path() / ("platx_lock_" + std::to_string(::getpid()));
  std::ofstream(p) << "x";
  int a = ::open(p.c_str(), O_RDWR);
  // The file is opened twice on purpose: the two descriptors must be independent for their locks
  // to conflict within one process. A duplicate of the first would share its lock.
  int b = ::open(p.c_str(), O_RDWR);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(platx::lock_descriptor(a, platx::file_lock::exclusive, true), 0);
  // Even a shared lock must be refused while the other descriptor holds the exclusive one.
  EXPECT_EQ(platx::lock_descriptor(b, platx::file_lock::shared, true), EWOULDBLOCK);
  ::close(a);
  // Closing the first descriptor gave up its lock, so the same request now succeeds.
  EXPECT_EQ(platx::lock_descriptor(b, platx::file_lock::shared, true), 0);
  ::close(b);
  fs::remove(p);
}

// Turns variable arguments into the va_list that vsnprintf_l takes, so that the tests can call it
// like printf.
std::string format_in(locale_t loc, const char* fmt, ...) {
  char buf[64];
  va_list ap;
  va_start(ap, fmt);
  platx::vsnprintf_l(buf, sizeof buf, loc, fmt, ap);
  va_end(ap);
  return buf;
}

TEST(LocaleFormat, UsesTheGivenLocaleAndRestoresTheThreadLocale) {
  locale_t sl = ::newlocale(LC_ALL_MASK, "sl_SI.UTF-8", nullptr);
  // The Slovenian locale is optional on a system; without it newlocale gives null and there is no
  // decimal comma to test.
  if (!sl) GTEST_SKIP() << "sl_SI.UTF-8 not generated";
  locale_t c = ::newlocale(LC_ALL_MASK, "C", nullptr);
  EXPECT_EQ(format_in(sl, "%.2f", 1.5), "1,50");
  EXPECT_EQ(format_in(c, "%.2f", 1.5), "1.50");
  // A null argument asks for the thread's locale without changing it. LC_GLOBAL_LOCALE means that
  // no locale is left set for this thread.
  EXPECT_EQ(::uselocale(nullptr), LC_GLOBAL_LOCALE);
  ::freelocale(sl);
  ::freelocale(c);
}

TEST(Log, FileSinkWritesSubsystemCategoryAndLevel) {
  // The sink is chosen once per process, so this is the only test that writes.
  fs::path p = fs::temp_directory_path() / ("platx_log_" + std::to_string(::getpid()));
  std::string spec = "file:" + p.string();
  scoped_env sink("VESKAL_LOG", spec.c_str());
  platx::logger("si.morvik.VexStr", "general").error("VEXSTR_DOG_NAPAKA_ZAGON");
  std::ifstream in(p);
  std::string line;
  std::getline(in, line);
  // A search rather than a full comparison, so text before the subsystem, whatever it is, does not
  // matter.
  EXPECT_NE(line.find("si.morvik.VexStr[general] error: VEXSTR_DOG_NAPAKA_ZAGON"),
            std::string::npos)
      << line;
  fs::remove(p);
}

TEST(Log, UserTextIsPrivateByDefault) {
  EXPECT_EQ(platx::private_text("Moje besedilo"), "<private>");
}

}  // namespace
