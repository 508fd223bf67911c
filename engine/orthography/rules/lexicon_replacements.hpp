#pragma once
// Words whose reading the lexicon marks as a form to avoid: a listed misspelling, a discouraged,
// foreign or unadapted word, a wrong case or number form, a superfluous hyphen ... The
// recommended word is the entry the marked form's frame record names (its base entry), or a
// related lemma among the word's readings, generated in the marked reading's own MSD, so the
// replacement keeps the case and number of the word it replaces. A word whose replacement the
// lexicon cannot generate is reported without one.
//
// Also: a conjunction the lexicon writes as one unit over several tokens takes no comma inside
// it (kind 114); a capitalised abbreviation with a small-letter ending wants a hyphen (kind 145).
#include "engine/orthography/checker/rule_family.hpp"

class LexiconReplacements final : public RuleFamily {
 public:
  bool Reports(WordRules slot) const override { return slot == WordRules::lexicon_replacements; }
  int ReportWord(const PassScope& pass, const PendingWord& word) const override;

  // Whether a reading marked as a form to avoid (its MSD, the meaning name of its first code)
  // is a compound conjunction written without inner commas.
  static bool CommaFreeConjunction(const char* msd, const char* meaning_name);
};
