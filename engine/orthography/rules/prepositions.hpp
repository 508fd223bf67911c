#pragma once
// The opening of a segment and the one-letter prepositions: the comma after a first name
// before a greeting, "s"/"z" and "k"/"h" by the first sound of the next word, and the
// superfluous comma in "S tem, ko".
#include <cstdint>

#include "engine/orthography/checker/rule_family.hpp"

class PrepositionForms final : public RuleFamily {
 public:
  void CheckSegment(PassScope& pass) const override { CheckPrepositionForms(pass); }
  static int CheckPrepositionForms(const PassScope& pass);
};

// The first letter of the spoken cardinal of `value` ('s' stands for s and š).
char NumberInitialLetter(std::uint32_t value);
// The value of the Roman numeral that ends at a NUL, blank or '.'; 0 when it is none.
std::uint32_t RomanNumeralValue(const char* text);
