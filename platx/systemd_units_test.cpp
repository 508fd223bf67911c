#include "platx/systemd_units.hpp"

#include <gtest/gtest.h>

#include "platx/test_support.hpp"

namespace {

// Arguments reach the program as given: systemd neither splits nor expands them.
TEST(SystemdUnits, ArgumentsAreQuoted) {
  EXPECT_EQ(platx::units::quote_argument("a b"), "\"a b\"");
  EXPECT_EQ(platx::units::quote_argument("q\"\\"), "\"q\\\"\\\\\"");
  EXPECT_EQ(platx::units::quote_argument("$HOME %i"), "\"$$HOME %%i\"");
}

TEST(SystemdUnits, SpellSocketStartsTheServiceOnDemand) {
  const std::string socket = platx::units::spell_socket_unit();
  for (const char* line : {"ListenStream=%t/veskal/spell.sock\n", "FileDescriptorName=spell\n", "SocketMode=0600\n"})
    EXPECT_NE(socket.find(line), std::string::npos) << line;
  EXPECT_NE(platx::units::spell_service_unit("/opt/morvik/veskal/Vex OSX").find("ExecStart=\"/opt/morvik/veskal/Vex OSX\"\n"),
            std::string::npos);

  platx::test::scratch_dir dir("spell_units");
  ASSERT_TRUE(platx::units::write_spell_units(dir.path() / "user", "/usr/bin/VexOSX"));
  EXPECT_EQ(platx::test::read_text(dir.path() / "user/VexOSX.socket"), socket);
  EXPECT_EQ(platx::test::read_text(dir.path() / "user/VexOSX.service"), platx::units::spell_service_unit("/usr/bin/VexOSX"));
}

}  // namespace
