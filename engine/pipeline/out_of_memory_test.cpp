// Running out of memory in a stage reaches the caller as std::bad_alloc, never as a clean text.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "engine/orthography/checker/checker.hpp"
#include "engine/pipeline/engine_test_support.hpp"
#include "engine/pipeline/slot_stages.hpp"
#include "engine/pipeline/pipeline.hpp"

// Allocation failures on demand: while armed, every allocation of at least that many bytes
// fails. The allocations go to malloc, so the sanitizers still see every one.
namespace {
std::atomic<std::size_t> failing_size{std::numeric_limits<std::size_t>::max()};

void* allocate(std::size_t size) {
  if (size >= failing_size.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

class allocation_failures {
 public:
  explicit allocation_failures(std::size_t from_bytes) { failing_size = from_bytes; }
  ~allocation_failures() { failing_size = std::numeric_limits<std::size_t>::max(); }
  allocation_failures(const allocation_failures&) = delete;
  allocation_failures& operator=(const allocation_failures&) = delete;
};
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

struct OutOfMemory : testing::Test {
  engine_test::cw::collection description = engine_test::small_collection();
  engine_test::collection_folder folder{&description};
  std::unique_ptr<engine_test::started_engine> engine;
  std::size_t saved_slots = lxt::slot_count;
  std::u16string text = u"Miza je lepa. Danes je lep dan.";

  void SetUp() override {
    engine = std::make_unique<engine_test::started_engine>(folder.path());
    lxt::slot_count = 1;
  }
  void TearDown() override {
    engine.reset();
    lxt::slot_count = saved_slots;
  }
  lxt::check_job job() const {
    lxt::check_job j;
    j.text = text.c_str();
    j.end = text.size();
    return j;
  }
};

// The checker's per-reading states are its largest allocation; when they cannot be had, the
// block is not reported as checked.
TEST_F(OutOfMemory, TheCheckerReportsAFailedAllocation) {
  lxt::gram_checker g(lxt::loaded_languages.at(0));
  g.create_slot(0);
  const lxt::check_job j = job();
  lxt::check_block(g, j, 0, text.size(), -1, 0);
  lxt::block_data& d = *g.blocks[0];
  const char* block_text = d.text.c_str();
  ASSERT_EQ(g.checkers[0]->Check(block_text, &d.analysed, &d.errors, &d.tagged, nullptr, nullptr,
                                 nullptr),
            stage_result::success);

  // As many readings as would need far more than the failing size.
  const int readings = d.analysed.reading_count;
  d.analysed.reading_count = 1 << 22;
  PrStageResult result = stage_result::success;
  {
    allocation_failures failures(1 << 20);
    result = g.checkers[0]->Check(block_text, &d.analysed, &d.errors, &d.tagged, nullptr, nullptr,
                                  nullptr);
  }
  d.analysed.reading_count = readings;
  EXPECT_EQ(result, stage_result::out_of_memory);
}

// A checker stage that has run out of memory.
class starved_checker : public PrPravopisnikSL {
 public:
  using PrPravopisnikSL::PrPravopisnikSL;
  PrStageResult Check(const char*, PrPodatkiBesedila*, PrNapakeBesedila*, PrPodatkiBesedila*,
                      const char*, PrRezalnik*, PrOznacevalnik*) override {
    return stage_result::out_of_memory;
  }
};

TEST_F(OutOfMemory, TheCheckOfATextRaisesIt) {
  lxt::gram_checker g(lxt::loaded_languages.at(0));
  g.create_slot(0);
  g.checkers[0] = std::make_unique<starved_checker>(g.collection(0));
  g.checkers[0]->status = stage_ready;
  lxt::check_job j = job();
  lxt::check_job* jobs[] = {&j};
  EXPECT_THROW(lxt::check_texts(g, jobs, nullptr), std::bad_alloc);
}

}  // namespace
