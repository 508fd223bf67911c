#include "engine/pipeline/pipeline.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/pipeline/engine_test_support.hpp"
#include "engine/pipeline/slot_stages.hpp"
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

std::u16string paragraphs(int n) {
  const std::u16string p[] = {
      u"Miza je lepa. Danes je lep dan in to je hi\u0161a.",
      u"\u010caj &amp; kava \U0001F600 stane 3,50 \u20ac, ki je \u00bbdan\u00ab.\r\nMiza.",
      u"To je e\u0301 in A\u030a, ki je 12. 5. 2024 ob 10.30. Tu so s\u1ab0ola, x\u20db, "
      u"o\u1dc4\u0301 in t\ufe20s.",
  };
  std::u16string text;
  for (int i = 0; i < n; ++i) text += p[i % 3] + u"\r\n\r\n";
  return text;
}

struct PipelineTest : testing::Test {
  engine_test::cw::collection description = engine_test::small_collection();
  collection_folder folder{&description};
  std::unique_ptr<started_engine> engine;
  std::size_t saved_slots = lxt::slot_count;

  void SetUp() override { engine = std::make_unique<started_engine>(folder.path()); }
  void TearDown() override {
    engine.reset();
    lxt::slot_count = saved_slots;
  }

  lxt::check_result check(const std::u16string& text, std::size_t workers) {
    lxt::slot_count = workers;
    lxt::gram_checker g(lxt::loaded_languages.at(0));
    return check_again(g, text);
  }

  // A check through an object that is kept between checks, as the server keeps pooled ones.
  static lxt::check_result check_again(lxt::gram_checker& g, const std::u16string& text) {
    g.start_document();
    g.chunk_mode = 1;
    document d(text, g.settings);
    auto jobs = d.pointers();
    lxt::check_texts(g, jobs, nullptr);
    g.trim_and_shrink_slots();
    return d.merged();
  }
};

// Holds every thread of the check pool until let go, one at a time or all.
class busy_pool {
 public:
  busy_pool() : pool_(lxt::check_worker_pool()) {
    for (std::size_t i = 0; i < pool_.size(); ++i)
      pool_.post([this] {
        std::unique_lock lock(m_);
        ++holding_;
        cv_.notify_all();
        cv_.wait(lock, [&] { return let_go_ > 0; });
        --let_go_;
        --holding_;
        cv_.notify_all();
      });
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return holding_ == pool_.size(); });
  }
  // Lets every thread still held go and waits until they have left this object.
  ~busy_pool() {
    std::unique_lock lock(m_);
    let_go_ = holding_;
    cv_.notify_all();
    cv_.wait(lock, [&] { return holding_ == 0; });
  }
  // Lets one thread go and waits until it has run every task posted before this call.
  void let_one_go_through_the_queue() {
    bool reached = false;
    pool_.post([&] {
      std::lock_guard lock(m_);
      reached = true;
      cv_.notify_all();
    });
    std::unique_lock lock(m_);
    ++let_go_;
    cv_.notify_all();
    cv_.wait(lock, [&] { return reached; });
  }

 private:
  lxt::worker_pool& pool_;
  std::mutex m_;
  std::condition_variable cv_;
  std::size_t holding_ = 0;
  std::size_t let_go_ = 0;
};

TEST_F(PipelineTest, OneWorkerAndEightGiveTheSameResult) {
  const std::u16string text = paragraphs(30);
  const lxt::check_result one = check(text, 1);
  const lxt::check_result eight = check(text, 8);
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
    EXPECT_EQ(failure_of([&] { lxt::check_texts(g, jobs, &progress); }), "operation cancelled")
        << after;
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
  lxt::check_result alone;
  {
    busy_pool busy;
    alone = check(paragraphs(8), 4);
  }
  EXPECT_EQ(alone, check(paragraphs(8), 1));
}

// A worker that starts after the caller has taken every text builds no slot.
TEST_F(PipelineTest, AWorkerThatFindsNoTextBuildsNoSlot) {
  lxt::slot_count = 2;
  lxt::gram_checker g(lxt::loaded_languages.at(0));
  g.chunk_mode = 1;
  document d(paragraphs(2), g.settings);
  ASSERT_EQ(d.jobs.size(), 2u);
  auto jobs = d.pointers();
  busy_pool busy;
  // The caller asks before taking each text; once both texts are checked, slot 1's worker
  // gets a pool thread and runs while the run is still open.
  struct last_question : vantil::progress<unsigned long> {
    document& d;
    busy_pool& busy;
    bool done = false;
    last_question(document& doc, busy_pool& b) : d(doc), busy(b) {}
    void set_text(std::string_view) override {}
    void set_range(unsigned long, unsigned long) override {}
    void set(unsigned long) override {}
    void show(bool) override {}
    bool cancel() override {
      if (done) return false;
      for (const auto& j : d.jobs)
        if (j->result.tokens.empty()) return false;
      done = true;
      busy.let_one_go_through_the_queue();
      return false;
    }
  } progress(d, busy);
  lxt::check_texts(g, jobs, &progress);
  ASSERT_TRUE(progress.done);
  EXPECT_FALSE(g.collections[1] || g.checkers[1]);
  EXPECT_EQ(d.merged(), check(paragraphs(2), 1));
}

