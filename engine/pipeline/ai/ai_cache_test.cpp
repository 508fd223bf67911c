#include "engine/pipeline/ai/ai_cache.hpp"

#include <string>
#include <chrono>

#include <gtest/gtest.h>

namespace {

// Adds an entry as its requester would and finishes the request at once.
void add_answered(lxt::ai_cache& cache, const std::shared_ptr<lxt::ai_provider>& p,
                  const std::string& text) {
  const auto found = cache.find_or_add(0, p, text);
  ASSERT_TRUE(found.created);
  found.entry->result = "answer of " + text;
  found.entry->lock.unlock();
}

TEST(AiCache, TheRegistryKeepsOneObjectPerTriple) {
  lxt::ai_cache cache;
  const auto a = cache.provider(1, "gpt", "key");
  EXPECT_EQ(cache.provider(1, "gpt", "key"), a);
  EXPECT_NE(cache.provider(1, "gpt", "key2"), a);
  EXPECT_NE(cache.provider(1, "gpt-2", "key"), a);
  EXPECT_NE(cache.provider(2, "gpt", "key"), a);
  EXPECT_EQ(cache.provider_count(), 4u);
}

TEST(AiCache, EntriesAreKeyedByLanguageProviderAndText) {
  lxt::ai_cache cache;
  const auto p = cache.provider(1, "m", "k");
  const auto q = cache.provider(1, "m", "k2");
  add_answered(cache, p, "blok");
  const auto again = cache.find_or_add(0, p, "blok");
  EXPECT_FALSE(again.created);
  EXPECT_EQ(again.entry->result, "answer of blok");
  for (const auto& other : {cache.find_or_add(1, p, "blok"), cache.find_or_add(0, q, "blok")}) {
    EXPECT_TRUE(other.created);
    other.entry->lock.unlock();
  }
  // Text compares up to a NUL, as the engine's counted strings do.
  EXPECT_FALSE(cache.find_or_add(0, p, std::string("blok\0rest", 9)).created);
}

TEST(AiCache, TheLeastRecentlyUsedAnsweredEntryIsEvicted) {
  // Every use is a second after the one before.
  auto time = std::chrono::steady_clock::time_point{};
  lxt::ai_cache cache(3, [&time] { return time += std::chrono::seconds(1); });
  const auto p = cache.provider(1, "m", "k");
  for (const char* text : {"a", "b", "c"}) add_answered(cache, p, text);
  // A lookup makes "a" the most recently used, so "b" is the oldest.
  EXPECT_FALSE(cache.find_or_add(0, p, "a").created);
  add_answered(cache, p, "d");
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_TRUE(cache.contains(0, p, "a"));
  EXPECT_FALSE(cache.contains(0, p, "b"));
  EXPECT_TRUE(cache.contains(0, p, "c"));
  EXPECT_TRUE(cache.contains(0, p, "d"));
}

TEST(AiCache, EntriesInFlightAreNeverEvicted) {
  lxt::ai_cache cache(2);
  const auto p = cache.provider(1, "m", "k");
  const auto first = cache.find_or_add(0, p, "a");
  const auto second = cache.find_or_add(0, p, "b");
  const auto third = cache.find_or_add(0, p, "c");
  EXPECT_EQ(cache.size(), 3u);
  // An evicted entry lives on for the thread that holds it.
  first.entry->lock.unlock();
  add_answered(cache, p, "d");
  EXPECT_FALSE(cache.contains(0, p, "a"));
  EXPECT_EQ(first.entry->text, "a");
  EXPECT_EQ(cache.size(), 3u);
  second.entry->lock.unlock();
  third.entry->lock.unlock();
}

}  // namespace
