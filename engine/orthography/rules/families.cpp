// The rule families of the checker, in one list, in the order they run on a segment. A family
// is added here with one line.
#include "engine/orthography/checker/rule_family.hpp"
#include "engine/orthography/checker/word_pass.hpp"
#include "engine/orthography/rules/agreement.hpp"
#include "engine/orthography/rules/capitals.hpp"
#include "engine/orthography/rules/clitic_order.hpp"
#include "engine/orthography/rules/commas.hpp"
#include "engine/orthography/rules/confusables.hpp"
#include "engine/orthography/rules/fixed_words.hpp"
#include "engine/orthography/rules/lexicon_replacements.hpp"
#include "engine/orthography/rules/parse_pass.hpp"
#include "engine/orthography/rules/meaning_replacements.hpp"
#include "engine/orthography/rules/place_prepositions.hpp"
#include "engine/orthography/rules/prepositions.hpp"
#include "engine/orthography/rules/reading_selection.hpp"
#include "engine/orthography/rules/repeated_words.hpp"
#include "engine/orthography/rules/segment_marks.hpp"
#include "engine/orthography/rules/spacing.hpp"
#include "engine/orthography/rules/unparsed_segment.hpp"

namespace {

const PrepositionForms preposition_forms;
const Capitals capitals;
const ParseRulesPass parse_rules;
const ReadingSelection reading_selection;
const SegmentMarks segment_marks;
const WordPass word_pass;
const PlacePrepositions place_prepositions;
const FixedWordFindings fixed_words;
const CommaFindings commas;
const AgreementFindings agreement;
const LexiconReplacements lexicon_replacements;
const MeaningReplacements meaning_replacements;
const SpacingAndUnits spacing;
const ConfusableWords confusable_words;
const CliticOrder clitic_order;
const RepeatedWords repeated_words;
const UnparsedSegment unparsed_segment;

const RuleFamily* const families[] = {
    &preposition_forms,  // CheckPrepositionForms
    &capitals,           // MarkCapitals
    &parse_rules,        // CheckCommas, segments with a full parse
    &reading_selection,  // SelectReadings, segments without a full parse
    &segment_marks,      // CheckDates, with the place prepositions' MarkPendingErrors
    &word_pass,          // CheckWords: each pending word goes to the family of its slot
    &place_prepositions, &fixed_words, &commas, &agreement, &lexicon_replacements,
    &meaning_replacements, &spacing, &confusable_words,
    &clitic_order,      // CheckCliticOrder
    &repeated_words,    // CheckRepeatedWords
    &unparsed_segment,  // kind 20
};

}  // namespace

RuleFamilyList CheckerRuleFamilies() { return families; }
