#pragma once
// Words replaceable in the meaning they have in this sentence: discouraged (kind 2),
// colloquial (28), archaic (29), foreign (30) or not the best word (60), marked by the segment
// marks from the meaning's flags. The replacement is the first word the lexicon lists for the
// meaning whose valency frame fits the clause, generated in the word's own case, number,
// person and gender; a preposition replaced by one of another case takes its phrase along,
// re-inflected. Without a replacement the word is reported alone (a foreign word not at all).
//
// In a full parse, a replacement with a valency frame of its own gets the clause rebuilt around
// it (frame_rebuild.hpp); when the word itself stays and only the words around it change, the
// finding is the kind's variant for a usage in the sentence (67, 69-72).
#include <string>

#include "engine/orthography/checker/rule_family.hpp"
#include "engine/orthography/rules/frame_rebuild.hpp"

class MeaningReplacements final : public RuleFamily {
 public:
  bool Reports(WordRules slot) const override { return slot == WordRules::meaning_replacements; }
  int ReportWord(const PassScope& pass, const PendingWord& word) const override;
};

// Records a rebuilt clause for a word pending with `pending` (`msd`: its reading's MSD): under
// the kind's variant for a usage in the sentence when the word itself stays.
void RecordRebuiltClause(const PassScope& pass, ErrorKind pending, RebuiltClause rebuilt,
                         const std::string& msd);
