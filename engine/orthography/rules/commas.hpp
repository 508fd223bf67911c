#pragma once
// Comma findings of the word pass: a missing comma before a conjunction or relative pronoun
// (kind 5), the placing of a comma an earlier pass only knows to be missing near a word
// (kind 6, 110), commas at a date (61) and around "prosim" (118), and a comma inside a
// compound conjunction (114).
#include "engine/orthography/checker/rule_family.hpp"

class CommaFindings final : public RuleFamily {
 public:
  bool Reports(WordRules slot) const override { return slot == WordRules::commas; }
  int ReportWord(const PassScope& pass, const PendingWord& word) const override;
  int CommaLetterKind(const PassScope& pass, int index, int reading, char letter,
                      int pending) const override;

  // Kind 114 on the commas inside a compound conjunction over `count` tokens from word `first`.
  static void ReportConjunctionCommas(const PassScope& pass, int first, int count);
};
