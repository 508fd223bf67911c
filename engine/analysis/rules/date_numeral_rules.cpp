// The date and numeral rules of the first pre-pass. None is written yet: a token keeps its
// readings.
#include "engine/analysis/core/analysis.hpp"

int PrAnalizaSL::ApplyDateRules(int) { return 0; }
int PrAnalizaSL::ApplyNumeralRules(int) { return 0; }
