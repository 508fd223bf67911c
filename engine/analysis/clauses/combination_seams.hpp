#pragma once
// What clause combination lends to the rules it calls: the clause-state step, the recursion
// that continues behind an attached constituent, valency frame binding and the set-up values
// of the current start position.
#include "engine/analysis/clauses/constituent_attachment.hpp"
#include "engine/analysis/clauses/phrase_rules.hpp"

namespace clauses {

// The next state for `column` from table state `state`, or -1 when the table forbids the step
// (no such move, or a next state that a Slovene analysis does not use).
int NextClauseState(int state, int column);

analysis::combination_seams ConstituentSeams(PrAnaliza1& a);
// The seams of the phrase rules for phrase record `record`.
analysis::phrase_seams PhraseSeams(PrAnaliza1& a, int record);

}  // namespace clauses
