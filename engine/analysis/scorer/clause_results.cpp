// Clause results: whether a scored clause may be kept, its fit with the clause boundaries of
// the segment, its type letters and key, and at most ten results per key in the analysis
// object's result area.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/rules/rule_support.hpp"
#include "engine/analysis/scorer/scorer.hpp"
#include "engine/analysis/strings/analysis_string.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/frame/text_data.hpp"

namespace {

using analysis_string::at;

// Only this code means that the clause went through filing. The other codes leave the result count
// as it was, so the next clause reuses the same slot.
constexpr int result_accepted = 0;
constexpr int result_refused = 1;
constexpr int result_multiword = 2;
constexpr int result_too_low = 3;
// The highest index a new record may be written at; a count of 1499 is refused.
constexpr int last_current_record = 1498;
// Compared with the number of accepted calls, not of records kept: a clause left out by the limit
// of ten per key counts here too.
constexpr int stored_result_limit = 2999;
// Applied to the final score, after penalties and bonuses: -2000000000 still passes, -2000000001
// does not.
constexpr std::int64_t lowest_score = -2000000000;

// strchr also finds the terminating NUL, so without the first test a NUL letter would count as a
// member of every set.
bool one_of(char c, const char* letters) { return c != '\0' && std::strchr(letters, c) != nullptr; }

std::size_t at_index(int i) { return static_cast<std::size_t>(i); }

// The penalty of the boundaries a clause starts and ends at.
std::int64_t boundary_penalty(const char* s, int S, int E, bool forced) {
  // A forced clause pays only for starting at kind 7; its end costs nothing.
  if (forced) return S == 7 ? -1500000000 : 0;
  const auto either = [S, E](std::initializer_list<int> kinds) {
    for (int k : kinds)
      if (S == k || E == k) return true;
    return false;
  };
  // The first matching kind decides and penalties are not added up, so the order matters: a start
  // of kind 2 with an end of kind 8 costs 500000000, not 800000000.
  if (either({7, 9})) return -1500000000;
  if (either({1, 4, 5}))
    return HasText(s, "(-VEZoq") || HasText(s, "(-VEZor") ? -500000000 : -600000000;
  if (either({2})) return -500000000;
  if (either({3})) return -1000;
  if (either({8})) return -300000000;
  if (either({10})) return -10000000;
  return 0;
}

}  // namespace

// Whether the clause fits the boundaries at its start and end; sets the boundary marks it
// claims.
bool PrAnalizaOcenjevalnik::FitsBoundaries(const char* s, int S, int E, int end) {
  analysis::segment_descriptor& d = analysis_->segment_desc;
  // Positions are clamped, so an end just past the last position uses the last mark. There must be
  // at least one position, since clamp needs an upper bound not below the lower one.
  const auto mark = [&d](int position) -> std::uint8_t& {
    return d.boundary_marks[at_index(std::clamp(position, 0, d.positions - 1))];
  };
  const char l5 = at(s, 5);
  // This early way out claims no boundary mark.
  if ((E == 0 || E == 10) && S == 0) return true;
  if (at(s, 4) == 'C') {
    if (!HasText(s, "(-VPR") || S != 2) return false;
    mark(d.start) = 2;
  } else {
    // From here on the letter at index 5 mostly decides. A "b" at index 8, as in "(-STAv--b:x)",
    // additionally requires a start of kind 10.
    if (at(s, 8) == 'b' && S != 10) return false;
    if ((E == 1 || E == 4 || E == 7) && !one_of(l5, "djorv")) return false;
    if (E == 5 && !one_of(l5, "dgjorv")) return false;
    int m = S;
    if (S == 8) {
      if (l5 != 'g') return false;
    } else if (S == 3) {
      if (l5 != 'g' || !HasText(s, "(-VEZp")) return false;
    } else if (S == 2) {
      // The length test comes first so that s + 22 stays inside the string.
      const bool accepted =
          one_of(l5, "djorv") || ((l5 == 'a' || l5 == 'g') && HasText(s, "VPR")) ||
          (l5 == 'l' && at(s, 6) == 'n') ||
          (std::strlen(s) > 22 && FindTagInGroup(s + 22, "ODV", nullptr, nullptr, nullptr) > 0);
      if (!accepted) return false;
    }
    if (E == 9 && !one_of(l5, "djorv")) return false;
    // A start of kind 0 has nothing to claim and leaves the mark as it is.
    if (m != 0) {
      if (m == 10 && !one_of(l5, "djorv")) return false;
      mark(d.start) = static_cast<std::uint8_t>(m);
    }
  }
  // An end of kind 3 fits only where a mark already stands, so the outcome depends on which
  // clauses were tried before.
  return !(E == 3 && mark(end) == 0);
}

