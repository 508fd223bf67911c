// Clause combination: the recursive search that joins the phrase records of one segment part
// into clause candidates and hands each finished candidate to clause typing. Every extension
// works on a fresh copy of the candidate; the text buffer is shared along the recursion, so a
// call re-terminates it at its own length before reading it.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/clauses/clause_search.hpp"
#include "engine/analysis/clauses/combination_seams.hpp"
#include "engine/analysis/clauses/typing.hpp"
#include "engine/analysis/clauses/clause_state_table.hpp"
#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/phrases/item_group_text.hpp"
#include "engine/analysis/scorer/scorer.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/frame/text_data.hpp"

namespace {

using analysis::ChartItem;
using analysis::phrase_category;
using clauses::Has;

// A negative index turns into a huge unsigned value here, so the `at(i) < size()` tests in this
// code reject it together with indexes past the end.
constexpr std::size_t at(int i) { return static_cast<std::size_t>(i); }

constexpr int group_room = analysis::node_pool_first_free - 1;  // node pool offsets 1..1000
// Counts the items added to a group besides its leader, since the member loop in AttachChartItems
// starts counting after the leader has opened the text.
constexpr int group_members = 30;

}  // namespace

namespace clauses {

// Chart item 0 and the node pool's group text area, borrowed to present a group of
// interchangeable items as one node and given back when the call ends.
class borrowed_item_zero {
 public:
  explicit borrowed_item_zero(PrAnaliza1& a) : a_(a) {}
  borrowed_item_zero(const borrowed_item_zero&) = delete;
  borrowed_item_zero& operator=(const borrowed_item_zero&) = delete;
  // When a nested CombineClauses call borrows item 0 as well, its own object saves what this one
  // lent and puts it back on return. Loans therefore unwind like a stack, and the outer loan is
  // whole again when its search goes on.
  ~borrowed_item_zero() {
    if (!saved_) return;
    a_.chart_items[0] = saved_->item;
    std::copy(saved_->text.begin(), saved_->text.end(), a_.node_pool.begin() + 1);
  }
  bool Usable() const { return !a_.chart_items.empty() && a_.node_pool.size() > at(group_room); }
  // Makes item 0 a copy of `leader` whose node is `text` (its terminator included). What that
  // overwrites is kept the first time: the item, and of the text area only the characters
  // past those kept already, since the area beyond the longest text lent is never touched.
  void Lend(const analysis::ChartItem& leader, std::string_view text) {
    // Saved on the first loan alone. By the second, item 0 already holds a lent leader, and saving
    // that would lose the real item.
    if (!saved_) saved_.emplace(a_.chart_items[0]);
    std::string& kept = saved_->text;
    // `kept` grows from the front, so its length marks where untouched pool text begins. After a
    // first loan of 20 characters it holds offsets 1 to 20; a loan of 35 then adds 21 to 35, which
    // still have their own content, and a loan of 10 adds nothing.
    if (text.size() > kept.size())
      kept.append(a_.node_pool.data() + 1 + kept.size(), text.size() - kept.size());
    // The leader's fields, its cells and span among them, come over unchanged. Just the node is
    // redirected, to the group text at pool offset 1.
    a_.chart_items[0] = leader;
    a_.chart_items[0].nodeOffset = 1;
    a_.chart_items[0].openNodes = 0;
    std::copy(text.begin(), text.end(), a_.node_pool.begin() + 1);
  }

 private:
  struct saved {
    explicit saved(const analysis::ChartItem& i) : item(i) {}
    analysis::ChartItem item;
    std::string text;
  };
  PrAnaliza1& a_;
  std::optional<saved> saved_;
};

}  // namespace clauses

namespace {

// The kind test of the chart phase: a kind-1 item only opens a clause.
bool KindAllowed(const ChartItem& it, const ClauseCandidate& c) {
  return it.state != 1 || (c.verbCount == 0 && c.roleMark == 0);
}

// Whether item `j` joins the group of interchangeable items led by `i`.
bool SameGroup(const ChartItem& i, const ChartItem& j) {
  // XOR followed by a mask compares the masked bits and ignores the others. Flag words 0x480 and
  // 0x080 differ in 0x400 and so part two items, while a difference in bit 0 of that word does not
  // matter.
  if ((j.itemFlags & 1) == 0 || j.state != i.state || ((i.kind ^ j.kind) & 0x40) != 0 ||
      ((i.flagWord ^ j.flagWord) & 0x480) != 0 || ((i.frameWord ^ j.frameWord) & 2) != 0 ||
      ((i.itemFlags ^ j.itemFlags) & 0x10) != 0 || i.features[2] != j.features[2] ||
      i.features[3] != j.features[3])
    return false;
  const char cases = i.features[2];
  if (cases == 1 || cases == '/' || cases == 0) {
    for (const std::size_t k : {0u, 1u, 6u, 7u})
      if (i.features[k] != j.features[k]) return false;
  }
  return true;
}

}  // namespace

