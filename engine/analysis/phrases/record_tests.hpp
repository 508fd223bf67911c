#pragma once
// The small tests on agreement codes that the node builders and the attachment rules share.
// Letters of an agreement code count from 0 here; letters 0, 2 and 8 are bit sets.
#include <span>

class PrAnaliza1;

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

// A question of PrAnaliza1::LastFramePosition: the slot category, and the phrase categories
// c1 to c3 (c2 and c3 0 for none).
struct frame_question {
  int slot_category, c1, c2, c3;
};
// PrAnaliza1::LastFramePosition from `first` for each question, in one walk over the
// positions: found[k] answers questions[k] (found has as many places).
void LastFramePositions(const PrAnaliza1& a, int first, std::span<const frame_question> questions,
                        std::span<int> found);

}  // namespace analysis
