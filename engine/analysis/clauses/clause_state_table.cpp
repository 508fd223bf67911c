// The clause-state table as data: the rows are in clause_state_rows.inc.
#include "engine/analysis/clauses/clause_state_table.hpp"

#include <algorithm>

namespace analysis {
namespace {

// With all 32 bits set, a row passes for any language index from 0 to 31, bit 0 (Slovene)
// included.
constexpr std::uint32_t all_languages = ~0u;

struct raw_row {
  std::uint32_t mask;
  std::uint8_t stateClass;
  std::array<std::uint8_t, 14> next;
};

constexpr raw_row rows[] = {
#include "engine/analysis/clauses/clause_state_rows.inc"
};
// A row's position is its state number, and ClauseStateRow checks only the bounds before indexing,
// so the count has to match here.
static_assert(std::size(rows) == clause_state_rows);

}  // namespace

bool clause_state_row::DeadEnd() const {
  return std::all_of(next.begin(), next.end(), [](std::uint8_t n) { return n == 0; });
}

std::optional<clause_state_row> ClauseStateRow(int state) {
  if (state < 0 || state >= clause_state_rows) return std::nullopt;
  const raw_row& r = rows[state];
  return clause_state_row{r.mask, static_cast<clause_state_class>(r.stateClass), r.next};
}

bool ClauseStateAllows(int state, int column) {
  // Tested before the lookup, because 200 and 201 have no row and would otherwise be refused.
  if (state == clause_state_special || state == clause_state_special + 1) return true;
  const auto row = ClauseStateRow(state);
  return row && row->Next(column) != 0;
}

}  // namespace analysis