// Whether the string names the first token of a multi-word reading that must not be split.
bool PrAnalizaOcenjevalnik::SplitsMultiwordReading(const analysis::ClauseResult& r) {
  PrAnaliza1& a = *analysis_;
  if (a.input == nullptr || a.collection == nullptr) return false;
  const PrPodatkiBesedila& data = *a.input;
  const auto readings = data.readings();
  const analysis::rules::tokens t(a);
  const int first = std::max(a.segment_desc.start, 0);
  for (int p = first; p < r.end && p < analysis::clause_map_size;) {
    // The path gives the phrase record covering each position; a value outside the records means
    // none, and the walk moves on by one word.
    const int cell = r.phrasePath[at_index(p)];
    if (cell < 0 || cell >= a.phrase_record_count) {
      ++p;
      continue;
    }
    const analysis::PhraseRecord& record = a.phrase_records[at_index(cell)];
    // Record starts count from the sentence, while token arrays and the references in the string
    // count from the whole text.
    const int token = a.sentence_start + record.start;
    for (const std::int32_t index : record.readings) {
      if (index < 0 || at_index(index) >= readings.size()) continue;
      const PrReading& reading = readings[at_index(index)];
      // Only readings over several tokens with both codes zero are considered; the tests that
      // follow drop the kinds that may be split.
      if (reading.span < 2 || reading.codes[0] != 0 || reading.codes[1] != 0) continue;
      if (token + 1 >= data.token_count || reading.entry == 0) continue;
      const auto starts = data.token(PrPodatkiBesedila::token_start);
      if (starts[at_index(token)] == starts[at_index(token + 1)]) continue;
      if (t.joined(token + 1 - a.sentence_start) == 2) continue;
      const char* lemma = a.collection->LemmaOf(reading.entry, nullptr, 0, 0);
      const std::string_view lemma_text = lemma != nullptr ? lemma : "";
      if (reading.span == 3 && lemma_text.find(' ') == std::string_view::npos) continue;
      if (reading.span == 2 && lemma_text.find('\'') != std::string_view::npos) continue;
      const char* msd_text = a.collection->MsdString(reading.msd & lxt::msd_offset_mask);
      const std::string_view msd = msd_text != nullptr ? msd_text : "";
      // Counts from 0 and gives NUL past the end, so a short tag simply fails the letter tests.
      const auto letter = [&msd](std::size_t k) { return k < msd.size() ? msd[k] : '\0'; };
      if (letter(18) == 'V' || letter(18) == 'L') continue;
      bool excluded = false;
      for (std::string_view prefix : {"Oy", "Oi", "Om", "Lk", "Le", "Gv"})
        excluded = excluded || msd.starts_with(prefix);
      if (excluded || (letter(0) == 'R' && letter(2) == 'l') ||
          (letter(0) == 'V' && letter(1) == 'd' && letter(3) == 'z') ||
          (letter(0) == 'V' && letter(2) == 'd'))
        continue;
      // The bracket and the comma make the match exact: for token 2, "[2," is found neither in
      // "[12," nor in "[2]".
      char reference[24];
      std::snprintf(reference, sizeof reference, "[%d,", token);
      if (HasText(r.text.data(), reference) && !lemma_text.starts_with("#")) return true;
    }
    // At least one word is passed each time, so a record with a zero count cannot stall the loop.
    p += std::max<int>(record.tokenCount, 1);
  }
  return false;
}

// Keeps at most ten results per key: the new record (at the count) is counted, put in the
// place of the worst, or left out. Whether the count grew.
bool PrAnalizaOcenjevalnik::FileClauseResult() {
  PrAnaliza1& a = *analysis_;
  auto& results = a.clause_results;
  const int current = a.clause_result_count;
  // The caller has already written the new record at the count, just beyond the records compared
  // below.
  const analysis::ClauseResult& fresh = results[at_index(current)];
  int matches = 0, lowest = -1, equal = -1;
  // Starting from the new score leaves `lowest` at -1 unless a stored record is strictly worse.
  // Against stored scores 10 to 100, a 5 finds none, while a 55 finds the 10.
  std::int64_t lowest_score_seen = fresh.score;
  for (int i = 0; i < current; ++i) {
    const analysis::ClauseResult& r = results[at_index(i)];
    if (!r.SameKey(fresh)) continue;
    ++matches;
    if (r.score < lowest_score_seen) {
      lowest_score_seen = r.score;
      lowest = i;
    }
    if (equal < 0 && r.score == fresh.score) equal = i;
  }
  if (matches < 10) {
    ++a.clause_result_count;
    return true;
  }
  if (lowest < 0) return false;  // the new record is the worst: left out
  // When the first record with the same score lies behind the worst one, it moves forward and the
  // new record takes its place, so the older of the two stays ahead.
  if (equal > lowest) {
    results[at_index(lowest)] = results[at_index(equal)];
    results[at_index(equal)] = fresh;
  } else {
    results[at_index(lowest)] = fresh;
  }
  return false;
}

