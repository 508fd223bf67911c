// The block check: sentences, segments and the fixed order of the passes on a segment.
#include <algorithm>
#include <cstring>
#include <new>

#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/frame/error_list.hpp"
#include "engine/frame/index.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/collection/msd_view.hpp"
#include "engine/orthography/checker/ai_comparison.hpp"
#include "engine/orthography/checker/checker.hpp"

namespace {

using D = PrPodatkiBesedila;

// A segment counts as fully parsed when its analysis string begins with "*". Offset 0 stands for
// no analysis, so it is ruled out before the string is read.
bool full_parse(const D& d, int segment) {
  const int offset = d.sentence(D::sentence_analysis)[at(segment)];
  return offset != 0 && d.String(offset)[0] == '*';
}

bool symbol_token(const D& d, int token) { return d.token(D::token_type)[at(token)] != 0; }

}  // namespace

// Sentence-wide state (the segment range, foreignSentence, listSegmentMarks) is set before the
// first segment of a sentence is checked, because CheckSentence hands this object to the rule
// families. An early return from the loop leaves the ranges of the segments finished so far in the
// error list.
PrStageResult PrPravopisnik1::Check(const char* text, PrPodatkiBesedila* analysed,
                                    PrNapakeBesedila* errors, PrPodatkiBesedila* tagged,
                                    const char* ai_text, PrRezalnik* tokenizer,
                                    PrOznacevalnik* tagger) {
  if (analysed == nullptr || errors == nullptr) return -1;
  vantil::progress<unsigned long>* progress =
      collection != nullptr ? collection->progress() : nullptr;
  const int segments = analysed->sentence_count;
  if (progress != nullptr) {
    // This test comes before Reset, so a block cancelled here leaves the error list as it was.
    if (progress->cancel()) return stage_result::checker_cancelled;
    progress->set_range(0, static_cast<unsigned long>(std::max(segments, 0)));
    progress->set(0);
  }
  if (const PrStageResult r =
          errors->Reset(collection != nullptr ? collection->language() : 0, segments + 2);
      r != stage_result::success) {
    return r;
  }
  try {
    // The assignment also wipes the states left by the previous block. If memory runs out, the
    // vector and its count are emptied together.
    readingStates.assign(at(std::max(analysed->reading_count, 0) + 1), 0);
  } catch (const std::bad_alloc&) {
    readingStates.clear();
    readingStateCount = 0;
    return stage_result::out_of_memory;
  }
  readingStateCount = analysed->reading_count;

  const CheckBlock block{text, analysed, errors, tagged};
  // Built once per block, ahead of the loop, since the AI text is tagged here; ReportSentence then
  // draws on it sentence by sentence.
  const AiComparison ai(*this, block, ai_text, tokenizer, tagger);
  if (progress != nullptr && ai_text != nullptr) {
    // Tagging the AI text moved the progress range.
    progress->set_range(0, static_cast<unsigned long>(std::max(segments, 0)));
    progress->set(0);
  }
  const D& a = *analysed;
  const auto first_segment = a.paragraph(D::paragraph_first_sentence);
  const auto segment_count = a.paragraph(D::paragraph_sentence_count);
  const auto marks = a.paragraph(D::paragraph_analysis);
  const auto seg_first = a.sentence(D::sentence_first_token);
  const auto seg_count = a.sentence(D::sentence_token_count);
  for (int s = 0; s < a.paragraph_count; ++s) {
    sentenceIndex = s;
    // Stored ranges are cut to the segments that exist: with 10 segments, a first segment of 8 and
    // a count of 5, the count becomes 2. The first index has to be clamped before the count, whose
    // upper limit depends on it.
    sentenceFirstSegment = std::clamp(first_segment[at(s)], 0, segments);
    sentenceSegmentCount = std::clamp(segment_count[at(s)], 0, segments - sentenceFirstSegment);
    const int end_segment = sentenceFirstSegment + sentenceSegmentCount;
    const int sentence_first_token =
        sentenceSegmentCount > 0 ? seg_first[at(sentenceFirstSegment)] : 0;
    // Measured from the start of the first segment to the end of the last: segments at token 10
    // with 4 tokens and at 14 with 3 give 14 + 3 - 10 = 7.
    const int sentence_tokens =
        sentenceSegmentCount > 0
            ? seg_first[at(end_segment - 1)] + seg_count[at(end_segment - 1)] - sentence_first_token
            : 0;
    tokenCount = sentence_tokens;
    // Needs sentenceFirstSegment and sentenceSegmentCount of this sentence, so it must follow
    // their assignment.
    foreignSentence = ForeignSentence(a, s);
    listSegmentMarks.fill(0);

    for (int g = sentenceFirstSegment; g < end_segment; ++g) {
      if (progress != nullptr) {
        if (progress->cancel()) return stage_result::checker_cancelled;
        progress->set(static_cast<unsigned long>(g));
      }
      const int errors_before = errors->error_count();
      if (const int r = CheckSentence(text, analysed, errors, g, tagged); r != 0) return r;
      // Marks only segments after g, so it has to run before the loop reaches them: CheckSentence
      // reads a segment's mark when it sets up the passes.
      MarkListSegments(a, g);

      // The sentence has no analysis of its own although each of its segments is fully parsed or
      // is a single symbol token: one finding then covers the whole sentence. The test runs at the
      // first segment, so the finding is counted in that segment's range.
      if (g == sentenceFirstSegment && marks[at(s)] == 0) {
        bool all_parsed = true;
        for (int h = sentenceFirstSegment; h < end_segment && all_parsed; ++h) {
          all_parsed =
              full_parse(a, h) || (seg_count[at(h)] == 1 && symbol_token(a, seg_first[at(h)]));
        }
        if (all_parsed) {
          // CheckSentence has left the segment's length in tokenCount; the finding spans the
          // sentence, so the sentence's length is put back.
          tokenCount = sentence_tokens;
          Record(block, {ErrorKind::morda_je_v_povedi_kaj_narobe, 1, sentence_first_token,
                         sentence_tokens, ErrorChangeType::none, nullptr});
        }
      }
      // Runs before the last segment's range is closed below, so findings added here belong to
      // that range.
      if (g == end_segment - 1) {
        ai.ReportSentence(*this, block, sentence_first_token,
                          sentence_first_token + sentence_tokens);
      }

      const int n = errors->sentence_count;
      if (n < errors->sentence_capacity()) {
        // With 5 findings before the segment and 8 after it, the range is start 5, count 3. A
        // segment without findings still gets a range, with count 0.
        errors->sentence_first_error()[at(n)] = errors_before;
        errors->sentence_error_count()[at(n)] = errors->error_count() - errors_before;
        ++errors->sentence_count;
      }
    }
  }
  return stage_result::success;
}

