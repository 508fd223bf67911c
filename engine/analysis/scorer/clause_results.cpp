// Clause results: the scored clauses that clause combination keeps. Until they are stored
// here, every clause is answered as not stored (1).
#include "engine/analysis/scorer/scorer.hpp"

int PrAnalizaOcenjevalnik::AddClauseResult(const char*, std::int64_t, int, ClauseCandidate*, int) {
  return 1;
}
