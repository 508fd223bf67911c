// The segment rules of the sentence loop: they narrow the readings of a segment left without
// an analysis. Of them only the closing sentence-rule passes run yet, repeated (at most three
// times) while a pass still switches something off.
#include "engine/analysis/core/analysis.hpp"

void PrAnaliza1::ApplySegmentRules(int segment) {
  for (int pass = 0; pass < 3; ++pass) {
    const int before = disabled_readings;
    ApplySentenceRules();
    if (disabled_readings == before) break;
  }
  segments[static_cast<std::size_t>(segment)].removals += disabled_readings;
}
