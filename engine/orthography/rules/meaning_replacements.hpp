#pragma once
// Words replaceable in the meaning they have in this sentence: discouraged (kind 2),
// colloquial (28), archaic (29), foreign (30) or not the best word (60), marked by the segment
// marks from the meaning's flags. The replacement is the first word the lexicon lists for the
// meaning whose valency frame fits the clause, generated in the word's own case, number,
// person and gender; a preposition replaced by one of another case takes its phrase along,
// re-inflected. Without a replacement the word is reported alone (a foreign word not at all).
//
// The rebuild of a whole parsed clause around a replacement verb with another frame is not
// made: such words get the simple replacement of the word itself.
#include "engine/orthography/checker/rule_family.hpp"

class MeaningReplacements final : public RuleFamily {
 public:
  bool Reports(WordRules slot) const override { return slot == WordRules::meaning_replacements; }
  int ReportWord(const PassScope& pass, const PendingWord& word) const override;
};
