#pragma once
// A segment the analysis could not parse gets kind 20 over the whole segment, unless a
// finding of the word pass or after it already says what is wrong there. Slovenian only.
#include "engine/orthography/checker/rule_family.hpp"

class UnparsedSegment final : public RuleFamily {
 public:
  void CheckSegment(PassScope& pass) const override;
};
