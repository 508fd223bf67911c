#pragma once
// The segment marking pass (CheckDates): words the lexicon names as replaceable, the pending
// marks of the place prepositions, missing commas before subordinating words, spacing in
// dates, the weekday and date families and the comma around an inserted "prosim".
#include "engine/orthography/checker/rule_family.hpp"

class SegmentMarks final : public RuleFamily {
 public:
  void CheckSegment(PassScope& pass) const override { CheckDates(pass); }
  static int CheckDates(const PassScope& pass);
};

// The pending kind the warning flags of a meaning name ask for ("...{22}": the hexadecimal
// number after the last '{'): 2, 27, 28, 29, 30 or 60; 0 for flags without one of them;
// -1 when the name carries no flags, so that the entry's warning class decides.
int MeaningWarningKind(const char* name);
