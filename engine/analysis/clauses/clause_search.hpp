#pragma once
// What the clause search and its attachment rules share: bit and letter tests on the
// candidate and the phrase records, text appending with the overflow limit, the expectation,
// and the gates the search applies before it tries a record.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "engine/analysis/core/analysis.hpp"
#include "engine/frame/text_data.hpp"

namespace clauses {

template <typename T>
constexpr bool Has(T bits, int bit) {
  return ((static_cast<std::uint64_t>(bits) >> bit) & 1u) != 0;
}
template <typename T>
constexpr void Set(T& bits, int bit) {
  bits = static_cast<T>(bits | (T{1} << bit));
}

inline bool Is(const analysis::PhraseRecord& r, analysis::phrase_category c) {
  return r.category == static_cast<std::uint8_t>(c);
}
// Descriptor letter k (1..8) of a phrase record.
inline char Letter(const analysis::PhraseRecord& r, int k) {
  return k >= 1 && k <= 8 ? r.features[static_cast<std::size_t>(11 + k)] : '\0';
}

// The group letter a frame slot of this category wants of a following verb group; 0 none.
constexpr char GroupLetterOfSlot(int category) {
  switch (category) {
    case 14:
    case 32:
      return 'n';
    case 15:
      return 'a';
    case 16:
      return 'i';
    case 17:
      return 'p';
    case 20:
      return 't';
    case 36:
      return 'z';
    default:
      return '\0';
  }
}

// Frame slot categories that take an object.
constexpr bool ObjectSlot(int category) {
  switch (category) {
    case 5:
    case 8:
    case 28:
    case 29:
    case 30:
    case 31:
    case 34:
    case 35:
    case 39:
    case 42:
      return true;
    default:
      return false;
  }
}

// The clause text holds at most 4999 characters; a longer one sets the analysis's overflow.
bool Append(PrAnaliza1& a, ClauseCandidate& c, std::string_view literal);
// "," before a node when the text is not empty.
bool AppendSeparator(PrAnaliza1& a, ClauseCandidate& c);
// Ends the text at its length, for searches in it.
void Terminate(const ClauseCandidate& c);
bool TextHas(const ClauseCandidate& c, const char* literal);

inline void ClearExpectation(ClauseCandidate& c) { c.expectFlags = c.expectKind = 0; }
inline bool ExpectationOpen(const ClauseCandidate& c) {
  return c.expectFlags == 0 || c.expectFlags == 'A';
}

// The head reading of a record's word (null when it has none).
const PrReading* HeadReading(const PrAnaliza1& a, const analysis::PhraseRecord& r, int word = 0);

// Whether a clause may end at `position` inside the part: wherever a segment ends, at a firm
// end (a comma, a conjunction) as well as where the next segment may continue this one.
bool ClauseBoundary(const PrAnaliza1& a, int position);
// The admission rules of a candidate at `position` (false: rejected there for good).
bool Admitted(PrAnaliza1& a, const ClauseCandidate& c, int position);
// Whether a candidate may be filed as a clause (its expectation is met).
bool MayFinish(const ClauseCandidate& c);
// Whether record `r` may be tried at `position` at all (disabled, openers, expectation).
bool MayTry(const PrAnaliza1& a, const ClauseCandidate& c, const analysis::PhraseRecord& r,
            int position);
// Whether the candidate's construction state lets record `r` in as a phrase.
bool StateTakes(const ClauseCandidate& c, const analysis::PhraseRecord& r);
// Moves the construction to the next state by `column`; false when the state has no such
// move or the next state is not one a Slovene analysis uses.
bool StateStep(ClauseCandidate& c, int column);

// Walks the phrase records from `firstRecord` of `from` while they start before `limit` (at
// most the part's end); true when `test` accepts one.
template <typename Test>
bool SearchRecords(const PrAnaliza1& a, int from, int limit, Test test) {
  limit = std::min(limit, a.segment_desc.end);
  if (from < 0 || from >= limit || from >= analysis::segment_descriptor::positions) return false;
  int r = a.segment_desc.first_record[static_cast<std::size_t>(from)];
  if (r < 0) return false;
  for (; r < a.phrase_record_count; ++r) {
    const analysis::PhraseRecord& k = a.phrase_records[static_cast<std::size_t>(r)];
    if (k.start >= limit) return false;
    if (test(k)) return true;
  }
  return false;
}

}  // namespace clauses
