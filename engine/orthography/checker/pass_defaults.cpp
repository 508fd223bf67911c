// The passes whose rule families are not built yet: each does nothing. A family that builds
// one of them moves its definition into the family's own file.
#include "engine/orthography/checker/checker.hpp"

int PrPravopisnik1::CheckCommas(const CheckBlock&, int) { return 0; }
