#pragma once
// Phrase attachment: the rule families that let one phrase record join a clause candidate.
// Each family handles some phrase categories behind one interface and is registered in the
// list of phrase_attachment.cpp.
#include <span>

#include "engine/analysis/clauses/clause_search.hpp"

namespace clauses {

// One attachment: the analysis, the record (index and fields) and the child candidate.
struct attachment {
  PrAnaliza1& a;
  int index;
  const analysis::PhraseRecord& record;
  ClauseCandidate& c;
  int expect;  // the candidate's expectKind on entry
};

// A rule family: the categories it handles and its rule (1 accepted, 0 rejected).
struct rule_family {
  std::span<const analysis::phrase_category> categories;
  int (*attach)(attachment& x);
};

// Shared steps of the rules.
// Writes the phrase's content (mode 0, 1 or 2) at the text's length; false rejects.
bool WriteContent(attachment& x, int mode, int first_word = -1);
// Unifies the candidate's agreement with the phrase's; false when they disagree.
bool UnifyAgreement(attachment& x);
// The subjectless clause test: third person singular neuter (masculine too with the
// exception when `presenceBits` bit 13 is set). True when the clause passes.
bool SubjectlessAgrees(const ClauseCandidate& c, bool masculine_exception);
// The penalty for a clause that already holds pieces after a context clause's conjunction.
void ContextConjunctionPenalty(ClauseCandidate& c);
// The MSD string of a reading ("" when there is none).
const char* MsdOf(const PrAnaliza1& a, const PrReading* r);
// Index of a record's word head reading in the tagged data, -1 none.
int ReadingIndex(const analysis::PhraseRecord& r, int word);
inline int Accept(ClauseCandidate& c) {
  ClearExpectation(c);
  return 1;
}

// The finite verb group rules (GOS, GNE, GVE, GPO, GDB, GDX, GPT, GSE, GPR, NOS).
rule_family FiniteVerbGroups();

}  // namespace clauses