// The caller fills in the start, end and phrase path of the slot at the count beforehand; text,
// score, type and flags are set here. The slot stays provisional until filing raises the count,
// and even a clause that is left out can still be read there.
int PrAnalizaOcenjevalnik::AddClauseResult(const char* s, std::int64_t score, int store,
                                           ClauseCandidate* candidate, int punctuation) {
  // Cleared before the first return, so that a refusal never shows the outcome of the previous
  // clause.
  clause_counted_ = false;
  if (analysis_ == nullptr || s == nullptr) return result_refused;
  PrAnaliza1& a = *analysis_;
  // 1. to 3. Limits.
  if (a.clause_result_count > last_current_record || a.clause_result_count < 0 ||
      at_index(a.clause_result_count) >= a.clause_results.size())
    return result_refused;
  if (a.stored_result_count >= stored_result_limit) {
    a.overflow = 1;
    return result_refused;
  }
  if (at(s, 4) == 'C' && HasText(s, "(-LOCwv")) {
    for (const char* other : {"(-OSB", "(-PR4", "(-PR3", "(-PR2", "(-PR1", "(-PRD", "(-ZVA"})
      if (HasText(s, other)) return result_refused;
  }
  const std::size_t length = std::strlen(s);
  // Leaves room for the NUL and one more byte: 4998 bytes are accepted, 4999 refused.
  if (length >= analysis::clause_text_size - 1) return result_refused;

  analysis::ClauseResult& r = a.clause_results[at_index(a.clause_result_count)];
  const ClauseCandidate& c = candidate != nullptr ? *candidate : r.candidate;
  analysis::segment_descriptor& d = a.segment_desc;
  // Positions outside the segment count as kind 0, which carries no penalty.
  const auto continuation = [&d](int position) -> int {
    return position >= 0 && position < d.positions ? d.continuation[at_index(position)] : 0;
  };
  const int S = continuation(d.start), E = continuation(r.end);
  // 4. Boundaries.
  if (c.clauseState == 0 && !FitsBoundaries(s, S, E, r.end)) return result_refused;
  // 5. and 6. The record and its boundary penalties.
  std::memcpy(r.text.data(), s, length + 1);
  r.score = score + boundary_penalty(s, S, E, c.clauseState != 0);
  // The slot may still hold values from a clause that was not counted.
  r.trailingNumber = 0;
  r.trailingMark = 0;
  // 7. A multi-word reading is never split.
  if (SplitsMultiwordReading(r)) return result_multiword;
  // 8. and 9.
  if (store != 0) ++a.stored_clause_count;
  if (c.category == 12 && r.end >= 0 && r.end < a.sentence_length && a.TokenIs(r.end, "!,"))
    r.score += 500000000;
  // 10. The case of a preposition from its first code.
  char* text = r.text.data();
  // Resuming at p + 1 also reaches nested and later phrases. The letter at p[5] is overwritten in
  // place, so the length of the text does not change.
  for (char* p = FindText(text, "(-PDOn:(-PZV:(-PRE:"); p != nullptr;
       p = FindText(p + 1, "(-PDOn:(-PZV:(-PRE:")) {
    const char* semicolon = std::strchr(p, ';');
    if (semicolon == nullptr) break;
    std::uint32_t code = 0;
    for (const char* q = semicolon + 1; *q != '\0' && *q != ',' && *q != '}'; ++q) {
      const int v = HexValue(*q);
      if (v < 0) break;
      // Reads the hexadecimal digits after the semicolon: "1f" gives 1 * 16 + 15 = 31.
      code = code * 16 + static_cast<std::uint32_t>(v);
    }
    if (code == 0) continue;
    const char letter = a.LexiconProperties(code).byte2;
    // Other letters leave the n of the pattern standing.
    if (one_of(letter, "giuv")) p[5] = letter;
  }
  // 11. Type letters.
  if (at(text, 4) == 'C') {
    r.type = 'c';
    r.flags = {0, 0, 0};
  } else {
    r.type = at(text, 5);
    // For "(-STAgbcdefgh:" the type is g and the flags are b, e and f. The type must be set before
    // filing, because clauses of different types are limited separately.
    r.flags = {at(text, 6), at(text, 9), at(text, 10)};
    if (r.type == 'r') {
      if (const char* z = FindText(text, "(-PRZ"); z != nullptr) {
        // The high bit is added on top of the letter, which stays readable in the lower seven
        // bits.
        if (at(z, 6) == 'z') r.flags[1] = static_cast<char>(r.flags[1] | 0x80);
        if (at(z, 6) == 's') r.flags[2] = static_cast<char>(r.flags[2] | 0x80);
      }
    }
    if (r.type == 'g' && HasText(text, "(-VPR")) r.type = 'v';
  }
  // 12. Punctuation.
  const int opened =
      r.start >= 0 && r.start < d.positions ? d.segment_starts[at_index(r.start)] - 1 : -1;
  // A start outside the segment passes -1, the same value as a stored segment start of 0.
  r.score += ScorePunctuation(text, opened, punctuation);
  if (r.score < lowest_score) return result_too_low;
  // 13. and 14.
  clause_counted_ = FileClauseResult();
  // Raised even when filing left the clause out, so this count can run ahead of the records kept.
  ++a.stored_result_count;
  return result_accepted;
}
