#pragma once
// Findings of the word pass that the pending kind fixes by itself or that are built from the
// word's own text: merged words, wrong fused forms, missing apostrophes, cardinal and
// ordinal numerals, spaces in dates and abbreviations, capital letters, and the kinds that
// earlier passes leave without a suggestion. It also takes every kind no other family owns.
#include "engine/orthography/checker/rule_family.hpp"

class FixedWordFindings final : public RuleFamily {
 public:
  bool Reports(WordRules slot) const override { return slot == WordRules::fixed_words; }
  // Room of a suggestion built here, terminating zero included.
  static constexpr int suggestion_capacity = 7120;

  int ReportWord(const PassScope& pass, const PendingWord& word) const override;
};
