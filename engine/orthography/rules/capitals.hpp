#pragma once
// Capital-letter marks: where a word's capitalisation disagrees with the lexicon's spelling
// of its entry or with its place in the sentence, its readings get a pending kind that the
// word pass reports.
#include "engine/orthography/checker/rule_family.hpp"

class Capitals final : public RuleFamily {
 public:
  void CheckSegment(PassScope& pass) const override { MarkCapitals(pass); }
  static int MarkCapitals(const PassScope& pass);
};
