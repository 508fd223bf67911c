/*
 * Checks how one stage's result codes are classified and how a batch of stage calls runs. A host
 * progress object that records its calls sits in the slot of a fake collection. run_stage_batch
 * receives that slot, replaces its content while the callback runs, and has to put the host back
 * after a normal end, a cancellation or an exception. The callbacks reach the progress through the
 * slot, as a stage would, so the recorded calls show what finally arrives at the host.
 */
#include "engine/frame/stage.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct host_progress : vantil::progress<unsigned long> {
  std::vector<std::string> calls;
  bool stop = false;
  void set_text(std::string_view) override {}
  void set_range(unsigned long a, unsigned long b) override {
    calls.push_back("range " + std::to_string(a) + ".." + std::to_string(b));
  }
  void set(unsigned long v) override { calls.push_back("set " + std::to_string(v)); }
  void show(bool) override {}
  bool cancel() override { return stop; }
};

// What a stage sees of its collection: the progress slot.
struct fake_collection {
  vantil::progress<unsigned long>* progress = nullptr;
};

// A code counts as cancelled only when it equals the cancelled code passed with it; otherwise the
// sign decides, so 17 is a success and -1 a failure.
TEST(StageResult, CancelledCodesAreNeverFailures) {
  struct Case {
    PrStageResult result, cancelled;
    stage_outcome outcome;
  } cases[] = {
      {0, stage_result::tokenizer_cancelled, stage_outcome::success},
      {17, stage_result::tagger_cancelled, stage_outcome::success},
      {-1, stage_result::analysis_cancelled, stage_outcome::failed},
      {stage_result::out_of_memory, stage_result::checker_cancelled, stage_outcome::failed},
      {stage_result::tokenizer_cancelled, stage_result::tokenizer_cancelled,
       stage_outcome::cancelled},
      {stage_result::tagger_cancelled, stage_result::tagger_cancelled, stage_outcome::cancelled},
      {stage_result::analysis_cancelled, stage_result::analysis_cancelled,
       stage_outcome::cancelled},
      {stage_result::checker_cancelled, stage_result::checker_cancelled, stage_outcome::cancelled},
      // Another stage's cancelled code is an ordinary positive result.
      {stage_result::tagger_cancelled, stage_result::tokenizer_cancelled, stage_outcome::success},
  };
  for (const auto& c : cases)
    EXPECT_EQ(classify_stage_result(c.result, c.cancelled), c.outcome) << c.result;
  // The classification tells failures by their sign, so this code has to stay negative.
  EXPECT_LT(stage_result::out_of_memory, 0);
}

TEST(StageBatch, StopsAtTheCancelledCodeAndRestoresTheProgress) {
  host_progress host;
  fake_collection collection{&host};
  std::vector<std::size_t> ran;
  const PrStageResult cancelled = stage_result::tagger_cancelled;
  // The third entry must stay unread: the batch ends at index 1.
  const PrStageResult results[] = {0, cancelled, 0};

  const auto r = run_stage_batch(collection.progress, 3, cancelled, [&](std::size_t i) {
    EXPECT_NE(collection.progress, &host) << "a switcher stands in during the batch";
    ran.push_back(i);
    collection.progress->set_range(0, 10);
    collection.progress->set(5);
    return results[i];
  });

  EXPECT_EQ(r, cancelled);
  EXPECT_EQ(ran, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(collection.progress, &host);
  // The host sees one range of 100 units per item, 0..300 for three. Value 5 of the stage's 0..10
  // is half an item: 50 in item 0 and 100 + 50 = 150 in item 1.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"range 0..300", "set 50", "set 150"}));
}

// The batch returns the last result it got: 7 after three positive ones, or the negative one that
// ended it early. An empty batch never calls the stage and gives success.
TEST(StageBatch, StopsAtFailuresAndRunsOnOverPositiveResults) {
  struct Case {
    std::vector<PrStageResult> results;
    PrStageResult expected;
    std::size_t ran;
  } cases[] = {
      {{0, stage_result::out_of_memory, 0}, stage_result::out_of_memory, 2},
      {{-5, 0, 0}, -5, 1},
      {{3, stage_result::tokenizer_cancelled, 7}, 7, 3},  // not this stage's code
      {{}, stage_result::success, 0},
  };
  for (const auto& c : cases) {
    fake_collection collection;  // no progress at all
    std::size_t ran = 0;
    const auto r = run_stage_batch(collection.progress, static_cast<std::int32_t>(c.results.size()),
                                   stage_result::checker_cancelled, [&](std::size_t i) {
                                     ++ran;
                                     return c.results[i];
                                   });
    EXPECT_EQ(r, c.expected);
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(collection.progress, nullptr);
  }
}

TEST(StageBatch, RestoresTheProgressWhenTheStageThrows) {
  host_progress host;
  fake_collection collection{&host};
  EXPECT_THROW(
      run_stage_batch(collection.progress, 2, stage_result::tokenizer_cancelled,
                      [](std::size_t) -> PrStageResult { throw std::runtime_error("boom"); }),
      std::runtime_error);
  EXPECT_EQ(collection.progress, &host);
}

TEST(StageBatch, CancellationReachesTheStageThroughTheSwitcher) {
  host_progress host;
  host.stop = true;
  fake_collection collection{&host};
  const auto r =
      run_stage_batch(collection.progress, 4, stage_result::analysis_cancelled, [&](std::size_t) {
        return collection.progress->cancel() ? stage_result::analysis_cancelled
                                             : stage_result::success;
      });
  EXPECT_EQ(r, stage_result::analysis_cancelled);
}

TEST(StageBatch, MissingArgumentArraysGiveNeutralValues) {
  const int limits[] = {10, 20};
  EXPECT_EQ(batch_arg(limits, 1, -1), 20);
  EXPECT_EQ(batch_arg<int>(nullptr, 1, -1), -1);
  EXPECT_EQ(batch_arg<const char*>(nullptr, 0, nullptr), nullptr);
}

}  // namespace