// Fills the slot at `clause_result_count` without advancing the count, so another call at the same
// count overwrites it. With the table full nothing is written, which is why CloseConstruction
// checks its slot again before reading it.
void PrAnaliza1::PrepareClauseResult(const ClauseCandidate& candidate, int end, bool embedded) {
  if (clause_result_count < 0 || at(clause_result_count) >= clause_results.size()) return;
  analysis::ClauseResult& r = clause_results[at(clause_result_count)];
  r.type = 0;
  r.flags = {embedded ? 'i' : '\0', '\0', '\0'};
  r.start = segment_desc.start;
  r.end = end;
  r.candidate = candidate;
  // The stored copy must not keep the pointer, because the search goes on rewriting that shared
  // buffer. The score is kept once, in the result itself.
  r.candidate.text = nullptr;
  r.candidate.score = 0;
  r.score = candidate.score;
  // The path is copied from position 0 up to `end`, and the cells after it become -1, so leftovers
  // of longer branches tried earlier do not reach the result.
  const int last = std::clamp(end, 0, analysis::clause_map_size);
  std::fill(std::copy_n(clause_search.path.begin(), last, r.phrasePath.begin()),
            r.phrasePath.end(), -1);
  r.text[0] = '\0';
  r.trailingNumber = 0;
  r.trailingMark = 0;
  // A reading that covers several tokens stops counting as split once a clause takes it whole.
  const auto readings = input != nullptr ? input->readings() : std::span<PrReading>{};
  // Steps from record to record: one starting at 4 with three tokens moves `p` to 7, and a
  // position without a valid record moves it by one. Counting a record as at least one token keeps
  // the loop from standing still.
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

// `start` is where the clause began and `position` the next token to cover. The call reports
// nothing back directly: what it finds goes into the clause results, the chart and the counters,
// and callers look at `overflow` and `cancelled` afterwards to see whether to unwind.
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
    const bool introduced = c.conjunctionType != 0 || clauses::TextHas(c, "VPR") ||
                            c.roleMark != 0 || Has(c.presenceBits, 17);
    // Mode 2 drops a candidate that has an introducing piece, and other nonzero modes drop one
    // that has none. The test waits for `verbCount`, so a piece may still arrive before that.
    if (c.entryMode == 2 ? introduced : !introduced) return;
  }

  // 3. Closing the open construction into a chart constituent; a state without any column
  // can only be closed.
  if (c.clauseState != 0) {
    // A true answer means that the search may go on, not that a constituent was made;
    // CloseConstruction also returns true when there was nothing to close. False ends this branch.
    if (c.expectKind != 18 && c.clauseState <= analysis::clause_state_special + 1 &&
        !CloseConstruction(start, position, c))
      return;
    if (overflow != 0 || cancelled != 0) return;
    if (c.clauseState < analysis::clause_state_special) {
      const auto row = analysis::ClauseStateRow(c.clauseState);
      if (!row || row->DeadEnd()) return;
    }
  }

  // 4. Pending alternatives: the continuation of a context clause (which ends the call), an
  // elided subject after a comma, an elided object.
  if (Has(c.pending, 0)) {
    // The bit is cleared before the continuation copies the candidate. Its children resume at the
    // same `position`, so with the bit still set they would enter this step again without end.
    c.pending = static_cast<std::uint8_t>(c.pending & ~1u);
    if (c.context != nullptr) ContinueContextClause(start, position, c, *c.context);
    return;
  }
  struct elided {
    int bit;
    int other;
    const char* node;
  };
  // Each child takes one elided node and loses both bits, so no child gets the two together. With
  // bits 1 and 2 set, the first child gets the GOV node, the second the PR4 node, and `c` itself
  // then goes on with neither. `position` stays put because an elided piece covers no token.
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
  // Cancellation is polled on every sixteenth step. Once seen, it sets `cancelled`, which the
  // entry test of each further call and the checks after recursive calls use to unwind the search.
  if (combine_steps % 16 == 0 && CancelRequested()) {
    combine_steps = analysis::cancelled_step_counter;
    cancelled = 1;
    return;
  }
  // A phrase scoring weighs as much as ten steps: 500 steps with 200 scorings count as 2,500.
  // Running out sets `budgetExhausted` but not `overflow` or `cancelled`, so callers further up
  // carry on with their loops.
  if (static_cast<long long>(combine_steps) + 10LL * phrase_score_count > analysis::step_budget) {
    s.budgetExhausted = 1;
    return;
  }
  // The limit on results stops state 0 alone. A candidate in another state may still be extended
  // and closed into a chart constituent.
  if (c.clauseState == 0 && clause_result_count >= analysis::clause_result_budget) return;
  if (s.scorerChecks >= analysis::scorer_check_budget ||
      10LL * clause_score_count + combine_calls > analysis::segment_call_budget) {
    s.budgetExhausted = 1;
    return;
  }

  // 7. Admission.
  if (!clauses::Admitted(*this, c, position)) return;

  // 8. Finishing at the part's end or at a clause boundary: the end of any segment inside the
  // part. A clause that ended only where the next segment may continue it would never end
  // before a comma or a conjunction, so no segment but the last could get a clause of its own.
  const bool boundary = clauses::ClauseBoundary(*this, position);
  // At the part's end the candidate must finish or be dropped. At an inner boundary finishing is
  // just one choice, and the code below still tries to extend the same candidate past it.
  if (position == part_end || (!Has(c.pending, 7) && start < position && boundary)) {
    if (clauses::MayFinish(c)) {
      if (position != part_end && Has(c.presenceBits, 14)) return;
      ClauseCandidate child = c;
      // Two readings are tried here. The first, with `leadVerbMark` cleared, runs through a call
      // of its own at the same position, and the cleared mark keeps that call out of this branch.
      // The second sets `roleMark` and is typed below.
      if (c.leadVerbMark != 0 && c.roleMark == 0 &&
          (c.igKind != 0 || c.predicateKind != 0 || c.gpoKind != 0)) {
        child.leadVerbMark = 0;
        CombineClauses(start, position, &child);
        // Copied afresh because the call above works on `child` by pointer and may have changed
        // it, its `pending` bits for instance.
        child = c;
        child.roleMark = 1;
      }
      // The typing view is filled first so that the copy stored in the result includes it, and the
      // result slot is prepared before TypeClause runs.
      child.FillTypingView();
      PrepareClauseResult(child, position, false);
      // Cleared just before typing, so that a rejection left by an earlier clause is not taken for
      // this one. A zero answer with the flag raised ends the call, extension included.
      s.typeRejected = 0;
      if (TypeClause(&child) == 0 && s.typeRejected != 0) return;
    }
    if (position == part_end) return;
  }

  // 9. Extension by the chart items and the phrase records that start at `position`.
  if (position < 0 || position >= analysis::segment_descriptor::positions) return;
  const int m = segment_desc.first_record[at(position)];
  if (m < 0 || m >= phrase_record_count) return;
  // No record starts here; the test runs to the sentence's end, not the part's, so that the
  // records of the next part are never tried at a part's last position.
  const int sentence_end =
      segment_count > 0 && at(segment_count) <= segments.size() ? segments[at(segment_count - 1)].end
                                                               : part_end;
  // A position where no record starts carries the same index as the next position. If records
  // start at 4 and 6, entries 5 and 6 both name the first record of 6, so a call at 5 ends here.
  if (position + 1 < sentence_end && position + 1 < analysis::segment_descriptor::positions &&
      segment_desc.first_record[at(position + 1)] == m) {
    return;
  }
  clauses::borrowed_item_zero item_zero(*this);  // 10. given back when the call ends
  const int first_start = phrase_records[at(m)].start;
  // Records with the same start must lie next to each other, because the loop ends at the first
  // one that starts elsewhere.
  for (int r = m; r < phrase_record_count && phrase_records[at(r)].start == first_start; ++r) {
    const analysis::PhraseRecord& record = phrase_records[at(r)];
    if (!clauses::MayTry(*this, c, record, position)) continue;
    // The path tells PrepareClauseResult which record covers which position. It is not undone
    // after a branch; the next try at this position writes its own record over it.
    s.path[at(position)] = static_cast<std::int16_t>(r);
    // With bits 6 and 7 both pending, a part that starts at 5 takes nothing at 5 and opens up from
    // 6. With bit 7 alone, 5 is already late enough.
    const bool late_enough =
        !Has(c.pending, 7) || position >= part_start + (Has(c.pending, 6) ? 1 : 0);
    // Bits 0 and 2 both open the chart items, but bit 0 ends the record's turn there while bit 2
    // lets it go on as a phrase. Flags of 6 therefore give both ways, and flags of 2 the phrase
    // alone. CloseConstruction sets such bits on the record at a construction's start.
    if ((Has(record.flags, 0) || Has(record.flags, 2)) && late_enough && c.expectKind != 18) {
      if (clauses::ExpectationOpen(c)) AttachChartItems(start, position, c, r, item_zero);
      if (overflow != 0 || cancelled != 0) return;
      // A record attached only through its chart items is not tried as a phrase.
      if (Has(record.flags, 0)) continue;
    }
    if (record.flags == 1 && !late_enough) continue;
    if (!clauses::StateTakes(c, record)) continue;
    ClauseCandidate child = c;
    // A candidate that already had a nonzero `verbCount` before this attachment needs no further
    // entry test. If the attachment itself raises the count, the mode stays set and step 2 of the
    // child's own call judges it.
    if (child.verbCount != 0) child.entryMode = 0;
    // Moving on by at least one token, even for a record that counts none, makes sure that a
    // recursion through a phrase advances.
    if (AttachPhrase(r, &child) == 1)
      CombineClauses(start, position + std::max<int>(record.tokenCount, 1), &child);
    // The child wrote its text past the end of `c` in the shared buffer, so `c` is cut back to its
    // own length before the next record is tried.
    c.text[std::min<std::uint32_t>(c.textLength, analysis::clause_text_size - 1)] = '\0';
    if (overflow != 0 || cancelled != 0) return;
  }
}