// An analysis string that begins with "?" decides at once. Otherwise the tokens vote: symbol
// tokens and tokens whose first reading is switched off abstain, and a token without readings
// counts towards foreign.
int PrPravopisnik1::ForeignSentence(const PrPodatkiBesedila& a, int s) const {
  const int mark = a.paragraph(D::paragraph_analysis)[at(s)];
  if (mark != 0 && a.String(mark)[0] == '?') return 1;
  if (sentenceSegmentCount <= 0) return 0;
  const int first = a.sentence(D::sentence_first_token)[at(sentenceFirstSegment)];
  const int last = sentenceFirstSegment + sentenceSegmentCount - 1;
  const int end = std::min(
      a.sentence(D::sentence_first_token)[at(last)] + a.sentence(D::sentence_token_count)[at(last)],
      a.token_count);
  int counted = 0, other = 0;
  for (int t = std::max(first, 0); t < end; ++t) {
    if (symbol_token(a, t)) continue;
    if (a.token(D::token_reading_count)[at(t)] <= 0) {
      ++counted;
      continue;
    }
    // Only the token's first reading is judged; later ones have no influence on the vote.
    const PrReading& r = a.readings()[at(a.token(D::token_first_reading)[at(t)])];
    if (r.switched_off()) continue;
    const MsdView msd = MsdOf(r);
    const char marker = msd.class_letter();
    const bool function_word = msd.is(PartOfSpeech::preposition, '-') ||
                               msd.is(PartOfSpeech::article) ||
                               msd.is(PartOfSpeech::abbreviation, 'x');
    if (marker == 'y' || marker == 'Y' || marker == 'x' || function_word) {
      ++counted;
    } else {
      ++other;
    }
  }
  // Foreign needs more than twice as many votes as the rest, or at least 4 and a plain majority: 3
  // to 1 and 4 to 3 pass, 2 to 1 and 3 to 2 do not. Without votes the result is 0.
  return counted > 2 * other || (counted >= 4 && counted > other) ? 1 : 0;
}

