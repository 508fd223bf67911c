// Clause boundaries: the segments of the current sentence. No boundary is placed yet, so a
// sentence is one segment; its content says whether there is anything to analyse.
#include <algorithm>

#include "engine/analysis/core/analysis.hpp"
#include "engine/frame/text_data.hpp"

namespace {

using D = PrPodatkiBesedila;

// 0 when the segment has words, 1 when one of them has no readings (for good), 2 when it
// holds only glued punctuation.
int segment_content(const PrPodatkiBesedila& data, int first, int end) {
  const auto type = data.token(D::token_type);
  const auto count = data.token(D::token_reading_count);
  const auto reading = data.token(D::token_first_reading);
  const auto readings = data.readings();
  const auto span_of = [&](int t, bool largest) {
    int span = 0;
    for (int k = 0; k < count[static_cast<std::size_t>(t)]; ++k) {
      const auto i = static_cast<std::size_t>(reading[static_cast<std::size_t>(t)] + k);
      if (i >= readings.size()) break;
      span = largest ? std::max(span, readings[i].span) : readings[i].span;
      if (!largest) break;
    }
    return span;
  };
  int content = analysis::content_nothing;
  for (int t = first; t < end;) {
    const bool glued = type[static_cast<std::size_t>(t)] != 0;
    const bool has_readings = count[static_cast<std::size_t>(t)] > 0;
    if (glued && !(has_readings && span_of(t, false) >= 2)) {
      ++t;
      continue;
    }
    if (!glued && !has_readings) {
      content = analysis::content_word_without_readings;
      ++t;
      continue;
    }
    if (content == analysis::content_nothing) content = analysis::content_words;
    t += std::max(span_of(t, true), 1);
  }
  return content;
}

}  // namespace

void PrAnaliza1::FindClauseBoundaries() {
  segment_count = 0;
  if (sentence_length <= 0 || input == nullptr) return;
  analysis::segment_record& only = segments.front();
  only = analysis::segment_record{};
  only.end = sentence_length;
  only.content = segment_content(*input, sentence_start, sentence_start + sentence_length);
  segment_count = 1;
}
