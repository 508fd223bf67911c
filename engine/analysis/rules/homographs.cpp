// The homograph and function-word rules of the first pre-pass. None is written yet.
#include "engine/analysis/core/analysis.hpp"

int PrAnalizaSL::ApplyHomographRules() { return 0; }
