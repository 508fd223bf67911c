// The segment analysis of a whole sentence: phrase records at every position, the phrase
// search and clause combination from every start position backwards, the clauses of each
// segment as candidates (with fallbacks and coordinations), the ranking of the candidates into
// the best chain, its assembly into the segments' analysis strings, and partial analyses from
// the chart for the segments left without one.
#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/strings/analysis_string.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace {

using D = PrPodatkiBesedila;
using analysis::ChartItem;

// Counted in tokens: a sentence of 170 is analysed, one of 171 is not.
constexpr int longest_sentence = 170;
constexpr int last_position = 299;
constexpr int long_phrase = 10;
constexpr int candidate_cell_limit = 1900000;
constexpr int candidate_cell_growth = 100000;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Categories whose phrase records keep a comparison segment apart in MergeComparisonSegments.
bool verb_group(int category) {
  return category == 14 || category == 17 || category == 18 || category == 19 || category == 20 ||
         category == 21 || category == 39 || category == 43 || category == 44 || category == 45 ||
         category == 49;
}

// Compares a fixed number of letters without looking for a terminator, so the letters passed in
// must be at least that long.
bool same_letters(const analysis::PhraseRecord& r, const char* letters) {
  return std::memcmp(r.features.data() + analysis::agreement_letters, letters,
                     analysis::descriptor_letters) == 0;
}

}  // namespace

// Once a cancel request is seen it sticks: later calls return true without asking again, so each
// caller on the way out also stops.
bool PrAnaliza1::CancelTest() {
  if (cancelled == 0 && CancelRequested()) cancelled = 1;
  return cancelled != 0;
}

