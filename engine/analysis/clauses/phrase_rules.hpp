#pragma once
// The phrase rules after the finite verb groups: non-finite and letter-linked verb groups,
// nominal, pronoun and particle phrases, conjunctions, relative words and adverbials. Phrase
// attachment gates and dispatches a phrase record by its category to one of these families;
// each answers 1 when the candidate now holds the phrase, 0 when the phrase is rejected (the
// candidate may then be partly changed and is discarded).
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/analysis/clauses/constituent_attachment.hpp"

namespace analysis {

// What the phrase rules need of clause combination and the segment-part set-up.
struct phrase_seams {
  // The clause-state table step (as for the constituents).
  clause_state_step state_step;
  // Valency frame binding for the head reading `reading` with `flag`: 0 bound, non-zero
  // rejects the phrase.
  std::function<int(ClauseCandidate& candidate, int reading, int flag)> bind_frame;
  std::function<const char*(const ClauseContext& context)> context_conjunction;
  // Look-ahead flags of the current start position.
  bool nominative_follows = false;
  bool accusative_follows = false;
  // Sentence part of the current position: its first token and the first token of the
  // sentence's first part.
  int part_first_token = 0;
  int sentence_first_part_token = 0;
  int paragraph_index = 0;
};

// Categories GDE, IGP, IGR, IGS, IGM, GND, GNL, GNP and GNT.
int AttachVerbGroupPhrase(PrAnaliza1& an, int record, ClauseCandidate& candidate,
                          const phrase_seams& seams);
// Categories PRV, PRS, OPR, CLK, PDX, PVP, PPD and MED.
int AttachNominalPhrase(PrAnaliza1& an, int record, ClauseCandidate& candidate,
                        const phrase_seams& seams);
// Categories VEZ, VPR, LOC and POU.
int AttachLinkPhrase(PrAnaliza1& an, int record, ClauseCandidate& candidate,
                     const phrase_seams& seams);

}  // namespace analysis
