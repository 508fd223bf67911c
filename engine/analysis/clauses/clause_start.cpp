// The facts about the stretch from a clause's start position that clause combination and its
// attachments read: the last positions whose verb frames still want an object, a group or a
// GNL complement, the nominal phrases that may follow, and the segments' GDE and verb marks.
#include <algorithm>
#include <array>
#include <iterator>

#include "engine/analysis/clauses/clause_search.hpp"
#include "engine/analysis/phrases/record_tests.hpp"

namespace {

using analysis::phrase_category;
using analysis::PhraseRecord;
using clauses::Is;
using clauses::Letter;

constexpr std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Walks the positions from `start` to the part's end, stepping over the records of each
// position (a record longer than the step so far adds its span), and hands every position
// that has records to `visit` with the range of its records.
template <typename Visit>
void WalkPositions(const PrAnaliza1& a, int start, Visit visit) {
  const int end = std::min(a.segment_desc.end, analysis::segment_descriptor::positions);
  for (int t = std::max(start, 0); t < end;) {
    int step = 1;
    const int first = a.segment_desc.first_record[at(t)];
    int last = first;
    if (first >= 0) {
      for (; last < a.phrase_record_count && a.phrase_records[at(last)].start == t; ++last) {
        const int span = a.phrase_records[at(last)].tokenCount;
        if (span > step) step += span;
      }
      if (last > first) visit(t, first, last);
    }
    t += step;
  }
}

template <typename Test>
bool All(const PrAnaliza1& a, int first, int last, Test test) {
  for (int r = first; r < last; ++r)
    if (!test(a.phrase_records[at(r)])) return false;
  return true;
}

}  // namespace

void PrAnaliza1::PrepareClauseStart(int start) {
  clause_start_facts = analysis::clause_start_context{};
  // Only the marks of the sentence's segments are read; a segment is made afresh, so those past
  // the count are never read before they are set again.
  const auto counted = std::min(at(std::max(segment_count, 0)), segments.size());
  for (std::size_t k = 0; k < counted; ++k) segments[k].gde_mark = segments[k].verb_mark = 0;
  const auto segment_at = [&](int t) -> analysis::segment_record* {
    const int k = segment_desc.segment_of[at(t)];
    return k < segment_count && at(k) < segments.size() ? &segments[at(k)] : nullptr;
  };
  WalkPositions(*this, start, [&](int t, int first, int last) {
    analysis::segment_record* s = segment_at(t);
    if (s == nullptr) return;
    if (All(*this, first, last, [](const PhraseRecord& r) { return Is(r, phrase_category::GDE); }))
      s->gde_mark = 1;
    if (All(*this, first, last, [](const PhraseRecord& r) {
          return Is(r, phrase_category::GOS) || Is(r, phrase_category::GVE);
        }))
      s->verb_mark = 1;
  });

  constexpr int prs = 2, gos = 14, gne = 15, gve = 17, gnd = 18, gde = 20, gnl = 21, gpr = 32;
  analysis::clause_start_context& f = clause_start_facts;
  constexpr analysis::frame_question questions[] = {
      {prs, gos, gve, 0}, {prs, gde, 0, 0}, {prs, gnd, 0, 0},    {gos, gde, 0, 0},
      {gne, gde, 0, 0},   {gpr, gde, 0, 0}, {gnl, gos, gve, gde}};
  std::array<int, std::size(questions)> found{};
  analysis::LastFramePositions(*this, start, questions, found);
  f.verbObjectSlot = found[0];
  f.gdeObjectSlot = found[1];
  f.gndObjectSlot = found[2];
  f.gdeGroupSlot = std::max({found[3], found[4], found[5]});
  f.verbGnlSlot = found[6];

  WalkPositions(*this, start, [&](int, int first, int last) {
    for (int r = first; r < last; ++r) {
      const PhraseRecord& k = phrase_records[at(r)];
      const auto cases = static_cast<std::uint8_t>(k.features[2]);
      const bool noun_group = Is(k, phrase_category::JED) && Letter(k, 1) == 'G';
      if (Is(k, phrase_category::OPR)) f.startsWithOpr = true;
      if ((Is(k, phrase_category::PRV) && Letter(k, 6) == 'k') ||
          (noun_group && (cases == 0 || (cases & 1) != 0)))
        f.nominativeFollows = true;
      if (noun_group && (cases & 1) == 0 && (cases & 8) != 0) f.accusativeFollows = true;
    }
  });
}
