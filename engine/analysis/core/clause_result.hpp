#pragma once
// The clause candidate that clause combination builds, types and scores, and the clause
// result a scored clause becomes. Clause results live in the analysis object's fixed area;
// the scorer files them and candidate ranking reads them.
#include <array>
#include <cstdint>

#include "engine/lexicon/collection/collection.hpp"

// The conjunction record: what an earlier clause hands to a clause that continues it (a
// coordinated clause, or one that goes on past a segment boundary). The sub-clause grouping
// builds it from a member clause; combination, typing and candidate collection read it.
struct ClauseContext {
  std::uint8_t gpoKind = 0;        // the member's conjunction-record kind
  std::uint8_t gdbMark = 0;        // its coordination byte
  std::uint8_t gseBits = 0;        // its slot-state byte
  std::uint8_t predicateKind = 0;  // its clause-opening code
  const char* conjunction = nullptr;  // the link node's text (from its label), or null
  const char* subjectText = nullptr;  // the earlier clause's subject node, or null
  std::uint8_t groupLetterWanted = 0;  // the second comparison letter
  std::uint8_t predicateMark = 0;      // the elided-complement byte
  std::uint8_t igKind = 0;             // the clause-order byte
  std::uint8_t gveMark = 0;            // the conjunction-flag byte
  std::uint8_t subjectMark = 0;        // 1: the member's flag word has bit 16
  std::uint8_t markFlag = 0;           // 1: the member's status byte 1 has bit 7
  std::uint16_t governorIndex = 0;      // the first frame count: 1 + phrase record index, 0 none
  const char* predicateText = nullptr;  // the first elided node "(0", repeated after the subject

  // Whether it carries codes of its own rather than only its link text.
  bool HasCodes() const {
    return gpoKind != 0 || gdbMark != 0 || gseBits != 0 || predicateKind != 0;
  }
};

struct ClauseCandidate {
  std::uint8_t expectFlags = 0;
  std::uint8_t leadVerbMark = 0;
  std::uint8_t groupLetter = 0;
  std::uint8_t groupLetterWanted = 0;
  std::uint32_t presenceBits = 0;
  std::uint32_t textLength = 0;
  // Agreement code: gender set, number letter, case set, person letter, ...
  std::array<char, 12> agreement{};
  std::array<char, 12> agreement2{};
  std::array<char, 12> agreement3{};
  std::array<char, 12> agreement4{};
  std::uint16_t extraBits = 0;
  std::uint8_t markBits = 0;
  std::uint8_t pending = 0;
  std::uint32_t predicateEntry = 0;
  std::uint16_t heldValence = 0;
  std::uint8_t predicateKind = 0;
  std::uint8_t roleMark = 0;
  std::uint8_t conjunctionType = 0;
  std::uint8_t verbCount = 0;
  std::uint8_t contentMark = 0;
  std::uint8_t expectKind = 0;
  std::uint8_t coordinationMode = 0;  // the clause-link byte, 0..5
  std::uint8_t predicateMark = 0;
  std::uint8_t gpoKind = 0;
  std::uint8_t igKind = 0;
  std::uint8_t gdbMark = 0;
  std::uint8_t gveMark = 0;
  std::uint8_t nominalCount = 0;
  std::uint8_t gseBits = 0;
  std::uint8_t auxBits = 0;
  std::uint8_t auxMark = 0;
  std::uint8_t auxMark2 = 0;
  std::uint8_t auxMark3 = 0;
  std::uint16_t governorIndex = 0;  // the first frame count: 0 without a frame-bearing verb
  std::int16_t governorIndex2 = 0;
  std::uint16_t governorIndex3 = 0;
  std::uint8_t clauseState = 0;  // the force byte
  std::uint8_t stateBits = 0;
  const ClauseContext* context = nullptr;  // the conjunction record, or null
  std::uint8_t coordinationMark = 0;
  std::uint8_t entryMode = 0;
  std::uint8_t verbVoice = 0;
  std::uint8_t ruleMark = 0;
  char* text = nullptr;
  PrFrame* governorFrame = nullptr;  // the three frame areas the segment lends
  PrFrame* frame2 = nullptr;
  PrFrame* frame3 = nullptr;
  std::uint8_t groupLetter2 = 0;
  std::uint8_t groupLetter2Wanted = 0;
  std::uint8_t pzvIndex = 0;
  std::uint8_t kindHint = 0;
  std::uint8_t openingCode = 0;  // the clause-opening code
  std::uint8_t category = 0;     // the category code
  std::int64_t score = 0;

