#pragma once
// Reading selection for a segment without a full parse: sets aside readings that must not be
// used and leaves pending kinds the word pass reports, in three rounds (modes 1, 0, 2).
#include "engine/orthography/checker/rule_family.hpp"

class ReadingSelection final : public RuleFamily {
 public:
  // Segments the passes run on that have no full parse.
  void CheckSegment(PassScope& pass) const override;
  static int SelectReadings(const PassScope& pass, int mode);
};
