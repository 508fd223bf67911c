// The rule families of the checker, in one list. A family is added here with one line.
#include "engine/orthography/checker/rule_family.hpp"
#include "engine/orthography/rules/agreement.hpp"
#include "engine/orthography/rules/commas.hpp"
#include "engine/orthography/rules/confusables.hpp"
#include "engine/orthography/rules/fixed_words.hpp"
#include "engine/orthography/rules/lexicon_replacements.hpp"
#include "engine/orthography/rules/spacing.hpp"

namespace {

const FixedWordFindings fixed_words;
const CommaFindings commas;
const AgreementFindings agreement;
const SpacingAndUnits spacing;
const ConfusableWords confusable_words;
const LexiconReplacements lexicon_replacements;

// Segment families after the word loop, in running order; null-ended.
const SegmentRuleFamily* const segment_families[] = {
    &spacing,
    &confusable_words,
    nullptr,
};

RuleFamilies make_families() {
  RuleFamilies f;
  f.word[static_cast<int>(WordRules::fixed_words)] = &fixed_words;
  f.word[static_cast<int>(WordRules::commas)] = &commas;
  f.word[static_cast<int>(WordRules::agreement)] = &agreement;
  f.word[static_cast<int>(WordRules::lexicon_replacements)] = &lexicon_replacements;
  f.segment = segment_families;
  return f;
}

}  // namespace

const RuleFamilies& CheckerRuleFamilies() {
  static const RuleFamilies families = make_families();
  return families;
}