  // Clause typing and evaluation: the bytes they read that have no counterpart above. Clause
  // combination fills them; the typing writes back only the record kind and opening code.
  std::array<std::uint8_t, 3> status{};  // status bytes 1 to 3
  std::uint32_t linkCode = 0;
  std::uint8_t conjunctionPresent = 0;
  std::uint8_t partCount = 0;
  std::uint8_t complementCount = 0;
  std::uint8_t elidedComplement = 0;
  std::uint8_t conjunctionRecordKind = 0;
  std::uint8_t clauseOrder = 0;
  std::uint8_t coordination = 0;
  std::uint8_t conjunctionFlags = 0;
  std::uint8_t slotState = 0;  // the reflexive words: bit 0 "se", bit 1 "si", 2/3 passed on
  std::uint8_t slotRequirement = 0;
  std::uint8_t subjectRestriction = 0;
  std::array<std::uint8_t, 2> objectRestriction{};
  std::array<std::uint8_t, 3> linkBytes{};  // second and third link byte, elision byte
  char tenseLetter = 0;
  char modeLetter = 0;
  char listMarker = 0;
  std::uint8_t vprMark = 0;  // 1 asks candidate collection to clear it; "o" after a "-VPR" clause

  // Clause typing and evaluation read the combination's counters under their own names: the
  // bytes stand in the same order in both descriptions of the candidate (the piece count, the
  // expectation as the category code, the predicate's form class as the opening code ...).
  // Combination calls this on the copy it hands to typing.
  void FillTypingView() {
    partCount = verbCount;
    category = expectKind;
    elidedComplement = predicateMark;
    conjunctionRecordKind = gpoKind;
    clauseOrder = igKind;
    coordination = gdbMark;
    conjunctionFlags = gveMark;
    complementCount = nominalCount;
    slotState = gseBits;
    slotRequirement = auxBits;
    subjectRestriction = auxMark;
    objectRestriction = {auxMark2, auxMark3};
    openingCode = predicateKind;
    conjunctionPresent = roleMark;
  }

  char GenderSet() const { return agreement[0]; }
  char NumberLetter() const { return agreement[1]; }
  char PersonLetter() const { return agreement[3]; }
};

namespace analysis {

inline constexpr int clause_text_size = 5000;
inline constexpr int clause_map_size = 300;

// The state one clause search shares along its recursion besides the analysis object's
// counters (combine_steps, combine_calls, and the scorer's phrase_score_count and
// clause_score_count): the record taken at each position, the high-water marks and flags.
struct clause_search_state {
  std::array<std::int16_t, clause_map_size> path{};  // phrase record per position, -1 one token
  int stepCounterMax = 0;
  int combineCallsMax = 0;
  int scorerChecks = 0;
  int budgetExhausted = 0;
  int typeRejected = 0;

  void ResetForStart() {
    scorerChecks = 0;
    path.fill(-1);
  }
};

// What clause combination reads of the stretch from its start position to the part's end,
// collected before every search (positions sentence-relative, 0 none).
struct clause_start_context {
  int verbObjectSlot = 0;  // last GOS or GVE whose frame has a PRS slot
  int gdeObjectSlot = 0;   // the same for GDE
  int gndObjectSlot = 0;   // the same for GND
  int gdeGroupSlot = 0;    // last GDE with a GOS, GNE or GPR slot
  int verbGnlSlot = 0;     // last GOS, GVE or GDE with a GNL slot
  bool startsWithOpr = false;
  bool nominativeFollows = false;
  bool accusativeFollows = false;
  // The input paragraph of the sentence, looked up on first use: the lookup walks the paragraphs.
  int paragraphSentence = -1;  // the sentence it was found for
  int paragraphIndex = 0;
};

// Budgets of one clause search.
inline constexpr int step_budget = 200000;           // per start position, score calls x10
inline constexpr int segment_call_budget = 1650000;  // per segment analysis
inline constexpr int scorer_check_budget = 2999;
inline constexpr int clause_result_budget = 1499;
inline constexpr int cancelled_step_counter = 0x70000001;

// One scored clause: its span (word positions from the sentence start), the candidate it was
// made from, the token-to-phrase map of its span, and its key letters, score and string.
struct ClauseResult {
  char type = 0;                // the clause kind letter, "c" for a sentence
  std::array<char, 3> flags{};  // further letters of the key
  std::int32_t start = 0;
  std::int32_t end = 0;
  ClauseCandidate candidate;
  std::int64_t score = 0;
  std::array<std::int16_t, clause_map_size> phrasePath{};  // phrase record per word, -1 none
  std::array<char, clause_text_size> text{};
  std::int32_t trailingNumber = 0;
  std::uint8_t trailingMark = 0;

  bool SameKey(const ClauseResult& o) const {
    return start == o.start && end == o.end && type == o.type && flags == o.flags;
  }
};

}  // namespace analysis