// Segment g must be fully parsed and not be marked itself, so a continuation never marks further
// segments. Marks are indexed by block-wide segment number, which confines them to the first 100
// segments of the block.
void PrPravopisnik1::MarkListSegments(const PrPodatkiBesedila& a, int g) {
  if (!full_parse(a, g) || (g < list_mark_segments && listSegmentMarks[at(g)] != 0)) return;
  // The last slot is 99, so from g = 99 on there is no later segment to mark.
  if (g > list_mark_segments - 2) return;
  std::vector<int> references(reference_capacity);
  const char* analysis = a.String(a.sentence(D::sentence_analysis)[at(g)]);
  const int n =
      ParseTagNumbers(analysis + 1, references.data(), reference_capacity, 0, "PLO:(-STA");
  if (n <= 0) return;
  // The count is capped at the room of the buffer before the span is made, so the search cannot
  // run past it.
  const auto listed = std::span<const int>(references.data(), at(std::min(n, reference_capacity)));
  const int end_segment = std::min(sentenceFirstSegment + sentenceSegmentCount, list_mark_segments);
  for (int h = g + 1; h < end_segment; ++h) {
    if (listSegmentMarks[at(h)] != 0 || a.sentence(D::sentence_flag)[at(h)] != 0) continue;
    // A later segment is marked when its first token is among the numbers parsed from g's
    // analysis: with 12 and 20 listed, a segment starting at token 20 is marked. The binary search
    // relies on the numbers being in ascending order.
    if (std::binary_search(listed.begin(), listed.end(),
                           a.sentence(D::sentence_first_token)[at(h)])) {
      listSegmentMarks[at(h)] = 1;
    }
  }
}

// Sets firstToken and tokenCount for the segment, which word indexes in the rules are relative to.
// It does not size readingStates; Check does that beforehand. A null argument or an index out of
// range does nothing and still returns 0.
int PrPravopisnik1::CheckSentence(const char* text, PrPodatkiBesedila* analysed,
                                  PrNapakeBesedila* errors, int g, PrPodatkiBesedila* tagged) {
  if (analysed == nullptr || errors == nullptr || g < 0 || g >= analysed->sentence_count) return 0;
  const CheckBlock block{text, analysed, errors, tagged};
  const D& a = *analysed;
  firstToken = std::clamp(a.sentence(D::sentence_first_token)[at(g)], 0, a.token_count);
  tokenCount =
      std::clamp(a.sentence(D::sentence_token_count)[at(g)], 0, a.token_count - firstToken);
  PassScope pass{*this, block, g};
  pass.parsed = full_parse(a, g);
  pass.listed = g < list_mark_segments && listSegmentMarks[at(g)] != 0;
  // Flagged or listed segments switch this off, but the families are called all the same and find
  // the value in the scope.
  pass.passes_run = a.sentence(D::sentence_flag)[at(g)] == 0 && !pass.listed;
  for (const RuleFamily* family : families) family->CheckSegment(pass);
  return 0;
}
