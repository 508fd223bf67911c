// Clause combination: joins the chart items and phrase records from a start position into
// clause candidates, types and scores them. Its rules come later; until then it combines
// nothing, and no clause result is filed.
#include "engine/analysis/core/analysis.hpp"

void PrAnaliza1::CombineClauses(int, int, ClauseCandidate*) {}