// Tries the chart items that begin with `record` as the candidate's next piece. `c` is lent to
// each attachment with the item's score added; that score is set from `entry_score` each time, so
// items do not pile up, and it is restored at the end.
void PrAnaliza1::AttachChartItems(int start, int position, ClauseCandidate& c, int record,
                                  clauses::borrowed_item_zero& item_zero) {
  const int part_end = segment_desc.end;
  const std::int64_t entry_score = c.score;
  const analysis::combination_seams seams = clauses::ConstituentSeams(*this);
  // Attaches item `i` (its cells from its start) once the walk of its parts reaches its end.
  const auto attach = [&](int i) {
    const ChartItem& it = chart_items[at(i)];
    c.score = entry_score + it.score;
    const int cells = std::max(it.last - it.start, 0);
    for (int q = 0; q < cells && it.start + q < analysis::clause_map_size; ++q) {
      const std::size_t cell = at(it.cellOffset + q);
      clause_search.path[at(it.start + q)] = cell < phrase_cells.size() ? phrase_cells[cell] : -1;
    }
    int q = position;
    // The item is attached when its parts lead from `position` to its end. For an item from 3 to 7
    // made of two records of two tokens, `q` goes 3, 5, 7 and the attachment continues at 7. If
    // the cells or the segment part run out first, nothing is attached. An empty cell counts as
    // one token.
    while (q < it.end && q < part_end && q - it.start < cells) {
      const std::size_t cell = at(it.cellOffset + q - it.start);
      const int part = cell < phrase_cells.size() ? phrase_cells[cell] : -1;
      q += part < 0 || part >= phrase_record_count
               ? 1
               : std::max<int>(phrase_records[at(part)].tokenCount, 1);
    }
    if (q >= it.end) analysis::AttachConstituent(*this, q, c, i, record, start, seams);
  };
  // Item `i` if taken; false once the search is cut short.
  const auto visit = [&](int i) {
    if (!ItemTaken(i, c, record)) return true;
    const ChartItem& it = chart_items[at(i)];
    // Bit 0 marks an item that belongs to a group and bit 2 its leader. A grouped item without bit
    // 2 is not attached alone; it comes in through the text of its leader.
    if ((it.itemFlags & 1) == 0) {
      // The item is skipped when the whole list of conditions holds. For the flag word that means
      // both bits of 0x1002, so a word with just 0x0002 does not count.
      const bool passed_over = c.clauseState >= 1 && c.clauseState <= 199 && c.expectKind != 25 &&
                               c.expectKind != 26 && c.expectKind != 32 && it.category == 0 &&
                               it.state < 200 && (it.flagWord & 0x1002) == 0x1002 &&
                               c.igKind != 'e';
      if (!passed_over) attach(i);
    } else if ((it.itemFlags & 4) != 0 && item_zero.Usable()) {
      // The group's text depends on the chart alone (a taken leader admits all its members),
      // so it is kept with the position's index until the chart changes.
      record_items* kept = nullptr;
      if (position >= 0 && position < analysis::segment_descriptor::positions &&
          !items_by_record.empty()) {
        record_items& x = items_by_record[at(position)];
        if (x.version == chart_version && x.count == chart_item_count) kept = &x;
      }
      if (kept != nullptr) {
        // Lend copies the kept text into the node pool before `attach` runs. The references into
        // the index are not used after that, so the search may rebuild the index meanwhile.
        for (const auto& [leader, text] : kept->groups) {
          if (leader != i) continue;
          item_zero.Lend(it, text);
          attach(0);
          return overflow == 0 && cancelled == 0;
        }
      }
      std::array<char, group_room> text;
      analysis::item_group_text group(text.data(), group_room, i);
      int members = 0;
      // Members must share the leader's start and end. SameGroup also requires the same `state`,
      // the one item field KindAllowed looks at, so a member passes that test whenever its leader
      // did.
      for (int j = i + 1;
           j < chart_item_count && members < group_members && chart_items[at(j)].start == position;
           ++j) {
        const ChartItem& other = chart_items[at(j)];
        if (other.state == analysis::state_deleted || other.end != it.end ||
            !KindAllowed(other, c) || !SameGroup(it, other))
          continue;
        // A refused member closes the group early; what was written before it is still used.
        if (!group.Add(j)) break;
        ++members;
      }
      const std::string_view written(text.data(), group.Close());
      // Stored before `attach`, because the attachment may change the chart and make this entry
      // stale.
      if (kept != nullptr) kept->groups.emplace_back(i, std::string(written));
      item_zero.Lend(it, written);
      attach(0);
    }
    return overflow == 0 && cancelled == 0;
  };
  // The items in chart order, live: what an attachment adds to the chart is seen.
  const auto scan = [&](int from) {
    // Index 0 means that no item starts at the position, which fits item 0 being the one reserved
    // for lending.
    for (int i = from; i > 0 && i < chart_item_count && chart_items[at(i)].start == position; ++i)
      if (!visit(i)) return;
  };
  if (position < 0 || position >= analysis::segment_descriptor::positions) {
    scan(first_item[at(position)]);
  } else {
    // The same items through the index, until an attachment changes the chart: the rest are
    // then read off the chart itself.
    const record_items& index = ItemsByRecord(position);
    const auto& by = index.by_record;
    const auto& any = index.any_record;
    auto a = std::lower_bound(by.begin(), by.end(), std::pair{record, 0});
    std::size_t w = 0;
    // Merges two ascending lists so that items come in chart order. With 3 and 8 listed under this
    // record and 5 under `any`, the visits run 3, 5, 8.
    while ((a != by.end() && a->first == record) || w < any.size()) {
      const bool from_by =
          a != by.end() && a->first == record && (w == any.size() || a->second < any[w]);
      const int i = from_by ? (a++)->second : any[w++];
      const std::uint64_t version = chart_version;
      if (!visit(i)) break;
      // A changed version means the lists no longer describe the chart, and a deeper call may have
      // rebuilt them in place. The walk leaves them for good and continues from the item after
      // `i`.
      if (chart_version != version) {
        scan(i + 1);
        break;
      }
    }
  }
  c.score = entry_score;
}

