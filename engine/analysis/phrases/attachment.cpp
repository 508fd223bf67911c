// Chart-item attachment: a finished chart item standing in for the phrase record at its
// start. The attachment rules come later; until then no item attaches.
#include "engine/analysis/core/analysis.hpp"

void PrAnaliza1::AttachChartItem(int, analysis::Constituent&, int, int, int, int, int) {}
