#include "server/api/engine_access.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace {

int status_of(const std::function<int()>& step) {
  try {
    VexStr::or_fail("Failed to check grammar: ", step);
  } catch (const VexStr::http::error& e) {
    return e.status();
  }
  return 0;
}

// An engine that ran out of memory has not checked the text: the request fails.
TEST(OrFail, AFailureOfTheEngineIsAnInternalError) {
  EXPECT_EQ(status_of([]() -> int { throw std::bad_alloc(); }), 500);
  EXPECT_EQ(status_of([]() -> int { throw std::runtime_error("failed to parse"); }), 500);
  EXPECT_EQ(status_of([] { return 0; }), 0);
}

}  // namespace
