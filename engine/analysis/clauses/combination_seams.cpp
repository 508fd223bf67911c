// The seams clause combination fills for constituent attachment and the phrase rules.
#include "engine/analysis/clauses/combination_seams.hpp"

#include <algorithm>

#include "engine/analysis/clauses/clause_state_table.hpp"
#include "engine/frame/text_data.hpp"

namespace clauses {
namespace {

// Packs analyser callbacks and set-up values into the bundles that the constituent and phrase
// rules work with. ConstituentSeams and PhraseSeams copy their values out of clause_start_facts
// when called, so those facts must already describe the current start position. Their lambdas hold
// the analyser by reference, so a bundle must not outlive it. Both bundles use NextClauseState as
// their state step.
constexpr std::size_t at(int i) { return static_cast<std::size_t>(i); }

const char* ContextConjunction(const ClauseContext& context) { return context.conjunction; }

// The first token of the segment that holds `position`.
int SegmentStartOf(const PrAnaliza1& a, int position) {
  // Zero is the fallback for a position outside the table and for an unusable segment number, so
  // it cannot be told from a segment that starts at token 0.
  if (position < 0 || position >= analysis::segment_descriptor::positions) return 0;
  const int k = a.segment_desc.segment_of[at(position)];
  return k < a.segment_count && at(k) < a.segments.size() ? a.segments[at(k)].start : 0;
}

// The input paragraph of the sentence under analysis.
int ParagraphOfSentence(const PrAnaliza1& a) {
  if (a.input == nullptr) return 0;
  const auto first = a.input->paragraph(PrPodatkiBesedila::paragraph_first_sentence);
  int paragraph = 0;
  for (int p = 0; p < a.input->paragraph_count && at(p) < first.size(); ++p) {
    // Relies on ascending first sentences: with starts 0, 4 and 9 and sentence 6, the loop stops
    // at 9 and keeps paragraph 1.
    if (first[at(p)] > a.input_sentence) break;
    paragraph = p;
  }
  return paragraph;
}

}  // namespace

int NextClauseState(int state, int column) {
  const auto row = analysis::ClauseStateRow(state);
  if (!row) return -1;
  const int next = row->Next(column);
  const auto next_row = analysis::ClauseStateRow(next);
  // A table entry of 0 means no move, so it is turned into -1 like a missing row.
  return next != 0 && next_row && next_row->Slovene() ? next : -1;
}

analysis::combination_seams ConstituentSeams(PrAnaliza1& a) {
  analysis::combination_seams s;
  s.hand_on = [&a](int start, int position, ClauseCandidate& extension) {
    a.CombineClauses(start, position, &extension);
  };
  s.state_step = NextClauseState;
  s.context_conjunction = ContextConjunction;
  s.last_gnl_slot = a.clause_start_facts.verbGnlSlot;
  s.starts_with_opr = a.clause_start_facts.startsWithOpr;
  return s;
}

analysis::phrase_seams PhraseSeams(PrAnaliza1& a, int record) {
  analysis::phrase_seams s;
  s.state_step = NextClauseState;
  s.bind_frame = [&a, record](ClauseCandidate& candidate, int reading, int flag) {
    return a.BindFrame(reading, &candidate, record, flag);
  };
  s.context_conjunction = ContextConjunction;
  s.nominative_follows = a.clause_start_facts.nominativeFollows;
  s.accusative_follows = a.clause_start_facts.accusativeFollows;
  // A record number out of range falls back to the start of the current segment.
  const int position = record >= 0 && record < a.phrase_record_count
                           ? a.phrase_records[at(record)].start
                           : a.segment_desc.start;
  s.part_first_token = SegmentStartOf(a, position);
  s.sentence_first_part_token = a.segment_count > 0 ? a.segments[0].start : 0;
  analysis::clause_start_context& f = a.clause_start_facts;
  // The paragraph search runs once per sentence; its result stays in the analyser's facts, keyed
  // by the sentence number alone.
  if (f.paragraphSentence != a.input_sentence) {
    f.paragraphIndex = ParagraphOfSentence(a);
    f.paragraphSentence = a.input_sentence;
  }
  s.paragraph_index = f.paragraphIndex;
  return s;
}

}  // namespace clauses
