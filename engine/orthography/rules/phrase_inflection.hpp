#pragma once
// Phrase inflection: a phrase of the block rebuilt in another case, number, gender or person,
// for the rules that suggest a corrected phrase rather than a corrected word.
//
// A phrase is either a node of the segment's analysis string (a pointer to its '(') or, for the
// rules that work without a parse, a list of block-wide token numbers. The operations walk its
// words in text order, copy the words they must not change as written (with the block's
// spacing between consecutive tokens), regenerate the others through the lexicon, and append
// the result to `out` in the block's entity text. They record nothing themselves: the caller
// records its finding with the text built and with the number of tokens it covers, which each
// operation answers (0: nothing to suggest).
//
// A word the lexicon has no form for is copied as written, never guessed. A text never grows
// past `room` bytes: the walk stops before the word that would not fit, so the text ends at a
// word end and the answer counts only the tokens it covers.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lexicon/collection/msd.hpp"
#include "engine/orthography/rules/segment_words.hpp"

class PrZbirka0;

// The flags of a case change.
struct CaseFlags {
  bool boundPronoun = false;      // personal pronouns take the form used after a preposition
  bool cliticPossessive = false;  // possessive and reflexive pronouns take their short forms
  bool lowerFirst = false;        // the phrase's first letter is written small
};

class PhraseInflection {
 public:
  // The room of a suggestion text, in bytes, its end included.
  static constexpr std::size_t room = 1024;

  PhraseInflection(PrPravopisnik1& checker, const CheckBlock& block)
      : w_(checker, block), block_(block) {}

  // The declinable words standing in `fromCase` are put into `toCase` (case letters i r d t
  // m o). After a preposition the governed words keep their case until a conjunction or comma;
  // after a quantity word the genitives change instead. Answers the tokens consumed.
  int InflectPhraseCase(std::string& out, const char* node, char fromCase, char toCase,
                        CaseFlags flags = {}) const;
  int InflectPhraseCase(std::string& out, std::span<const int> tokens, char fromCase,
                        char toCase, CaseFlags flags = {}) const;
  // The declinable words of `fromNumber` ('-': any) are put into `toNumber` ('-': singular
  // and plural swapped); every number but the dual also puts them into the genitive of
  // quantity. Tokens not above `lastSkipped` are left out. 0 when no word changed.
  int InflectPhraseNumber(std::string& out, const char* node, char fromNumber, char toNumber,
                          int lastSkipped = -1) const;
  int InflectPhraseNumber(std::string& out, std::span<const int> tokens, char fromNumber,
                          char toNumber, int lastSkipped = -1) const;
  // Adjectives, pronouns, numerals and articles of `fromGender` ('-': any) are put into
  // `toGender` ('-': masculine and feminine swapped). 0 when no word changed.
  int InflectPhraseGender(std::string& out, const char* node, char fromGender, char toGender,
                          int lastSkipped = -1) const;
  int InflectPhraseGender(std::string& out, std::span<const int> tokens, char fromGender,
                          char toGender, int lastSkipped = -1) const;
  // The verbs of a verb group take the person, number and gender given (0 leaves a letter).
  // The node's first child must be a GPO, GNE or GGL group. Answers the tokens of the phrase
  // when a verb changed, else 0.
  int InflectVerbPhrase(std::string& out, const char* node, char person, char number,
                        char gender) const;
  int InflectVerbPhrase(std::string& out, std::span<const int> tokens, char person,
                        char number, char gender) const;
  // The phrase's text as written, up to its first gap; answers the tokens copied.
  int CopyPhraseText(std::string& out, const char* node) const;
  int CopyPhraseText(std::string& out, std::span<const int> tokens) const;

  // The case in which a valency-frame item of `itemType` stands, in a clause of `polarity`
  // ('n' negated, 'd' affirmative, 0 unknown) and `voice` ('t' passive); `frameFlags` is the
  // frame's flag word (null: unknown).
  static char FrameItemCase(int itemType, char polarity, const std::uint32_t* frameFlags,
                            char voice);

  // A phrase's tokens (phrase_inflection.cpp).
  struct Phrase;

 private:
  int Case(std::string& out, const Phrase& p, char fromCase, char toCase, CaseFlags flags) const;
  int Number(std::string& out, const Phrase& p, char fromNumber, char toNumber,
             int lastSkipped) const;
  int Gender(std::string& out, const Phrase& p, char fromGender, char toGender,
             int lastSkipped) const;
  int Verbs(std::string& out, const Phrase& p, char person, char number, char gender) const;
  int Copy(std::string& out, const Phrase& p) const;

  SegmentWords w_;
  const CheckBlock& block_;
};

// The form of `lemma` in `msd` ('-' letters free) without its leading form mark '='; empty
// when the lexicon has none. `code` (may be null) gets the form's MSD code.
std::string FormOf(PrZbirka0& lexicon, std::int32_t lemma, const char* msd,
                   lxt::msd_code* code = nullptr);

// Appends a personal or reflexive pronoun form, spelt without the lexicon. `formKind` holds a
// short-form letter ('d': the clitic form where there is one) and a reflexive letter ('s').
// Person 'p' first, 'd' second, 'v' polite second; number 'e' singular, else plural; gender
// 'z', 'm', else neuter.
void AppendPronounForm(std::string& out, char person, char gender, char number,
                       char grammaticalCase, std::string_view formKind);