// An offset outside the cell table gives -1, the same answer as an empty first cell.
int PrAnaliza1::FirstCellRecord(const ChartItem& it) const {
  const std::size_t cell = at(it.cellOffset);
  return it.cellOffset >= 0 && cell < phrase_cells.size() ? phrase_cells[cell] : -1;
}

// Rebuilds the lists for a position when the chart version, the first item or the item count
// differs from what they were built on. The returned reference stays put, but its content changes
// if a later call rebuilds the same position.
const PrAnaliza1::record_items& PrAnaliza1::ItemsByRecord(int position) {
  if (items_by_record.empty()) items_by_record.resize(analysis::segment_descriptor::positions);
  record_items& index = items_by_record[at(position)];
  const int first = first_item[at(position)];
  if (index.version == chart_version && index.first == first && index.count == chart_item_count)
    return index;
  index.by_record.clear();
  index.any_record.clear();
  // The group texts go too, since they were written from the items of the earlier chart.
  index.groups.clear();
  for (int i = first; i > 0 && i < chart_item_count && chart_items[at(i)].start == position; ++i) {
    const ChartItem& it = chart_items[at(i)];
    const int record = FirstCellRecord(it);
    // These items have no record to be filed under, and ItemTaken accepts them for whichever
    // record is asked about. Other items without a first record land under key -1, which no lookup
    // by a real record reaches.
    if (record == -1 && it.category == static_cast<std::uint8_t>(phrase_category::IGR))
      index.any_record.push_back(i);
    else
      index.by_record.emplace_back(record, i);
  }
  std::sort(index.by_record.begin(), index.by_record.end());
  index.version = chart_version;
  index.first = first;
  index.count = chart_item_count;
  return index;
}

