// Clause combination: the recursive search that joins the phrase records of one segment part
// into clause candidates and hands each finished candidate to clause typing. Every extension
// works on a fresh copy of the candidate; the text buffer is shared along the recursion, so a
// call re-terminates it at its own length before reading it.
#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/analysis/clauses/clause_search.hpp"
#include "engine/analysis/clauses/clause_state_table.hpp"
#include "engine/analysis/core/analysis.hpp"
#include "engine/frame/text_data.hpp"

namespace {

using analysis::phrase_category;
using clauses::Has;

constexpr std::size_t at(int i) { return static_cast<std::size_t>(i); }

}  // namespace

void PrAnaliza1::PrepareClauseResult(const ClauseCandidate& candidate, int end, bool embedded) {
  if (clause_result_count < 0 || at(clause_result_count) >= clause_results.size()) return;
  analysis::ClauseResult& r = clause_results[at(clause_result_count)];
  r.type = 0;
  r.flags = {embedded ? 'i' : '\0', '\0', '\0'};
  r.start = segment_desc.start;
  r.end = end;
  r.candidate = candidate;
  r.candidate.text = nullptr;
  r.candidate.score = 0;
  r.score = candidate.score;
  r.phrasePath.fill(-1);
  const int last = std::clamp(end, 0, analysis::clause_map_size);
  std::copy_n(clause_search.path.begin(), last, r.phrasePath.begin());
  r.text[0] = '\0';
  r.trailingNumber = 0;
  r.trailingMark = 0;
  // A reading that covers several tokens stops counting as split once a clause takes it whole.
  const auto readings = input != nullptr ? input->readings() : std::span<PrReading>{};
  for (int p = segment_desc.start; p < last;) {
    const int k = clause_search.path[at(p)];
    if (k < 0 || k >= phrase_record_count) {
      ++p;
      continue;
    }
    const analysis::PhraseRecord& record = phrase_records[at(k)];
    for (int w = 0; w < std::min<int>(record.wordCount, analysis::max_phrase_words); ++w) {
      const int i = record.readings[at(w)];
      if (i < 0 || at(i) >= readings.size()) continue;
      PrReading& reading = readings[at(i)];
      if (reading.span > 1 && reading.codes[0] == 0) reading.codes[1] = 0;
    }
    p += std::max<int>(record.tokenCount, 1);
  }
}

