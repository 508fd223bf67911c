#pragma once
// The raw spacing of a segment after the word loop: blanks around punctuation marks and
// brackets, ellipses and doubled marks, blanks between numbers and units, doubled blanks.
// Reads only the token table, the first readings' MSDs and the block's entity text.
#include "engine/orthography/checker/rule_family.hpp"

class SpacingAndUnits final : public RuleFamily {
 public:
  void CheckSegment(PassScope& pass) const override;
};
