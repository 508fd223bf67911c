#pragma once
// The small tests on agreement codes that the node builders and the attachment rules share.
// Letters of an agreement code count from 0 here; letters 0, 2 and 8 are bit sets.

namespace analysis {

// No gender (or every gender), and neither number nor person set.
bool AgreementIsUnmarked(const char* code);
// Narrows `code` (12 letters, changed in place) to a neuter singular nominative third-person
// subject; false when it disagrees (the letters tested before the failing one stay changed).
bool UnifyWithNeuterSubject(char* code);
// Whether the first three letters of a and b (gender set, number, case set) do not contradict
// each other.
bool AgreementLettersMatch(const char* a, const char* b);

}  // namespace analysis
