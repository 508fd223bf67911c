// The sentence rules, which switch off readings that the words around them exclude. None is
// written yet, so a pass changes nothing.
#include "engine/analysis/core/analysis.hpp"

int PrAnalizaSL::ApplySentenceRules() { return 0; }
