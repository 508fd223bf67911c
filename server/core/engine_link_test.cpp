/*
 * Checks the settings' copy into the handle, then a real start and stop through engine_startup on
 * a small test collection, watched through the engine's globals.
 */
#include "server/core/engine_link.hpp"

#include <gtest/gtest.h>

#include "engine/pipeline/engine_test_support.hpp"

namespace VexStr {
namespace {

TEST(EngineLink, TheHandleTakesTheProofingSettings) {
  proofing_settings s;
  s.collection_path = "/z/";
  s.dictionary_path = "/d/";
  s.shared_dictionary_path = "/s/";
  s.user_dictionary_path = "/u/";
  s.dictionary_in_memory = true;
  s.additional_dictionary = true;
  s.ai_provider = 4;
  s.ai_model = "m";
  s.ai_key = "k";
  auto h = engine_init_handle(s);
  EXPECT_EQ(h->collection_path, "/z/");
  EXPECT_EQ(h->dictionary_path, "/d/");
  EXPECT_EQ(h->shared_dictionary_path, "/s/");
  EXPECT_EQ(h->user_dictionary_path, "/u/");
  EXPECT_TRUE(h->dictionary_in_memory);
  EXPECT_TRUE(h->additional_dictionary);
  EXPECT_EQ(h->ai_provider, 4);
  EXPECT_EQ(h->ai_model, "m");
  EXPECT_EQ(h->ai_key, "k");
  // 6 is the first value above the accepted range; 5 would still be passed on.
  s.ai_provider = 6;
  EXPECT_EQ(engine_init_handle(s)->ai_provider, 0);
}

TEST(EngineLink, StartUpLoadsTheEngineAndTheStopReleasesIt) {
  const auto description = engine_test::small_collection();
  engine_test::collection_folder folder(&description);
  proofing_settings s;
  s.collection_path = folder.path();
  {
    // The inner scope ends this object, whose destructor runs the stop body, so the checks after
    // the scope see the engine released.
    engine_startup startup(s, lxt_engine());
    // Rethrows a failed load here, so the checks below see only a started engine.
    startup.wait_ready();
    EXPECT_EQ(lxt::init_count, 1u);
    ASSERT_NE(lxt::current_init_handle, nullptr);
    EXPECT_EQ(lxt::current_init_handle->language_index(lxt::slovene_language_pair), 0);
  }
  EXPECT_EQ(lxt::init_count, 0u);
  EXPECT_TRUE(lxt::loaded_languages.empty());
}

}  // namespace
}  // namespace VexStr