// This test still runs on items from the index, because the index sorts by record alone and knows
// nothing of the candidate or the part's end.
bool PrAnaliza1::ItemTaken(int i, const ClauseCandidate& c, int record) const {
  const ChartItem& it = chart_items[at(i)];
  if (it.state == analysis::state_deleted || it.end > segment_desc.end || !KindAllowed(it, c))
    return false;
  const int first = FirstCellRecord(it);
  if (first != record &&
      !(it.category == static_cast<std::uint8_t>(phrase_category::IGR) && first == -1))
    return false;
  if (c.expectKind != 23) return true;
  const auto cases = static_cast<std::uint8_t>(it.features[2]);
  const bool nominal =
      it.category == 21 || it.category == 23 ||
      (Has(it.flag2, 1) && !Has(it.flagWord, 2) && !Has(it.flag3, 2) && it.features[13] != 'f');
  // Zero passes as an open value; otherwise bit 3 must be set, so 8 and 12 pass and 4 does not.
  return nominal && (cases == 0 || Has(cases, 3));
}

namespace {

bool StartsWith(const char* s, std::string_view prefix) {
  return s != nullptr && std::string_view(s).starts_with(prefix);
}

// The subject node letters of an elided subject: number (letter 5, else 1), gender and person.
struct elided_subject {
  char number, gender, person;
};
// The first agreement byte is an index into `genders`: 1 gives `m`, 2 gives `z`, 3 gives `A`, and
// a value of 8 or more falls back to `-`. A missing number or person also becomes `-`.
elided_subject ElidedSubject(const std::array<char, 12>& agreement) {
  static constexpr std::string_view genders = "-mzAsBCD";
  const auto set = static_cast<unsigned char>(agreement[0]);
  const char number = agreement[5] != 0 ? agreement[5] : agreement[1] != 0 ? agreement[1] : '-';
  return {number, set < genders.size() ? genders[set] : '-',
          agreement[3] != 0 ? agreement[3] : '-'};
}

}  // namespace

// Copies one tag group but replaces what stands in square brackets by a slash, so `[abc]` arrives
// as `[/]`. The inner loop stops just before the closing bracket, which the next turn copies. A
// null text adds nothing and counts as success.
bool PrAnaliza1::AppendContextNode(ClauseCandidate& c, const char* text) {
  if (text == nullptr) return true;
  const int length = TagGroupLength(text, 0);
  for (int i = 0; i < length && text[i] != '\0'; ++i) {
    if (!clauses::Append(*this, c, std::string_view(text + i, 1))) return false;
    if (text[i] != '[') continue;
    if (!clauses::Append(*this, c, "/")) return false;
    while (i + 1 < length && text[i + 1] != ']' && text[i + 1] != '\0') ++i;
  }
  return true;
}

