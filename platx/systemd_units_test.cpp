#include "platx/systemd_units.hpp"

#include <gtest/gtest.h>

namespace {

// Arguments reach the program as given: systemd neither splits nor expands them.
TEST(SystemdUnits, ArgumentsAreQuoted) {
  EXPECT_EQ(platx::units::quote_argument("a b"), "\"a b\"");
  EXPECT_EQ(platx::units::quote_argument("q\"\\"), "\"q\\\"\\\\\"");
  EXPECT_EQ(platx::units::quote_argument("$HOME %i"), "\"$$HOME %%i\"");
}

}  // namespace
