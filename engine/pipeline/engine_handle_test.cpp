/*
 * Checks how engine handles and exclusive access shut each other out: the count of held handles
 * follows copies, moves and resets, and an exclusive gets through once that count is zero, on
 * whatever thread the last handle goes. The two tests with a waiting thread share one order of
 * steps: hold a handle, let the thread ask, spin until it shows as waiting, then drop the handle.
 * In the last test a front object does the holding.
 */
#include "engine/frame/engine_handle.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "engine/pipeline/engine_test_support.hpp"
#include "engine/pipeline/slot_stages.hpp"

namespace {

// Returns once a start-up or release is waiting for the handles to go.
void wait_until_an_exclusive_waits() {
  while (lxt::engine_exclusives_waiting() == 0) std::this_thread::yield();
}

TEST(EngineHandle, CopiesCountAndMovesDoNot) {
  const std::size_t before = lxt::engine_handles_held();
  {
    lxt::engine_handle empty;
    EXPECT_FALSE(empty.held());
    lxt::engine_handle a = lxt::engine_handle::acquire();
    lxt::engine_handle b = a;
    EXPECT_EQ(lxt::engine_handles_held(), before + 2);
    lxt::engine_handle c = std::move(a);
    EXPECT_FALSE(a.held());
    EXPECT_TRUE(c.held());
    EXPECT_EQ(lxt::engine_handles_held(), before + 2);
    // Assigning an empty handle gives back what b held, so the count falls from two to one while c
    // still holds.
    b = empty;
    EXPECT_EQ(lxt::engine_handles_held(), before + 1);
    c.reset();
    // The second reset finds nothing held and must not count down again.
    c.reset();
    EXPECT_EQ(lxt::engine_handles_held(), before);
    c = lxt::engine_handle::acquire();
  }
  EXPECT_EQ(lxt::engine_handles_held(), before);
}

TEST(EngineHandle, AnExclusiveWaitsForTheLastHandleWhereverItIsDropped) {
  lxt::engine_handle held = lxt::engine_handle::acquire();
  std::atomic<bool> ran{false};
  std::thread exclusive([&] {
    lxt::engine_exclusive e;
    ran = true;
  });
  // Without this wait, ran could be false just because the thread had not started yet.
  wait_until_an_exclusive_waits();
  EXPECT_FALSE(ran);
  std::thread([h = std::move(held)]() mutable { h.reset(); }).join();
  exclusive.join();
  EXPECT_TRUE(ran);
  EXPECT_EQ(lxt::engine_handles_held(), 0u);
}

TEST(EngineHandle, WhatBetweenWaitsThrowsEndsTheWait) {
  lxt::engine_handle held = lxt::engine_handle::acquire();
  // The callable runs while the constructor waits for held; its exception must also take the
  // waiter off the count.
  EXPECT_THROW(lxt::engine_exclusive([] { throw std::runtime_error("stop"); }), std::runtime_error);
  EXPECT_EQ(lxt::engine_exclusives_waiting(), 0u);
  held.reset();
  lxt::engine_exclusive now;  // nothing is left holding the engine
}

// A front object that outlives the request that made it keeps the engine until it is
// destroyed, on whatever thread that happens.
TEST(EngineHandle, ReleaseWaitsForAFrontObjectDroppedOnAnotherThread) {
  const auto description = engine_test::small_collection();
  engine_test::collection_folder folder(&description);
  std::optional<engine_test::started_engine> engine(std::in_place, folder.path());
  auto object = std::make_unique<lxt::tagger>(lxt::loaded_languages.at(0));
  std::thread release([&] { engine.reset(); });
  wait_until_an_exclusive_waits();
  // The release is still waiting here, so the engine counts as initialized for the object that
  // holds it.
  EXPECT_NO_THROW(lxt::check_initialized());
  std::thread([o = std::move(object)]() mutable { o.reset(); }).join();
  release.join();
  EXPECT_EQ(lxt::init_count, 0u);
}

}  // namespace
