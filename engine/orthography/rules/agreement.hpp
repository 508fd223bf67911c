#pragma once
// Agreement findings of the word pass: a noun in a case its preposition does not govern
// (kind 12, with the noun in the governed case), a modifier that agrees with no noun after it
// (kind 14) and a noun that agrees with none of its modifiers (kind 15, over the modifiers).
#include "engine/orthography/checker/rule_family.hpp"

class AgreementFindings final : public RuleFamily {
 public:
  bool Reports(WordRules slot) const override { return slot == WordRules::agreement; }
  // Room of the kind-12 suggestion, terminating zero included.
  static constexpr int suggestion_capacity = 1024;

  int ReportWord(const PassScope& pass, const PendingWord& word) const override;
};

// The marks of the reading selection on the word pair k, k + 1 of the current segment: a noun
// in a case its preposition does not govern, bare cases, names, and modifiers that agree with
// no noun.
int MarkPairAgreement(const PassScope& pass, int k);
