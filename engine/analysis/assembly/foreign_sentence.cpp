// The foreign-sentence test: counts evidence that the sentence is not Slovene (mostly English
// quoted in Slovene prose) against evidence that it is.
#include <algorithm>
#include <cstring>

#include "engine/analysis/core/analysis.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace {
using D = PrPodatkiBesedila;
std::size_t at(int i) { return static_cast<std::size_t>(i); }
}  // namespace

// Tallies evidence token by token: foreign, x and y count against Slovene, slovene counts for it,
// and the verdict compares the sums. A token can add to more than one tally. At least one segment
// must exist, because the last one gives the end of the range.
analysis::language_evidence PrAnaliza1::TestForeignSentence() {
  int foreign = 0, slovene = 0, y = 0, x = 0;
  const int first = segments[0].start, last = segments[at(segment_count - 1)].end;
  const auto is_one_of = [this](int t, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return TokenIs(t, w); });
  };
  for (int t = first; t < last && t < sentence_length; ++t) {
    const std::span<PrReading> readings = ReadingsAt(t);
    const bool joined = input->token(D::token_type)[at(sentence_start + t)] != 0;
    if (readings.empty()) {
      if (!joined) ++foreign;
      continue;
    }
    const PrReading& r0 = readings[0];
    // A token of nonzero type counts only when its first reading spans several tokens.
    if (joined && r0.span <= 1) continue;
    const PrReading* r = &r0;
    // When the first reading is switched off, the first one still active stands in for it; without
    // one the token adds nothing further.
    if (r0.switched_off()) {
      if (is_one_of(t, {"system", "with", "ice"})) ++foreign;
      r = nullptr;
      for (std::size_t i = 1; i < readings.size() && r == nullptr; ++i) {
        if (!readings[i].switched_off()) r = &readings[i];
      }
      if (r == nullptr) continue;
      if (r->span > 1) ++slovene;
    }
    const char* m = collection->MsdString(r->msd & lxt::msd_offset_mask);
    const std::size_t length = std::strlen(m);
    const char origin = length > lxt::msd_marker ? m[lxt::msd_marker] : '\0';
    const char pos = m[0], second = length > 1 ? m[1] : '\0';
    // A reading over several tokens weighs as many as it spans, and at least 1.
    const int span = std::max(r->span, 1);
    if (origin == 'x') {
      ++x;
    } else if (origin == 'y' && r0.span == 1) {
      ++y;
      // These words count twice, once in y and once in foreign.
      if (is_one_of(t, {"ga&dstrok;anje", "says", "pandemic"})) ++foreign;
    } else if (pos == 'O') {
      second == 'x' ? ++foreign : slovene += span;
    } else if (pos == 'E' || pos == 'D') {
      second == '-' ? ++foreign : slovene += span;
    } else {
      struct test {
        char pos;
        const char* word;
      };
      // A word counts as foreign only together with the listed first letter of its reading, so
      // "no" matches under "L" or "M" but not under "S".
      static constexpr test tests[] = {
          {'L', "no"},     {'M', "no"},   {'V', "and"},  {'S', "her"},    {'S', "at"},
          {'S', "group"},  {'S', "June"}, {'V', "a"},    {'S', "shame"},  {'S', "courts"},
          {'S', "system"}, {'S', "pas"},  {'G', "de"},   {'S', "pukla"},  {'S', "i"},
          {'K', "i"},      {'S', "bear"}, {'S', "must"}, {'S', "aspect"}, {'S', "power"}};
      bool matched = false;
      for (const test& w : tests) {
        if (w.pos == pos && TokenIs(t, w.word)) {
          matched = true;
          break;
        }
      }
      // An unlisted "Sn" reading falls into the empty branch and counts for neither side when the
      // first reading spans one token.
      if (matched) {
        ++foreign;
      } else if (pos == 'S' && second == 'n' && r0.span == 1) {
      } else {
        slovene += pos == 'S' && TokenIs(t, "imena") ? 2 : span;
      }
    }
  }
  const int h = y + x + foreign;
  // Requiring h >= 1 keeps a sentence without any evidence from passing as 0 >= 0. With slovene 6,
  // h = 5 is enough through the second test although 2 * 6 is not reached; with slovene 11, h = 9
  // is enough through the third. A range of one token is never foreign.
  const bool is_foreign = h >= 1 &&
                          (h >= 2 * slovene || (slovene >= 6 && h >= slovene - 1) ||
                           (slovene >= 11 && h >= slovene - 2)) &&
                          last - first >= 2;
  if (is_foreign)
    return h + slovene >= 3 ? analysis::language_evidence::foreign_marked
                            : analysis::language_evidence::foreign;
  // Reached only when the foreign test fails: y = 3 against slovene = 5 gives doubtful, since 3 is
  // less than 10.
  return y > 2 ? analysis::language_evidence::doubtful : analysis::language_evidence::slovene;
}
