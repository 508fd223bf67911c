#pragma once
// Words whose reading the lexicon marks as a form to avoid. Of these findings only the
// compound conjunctions are made so far: a conjunction the lexicon writes as one unit over
// several tokens takes no comma inside it (kind 114). The replacements of the marked forms
// themselves are not made yet: such words record nothing.
#include "engine/orthography/checker/rule_family.hpp"

class LexiconReplacements final : public RuleFamily {
 public:
  bool Reports(WordRules slot) const override { return slot == WordRules::lexicon_replacements; }
  int ReportWord(const PassScope& pass, const PendingWord& word) const override;

  // Whether a reading marked as a form to avoid (its MSD, the meaning name of its first code)
  // is a compound conjunction written without inner commas.
  static bool CommaFreeConjunction(const char* msd, const char* meaning_name);
};