// A pooled object keeps its slots, and each check through it gives what a new object gives,
// whatever the checks before did with those slots: other text, the consistency checker on, or
// a cancel halfway through.
TEST_F(PipelineTest, AKeptSlotCarriesNothingIntoTheNextCheck) {
  const std::u16string before =
      paragraphs(12) + u"Danes je hi\u0161a lepa miza. Miza in hi\u0161a, ki je lepa.\r\n";
  const std::u16string after =
      u"Lepa miza je danes in to je lep dan.\r\n\r\nHi\u0161a je lepa. To je miza.\r\n\r\n" +
      paragraphs(4);
  struct case_t {
    bool consistency;
    int cancel_after;  // -1: never
  };
  for (const case_t c : {case_t{false, -1}, case_t{true, -1}, case_t{false, 2}, case_t{true, 5}}) {
    SCOPED_TRACE(testing::Message() << c.consistency << " " << c.cancel_after);
    const lxt::check_result fresh = check(after, 2);
    lxt::gram_checker g(lxt::loaded_languages.at(0));
    g.chunk_mode = 1;
    g.consistency_requested = c.consistency;
    document d(before, g.settings);
    // Both slots check all of the first text, whichever worker would have taken what.
    for (std::size_t slot : {0, 1}) {
      g.create_slot(slot);
      for (const auto& job : d.jobs) lxt::check_block(g, *job, job->start, job->end, -1, slot);
    }
    auto jobs = d.pointers();
    engine_test::cancel_after progress(c.cancel_after < 0 ? 1 << 30 : c.cancel_after);
    if (c.cancel_after >= 0)
      EXPECT_EQ(failure_of([&] { lxt::check_texts(g, jobs, &progress); }), "operation cancelled");
    else
      lxt::check_texts(g, jobs, &progress);
    g.trim_and_shrink_slots();
    ASSERT_TRUE(g.collections[1]);
    lxt::block_data* kept = g.blocks[1].get();
    // What the analyses remember of a document (on this small collection only what is put
    // there by hand) is forgotten before the next one.
    auto remembered = [&](std::size_t slot) {
      return g.analyses[slot]->memories[0].count() + g.analyses[slot]->memories[1].count();
    };
    for (std::size_t slot : {0, 1}) {
      int kind = 1;
      g.analyses[slot]->memories[1].Add(kind, "(-SAMo:[1])");
      g.analyses[slot]->memories[1].Commit();
    }
    ASSERT_GT(remembered(1), 0);
    g.start_document();
    EXPECT_EQ(remembered(0), 0);
    EXPECT_EQ(remembered(1), 0);

    g.consistency_requested = false;
    EXPECT_EQ(check_again(g, after), fresh);
    EXPECT_EQ(g.blocks[1].get(), kept);
    EXPECT_EQ(check_again(g, after), fresh);
  }
}

TEST_F(PipelineTest, AFailingWorkerReachesTheCaller) {
  lxt::slot_count = 3;
  lxt::gram_checker g(lxt::loaded_languages.at(0));
  document d(paragraphs(6), g.settings);
  auto jobs = d.pointers();
  // Slot 0 exists; the workers of slots 1 and 2 cannot build theirs.
  g.language_pair[0] = 0;
  // The pool workers run before the caller takes its first text, so they get texts to fail on
  // however fast the caller is.
  busy_pool busy;
  struct pool_first : vantil::progress<unsigned long> {
    busy_pool& busy;
    bool asked = false;
    explicit pool_first(busy_pool& b) : busy(b) {}
    void set_text(std::string_view) override {}
    void set_range(unsigned long, unsigned long) override {}
    void set(unsigned long) override {}
    void show(bool) override {}
    bool cancel() override {
      if (!asked) busy.let_one_go_through_the_queue();
      asked = true;
      return false;
    }
  } progress(busy);
  EXPECT_EQ(failure_of([&] { lxt::check_texts(g, jobs, &progress); }), "unsupported language pair");
  EXPECT_TRUE(progress.asked);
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
  EXPECT_EQ(progress.end.load(), text.size());
  EXPECT_GT(progress.last.load(), 0u);
  EXPECT_LE(progress.last.load(), text.size());
}

}  // namespace
