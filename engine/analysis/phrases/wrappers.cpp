// Constituent wrappers: the wrapped forms ("(-PDO", "(-XLEa" and the others) that a finished
// constituent gives rise to before it is stored. Their rules come later; until then every
// constituent is stored as it is.
#include "engine/analysis/core/analysis.hpp"

bool PrAnaliza1::ApplyWrappers(int, int, const analysis::Constituent&, int, int) { return true; }