// Fills the chart from the last position to the first, so when p is searched the items starting to
// its right are already there. Candidates for a segment are made when p reaches its start, and
// ranking and assembly follow once the whole sentence is covered. Any early return leaves out the
// steps after it, partial analyses included.
void PrAnaliza1::AnalyseSegment() {
  combine_calls = 0;
  phrase_score_count = clause_score_count = 0;
  candidate_cells_used = candidate_pool_used = candidate_count = grouping_counter = 0;
  overflow = phrase_overflow = 0;
  if (word_group_count <= 0 || word_groups == nullptr || segment_count <= 0 || scorer == nullptr ||
      input == nullptr || collection == nullptr) {
    return;
  }
  if (segments[at(segment_count - 1)].end - segments[0].start > longest_sentence) return;
  ResetPropertyCache();

  const analysis::language_evidence language = TestForeignSentence();
  if (language == analysis::language_evidence::foreign_marked && output != nullptr &&
      output_sentence < output->paragraph_capacity()) {
    const int offset = output->AddString(analysis_string::foreign_sentence);
    if (offset > 0) {
      output->paragraph(D::paragraph_analysis)[at(output_sentence)] = offset;
      output->paragraph(D::paragraph_truncated)[at(output_sentence)] = 0;
    }
  }
  // Foreign and doubtful sentences end here before the chart is touched; of these, just the marked
  // foreign one has received a string.
  if (language != analysis::language_evidence::slovene) return;

  segment_desc = analysis::segment_descriptor{};
  segment_desc.start = segments[0].start;
  segment_desc.end = segments[at(segment_count - 1)].end;
  if (segment_desc.end > last_position) return;
  // The order matters: merging looks for verbs in the phrase records, and it renumbers the
  // segments, so the position tables below can be filled only afterwards.
  BuildPhraseRecords(segment_desc.start, segment_desc.end);
  MergeComparisonSegments();
  for (int k = 0; k < segment_count; ++k) {
    const analysis::segment_record& s = segments[at(k)];
    if (s.start >= 0 && s.start < analysis::segment_descriptor::positions)
      segment_desc.segment_starts[at(s.start)] = static_cast<std::uint8_t>(k + 1);
    if (s.end >= 0 && s.end < analysis::segment_descriptor::positions)
      segment_desc.continuation[at(s.end)] = static_cast<std::uint8_t>(s.continuation & 0xff);
  }
  for (int p = segment_desc.start, k = -1; p < segment_desc.end; ++p) {
    if (segment_desc.segment_starts[at(p)] != 0) k = segment_desc.segment_starts[at(p)] - 1;
    segment_desc.segment_of[at(p)] = static_cast<std::uint8_t>(std::max(k, 0));
  }
  clause_result_count = stored_result_count = search_steps = 0;
  clause_search = analysis::clause_search_state{};
  // Item 0 stays unused, so index 0 can mean "no item" in the searches over the chart.
  chart_item_count = 1;
  ++chart_version;
  node_codes.clear();
  evaluation_node_codes.clear();
  node_pool_used = analysis::node_pool_first_free;
  phrase_cells_used = 1;
  phrase_cells[1] = 0;
  clause_start = segment_desc.start;

  auto scratch_constituent = std::make_unique<analysis::Constituent>();
  const int sentence_first = segment_desc.start;
  for (int p = segment_desc.end - 1; p >= sentence_first; --p) {
    if (CancelTest()) return;
    first_item[at(p)] = chart_item_count;
    *scratch_constituent = analysis::Constituent{};
    phrase_counter = 0;
    phrase_score_count = 0;
    SearchPhrases(p, p, *scratch_constituent, 0, -1);
    if (CancelTest()) return;
    // Marks where the items added by clause combination begin; if there are any, the phrase search
    // runs again with this index.
    const int n = chart_item_count;
    segment_desc.start = p;
    const bool after_glued_comma = p > 0 &&
                                   input->token(D::token_type)[at(sentence_start + p - 1)] != 0 &&
                                   TokenIs(p - 1, "!,") && TokenIs(p, "ki");
    if (!after_glued_comma) {
      segment_desc.clause_flag = 0;
      combine_steps = 0;
      subclause_segment = 200;
      clause_result_count = stored_result_count = stored_clause_count = 0;
      clause_start = p;
      overflow = 0;
      CombineClausesFrom(p, 1, 0);
      if (CancelTest()) return;
    }
    if (chart_item_count > n) {
      SearchPhrases(p, p, *scratch_constituent, 0, n);
      if (CancelTest()) return;
    }
    if (const int k = segment_desc.segment_starts[at(p)] - 1; k >= 0) {
      RemoveLongPhraseInsides();
      const int c0 = candidate_count;
      // A segment that opens the sentence after one with flag bit 4 passes that on.
      const bool after_flagged =
          segments[at(k)].start == sentence_first && input_sentence > 0 &&
          input_sentence - 1 < input->paragraph_count &&
          (input->paragraph_flags()[at(input_sentence - 1)] & 4) != 0;
      const int selector = after_flagged ? 2 : 0;
      // The segment's own clauses in two passes, each grouped (with reruns on the segments
      // that follow) and coordinated.
      for (const int pass : {1, 2}) {
        // Each pass groups and coordinates just the candidates it added, from this index up.
        const int first = candidate_count;
        segment_desc.start = clause_start = segments[at(k)].start;
        segment_desc.clause_flag = segments[at(k)].clause_flag;
        AnalyseSubClauses(pass, k, 0, selector, false, nullptr, 0);
        GroupSubClauses(first, candidate_count, pass == 1 ? 1 : 0);
        if (CancelTest()) return;
        CoordinateCandidates(first, candidate_count);
        if (CancelTest()) return;
      }
      // Reached with no new candidate from either pass, so a fallback does not compete with the
      // segment's own clauses.
      if (candidate_count == c0) {
        AddFallbackCandidate(p);
        CoordinateCandidates(c0, candidate_count);
        if (CancelTest()) return;
      }
      // Undoes the narrowing to p and to the segment; the last round, at the sentence's first
      // position, leaves the descriptor covering the whole sentence again.
      segment_desc.start = sentence_first;
    }
  }

  // The best chain of candidates over the sentence, written out segment by segment: first
  // counting which segments get a string, then writing them.
  analysis::candidate_chain chain;
  RankCandidates(chain);
  // The counting pass marks which segments will be analysed, and the writing pass uses those marks
  // to number references to segments further on, so it cannot run first. A nonzero result, such as
  // a cancel, also skips the clean-up and the partial analyses.
  if (AssembleSentence(analysis::assembly_pass::counting, chain) != 0 ||
      AssembleSentence(analysis::assembly_pass::writing, chain) != 0) {
    return;
  }

  // Segment clean-up: a segment that continues into an analysed one stays apart, the
  // others absorb the segment they continue into.
  for (int k = 0; k + 1 < segment_count; ++k) {
    const analysis::segment_record& next = segments[at(k + 1)];
    if (segments[at(k)].continuation != 0 && next.analysed != 0 && next.analysis != 0) {
      // A negative value keeps the link on record but fails the "> 0" test in the merging loop
      // below.
      segments[at(k)].continuation = -segments[at(k)].continuation;
    }
  }
  // k stays put after a merge, so a run collapses into one: unanalysed segments 0-3 and 3-5, both
  // continuing, and 5-8 become a single 0-8.
  for (int k = 1; k < segment_count;) {
    if (segments[at(k - 1)].continuation > 0) {
      segments[at(k - 1)].end = segments[at(k)].end;
      segments[at(k - 1)].continuation = segments[at(k)].continuation;
      std::move(segments.begin() + k + 1, segments.begin() + segment_count, segments.begin() + k);
      --segment_count;
    } else {
      ++k;
    }
  }
  WritePartialAnalyses();
}

