#pragma once
// The word pass (word_pass.cpp): every word of a segment gets at most one pending kind and goes
// to the family that reports the kind's slot.
#include "engine/lexicon/collection/msd_view.hpp"
#include "engine/orthography/checker/rule_family.hpp"

// The error kind a class letter names (no_kind for none and the comma letters); `msd` is the
// reading's MSD string and `span` its token count.
ErrorKind ClassLetterKind(char letter, const char* msd, int span);
// The slot of a pending kind.
WordRules WordRulesFor(ErrorKind kind);
// The slot of a pending word: its kind's, or the place prepositions' for place_wants_za.
WordRules SlotOf(const PendingWord& word);
// The pending kind and reading of word `wi` of the current segment (kind 0: no finding).
PendingWord SelectPendingKind(const PassScope& pass, int wi, const RuleFamily* commas);

class WordPass final : public RuleFamily {
 public:
  // Notes the error count for the families after the word pass, then CheckWords.
  void CheckSegment(PassScope& pass) const override;
  // The word loop over the current segment: unknown words (kind 21) and the pending words.
  static void CheckWords(const PassScope& pass);
};
