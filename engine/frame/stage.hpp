#pragma once
// The pattern every engine stage follows. Each stage comes in three levels: an abstract
// class (PrRezalnik, PrOznacevalnik, PrAnaliza, PrPravopisnik, PrUsklajevalnik), a
// language-independent class (suffix 1 or 0) and the Slovenian class (suffix SL), which is
// the one the front builds. A stage object holds its collection pointer and a `status`
// (0 ready, 99 while its set-up is incomplete); its first virtual operations are the
// destructor, the stage operation on one block, the batch driver and the status.
//
// Stages report progress and poll for cancellation through the progress pointer of their
// collection and return their own cancelled code when asked to stop.
#include <cstddef>
#include <cstdint>

#include "vantil/progress.hpp"

// Base of every stage class and every per-block text container. It has no operations of
// its own; the destructor is virtual because the front deletes stages through it.
class RSgml {
 public:
  virtual ~RSgml() = 0;

 protected:
  RSgml() = default;
  RSgml(const RSgml&) = default;
  RSgml(RSgml&&) = default;
  RSgml& operator=(const RSgml&) = default;
  RSgml& operator=(RSgml&&) = default;
};

inline RSgml::~RSgml() = default;

// Result of a stage operation: 0 or positive is success, negative is failure. The
// cancelled codes are positive, so a caller compares with its stage's cancelled code
// before it tests the sign.
using PrStageResult = std::int32_t;

namespace stage_result {
inline constexpr PrStageResult success = 0;
inline constexpr PrStageResult out_of_memory = static_cast<PrStageResult>(0x80a00001u);
inline constexpr PrStageResult tokenizer_cancelled = 0xc00001;
inline constexpr PrStageResult tagger_cancelled = 0xb00001;
inline constexpr PrStageResult analysis_cancelled = 0xe00001;
// Orthography and consistency checkers.
inline constexpr PrStageResult checker_cancelled = 0x1800001;
}  // namespace stage_result

// Status of a stage object.
inline constexpr std::int32_t stage_ready = 0;
inline constexpr std::int32_t stage_setting_up = 99;

enum class stage_outcome { success, cancelled, failed };

// Reads a result of a stage whose cancelled code is `cancelled`.
constexpr stage_outcome classify_stage_result(PrStageResult result, PrStageResult cancelled) {
  if (result == cancelled) return stage_outcome::cancelled;
  return result < 0 ? stage_outcome::failed : stage_outcome::success;
}

// Element i of an optional argument array of a batch driver; a missing array gives the
// neutral value (-1 for limits, 0 or null otherwise).
template <class T>
constexpr T batch_arg(const T* array, std::size_t i, T neutral) {
  return array ? array[i] : neutral;
}

// The batch driver shared by the stages: runs `stage(i)` for i = 0..count-1 with a progress
// switcher in `progress` (the collection's progress slot), so that the host sees the range
// 0..count*100 and input i reports into i*100..i*100+100. Stops after the first result
// that is negative or equals `cancelled` and returns the last result (0 for no input).
// The previous progress pointer is back in place on every way out.
template <class StageOperation>
PrStageResult run_stage_batch(vantil::progress<unsigned long>*& progress, std::int32_t count,
                              PrStageResult cancelled, StageOperation&& stage) {
  const unsigned long n = count > 0 ? static_cast<unsigned long>(count) : 0;
  vantil::progress_switcher<unsigned long> switcher(progress, n * 100);
  PrStageResult result = stage_result::success;
  for (unsigned long i = 0; i < n; ++i) {
    switcher.begin_item(i);
    result = stage(static_cast<std::size_t>(i));
    if (result < 0 || result == cancelled) break;
  }
  return result;
}
