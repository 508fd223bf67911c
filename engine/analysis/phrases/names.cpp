// Multi-word names (DPR) after a noun phrase: every word of the group with a letter of its
// own becomes a name part "(-IMP" + letter with a noun head (or a conjunction head), so that
// "gospod Janez Novak" reads as the noun with its name parts.
#include <algorithm>
#include <initializer_list>
#include <string>

#include "engine/analysis/phrases/node_building.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace analysis {
namespace {

// Both letters follow the same rules here; name_part writes 'M' as 'm' and marks its noun head
// with '%' in place of ':'.
bool name_letter_m(char l) { return l == 'm' || l == 'M'; }

// Step 3 and 4: the scores of the group's kind; false rejects.
bool score_kind(node_context& x) {
  Constituent& c = x.c;
  const char d1 = x.d(1), d2 = x.d(2), d7 = x.d(7);
  if (name_letter_m(d1) && d2 == 'm') c.score -= 10;
  if (d1 == 'x') {
    if (d2 != 'o') {
      // With 'd' as second letter both costs apply, 1000100000 in total; an 'o' pays neither.
      c.score -= 100000;
      if (d2 == 'd') {
        c.score -= 1000000000;
        if (x.token_is(x.p.start - 1, "Morvik")) return false;
      }
    }
  }
  if (d1 == 'v' && d2 != 'i') return false;
  if (d1 == 'g' && c.features[16] != 'i') return false;
  if (d1 == 'i' && d2 == 'm') c.score += 10;
  if (d1 == 'x' && x.a.ContainsImpx(c.node.data()) != 0) return false;
  // A seventh letter other than '-' demands that very letter in the constituent's features.
  if (d7 != '-' && d7 != '\0' && d7 != c.features[16]) return false;
  if (name_letter_m(d1) && x.f(4) == 'P') c.score -= 1000000;
  if ((c.variantFlags & 0x40) != 0 && (d1 == 'm' || (d1 == 'i' && d2 == 'm'))) c.score += 100000;
  return true;
}

// Step 5: number agreement of a surname after a given name, then the features.
bool agree(node_context& x) {
  Constituent& c = x.c;
  const char d1 = x.d(1);
  if (name_letter_m(d1) && c.features[16] == 'i') {
    // A 'd' on either side is tested first, so it decides the cost even when the other side has
    // 'm'.
    if (x.f(2) == 'd' || c.features[1] == 'd') {
      c.score -= 100000000;
    } else if (x.f(2) == 'm' || c.features[1] == 'm') {
      c.score -= c.features[1] == 'm' && bits(c.features[0]) == 2 && bits(c.features[2]) == 2
                     ? 1000000000
                     : 1000000;
    }
  }
  if (d1 == 'y' && ((c.frameWord & 2) != 0 || x.holds("LOCw") || c.resultCategory == 5))
    return false;
  // Sets without a common bit, such as 1 and 2, would clash. Here the constituent's set is cleared
  // before unify runs, and a score cost replaces the rejection.
  if (d1 == 'x' && c.features[0] != 0 && x.f(1) != 0 && (bits(c.features[0]) & bits(x.f(1))) == 0) {
    c.features[0] = 0;
    c.score -= ((c.flagWord >> 5) & 3) == 3 ? 50000 : 10000;
  }
  return x.unify();
}

// One name part for word k with its letter.
bool name_part(node_context& x, int k, char letter, bool first) {
  Constituent& c = x.c;
  const char d1 = x.d(1);
  const int words = x.p.wordCount;
  if (!first && !x.append(",")) return false;
  if (!x.append(std::string("(-IMP") + (letter == 'M' ? 'm' : letter))) return false;
  // In a group of three words the first earns 25000000, the second 2500000 and the last 45000000.
  // The letter tested is the group's first, so parts with other letters earn this too.
  if (d1 == 'n') c.score += k == words - 2 ? 2500000 : k == words - 3 ? 25000000 : 45000000;
  if (d1 == 'y') c.score -= 500000;
  if (d1 == 'e') {
    c.score += 2000000;
    return x.append(":(-VEZnie:") && x.words(0, k) && x.append("))");
  }
  const int reading = x.p.readings[static_cast<std::size_t>(k)];
  if (d1 == 'm' && x.msd_letter(reading, 1) == 'P') {
    c.score -= 450000;
    return x.append(std::string(":(-SAM") + x.written(6) + ":") && x.words(1, k) && x.append("))");
  }
  const char number = x.d(7) == 'o' && x.d(8) == 'c' ? 'e' : x.written(6);
  // The closing pair ends the noun head and the name part: 'M' with number 'e' gives
  // "(-IMPm:(-SAMe%...))".
  return x.append(std::string(":(-SAM") + number + (letter == 'M' ? '%' : ':')) && x.words(1, k) &&
         x.append("))");
}

}  // namespace

// Checks category and flags, then scores and unifies, and only then touches the node text. As in
// BuildModifier, a 0 may leave score, features or text changed.
int BuildName(node_context& x) {
  Constituent& c = x.c;
  const char d1 = x.d(1), d8 = x.d(8);
  if (one_of(c.category, {18, 46})) {
    if ((c.kind & 8) != 0) return 0;
  } else if (!one_of(c.category, {10, 11, 40, 47})) {
    return 0;
  }
  // Bit 0x10 of the flag word must be set with 0x08 clear, and a modifier frame still open, flag2
  // bit 4, rules the name out.
  if (((c.flagWord >> 3) & 3) != 2 || (c.flag2 & 0x0c) != 0) return 0;
  if (x.holds("(-SFR:(-DSF:(-JED:(-SAZ") || x.holds("(-SAMe!") || d8 == 'x' ||
      c.features[16] == 'y')
    return 0;
  if (!score_kind(x) || !agree(x)) return 0;
  if (c.features[16] == 'd' && d1 != 'x') return 0;

  x.reopen((c.kind & 8) != 0 ? 3 : 2);
  const int words = std::clamp<int>(x.p.wordCount, 0, max_phrase_words);
  // Grows with the square, so one long group beats several short ones: three words earn 450000,
  // while two and one earn 250000 together.
  c.score += static_cast<std::int64_t>(words) * words * 50000;
  if (c.category == 8) c.score -= 11000;
  if (name_letter_m(d1) && x.d(2) == 'i') c.score -= 1000;
  if (one_of(c.category, {18, 46})) c.score -= 2500000;
  if (x.holds("(-DOLn")) c.score -= 1;
  bool first = true;
  for (int k = 0; k < words; ++k) {
    const char letter = x.d(k + 1);
    // Words without a letter get no part; the first flag, rather than k, decides on the comma, so
    // a skipped first word leaves none at the front.
    if (letter == '-' || letter == '\0') continue;
    if (!name_part(x, k, letter, first)) return 0;
    first = false;
  }
  if (!x.append("))")) return 0;
  c.openNodes -= 2;
  if (d8 == 'a') c.score -= 100000;
  if (d8 == 'c') c.score -= 10000000;
  if (d8 == 'b') {
    if (d1 == 'n')
      c.score -= 1000;
    else if (in(c.features[16], "im") || d1 == 'M')
      c.score -= 1000000;
    else
      return 0;
  }
  // These are assignments, dropping the earlier bits. With flag2 bit 1 set BuildModifier refuses
  // the constituent, and category 12 keeps BuildName from adding a second name.
  c.flag2 = 1;
  c.flag3 = 1;
  c.flagWord = 1 | 2 | 0x800;
  c.category = 12;
  return 1;
}

}  // namespace analysis
