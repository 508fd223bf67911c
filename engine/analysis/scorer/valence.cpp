// Valence and lexical pair scores over the registered entries; no rules yet.
#include "engine/analysis/scorer/scorer.hpp"

void PrAnalizaOcenjevalnik::ScoreValence(const char*) {}