// Joins a segment that opens with "kot", "kakor", "tako kot" or "tako kakor" to the one before it,
// provided it has no verb of its own. "Janez | tako kot Peter" becomes one segment, while "Janez |
// kot je Peter" stays two.
void PrAnaliza1::MergeComparisonSegments() {
  for (int i = 1; i < segment_count;) {
    const int s = segments[at(i)].start;
    const bool comparison = TokenIs(s, "kot") || TokenIs(s, "kakor") ||
                            (s + 1 < sentence_length && TokenIs(s, "tako") &&
                             (TokenIs(s + 1, "kot") || TokenIs(s + 1, "kakor")));
    bool separate = !comparison || (s + 2 < sentence_length && TokenIs(s, "kot") &&
                                    TokenIs(s + 1, "!,") && TokenIs(s + 2, "da"));
    // The verb may also stand in a segment this one continues into, so the search follows the
    // continuations until one is 0.
    for (int k = i; !separate && k < segment_count; ++k) {
      for (int r = 0; r < phrase_record_count && !separate; ++r) {
        const analysis::PhraseRecord& rec = phrase_records[at(r)];
        separate = rec.start >= segments[at(k)].start && rec.start < segments[at(k)].end &&
                   verb_group(rec.category);
      }
      if (segments[at(k)].continuation == 0) break;
    }
    if (separate) {
      ++i;
      continue;
    }
    // i is not advanced: the segment that moves into its place is tested next, against the
    // lengthened one.
    segments[at(i - 1)].end = segments[at(i)].end;
    segments[at(i - 1)].continuation = segments[at(i)].continuation;
    std::move(segments.begin() + i + 1, segments.begin() + segment_count, segments.begin() + i);
    --segment_count;
  }
}

// Finds the longest undeleted item with all bits of 0x62 and a mark above 3, the earliest one on a
// tie, and does nothing unless it spans more than 10 tokens.
void PrAnaliza1::RemoveLongPhraseInsides() {
  int longest = 0;
  for (int i = 1; i < chart_item_count; ++i) {
    const ChartItem& it = chart_items[at(i)];
    if (it.state != 0 || (it.itemFlags & 0x62) != 0x62 || it.mark <= 3) continue;
    if (longest == 0 ||
        it.end - it.start > chart_items[at(longest)].end - chart_items[at(longest)].start)
      longest = i;
  }
  if (longest == 0) return;
  const ChartItem& l = chart_items[at(longest)];
  if (l.end - l.start <= long_phrase) return;
  bool changed = false;
  for (int i = 1; i < chart_item_count; ++i) {
    ChartItem& it = chart_items[at(i)];
    // Strictly inside at both ends: for a phrase over 2-14, an item over 3-13 goes but one over
    // 2-10 stays. Items are marked rather than erased, so chart indices held elsewhere remain
    // valid.
    if (it.state == 0 && (it.itemFlags & 0x02) != 0 && it.start > l.start && it.end < l.end) {
      it.state = analysis::state_deleted;
      changed = true;
    }
  }
  // What was worked out from the chart (item groups, node codes) is stale now.
  if (changed) ++chart_version;
}

