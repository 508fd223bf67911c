/*
 * Fills an output block with a copy of the tagged input, level by level, after one look at the
 * cancel flag of the collection's progress object. The batch form runs the single form once per
 * input through run_stage_batch and keeps the collection's progress pointer the same around every
 * run. The collection may be null, and then nothing can cancel the work. Feature lookups for a
 * node are passed on to TagToPositional, except for groups that name a chart item.
 */
#include "engine/analysis/analysis.hpp"

#include <algorithm>

#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace {

using D = PrPodatkiBesedila;

// Copies the used part of every level and the readings; the pool stays empty.
PrStageResult copy_tagged(const D& in, D& out) {
  // Reset comes first because it is given the input's capacities, which the copies below rely on
  // for room. If it fails, its code is returned before anything is copied.
  if (const PrStageResult r = out.Reset(in.paragraph_capacity(), in.sentence_capacity(), in.token_capacity());
      r != stage_result::success) {
    return r;
  }
  for (auto f : {D::paragraph_first_sentence, D::paragraph_sentence_count, D::paragraph_truncated}) {
    std::copy_n(in.paragraph(f).begin(), in.paragraph_count, out.paragraph(f).begin());
  }
  std::copy_n(in.paragraph_flags().begin(), in.paragraph_count, out.paragraph_flags().begin());
  for (auto f : {D::sentence_first_token, D::sentence_token_count, D::sentence_flag}) {
    std::copy_n(in.sentence(f).begin(), in.sentence_count, out.sentence(f).begin());
  }
  std::copy_n(in.sentence_flags().begin(), in.sentence_count, out.sentence_flags().begin());
  for (auto f : {D::token_start, D::token_length, D::token_type, D::token_kind, D::token_reading_count,
                 D::token_first_reading, D::token_chosen_reading, D::token_chosen_code}) {
    std::copy_n(in.token(f).begin(), in.token_count, out.token(f).begin());
  }
  // Reset is not told a reading capacity, so the count is held to what the output has: 500
  // readings with room for 400 copy 400, and a negative count copies none.
  const int readings = std::clamp(in.reading_count, 0, out.reading_capacity());
  std::copy_n(in.readings().begin(), readings, out.readings().begin());
  out.mode = in.mode;
  out.paragraph_count = in.paragraph_count;
  out.sentence_count = in.sentence_count;
  out.token_count = in.token_count;
  // The clamped number, so the count agrees with what was copied.
  out.reading_count = readings;
  return stage_result::success;
}

}  // namespace

PrAnaliza1::PrAnaliza1(PrZbirka0* c) : collection(c) {}

PrStageResult PrAnaliza1::Analyse(const char*, const PrPodatkiBesedila* input, PrPodatkiBesedila* output,
                                  std::int32_t, std::int32_t, std::int32_t) {
  // Returned before the output is touched, as is the cancelled result below.
  if (input == nullptr || output == nullptr) return -1;
  if (collection != nullptr && collection->progress() != nullptr && collection->progress()->cancel()) {
    return stage_result::analysis_cancelled;
  }
  return copy_tagged(*input, *output);
}

PrStageResult PrAnaliza1::AnalyseBatch(std::int32_t count, const char* const* texts,
                                       const PrPodatkiBesedila* const* inputs, PrPodatkiBesedila* const* outputs,
                                       const std::int32_t* budgets, const std::int32_t* modes1,
                                       const std::int32_t* modes2) {
  // The pointer is read once, set again before each input and once more after the batch, so
  // whatever one input leaves in the collection does not reach the next input or the caller.
  vantil::progress<unsigned long>* progress = collection != nullptr ? collection->progress() : nullptr;
  const PrStageResult r = run_stage_batch(progress, count, stage_result::analysis_cancelled, [&](std::size_t i) {
    if (collection != nullptr) collection->SetProgress(progress);
    return Analyse(batch_arg<const char*>(texts, i, nullptr), batch_arg<const PrPodatkiBesedila*>(inputs, i, nullptr),
                   batch_arg<PrPodatkiBesedila*>(outputs, i, nullptr), batch_arg<std::int32_t>(budgets, i, -1),
                   batch_arg<std::int32_t>(modes1, i, 0), batch_arg<std::int32_t>(modes2, i, 0));
  });
  if (collection != nullptr) collection->SetProgress(progress);
  return r;
}

int PrAnaliza1::GetNodeFeatures(const char* group, char* code, PrZbirka0* c, int written_number, int type,
                                int lexeme_switch) {
  // The second letter is read only after the first matched, so an empty group is not read past its
  // end. code is left unwritten here.
  if (group != nullptr && group[0] == '(' && group[1] == '#') return -1;
  return TagToPositional(group, code, c, this, written_number, type, lexeme_switch);
}
