#pragma once
// Pending reading marks of the Slovenian checker (MarkPendingErrors, run by the segment marks):
// "nebi", a preposition before a stressed pronoun, the preposition a place name wants,
// capitalised "odstavek" after an ordinal, and the legislative-style words. The
// place-preposition marks are reported here as well (the place_prepositions slot), with the
// right preposition as suggestion.
#include <cstdint>

#include "engine/orthography/checker/rule_family.hpp"

class PrPodatkiBesedila;

class PlacePrepositions final : public RuleFamily {
 public:
  bool Reports(WordRules slot) const override { return slot == WordRules::place_prepositions; }
  int ReportWord(const PassScope& pass, const PendingWord& word) const override {
    return ReportPlacePreposition(pass, word);
  }
  // Kinds 13 and 81 and the "za" mark: the finding with the preposition the place wants.
  static int ReportPlacePreposition(const PassScope& pass, const PendingWord& word);
  static int MarkPendingErrors(const PassScope& pass);
};

// 1 when `token` is a preposition of a coordinated preposition list in the segment's parse,
// or the first word of one of its "(*PRE:{" nodes.
int InPrepositionList(const PrPodatkiBesedila& analysed, int segment, int token,
                      std::int32_t entry);
