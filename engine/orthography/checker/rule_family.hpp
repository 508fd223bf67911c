#pragma once
// The interface between the checker's passes and its rule families.
//
// The checker (checker.hpp) runs its passes on every segment in a fixed order; the word pass
// (word_pass.cpp) chooses a pending kind for every word and hands the word to the family
// that owns that kind, and after the word loop runs the segment families in list order.
//
// Adding a rule family:
//   1. Write engine/orthography/rules/<family>.cpp (and .hpp) with a class derived from
//      WordRuleFamily and/or SegmentRuleFamily. Families are shared by all worker slots: keep
//      them without state (scratch lives in the call) and record through
//      PrPravopisnik1::Record.
//   2. Add one line for it to the list in engine/orthography/rules/families.cpp: word
//      families under the WordRules slot the word pass dispatches to, segment families in
//      the order they run.
//   3. Add its rows to the table of engine/orthography/rules/families_test.cpp (sentence,
//      kind, span, level, replacement).
// A pass that is a checker operation of its own (capitals, dates, the parse rules ...) is
// written as that operation's definition in its family file instead; the checker declares
// every pass as a virtual operation and the defaults do nothing until their family exists.
#include <cstdint>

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

// What a family sees during a pass over one segment.
struct PassScope {
  PrPravopisnik1& checker;
  const CheckBlock& block;
  int segment;  // block-wide segment index
};

// The rule families the word pass dispatches pending kinds to.
enum class WordRules {
  nothing,
  commas,
  agreement,
  lexicon_replacements,
  meaning_replacements,
  fixed_words
};
inline constexpr int word_rules_count = 6;

class WordRuleFamily {
 public:
  virtual ~WordRuleFamily() = default;
  // Reports the word. Returns how many words the pass moves on, or 0 for the usual step
  // (the span of the word's first reading).
  virtual int ReportWord(const PassScope& pass, const PendingWord& word) const = 0;
  // A reading with the comma class letter 'k' or 'v' while `pending` (0 or 5) is the word's
  // pending kind so far: the kind it makes pending, or 0 when it counts as unmarked. Only
  // the comma family answers.
  virtual int CommaLetterKind(const PassScope&, int /*index*/, int /*reading*/, char /*letter*/,
                              int /*pending*/) const {
    return 0;
  }
};

class SegmentRuleFamily {
 public:
  virtual ~SegmentRuleFamily() = default;
  // Runs once per segment after the word loop.
  virtual void CheckSegment(const PassScope& pass) const = 0;
};

// The registered families (engine/orthography/rules/families.cpp). A slot without a family
// is null: its kinds record nothing.
struct RuleFamilies {
  const WordRuleFamily* word[word_rules_count] = {};
  const SegmentRuleFamily* const* segment = nullptr;  // null-ended, in running order
  const WordRuleFamily* for_word(WordRules r) const { return word[static_cast<int>(r)]; }
};
const RuleFamilies& CheckerRuleFamilies();
