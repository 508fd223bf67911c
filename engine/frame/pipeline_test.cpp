/*
 * Runs whole documents through check_texts and tokenize_texts and compares the merged results. A
 * text is cut into jobs, each job receives its own result, and these are joined in document order,
 * so two runs can be compared by equality whichever worker took which job. The number of workers
 * is a global set before a run, so the fixture puts the old value back afterwards. Two tests hold
 * a cancel question or the pool threads back on purpose; a pipeline that waited for them would
 * hang there instead of failing an expectation.
 */
#include "engine/frame/pipeline.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/frame/engine_test_support.hpp"
#include "engine/frame/front.hpp"
#include "engine/frame/worker_pool.hpp"
#include "tools/check/check_tool.hpp"
#include "vantil/sgml.hpp"

namespace {

using engine_test::collection_folder;
using engine_test::failure_of;
using engine_test::started_engine;

// A document cut into texts at empty lines, as the check API cuts it.
struct document {
  std::u16string text;
  std::vector<std::unique_ptr<lxt::check_job>> jobs;

  // text has to be declared before jobs: members are set up in declaration order, and the split
  // reads the member, as the parameter has been moved from by then.
  document(std::u16string t, const lxt::engine_settings& settings)
      : text(std::move(t)), jobs(check_tool::split_document(text, settings)) {}
  std::vector<lxt::check_job*> pointers() {
    std::vector<lxt::check_job*> p;
    for (auto& j : jobs) p.push_back(j.get());
    return p;
  }
  lxt::check_result merged() const {
    lxt::check_result r;
    for (const auto& j : jobs) r.merge(j->result);
    return r;
  }
};

// Repeats three paragraphs in turn, so n must be 3 or more for all of them to occur. The second
// holds a single line break, which does not end a text, and a surrogate pair; the third has
// combining marks from several Unicode blocks.
std::u16string paragraphs(int n) {
  const std::u16string p[] = {
      u"Miza je lepa. Danes je lep dan in to je hi\u0161a.",
      u"\u010caj &amp; kava \U0001F600 stane 3,50 \u20ac, ki je \u00bbdan\u00ab.\r\nMiza.",
      u"To je e\u0301 in A\u030a, ki je 12. 5. 2024 ob 10.30. Tu so s\u1ab0ola, x\u20db, o\u1dc4\u0301 in t\ufe20s.",
  };
  std::u16string text;
  for (int i = 0; i < n; ++i) text += p[i % 3] + u"\r\n\r\n";
  return text;
}

struct PipelineTest : testing::Test {
  engine_test::cw::collection description = engine_test::small_collection();
  // The folder takes the address of description, so description must be declared first. The engine
  // starts from the folder's path, and TearDown drops it while the folder still exists.
  collection_folder folder{&description};
  std::unique_ptr<started_engine> engine;
  std::size_t saved_slots = lxt::slot_count;

  void SetUp() override { engine = std::make_unique<started_engine>(folder.path()); }
  void TearDown() override {
    engine.reset();
    lxt::slot_count = saved_slots;
  }