// Gives a segment opening with "da" or a comma and "da", or with a comma and "kot", a placeholder
// with a very low score. All room checks come before the first write, so an early return leaves
// the pools and counters as they were.
void PrAnaliza1::AddFallbackCandidate(int p) {
  if (candidate_count >= static_cast<int>(candidates.size())) return;
  const char* string = nullptr;
  char flag = 0;
  std::int64_t score = 0;
  const bool comma_next = p + 1 < sentence_length && TokenIs(p, "!,");
  if (TokenIs(p, "da") || (comma_next && TokenIs(p + 1, "da"))) {
    string = "(-STAdio-------------:)";
    flag = 'i';
    score = -50000000;
  } else if (comma_next && TokenIs(p + 1, "kot")) {
    string = "(-STAdnn-------------:)";
    flag = 'n';
    score = -100000;
  } else {
    return;
  }
  const int k = segment_desc.segment_of[at(p)];
  int last = k;
  while (last < segment_count - 1 && segments[at(last)].continuation != 0) ++last;
  const int start = segments[at(k)].start, end = segments[at(last)].end;

  // Records for the opening word or comma and for the word after it; -1 means none was found.
  int first_link = -1, second_link = -1;
  for (int r = segment_desc.first_record[at(p)]; r < phrase_record_count; ++r) {
    const analysis::PhraseRecord& rec = phrase_records[at(r)];
    if (rec.start == p && ((rec.category == 9 && same_letters(rec, "zv-----v")) ||
                           (flag == 'i' && rec.category == 8 && same_letters(rec, "zodi----")))) {
      first_link = r;
    }
    if (flag == 'i' && rec.start == p + 1 && rec.category == 8 && same_letters(rec, "zodi----")) {
      second_link = r;
      break;
    }
  }
  if (first_link == 0) return;
  const std::size_t length = std::strlen(string) + 1;
  if (at(candidate_pool_used) + length > candidate_pool.size()) return;
  // One cell for each position plus one for the end: a candidate over 1-4 takes four cells, the
  // two links followed by -1 and -1.
  const int cells = end - start + 1;
  if (at(candidate_cells_used + cells) > candidate_cells.size()) {
    if (static_cast<int>(candidate_cells.size()) + candidate_cell_growth > candidate_cell_limit)
      return;
    try {
      candidate_cells.resize(candidate_cells.size() + candidate_cell_growth);
    } catch (const std::bad_alloc&) {
      return;
    }
  }
  analysis::Candidate& c = candidates[at(candidate_count)];
  c = analysis::Candidate{};
  c.start = start;
  c.end = end;
  c.type = 'd';
  c.flags = {flag, 0, 0};
  c.score = score;
  // The assembly recognises this mark, clears the chosen marks of the span and writes no string
  // for the candidate.
  c.fallback = 1;
  c.cellOffset = candidate_cells_used;
  for (int q = start; q <= end; ++q) {
    const int link = q == start ? first_link : q == start + 1 ? second_link : -1;
    candidate_cells[at(candidate_cells_used++)] = static_cast<std::int16_t>(link);
  }
  std::memcpy(candidate_pool.data() + candidate_pool_used, string, length);
  c.stringOffset = candidate_pool_used;
  candidate_pool_used += static_cast<int>(length);
  // References name a candidate by its creation index and find its current place through order;
  // for a new candidate both equal its own index.
  c.order = c.creation = static_cast<std::uint16_t>(candidate_count);
  ++candidate_count;
}
