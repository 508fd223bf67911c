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
// Whether a phrase made dual by a cardinal numeral (`number` its number letter, `node` its node
// string) meets the plural of a noun that has only plural forms (`msd`, letter 9 "e"): "dve
// hlače" is wrong, but the phrase is kept whole so that the collective numeral can be offered.
bool DualNumeralBeforePluralOnly(char number, const char* node, const char* msd);

}  // namespace analysis
