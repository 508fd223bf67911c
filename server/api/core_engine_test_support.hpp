#pragma once
// Test support: the engine started on the compiled Slovenian core data of this build, for the
// endpoint tests that answer real Slovenian words. Tests only.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/pipeline/engine_test_support.hpp"

namespace VexStr::api_testing {

// The folder of this build's core data, with "/" at the end; empty when the build has none.
inline std::string core_data_folder() {
#ifdef VESKAL_DATA_CORE_DIR
  const std::string folder = VESKAL_DATA_CORE_DIR "/";
  if (std::filesystem::exists(folder + "PRSLSL.MPZ")) return folder;
#endif
  return {};
}

// A suite's engine on the core data: started before the suite's first test, released after its
// last; each test is skipped when the build made no core data.
class core_engine_suite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (const std::string folder = core_data_folder(); !folder.empty())
      engine_ = std::make_unique<engine_test::started_engine>(folder);
  }
  static void TearDownTestSuite() { engine_.reset(); }
  void SetUp() override {
    if (!engine_) GTEST_SKIP() << "no compiled core data in this build";
  }

 private:
  static inline std::unique_ptr<engine_test::started_engine> engine_;
};

}  // namespace VexStr::api_testing
