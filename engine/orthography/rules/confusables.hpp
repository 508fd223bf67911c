#pragma once
// Real words that may have been typed in place of a similar word ("sovji" for "svoj"): the
// last segment family of the word pass, matching the segment against the checker's
// confusable table (checker.hpp) and suggesting the meant word in the same form.
#include "engine/orthography/checker/rule_family.hpp"

class ConfusableWords final : public RuleFamily {
 public:
  void CheckSegment(PassScope& pass) const override;
};
