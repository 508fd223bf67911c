#pragma once
// The clause of a full parse rebuilt around a replacement word whose valency frame differs from
// the word's: the word in the form the clause needs (person, number and gender from the
// subject), the auxiliaries and "se"/"si" fitted to the new verb, fixed words added or dropped,
// and each argument re-inflected into the case (and preposition) the new frame asks for.
//
// The rebuild works in parts, each a text that replaces a run of tokens (or, with no tokens, is
// inserted before one); the parts are ordered, their clitics put in place, and joined with the
// words between them into one suggestion over the tokens from the first part to the last.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/lexicon/collection/collection.hpp"
#include "engine/orthography/checker/rule_family.hpp"
#include "engine/orthography/rules/segment_words.hpp"

// A text over `count` tokens from block-wide token `first` (count 0: inserted before it).
struct RebuildPart {
  int first = 0;
  int count = 0;
  std::string text;
};

// The suggestion a rebuild makes.
struct RebuiltClause {
  std::string text;
  int first = 0;  // block-wide
  int count = 0;
  bool wordChanged = true;  // false: only the words around it change (a usage in the sentence)
};

// The word being replaced.
struct RebuildWord {
  int token = 0;  // block-wide
  int span = 1;
  std::string msd;  // the pending reading's MSD, 19 letters
  std::int32_t lemma = 0;
};

class FrameRebuild {
 public:
  enum class Outcome {
    rebuilt,  // `out` holds the suggestion
    simple,   // the clause does not hold the word or the new subject: replace the word alone
    none,     // nothing to suggest
    unchanged,  // the clause already reads as the new frame asks: nothing to report
  };

  FrameRebuild(const PassScope& pass, const SegmentWords& words, const char* parse,
               RebuildWord word)
      : pass_(pass), w_(words), parse_(parse), word_(std::move(word)) {}

  // `candidate` is the replacement's frame; `lemma` the lemma whose forms it takes.
  Outcome Build(const PrFrame& own, const PrFrame& candidate, std::int32_t lemma,
                RebuiltClause& out) const;

 private:
  struct Clause;
  const PassScope& pass_;
  const SegmentWords& w_;
  const char* parse_;
  RebuildWord word_;
};

// Puts the parts' clitics in place: "treba" and "uspe"/"uspelo" take the pronoun and the
// auxiliary before them, unless the parts open the segment (`atStart`). Only the texts move;
// each slot keeps its tokens. The parts are in text order.
void ExchangeRebuildParts(std::vector<std::string>& texts, bool atStart);
