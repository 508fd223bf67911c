// The type and punctuation score of a clause string; no rules yet.
#include "engine/analysis/scorer/scorer.hpp"

std::int64_t PrAnalizaOcenjevalnik::ScorePunctuation(const char*, int, int) { return 0; }