void PrAnaliza1::TakeContextPredicate(ClauseCandidate& c, const ClauseContext& k) {
  c.groupLetterWanted = k.groupLetterWanted;
  c.predicateMark = k.predicateMark;
  c.igKind = k.igKind;
  c.gveMark = k.gveMark;
  c.gpoKind = k.gpoKind;
  c.predicateKind = k.predicateKind;
  if (k.subjectMark != 0) clauses::Set(c.presenceBits, 16);
  if (k.markFlag != 0) clauses::Set(c.markBits, 7);
  c.governorIndex = k.governorIndex;
  // The governor index is one-based, with 0 for none, so 1 names record 0. The frame is written
  // through a pointer that copies of the candidate share.
  const int record = static_cast<int>(k.governorIndex) - 1;
  if (record >= 0 && record < phrase_record_count && c.governorFrame != nullptr)
    *c.governorFrame = phrase_records[at(record)].frame;
}

// Tries up to three readings from the same position: one with the context's subject, or the bare
// candidate after the two special conjunctions; then, after those, one with the predicate added;
// and last one built on `gseBits`.
void PrAnaliza1::ContinueContextClause(int start, int position, ClauseCandidate& c,
                                       const ClauseContext& k) {
  const bool or_q = StartsWith(k.conjunction, "VEZor") || StartsWith(k.conjunction, "VEZoq");
  const auto reset = [&](ClauseCandidate& child) {
    child.agreement = child.agreement2 = segment_desc.group_agreement;
    clauses::ClearExpectation(child);
  };
  // Leaves four nodes and no more open after its own: OSB, SFR, DSF, JED and NOZ make five
  // brackets, which the callers close with five. Adding an ORI node first closes NOZ and opens
  // another, so five remain. Number `d`, set 1 and no person give `(-NOZndm-:[/]` and, if scored,
  // cost 100.
  const auto elided_noz = [&](ClauseCandidate& child, bool score_person) {
    const elided_subject l = ElidedSubject(child.agreement);
    if (score_person && l.person == '-') child.score -= 100;
    return clauses::Append(*this, child, "(-OSB:(-SFR:(-DSF:(-JED:(-NOZn") &&
           clauses::Append(*this, child, std::string{l.number, l.gender, l.person}) &&
           clauses::Append(*this, child, ":[/]");
  };

  ClauseCandidate child = c;
  if (!or_q) {
    reset(child);
    if (k.subjectMark != 0 && k.gpoKind != 0) {
      clauses::Set(child.presenceBits, 16);
      child.gpoKind = k.gpoKind;
    }
    if (!clauses::AppendSeparator(*this, child)) return;
    if (StartsWith(k.subjectText, "(-SFR:(-DSF:(-JED:(-SAZe")) {
      if (!clauses::Append(*this, child, "(-OSB:") || !AppendContextNode(child, k.subjectText) ||
          !clauses::Append(*this, child, ")"))
        return;
      // Bit 17 is one of the marks that step 2 of CombineClauses accepts as an introducing piece.
      clauses::Set(child.presenceBits, 17);
      child.score -= 10'000'000;
    } else {
      if (!elided_noz(child, true)) return;
      const bool done = k.subjectText == nullptr ? clauses::Append(*this, child, ")))))")
                                                 : clauses::Append(*this, child, "),(-ORI:") &&
                                                       AppendContextNode(child, k.subjectText) &&
                                                       clauses::Append(*this, child, ")))))");
      if (!done) return;
    }
    child.contentMark = 2;
    if (k.groupLetterWanted != 0) {
      TakeContextPredicate(child, k);
      if (!clauses::AppendSeparator(*this, child) || !AppendContextNode(child, k.predicateText))
        return;
    }
  }
  child.score += 1'000;
  CombineClauses(start, position, &child);
  clauses::ClearExpectation(c);
  if (overflow != 0 || cancelled != 0) return;

  // Builds on the child of the first reading, so its extra 1,000 points carry over.
  if (k.groupLetterWanted != 0 && or_q) {
    TakeContextPredicate(child, k);
    if (!AppendContextNode(child, k.predicateText)) return;
    CombineClauses(start, position, &child);
    clauses::ClearExpectation(c);
    if (overflow != 0 || cancelled != 0) return;
  }

  if (k.gseBits != 0) {
    // Starts again from `c`, so the text and the 1,000 points of the earlier readings are dropped
    // before this one gets its 2,000.
    child = c;
    if (!StartsWith(k.conjunction, "VEZoq")) {
      reset(child);
      if (!clauses::AppendSeparator(*this, child) || !elided_noz(child, false) ||
          !clauses::Append(*this, child, ")))))"))
        return;
      child.contentMark = 2;
    }
    child.gpoKind = k.gpoKind;
    child.predicateKind = k.predicateKind;
    child.gdbMark = k.gdbMark;
    child.gseBits = k.gseBits;
    if (k.subjectMark != 0) clauses::Set(child.presenceBits, 16);
    child.score += 2'000;
    CombineClauses(start, position, &child);
  }
}