  // Builds a new checker for each run, so two runs share no checker object, and leaves slot_count
  // at workers for the code that follows the call.
  lxt::check_result check(const std::u16string& text, std::size_t workers) {
    lxt::slot_count = workers;
    lxt::gram_checker g(lxt::loaded_languages.at(0));
    g.chunk_mode = 1;
    document d(text, g.settings);
    auto jobs = d.pointers();
    lxt::check_texts(g, jobs, nullptr);
    return d.merged();
  }
};

TEST_F(PipelineTest, OneWorkerAndEightGiveTheSameResult) {
  const std::u16string text = paragraphs(30);
  const lxt::check_result one = check(text, 1);
  const lxt::check_result eight = check(text, 8);
  // Without these two checks, a pair of empty results would also count as equal.
  EXPECT_GT(one.tokens.size(), 300u);
  EXPECT_GT(one.readings.size(), 0u);
  EXPECT_EQ(one, eight);
}

// Every character that is not white space lies in exactly one token, and tokens never cut a
// surrogate pair or a letter from its combining mark: the offsets map back exactly.
TEST_F(PipelineTest, TokenOffsetsMapBackToTheText) {
  const std::u16string text = paragraphs(6);
  const lxt::check_result r = check(text, 2);
  std::u16string joined, expected;
  std::uint64_t previous_end = 0;
  for (const auto& t : r.tokens) {
    ASSERT_LT(t.start, t.end);
    ASSERT_LE(t.end, text.size());
    ASSERT_GE(t.start, previous_end);
    // A pair cut in two would leave a token starting on its second half, 0xdc00 to 0xdfff. The
    // offsets count UTF-16 units of the whole document, not of one job, so they index text
    // directly.
    EXPECT_FALSE(text[t.start] >= 0xdc00 && text[t.start] < 0xe000) << t.start;
    EXPECT_FALSE(vantil::is_combining_mark(text[t.start])) << t.start;
    EXPECT_FALSE(t.end < text.size() && vantil::is_combining_mark(text[t.end])) << t.end;
    joined += text.substr(t.start, t.end - t.start);
    previous_end = t.end;
  }
  for (char16_t c : text) {
    if (c != u' ' && c != u'\r' && c != u'\n') expected += c;
  }
  EXPECT_EQ(joined, expected);
}

TEST_F(PipelineTest, SentencesAndParagraphsCoverTheTokens) {
  const lxt::check_result r = check(paragraphs(3), 2);
  ASSERT_FALSE(r.paragraphs.empty());
  EXPECT_EQ(r.paragraphs.front().first_sentence, 0u);
  EXPECT_EQ(r.paragraphs.back().end_sentence, r.sentences.size());
  EXPECT_EQ(r.sentences.front().first_token, 0u);
  EXPECT_EQ(r.sentences.back().end_token, r.tokens.size());
  for (const auto& s : r.sentences) {
    EXPECT_EQ(s.flags, lxt::sentence_not_analysed);
    // A sentence may have an empty error range, while an error has to cover at least one token.
    EXPECT_LE(s.first_error, s.end_error);
    EXPECT_LE(s.end_error, r.errors.size());
  }
  for (const auto& e : r.errors) {
    EXPECT_LT(e.first_token, e.end_token);
    EXPECT_LE(e.end_token, r.tokens.size());
  }
}

TEST_F(PipelineTest, ATextThatStartsWithAZeroUnitGivesNothing) {
  lxt::slot_count = 2;
  lxt::gram_checker g(lxt::loaded_languages.at(0));
  // The length is given because the constructor without it would stop at the zero and make an
  // empty string: 1 + 13 = 14 units.
  const std::u16string text(u"\0Miza je lepa.", 14);
  lxt::check_job job;
  job.text = text.c_str();
  job.end = text.size();
  lxt::check_job* jobs[] = {&job};
  lxt::check_texts(g, jobs, nullptr);
  EXPECT_EQ(job.result, lxt::check_result{});
}

TEST_F(PipelineTest, CancellationEndsTheRun) {
  for (int after : {0, 1, 3, 20}) {
    lxt::slot_count = 2;
    lxt::gram_checker g(lxt::loaded_languages.at(0));
    document d(paragraphs(12), g.settings);
    auto jobs = d.pointers();
    engine_test::cancel_after progress(after);
    EXPECT_EQ(failure_of([&] { lxt::check_texts(g, jobs, &progress); }), "operation cancelled") << after;
  }
}

// A cancel question may block (it can write an interim answer to a slow client): while one
// waits, the other workers still get to theirs.
TEST_F(PipelineTest, ACancelQuestionThatBlocksHoldsUpNoOtherWorker) {
  struct blocking_first : vantil::progress<unsigned long> {
    std::mutex m;
    std::condition_variable cv;
    int calls = 0;
    void set_text(std::string_view) override {}
    void set_range(unsigned long, unsigned long) override {}
    void set(unsigned long) override {}
    void show(bool) override {}
    bool cancel() override {
      std::unique_lock lock(m);
      // The wait gives up the mutex, so a second worker can enter, raise calls to 2 and wake the
      // first. If the questions were asked under a lock shared by the workers, that second call
      // would never come.
      if (++calls == 1) cv.wait(lock, [&] { return calls > 1; });  // released by a second question
      cv.notify_all();
      return false;
    }
  } progress;
  lxt::slot_count = 2;
  lxt::gram_checker g(lxt::loaded_languages.at(0));
  document d(paragraphs(30), g.settings);
  auto jobs = d.pointers();
  lxt::check_texts(g, jobs, &progress);
  EXPECT_GT(progress.calls, 1);
  EXPECT_EQ(d.merged(), check(paragraphs(30), 1));
}

// Every pool thread busy elsewhere: the caller checks all texts alone.
TEST_F(PipelineTest, ARunEndsWhileThePoolServesOthers) {
  lxt::worker_pool& pool = lxt::check_worker_pool();
  std::mutex m;
  std::condition_variable cv;
  std::size_t started = 0;
  bool release = false;
  for (std::size_t i = 0; i < pool.size(); ++i)
    pool.post([&] {
      std::unique_lock lock(m);
      ++started;
      cv.notify_all();
      cv.wait(lock, [&] { return release; });
    });
  {
    std::unique_lock lock(m);
    // Each task counts itself and then blocks, so once started equals the pool size, no pool
    // thread is free.
    cv.wait(lock, [&] { return started == pool.size(); });
  }
  // release is still false here, so this run can return only if it does not wait for a pool
  // thread.
  const lxt::check_result alone = check(paragraphs(8), 4);
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  EXPECT_EQ(alone, check(paragraphs(8), 1));
}

TEST_F(PipelineTest, AFailingWorkerReachesTheCaller) {
  lxt::slot_count = 3;
  // The checker is built while the pair is still valid; the byte changed below then affects just
  // the slots built during the run.
  lxt::gram_checker g(lxt::loaded_languages.at(0));
  document d(paragraphs(6), g.settings);
  auto jobs = d.pointers();
  // Slot 0 exists; the workers of slots 1 and 2 cannot build theirs.
  g.language_pair[0] = 0;
  EXPECT_EQ(failure_of([&] { lxt::check_texts(g, jobs, nullptr); }), "unsupported language pair");
  g.language_pair = lxt::slovene_language_pair;
  lxt::check_texts(g, jobs, nullptr);  // the object is still usable
}

TEST_F(PipelineTest, TokenizeOnlyWorkersGiveTheTokens) {
  lxt::slot_count = 2;
  const std::u16string text = paragraphs(4);
  lxt::gram_checker g(lxt::loaded_languages.at(0));
  document tokenized(text, g.settings);
  auto jobs = tokenized.pointers();
  lxt::tokenize_texts(g, jobs, nullptr);
  const lxt::check_result checked = check(text, 2);
  const lxt::check_result only = tokenized.merged();
  ASSERT_EQ(only.tokens.size(), checked.tokens.size());
  for (std::size_t i = 0; i < only.tokens.size(); ++i) {
    EXPECT_EQ(only.tokens[i].start, checked.tokens[i].start);
    EXPECT_EQ(only.tokens[i].end, checked.tokens[i].end);
  }
  EXPECT_TRUE(only.readings.empty());
}

// A provider without a key fails at once; the blocks are checked without its text.
TEST_F(PipelineTest, AFailingAiStepLeavesTheCheckAsItIs) {
  const std::u16string text = paragraphs(3);
  const lxt::check_result without = check(text, 2);
  lxt::gram_checker g(lxt::loaded_languages.at(0));
  // The same chunk_mode as in check(), and slot_count is still 2 from the call above, so the two
  // runs differ in the AI settings alone and can be compared whole.
  g.chunk_mode = 1;
  g.ai_provider = lxt::ai_openai;
  g.consistency_requested = true;
  document d(text, g.settings);
  auto jobs = d.pointers();
  lxt::check_texts(g, jobs, nullptr);
  EXPECT_EQ(d.merged(), without);
}

TEST_F(PipelineTest, ReportsProgressOverTheWholeRequest) {
  struct recording : vantil::progress<unsigned long> {
    // Atomic because several workers may report at the same time.
    std::atomic<unsigned long> end{0}, last{0};
    void set_text(std::string_view) override {}
    void set_range(unsigned long, unsigned long e) override { end = e; }
    void set(unsigned long v) override { last = v; }
    void show(bool) override {}
    bool cancel() override { return false; }
  } progress;
  lxt::slot_count = 2;
  lxt::gram_checker g(lxt::loaded_languages.at(0));
  const std::u16string text = paragraphs(5);
  document d(text, g.settings);
  auto jobs = d.pointers();
  lxt::check_texts(g, jobs, &progress);
  // The range spans all texts together, in UTF-16 units. last keeps whichever report was written
  // last, so it is tested against bounds and not for the full size.
  EXPECT_EQ(progress.end.load(), text.size());
  EXPECT_GT(progress.last.load(), 0u);
  EXPECT_LE(progress.last.load(), text.size());
}

}  // namespace
