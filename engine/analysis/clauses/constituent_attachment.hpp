#pragma once
// Attaching one finished chart constituent to a clause under construction. Every function the
// rules admit becomes an extension: a copy of the candidate whose text gains the constituent
// (wrapped in its function node) and whose counters, agreement codes and score are updated.
// Each extension is handed on to the clause search, which continues behind the constituent.
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/analysis/core/analysis.hpp"

namespace analysis {

// Continues the clause search with an extension: (clause start, position after, extension).
// Clause combination passes its own recursion; tests collect the extensions.
using clause_hand_on = std::function<void(int start, int position, ClauseCandidate& extension)>;

// The next state of the clause-state table for `state` and `column`, or -1 when the table
// forbids the step there (column 0, or a state whose language mask lacks Slovene). Clause
// combination owns the table; until it is linked in, no state step is allowed.
using clause_state_step = std::function<int(int state, int column)>;

// What the attachment needs of clause combination. An empty state step forbids every step;
// an empty context reader sees no conjunction text in a context clause.
struct combination_seams {
  clause_hand_on hand_on;
  clause_state_step state_step;
  std::function<const char*(const ClauseContext& context)> context_conjunction;
  // Set up per start position by the segment analysis: the last position from the clause
  // start where a GOS, GVE or GDE phrase with a GNL slot begins, and whether an OPR phrase
  // begins at the clause start.
  int last_gnl_slot = 0;
  bool starts_with_opr = false;
};

// Attaches chart item `item` (its first phrase record `record`) to `candidate` at the position
// `after` behind it; `start` is the clause's start, handed back with every extension.
void AttachConstituent(PrAnaliza1& an, int after, const ClauseCandidate& candidate, int item,
                       int record, int start, const combination_seams& seams);

}  // namespace analysis