// Typing sees `position` as the part's end for as long as it runs. The real end must be put back
// before returning, as the surrounding search still extends up to it.
int PrAnaliza1::TypeEmbeddedClause(int position, ClauseCandidate& child) {
  child.FillTypingView();
  PrepareClauseResult(child, position, true);
  const int end = segment_desc.end;
  segment_desc.end = position;
  const int answer = TypeClause(&child);
  segment_desc.end = end;
  return answer;
}

namespace {

using state_class = analysis::clause_state_class;

// The frame letter of a closed construction: 2 without a governor, else the role number of
// the governor's first numbered slot of a category `wanted` accepts.
template <typename Wanted>
std::uint8_t FrameLetter(const ClauseCandidate& c, Wanted wanted) {
  if (c.governorIndex == 0) return 2;
  if (c.governorFrame == nullptr) return 0;
  const PrFrame& f = *c.governorFrame;
  // The slot count is clamped to the table, and a slot numbered 0 is passed over. With slots
  // numbered 0 and 3 that are both of an accepted category, the letter is 3.
  const int n = std::clamp<int>(f.slotCount, 0, PrFrame::kSlots);
  for (int k = 0; k < n; ++k)
    if (f.slotNumber[at(k)] != 0 && wanted(f.slotCategory[at(k)], f.slotFlags[at(k)]))
      return f.slotNumber[at(k)];
  return 0;
}

// Slot categories a governed or infinitive construction fills: PRE, VEZ, PCP, IGR, GDB, PVP.
bool ClauseSlotCategory(int category) {
  return category == 5 || category == 8 || category == 28 || category == 30 || category == 39 ||
         category == 42;
}

}  // namespace

