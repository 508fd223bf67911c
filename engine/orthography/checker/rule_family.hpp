#pragma once
// The interface between the checker and its rule families.
//
// The checker (checker.hpp) checks a segment by running its list of families in order
// (CheckSentence); the list is engine/orthography/rules/families.cpp. One entry of the list is
// the word pass (word_pass.cpp): it chooses a pending kind for every word and hands the word to
// the family that reports the kind's slot (WordRulesFor).
//
// Adding a rule family:
//   1. Write engine/orthography/rules/<family>.cpp and .hpp with a class derived from
//      RuleFamily. A family acts per segment (CheckSegment, at its place in the list), per
//      pending word (Reports a slot, ReportWord), or both. Families are shared by all worker
//      slots: keep them without state (scratch lives in the call) and record through
//      PrPravopisnik1::Record. A family that is an operation with a name of its own
//      (CheckPrepositionForms, SelectReadings, CheckDates, CheckCommas, CheckPhraseAgreement,
//      CheckFutureTense ...) keeps that name for the function CheckSegment calls.
//   2. Add one line for it to the list in engine/orthography/rules/families.cpp, where it runs.
//   3. Add its rows to the table of engine/orthography/rules/families_test.cpp (sentence,
//      kind, span, level, replacement).
#include <cstdint>
#include <span>

#include "engine/frame/error_catalogue.hpp"
#include "engine/frame/error_kind.hpp"

class PrPravopisnik1;
class PrPodatkiBesedila;
class PrNapakeBesedila;

// The block being checked, as every pass sees it.
struct CheckBlock {
  const char* text = nullptr;  // the block's entity text
  PrPodatkiBesedila* analysed = nullptr;
  PrNapakeBesedila* errors = nullptr;
  PrPodatkiBesedila* tagged = nullptr;  // the analysis's input, with every reading
};

// Kind 0 is never a finding of the checker: it stands for none where a kind is optional.
inline constexpr ErrorKind no_kind = ErrorKind::neznana_napaka;

// One finding for the error list: kind, level, first block-wide token and token count,
// change type and suggestion (entity text or null).
struct Finding {
  ErrorKind kind{};
  int level = 0;
  int first_token = 0;
  int count = 1;
  ErrorChangeType change_type = ErrorChangeType::none;
  const char* suggestion = nullptr;
};

// A word of the word pass with its pending kind: `index` relative to the segment's first
// token, `reading` the offset of the pending reading among the word's readings. `kind` is the
// reading's state: 0 for none, an error kind, or a negative mark of a pass (the place
// prepositions' -3).
struct PendingWord {
  int index = 0;
  int reading = 0;
  int kind = 0;
  ErrorKind error_kind() const { return static_cast<ErrorKind>(kind); }
  bool is(ErrorKind k) const { return kind == KindNumber(k); }
};

// What a family sees of the segment being checked.
struct PassScope {
  PrPravopisnik1& checker;
  const CheckBlock& block;
  int segment;          // block-wide segment index
  bool parsed = false;  // the analysis parsed the segment fully
  bool listed = false;  // the segment continues an enumeration of an earlier one
  // Neither flagged by the analysis nor listed: the marking passes run on it.
  bool passes_run = false;
  // The block's error count when the word pass began (set by the word pass).
  int errors_before_words = 0;
};

// The slots of the word pass: every pending kind goes to one (WordRulesFor).
enum class WordRules {
  nothing,
  commas,
  agreement,
  lexicon_replacements,
  meaning_replacements,
  fixed_words,
  place_prepositions,
};
inline constexpr int word_rules_count = 7;

// The pending state of the place prepositions that want "za" (a reading state, not a kind).
inline constexpr int place_wants_za = -3;

class RuleFamily {
 public:
  virtual ~RuleFamily() = default;
  // Runs once per segment at the family's place in the list.
  virtual void CheckSegment(PassScope&) const {}
  // Whether the word pass hands the family the words whose pending kind goes to `slot`.
  virtual bool Reports(WordRules /*slot*/) const { return false; }
  // Reports a pending word. Returns how many words the pass moves on, or 0 for the usual step
  // (the span of the word's first reading).
  virtual int ReportWord(const PassScope&, const PendingWord&) const { return 0; }
  // A reading with the comma class letter 'k' or 'v' while `pending` (0 or 5) is the word's
  // pending kind so far: the kind it makes pending, or 0 when it counts as unmarked. Only
  // the family of the comma slot answers.
  virtual int CommaLetterKind(const PassScope&, int /*index*/, int /*reading*/, char /*letter*/,
                              int /*pending*/) const {
    return 0;
  }
};

using RuleFamilyList = std::span<const RuleFamily* const>;
// The registered families in running order (engine/orthography/rules/families.cpp).
RuleFamilyList CheckerRuleFamilies();
// The first family of `list` that reports `slot`; null when none does.
const RuleFamily* FamilyFor(RuleFamilyList list, WordRules slot);
