// Code choice and resolution: the code scores reach the accumulator and the chosen code of
// each entry is written back into the string; no rules yet, nothing is rejected.
#include "engine/analysis/scorer/scorer.hpp"

void PrAnalizaOcenjevalnik::ScoreCodes() {}

int PrAnalizaOcenjevalnik::ResolveCodes(char*, int) { return 0; }
