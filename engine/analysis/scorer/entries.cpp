// Word entries and links of a scored string: the entry walker registers every word whose
// node carries a code list and links the words it joins. Until its rules are written it
// registers nothing, so the scores come from the structural sum alone.
#include "engine/analysis/scorer/scorer.hpp"

void PrAnalizaOcenjevalnik::CollectEntries(const char*, int, int, char) {}
