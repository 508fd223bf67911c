// Clause results into candidates: the clauses a combination stored become candidates of the
// segment, best score first, so that the ranking and the sentence assembly see them.
#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>
#include <string_view>
#include <vector>

#include "engine/analysis/core/analysis.hpp"

namespace {

// Growth is refused once the area holds more than cell_growth_limit cells. One step from at most
// 1,900,000 cells ends at 2,000,000 or below.
constexpr int cell_growth = 100000;
constexpr int cell_growth_limit = 1900000;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// 2: a "v" or "g" clause that is both placed by "(-LOCzv" and joined by "(-VEZpv-"; 1: placed
// by "(-LOCzv" alone; 0 otherwise.
std::uint8_t loc_kind(std::string_view s, char kind) {
  if (s.find("(-LOCzv") == std::string_view::npos) return 0;
  return (kind == 'v' || kind == 'g') && s.find("(-VEZpv-") != std::string_view::npos ? 2 : 1;
}

// 1 means the clause's context has codes, 2 that its conjunction text contains "(-VPR", 3 both,
// and 0 neither or no context. The null tests come first because both the context and its
// conjunction may be null.
std::int16_t vpr_kind(const ClauseCandidate& c) {
  const ClauseContext* r = c.context;
  if (r == nullptr) return 0;
  const bool vpr = r->conjunction != nullptr && std::strstr(r->conjunction, "(-VPR") != nullptr;
  if (!r->HasCodes()) return vpr ? 2 : 0;
  return vpr ? 3 : 1;
}

}  // namespace

// Returns false and leaves the used count alone when the area is full and cannot grow. Candidates
// keep offsets into the area, not pointers, so a resize that moves the storage does not break
// them.
bool PrAnaliza1::AddCandidateCell(std::int16_t cell) {
  if (at(candidate_cells_used) >= candidate_cells.size()) {
    if (static_cast<int>(candidate_cells.size()) > cell_growth_limit) return false;
    try {
      candidate_cells.resize(candidate_cells.size() + cell_growth);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  candidate_cells[at(candidate_cells_used++)] = cell;
  high_water[analysis::high_water_candidate_cells] =
      std::max(high_water[analysis::high_water_candidate_cells], candidate_cells_used);
  return true;
}

// Appends after the candidates already present; resetting the counts is left to the caller. Every
// candidate of one call gets the same origin.
void PrAnaliza1::CollectClauseCandidates(int origin) {
  const int n = std::min(clause_result_count, static_cast<int>(clause_results.size()));
  if (n <= 0) return;
  std::vector<int> order;
  try {
    order.resize(at(n));
  } catch (const std::bad_alloc&) {
    return;
  }
  std::iota(order.begin(), order.end(), 0);
  const auto text_of = [&](int r) { return clause_results[at(r)].text.data(); };
  std::erase_if(order, [&](int r) { return text_of(r)[0] == 0; });
  // The sort must be stable so that equal scores keep their result order: scores 5, 7, 5 give 7,
  // then the first 5, then the last.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return clause_results[at(a)].score > clause_results[at(b)].score;
  });

  for (const int r : order) {
    // Since the best scores come first, a full area loses only the lowest ones.
    if (candidate_count >= static_cast<int>(candidates.size())) return;
    const analysis::ClauseResult& result = clause_results[at(r)];
    const std::string_view s(result.text.data(), strnlen(result.text.data(), result.text.size()));
    const char kind = s.size() > 5 ? s[5] : 0;
    // The slot is filled in place but counts only once candidate_count is raised at the end. A
    // "continue" before that leaves it to be overwritten by the next result.
    analysis::Candidate& c = candidates[at(candidate_count)];
    c = analysis::Candidate{};
    c.start = result.start;
    c.end = result.end;
    c.type = result.type;
    c.flags = result.flags;
    c.clause = result.candidate;
    c.score = result.score;
    c.origin = origin;
    c.locKind = loc_kind(s, kind);
    c.vprKind = vpr_kind(result.candidate);

    // The end position gets a cell too, so a span from 1 to 3 takes three cells. Positions outside
    // the phrase map get -1.
    c.cellOffset = candidate_cells_used;
    for (int p = result.start; p <= result.end; ++p) {
      const bool mapped = p >= 0 && p < analysis::clause_map_size;
      AddCandidateCell(mapped ? result.phrasePath[at(p)] : std::int16_t{-1});
    }

    // Skips only this result, since a shorter string further on may still fit.
    if (at(candidate_pool_used) + s.size() + 1 >= candidate_pool.size()) continue;
    std::memcpy(candidate_pool.data() + candidate_pool_used, s.data(), s.size());
    candidate_pool[at(candidate_pool_used) + s.size()] = 0;
    c.stringOffset = candidate_pool_used;
    candidate_pool_used += static_cast<int>(s.size() + 1);
    high_water[analysis::high_water_candidate_strings] =
        std::max(high_water[analysis::high_water_candidate_strings], candidate_pool_used);

    // A clause with a participle or gerund phrase is marked; a "j" or "d" clause with one is
    // no candidate.
    if (c.clause.vprMark == 1) {
      // This branch bypasses the "-VPR" search, so a "d" clause that arrives with mark 1 stays a
      // candidate.
      c.clause.vprMark = 0;
    } else if (c.clause.vprMark == 0 && s.find("-VPR") != std::string_view::npos) {
      c.clause.vprMark = 'o';
      if (kind == 'j' || kind == 'd') continue;
    }

    // Both numbers start as the slot index; creation later breaks ties between equal starts.
    c.order = c.creation = static_cast<std::uint16_t>(candidate_count);
    ++candidate_count;
    high_water[analysis::high_water_candidates] =
        std::max(high_water[analysis::high_water_candidates], candidate_count);
  }
}
