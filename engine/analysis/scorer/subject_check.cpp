// The subject check of a clause, and whether its first frame takes the subject from the
// second part; the clause candidate's frame records come with clause combination, and until
// then no subject is carried over and no clause is refused.
#include "engine/analysis/scorer/scorer.hpp"

int PrAnalizaOcenjevalnik::CheckSubject(const char*, ClauseCandidate*, const char*, std::int64_t,
                                        int) {
  return 0;
}

bool PrAnalizaOcenjevalnik::SubjectFromSecondPart(const ClauseCandidate*) const { return false; }