void PrAnaliza1::CombineClauses(int start, int position, ClauseCandidate* candidate) {
  if (candidate == nullptr || candidate->text == nullptr) return;
  ClauseCandidate& c = *candidate;
  analysis::clause_search_state& s = clause_search;
  // 1. Entry.
  c.text[std::min<std::uint32_t>(c.textLength, analysis::clause_text_size - 1)] = '\0';
  if (overflow != 0 || cancelled != 0) return;
  const int part_start = segment_desc.start;
  const int part_end = segment_desc.end;

  // 2. A sub-clause entry either needs or forbids an introducing piece once it holds one.
  if (position != start && c.entryMode != 0 && c.verbCount != 0) {
    const bool introduced = c.conjunctionType != 0 || std::strstr(c.text, "VPR") != nullptr ||
                            c.roleMark != 0 || Has(c.presenceBits, 17);
    if (c.entryMode == 2 ? introduced : !introduced) return;
  }

  // 3. An open construction in a state without any column can only be closed.
  if (c.clauseState != 0 && c.clauseState < analysis::clause_state_special) {
    const auto row = analysis::ClauseStateRow(c.clauseState);
    if (!row || row->DeadEnd()) return;
  }

  // 4. Pending alternatives: an elided subject after a comma, an elided object.
  struct elided {
    int bit;
    int other;
    const char* node;
  };
  for (const elided e : {elided{2, 1, "(-GOV:(-ZBR:()))"}, elided{1, 2, "(-PR4:(-ZBR:()))"}}) {
    if (!Has(c.pending, e.bit)) continue;
    c.pending = static_cast<std::uint8_t>(c.pending & ~(1u << e.bit));
    ClauseCandidate child = c;
    clauses::ClearExpectation(child);
    child.pending = static_cast<std::uint8_t>(child.pending & ~(1u << e.other));
    if (!clauses::AppendSeparator(*this, child) || !clauses::Append(*this, child, e.node)) return;
    child.presenceBits |= (1u << 3) | (1u << 6);
    CombineClauses(start, position, &child);
    clauses::ClearExpectation(c);
  }

  // 5. Past the end.
  if (position > part_end) return;

  // 6. Budgets and cancellation.
  s.stepCounterMax = std::max(s.stepCounterMax, ++combine_steps);
  s.combineCallsMax = std::max(s.combineCallsMax, ++combine_calls);
  if (combine_steps % 16 == 0 && CancelRequested()) {
    combine_steps = analysis::cancelled_step_counter;
    cancelled = 1;
    return;
  }
  if (static_cast<long long>(combine_steps) + 10LL * phrase_score_count > analysis::step_budget) {
    s.budgetExhausted = 1;
    return;
  }
  if (c.clauseState == 0 && clause_result_count >= analysis::clause_result_budget) return;
  if (s.scorerChecks >= analysis::scorer_check_budget ||
      10LL * clause_score_count + combine_calls > analysis::segment_call_budget) {
    s.budgetExhausted = 1;
    return;
  }

  // 7. Admission.
  if (!clauses::Admitted(*this, c, position)) return;

  // 8. Finishing at the part's end or at a clause boundary.
  const bool boundary = position < analysis::segment_descriptor::positions &&
                        segment_desc.boundary_marks[at(position)] != 0;
  if (position == part_end || (!Has(c.pending, 7) && start < position && boundary)) {
    if (clauses::MayFinish(c)) {
      if (position != part_end && Has(c.presenceBits, 14)) return;
      ClauseCandidate child = c;
      if (c.leadVerbMark != 0 && c.roleMark == 0 &&
          (c.igKind != 0 || c.predicateKind != 0 || c.gpoKind != 0)) {
        child.leadVerbMark = 0;
        CombineClauses(start, position, &child);
        child = c;
        child.roleMark = 1;
      }
      PrepareClauseResult(child, position, false);
      s.typeRejected = 0;
      if (TypeClause(&child) == 0 && s.typeRejected != 0) return;
    }
    if (position == part_end) return;
  }

  // 9. Extension by the phrase records that start at `position`.
  if (position < 0 || position >= analysis::segment_descriptor::positions) return;
  const int m = segment_desc.first_record[at(position)];
  if (m < 0 || m >= phrase_record_count) return;
  if (position + 1 < part_end && position + 1 < analysis::segment_descriptor::positions &&
      segment_desc.first_record[at(position + 1)] == m) {
    return;
  }
  const int first_start = phrase_records[at(m)].start;
  for (int r = m; r < phrase_record_count && phrase_records[at(r)].start == first_start; ++r) {
    const analysis::PhraseRecord& record = phrase_records[at(r)];
    if (!clauses::MayTry(*this, c, record, position)) continue;
    s.path[at(position)] = static_cast<std::int16_t>(r);
    // A record attached only through its chart items is left to constituent attachment.
    if (Has(record.flags, 0) && c.expectKind != 18) continue;
    if (record.flags == 1 && Has(c.pending, 7) &&
        position < part_start + (Has(c.pending, 6) ? 1 : 0)) {
      continue;
    }
    if (!clauses::StateTakes(c, record)) continue;
    auto child = std::make_unique<ClauseCandidate>(c);
    if (child->verbCount != 0) child->entryMode = 0;
    if (AttachPhrase(r, child.get()) == 1)
      CombineClauses(start, position + std::max<int>(record.tokenCount, 1), child.get());
    c.text[std::min<std::uint32_t>(c.textLength, analysis::clause_text_size - 1)] = '\0';
    if (overflow != 0 || cancelled != 0) return;
  }
}

void PrAnaliza1::CombineClausesFrom(int start, int state, int entry) {
  clause_search.ResetForStart();
  combine_steps = 0;
  ClauseCandidate c;
  c.clauseState = static_cast<std::uint8_t>(state);
  c.entryMode = static_cast<std::uint8_t>(entry);
  c.text = segment_desc.clause_text.data();
  c.text[0] = '\0';
  c.governorFrame = &segment_desc.verb_forms[0];
  c.frame2 = &segment_desc.verb_forms[1];
  c.frame3 = &segment_desc.verb_forms[2];
  CombineClauses(start, start, &c);
}
