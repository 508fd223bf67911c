#pragma once
// Repeated words: a word written twice in a row, or one of a few short words written again
// after one other word (kind 173 on the second occurrence, to be deleted). Slovenian only.
#include "engine/orthography/checker/rule_family.hpp"

class RepeatedWords final : public RuleFamily {
 public:
  void CheckSegment(PassScope& pass) const override;

  // Over `count` block-wide tokens from `first`. Mode 1 (a parsed segment) keeps only the
  // repeated adjectives and the words repeated after one other word.
  static void CheckRepeatedWords(const PassScope& pass, int first, int count, int mode);
  // Whether the segment is parsed, continues a list, or is a single symbol: mode 1, and no
  // kind 20.
  static bool ParsedOrSingle(const PassScope& pass);
};
