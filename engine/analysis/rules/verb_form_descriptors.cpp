// Verb-form descriptors for segments left without an analysis. None is written yet: the
// segment keeps no string.
#include "engine/analysis/core/analysis.hpp"

int PrAnalizaSL::AddVerbFormDescriptors(int) { return 0; }