// Types the candidate as an embedded clause ending at `position` and hands the outcome to
// CompletePhrase as a constituent. It answers true when the construction may also be extended
// further, and false when this branch must stop.
bool PrAnaliza1::CloseConstruction(int start, int position, const ClauseCandidate& c) {
  const int state = c.clauseState;
  const bool special = state >= analysis::clause_state_special;
  const auto row = analysis::ClauseStateRow(state);
  if (!special && !row) return true;
  const state_class cls = special ? state_class::open : row->stateClass;
  const bool adverbial = state >= 22 && state <= 27;
  const bool subject_ready = !Has(c.stateBits, 2) || Has(c.presenceBits, 2);
  bool tried = false;
  if (special) {
    tried = (c.predicateMark != 0 || c.igKind != 0) && (state == 200 || c.verbCount > 1);
  } else if (cls == state_class::infinitive) {
    tried = state != 3 || (clauses::TextHas(c, "(-LOCzv") && clauses::TextHas(c, "(-PDO"));
  } else {
    tried = cls == state_class::participle || cls == state_class::gerund ||
            cls == state_class::participle_end || cls == state_class::conjunction || adverbial ||
            state == 98;
  }
  if (!tried || !subject_ready) return true;

  // Taken before typing, since typing may advance the count and the result would then no longer be
  // at the current one.
  const int slot = clause_result_count;
  ClauseCandidate child = c;
  const int answer = TypeEmbeddedClause(position, child);
  if (slot < 0 || at(slot) >= clause_results.size()) return true;
  const analysis::ClauseResult& result = clause_results[at(slot)];
  const std::string_view text(result.text.data(), strnlen(result.text.data(), result.text.size()));
  auto k = std::make_unique<analysis::Constituent>();
  k->features.fill(0);
  const auto take_agreement = [&] {
    std::copy(c.agreement.begin(), c.agreement.end(), k->features.begin());
  };
  const auto mark_start_record = [&](int bits) {
    const int r =
        start >= 0 && start < analysis::clause_map_size ? clause_search.path[at(start)] : -1;
    // The bits are added to those already set. Value 6 sets bits 1 and 2, 4 sets bit 2 and 2 sets
    // bit 1; of these, bit 2 is what makes step 9 try the record through chart items.
    if (r >= 0 && r < phrase_record_count)
      phrase_records[at(r)].flags = static_cast<std::uint8_t>(phrase_records[at(r)].flags | bits);
  };
  const auto set_node = [&](std::string_view node) {
    if (node.size() >= analysis::node_capacity) return false;
    std::copy(node.begin(), node.end(), k->node.begin());
    k->node[node.size()] = '\0';
    k->nodeLength = static_cast<std::uint32_t>(node.size());
    return true;
  };

  if (special) {
    // The whole clause becomes a coordinated (200) or relative (201) constituent.
    if (answer <= 0) return true;
    const bool relative = state == 201;
    k->resultCategory = relative ? (c.igKind == 'd' ? 26 : 15) : 20;
    if (relative || c.coordinationMode == 3) take_agreement();
    if (text.size() >= analysis::node_capacity) return false;
    std::string node(text);
    std::int64_t score = child.score;
    // A node that begins with `(=` is stored as `(-` and pays 1,000,000 on top of the 10,000,000
    // taken from each special clause. A score of 50,000,000 thus becomes 39,000,000 before the
    // scorer sees it.
    if (node.size() > 1 && node[1] == '=') {
      node[1] = '-';
      score -= 1'000'000;
    }
    score -= 10'000'000;
    if (scorer == nullptr) return false;
    // The scorer works on a zero-filled copy, so `node` is stored as it was, whatever happens to
    // the buffer.
    std::vector<char> scored(analysis::clause_text_size, '\0');
    std::copy(node.begin(), node.end(), scored.begin());
    ClauseCandidate scoring = c;
    if (scorer->ScoreClause(scored.data(), &score, &scoring, 0, 0, 1, 1) != 0) return false;
    k->score = score;
    if (!set_node(node)) return false;
    // A negative answer sets `overflow`, which the caller checks right after this call to unwind
    // the search.
    if (CompletePhrase(start, position, *k, 0, {}, -1, 0) < 0) overflow = 1;
    mark_start_record(relative ? 6 : 2);
    return true;
  }

  const bool strong = cls == state_class::gerund || cls == state_class::participle_end || adverbial;
  // The strong classes need an answer of at least 2. The others also accept 1, at a cost of
  // 100,000,000 points.
  if (answer <= (strong ? 1 : 0)) return true;
  std::int64_t score = result.score - (answer == 1 ? 100'000'000 : 0);
  const std::int64_t span = position - start;
  // Stays 12 for a construction that none of the branches below picks out.
  int category = 12;
  std::uint8_t frame_letter = 0;
  const auto slot_of_clause = [](int k, std::uint32_t) { return ClauseSlotCategory(k); };
  if (c.kindHint >= 1 && c.kindHint <= 3) {
    if (cls != state_class::infinitive && cls != state_class::participle) return false;
    category = 11;
    frame_letter = FrameLetter(c, slot_of_clause);
  } else if (cls == state_class::infinitive) {
    category = 10;
    frame_letter = FrameLetter(
        c, [](int k, std::uint32_t flags) { return ClauseSlotCategory(k) && !Has(flags, 2); });
  } else if (cls == state_class::participle || cls == state_class::participle_end) {
    const bool end = cls == state_class::participle_end;
    if (c.igKind == 'd') {
      category = end ? 22 : 21;
      // Longer constructions gain more: four tokens add 80,000 here and 200,000 at the higher rate
      // below.
      score += span * 20'000;
    } else {
      category = c.igKind == 1   ? (end ? 17 : 16)
                 : c.igKind == 6 ? (end ? 28 : 27)
                                 : (end ? 14 : 13);
      score += span * 50'000;
    }
  } else if (cls == state_class::gerund) {
    if (c.igKind == 'e') {
      category = 29;
    } else if (c.igKind == 'd') {
      category = 25;
      if (Has(c.presenceBits, 1)) score += 84'000'000;
    } else {
      category = 18;
      if (clauses::TextHas(c, "PR3")) {
        if (Has(c.presenceBits, 1)) score += 84'000'000;
      } else if (!clauses::TextHas(c, "(-PDOc:(-XLE")) {
        return true;
      }
      if (c.agreement[1] == 'd') score -= 90'000'000;
      if (c.agreement[1] == 'm') score -= 80'000'000;
    }
  } else if (cls == state_class::conjunction || state == 98) {
    category = 31;
  }
  if (c.kindHint < 1 || c.kindHint > 3) {
    // Category 10 keeps the letter from its own slot search. The rest get 2 without a governor and
    // 0 with one.
    if (category != 10) frame_letter = c.governorIndex == 0 ? 2 : 0;
  }
  if ((category == 18 || category == 25 || category == 29 || category == 31) &&
      text.find("PDOn") != std::string_view::npos)
    score -= 100'000'000;
  if (text.size() >= 3923) return false;
  // The clause text is wrapped in a type node. The wrapper's opening and the final bracket are cut
  // off: if the opening were 8 characters, a text of 40 would leave 31. A text too short to hold
  // both yields no constituent.
  if (text.size() < clauses::type_node::length + 1) return true;
  if (!set_node(
          text.substr(clauses::type_node::length, text.size() - clauses::type_node::length - 1)))
    return false;
  take_agreement();
  k->resultCategory = static_cast<std::uint8_t>(category);
  k->frameByte = frame_letter;
  if (category == 21 || category == 16) score += 1'000'000;
  if (category == 21 && c.expectKind == 9) k->state = 9;
  k->score = score;
  // State 98 adds no constituent to the chart; it just marks the record at the start.
  if (state != 98) {
    const int first = position >= 0 && position < analysis::segment_descriptor::positions
                          ? segment_desc.first_record[at(position)]
                          : 0;
    if (CompletePhrase(start, position, *k, first, {}, -1, 0) < 0) overflow = 1;
  }
  if (category == 29)
    mark_start_record(4);
  else if (category == 21 || adverbial || cls == state_class::participle_end)
    mark_start_record(6);
  else
    mark_start_record(2);
  return true;
}

// Runs the search for one start. The step counter begins anew here, so the step budget holds per
// start, while `combine_calls` is not reset. Text and frames live in `segment_desc`, and copies of
// the candidate point to the same storage.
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
  PrepareClauseStart(start);
  CombineClauses(start, start, &c);
}
