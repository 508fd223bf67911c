#pragma once
// After the word pass: compounds with "koli" written together, clitics in the wrong order,
// and the comma missing in "in sicer tako, da". Slovenian only.
#include "engine/orthography/checker/rule_family.hpp"

class CliticOrder final : public RuleFamily {
 public:
  void CheckSegment(PassScope& pass) const override { CheckCliticOrder(pass); }
  static int CheckCliticOrder(const PassScope& pass);
};
