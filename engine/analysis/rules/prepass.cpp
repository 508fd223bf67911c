// The first pre-pass of a sentence, which marks special tokens, names and fixed expressions
// before the analysis. It marks nothing yet: every reading stays as the tagger gave it.
#include "engine/analysis/core/analysis.hpp"

void PrAnaliza1::MarkSpecialTokens() {}
