// Prepositions (PRE), adverbs (PRS), punctuation between members (LOC) and degree adverbs
// inside a modifier or adverb (DPS). A preposition opens the prepositional phrase whose
// complement the next noun phrase fills, or adds a further prepositional member; an adverb
// stands in the adverbial frame "(-PRF:"; a mark joins or closes members.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/analysis/phrases/node_building.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace analysis {
namespace {

// A further prepositional or adverbial member: counted against language switch 4, the first
// one keeping the letters of the phrase before it.
bool count_member(node_context& x) {
  Constituent& c = x.c;
  // The first further member passes without a look at the limit. It starts the count at 1 and
  // saves the letters of the phrase so far, so a caller must count before it clears the features.
  if (c.alternativeSwitch == 0) {
    c.alternativeSwitch = 1;
    c.alternativeFeatures = c.features;
    return true;
  }
  // With the switch at 3 the count runs 1, 2, 3 and a fourth member is refused, leaving the
  // constituent as it was.
  if (c.alternativeSwitch >= x.a.LanguageSwitch(4)) return false;
  ++c.alternativeSwitch;
  return true;
}

// The head numeral 1 before "od"/"izmed": "ena od njih".
bool numeral_one_before(node_context& x) {
  const std::string_view n = x.node();
  std::size_t at = std::string_view::npos;
  // The position kept is that of the letter right after "(-STSgb": 25 from the start here, 14 past
  // the match in the counted form below. That letter is free, but "t:{1}" must follow it.
  if (n.starts_with("(-SFR:(-DSF:(-JED:(-STSgb")) {
    at = 25;
  } else if (n.starts_with("(-SFR:(-DSF:(-CLE")) {
    const std::size_t j = n.find(",(-JED:(-STSgb");
    if (j != std::string_view::npos) at = j + 14;
  }
  if (at == std::string_view::npos || n.substr(at + 1, 5) != "t:{1}") return false;
  const std::string l = x.lemma(x.p.readings[0]);
  if (l != "od m (r)" && l != "od (r)" && l != "izmed (r)") return false;
  return !x.token_is(x.after(), "plat");
}

// The postposition: its node goes in front of the phrase it follows.
int postposition(node_context& x) {
  Constituent& c = x.c;
  if (!one_of(c.category, {10, 11, 12, 33, 40, 47}) || x.d(1) != '-' || x.d(3) != '-' ||
      (c.flagWord & 2) == 0 || (c.kind & 8) != 0)
    return 0;
  if (!PrAnaliza1::UnifyFeatures(c.features.data(), x.p.features.data(), 6)) return 0;
  // The phrase is copied out first because the cut and the appends overwrite it. "(-SFR:...)"
  // becomes "(-PZV:(-PRE:word),(-SFR:...)": PRE is closed and PZV stays open, hence one more open
  // node.
  const std::string rest(x.node());
  x.cut(0);
  if (!x.append("(-PZV:(-PRE:") || !x.words(1) || !x.append("),") || !x.append(rest)) return 0;
  c.openNodes += 1;
  if ((c.flagWord & 0x200) != 0) c.score += 100000;
  // Bit 8 of kind records that the phrase has its preposition; the test at the top refuses a
  // second one on it.
  c.kind |= 9;
  c.flag3 |= 1;
  c.flagWord |= 3;
  c.flag2 |= 1;
  c.category = 25;
  return 1;
}

// A further prepositional member after a complete phrase (or in a list of them).
int further_preposition(node_context& x) {
  Constituent& c = x.c;
  const char d1 = x.d(1);
  if (!one_of(c.category, {10, 11, 12, 17, 40, 47}) || x.d(3) != '-' || (c.kind & 4) != 0 ||
      !in(d1, "z-"))
    return 0;
  if (!in(c.features[16], "-o") && c.features[16] != '\0') c.score -= 10000000;
  if (c.category == 12) c.score -= 10000000;
  const int category = c.category;
  // Counting comes before the reset, since the first count saves the letters that the next line
  // wipes. Of the old state, bit 8 of kind and flag-word bits 0x80 to 0x400 survive, and the new
  // member unifies against empty letters.
  if (!count_member(x)) return 0;
  c.features.fill('\0');
  c.kind = static_cast<std::uint8_t>((c.kind & 8) | 1);
  c.flagWord &= 0x780;
  c.flag2 = c.flag3 = 0;
  if (!x.unify()) return 0;
  if (d1 == 'z') {
    // Of the categories admitted above, 10, 17 and 47 get past this test. ZBR is closed as soon as
    // it is written, so the open-node count stays the same.
    if (one_of(category, {11, 12, 40, 49}) || x.holds("(-SAZ") || !x.append(",")) return 0;
    c.insertion = c.nodeLength;
    if (!x.append("(-ZBR:") || !x.words(0) || !x.append(")")) return 0;
    c.category = 28;
    return 1;
  }
  bool counted = false, saw_upper = false;
  const std::vector<std::uint32_t> codes = x.codes(x.last_reading);
  // One counted lexeme is enough to avoid the penalty, and a reading without codes is not
  // penalised. An 'X' also sets bit 0x400, which ListContinuation rewards when the object carries
  // bit 0x80.
  for (std::uint32_t code : codes) {
    const char l = x.lexeme_letter(code);
    if (l == 'X') {
      saw_upper = true;
      c.flagWord |= 0x400;
      if (!(c.alternativeFeatures[1] == 'd' && !x.holds("STV"))) counted = true;
    } else if (l == 'x') {
      counted = true;
    }
  }
  if (!codes.empty() && !counted) c.score -= 1000000;
  // After the numeral 1 the node reads "PRE!" and the category is 52 instead of 7, which makes
  // ListContinuation compare the numeral's gender with that of the object.
  const bool one = x.a.LanguageSwitch(1) != 0 && numeral_one_before(x);
  if (one) c.score += 70000000;
  if (!x.append(one ? ",(-PZV:(-PRE!" : ",(-PZV:(-PRE:") || !x.words(1, -1, saw_upper ? 1 : 0) ||
      !x.append(")"))
    return 0;
  c.openNodes += 1;
  c.category = one ? 52 : 7;
  return 1;
}

}  // namespace

// A 'z' in d2 means a postposition once something precedes it; at the start of a phrase the same
// word is built as an ordinary preposition. Inside a listing the word becomes a further member,
// and elsewhere a phrase already begun refuses it.
int BuildPreposition(node_context& x) {
  Constituent& c = x.c;
  const char d1 = x.d(1), d2 = x.d(2), d3 = x.d(3);
  const bool listing = (c.flagWord & 0x10) != 0 || c.category == 12;
  const bool fresh = c.kind == 0 || (c.kind == 'A' && d1 == '-');
  if (d2 == 'z' && (listing || !fresh)) return postposition(x);
  if (listing) return further_preposition(x);
  if (!fresh) return 0;

  std::string head;
  if (d1 == '-' || d1 == '\0') {
    // A letter in d3 takes the place of the colon after PRE.
    head = std::string("(-PZV:(-PRE") + (d3 == '-' || d3 == '\0' ? ':' : d3);
  } else {
    if (d1 < 'a' || d1 > 'f') return 0;
    // Letters 'a' to 'f' give ranks 1 to 6. For example 'b' is rank 2 and result category 3, with
    // a penalty if no flag is set yet, while 'e' is rank 5 and result category 2.
    const int rank = d1 - 'a' + 1;
    c.marker2 = static_cast<std::uint8_t>(rank);
    c.resultCategory = 2;
    if (rank < 4) {
      c.resultCategory = 3;
      if (c.flagWord == 0) c.score -= 9000000;
    }
    head = "(+PZV:(*PRE:";
  }
  if (c.kind == 'A') {
    if (c.category == 3 || c.category == 21) return 0;
    // The existing node is wrapped in PZV and the preposition follows it as the next element, so
    // the head no longer opens PZV itself. Either way one node is left open.
    if (!x.prefix("(-PZV:")) return 0;
    head = std::string(",(-PRE") + (d3 == '-' || d3 == '\0' ? ':' : d3);
  }
  if (c.flagWord == 1) c.flagWord = 0;
  if (c.flag2 == 1) c.flag2 = 0;
  // A kind of 'A' (0x41) becomes 0x09. The kind is now never zero, so a second preposition no
  // longer counts as fresh.
  c.kind = static_cast<std::uint8_t>((c.kind & ~0x40u) | 9u);
  // A case set holding just bit 1 is emptied before unification, so it puts no case condition on
  // the object.
  if (bits(x.p.features[2]) == 1) x.p.features[2] = 0;
  if (!x.unify()) return 0;
  if (!x.append(head) || !x.words(1) || !x.append(")")) return 0;
  c.openNodes += 1;
  c.category = 7;
  return 1;
}

// The adverb's place is chosen from the constituent's flags, the frames it needs are opened and
// counted, and then the word's own closed node is written. Unification comes last, so a 0 can be
// returned after the node has been changed.
int BuildAdverb(node_context& x) {
  Constituent& c = x.c;
  const char d1 = x.d(1), d2 = x.d(2), d3 = x.d(3), d5 = x.d(5), d6 = x.d(6), d7 = x.d(7),
             d8 = x.d(8);
  if ((c.kind & 4) != 0 || (c.flag3 & 1) != 0) return 0;
  if (c.category == 48) {
    if (d1 != 'o' || d3 != 'm' || (c.flag2 & 4) != 0) return 0;
  } else if (c.category == 42) {
    if (d3 != 'm') return 0;
  } else if (c.category == 3) {
    if (d3 != 'r' && x.msd_letter(x.last_reading, 19) != 'M') return 0;
    c.category = 0;
  }
  if (d3 == 'l') {
    const std::string_view t = x.token(x.p.start);
    if (!t.empty() && (t[0] == 'l' || t[0] == 'L')) return 0;
  }
  if (d1 == 'v') c.resultCategory = 1;
  if (((c.kind & 0x10) != 0 || c.category == 10 || c.category == 47) && d3 != 'm') return 0;

  // Taken before anything is appended; later the length could no longer tell an adverb standing
  // alone.
  const bool fresh = c.nodeLength == 0;
  if ((c.flagWord & 0x10) != 0 && x.a.LanguageSwitch(11) == 0 && d8 != 'd' &&
      (c.flag2 & 0x10) == 0) {
    if (x.a.LanguageSwitch(1) == 0 || d1 == 'v' || (d5 == 'n' && d6 == 'n')) return 0;
    if (!in(c.features[16], "-o") && c.features[16] != '\0') c.score -= 10000000;
    // As with prepositions, the letters must be saved by the count before they are cleared. The
    // new member then starts with case set 2.
    if (!count_member(x)) return 0;
    c.features.fill('\0');
    c.features[2] = 2;
    if (!x.append(",")) return 0;
    c.insertion = c.nodeLength;
    if (!x.append("(-PFR:(-DPF:(-PRF:")) return 0;
    c.openNodes += 3;
    c.variant = 1;
    c.kind = (c.kind & 8) != 0 ? 9 : 1;
    c.flag2 = 4;
    // With bit 4 in flag3 the next adverb takes the branch below and joins this PRF frame after a
    // plain comma.
    c.flag3 = 4;
    c.flagWord = 1;
  } else if ((c.flag3 & 4) != 0) {
    if (d2 == 'n' || (c.features[14] == 'n' && d5 == 'n')) return 0;
    // Slots 12 and 14 are where the end of this method stores d3 and d7, so these tests compare
    // the new adverb with the one before it.
    if (c.features[12] == 'm') {
      if (d1 != c.features[16]) return 0;
      if (x.a.LanguageSwitch(1) != 0 && x.msd_letter(x.last_reading, 19) == 'g') return 0;
    }
    if (c.features[17] == 'n' && c.features[12] != 'm') return 0;
    const int after = x.after();
    // Bits 4 and 5 of flag3 form a small number: 0x24 gives 2. With an ellipsis next, the phrase
    // is not yet marked ready to be stored.
    const bool open_list =
        ((c.flag3 >> 4) & 3) == 2 && (x.token_is(after, "...") || x.token_is(after, "&hellip;"));
    if (!open_list && c.alternativeSwitch == 0 && c.features[14] != 'n' && (c.flagWord & 4) == 0)
      c.flag3 |= 2;
    if (!x.append(",")) return 0;
  } else if ((c.flag2 & 4) != 0) {
    if (c.variant >= 1 && !in(c.features[17], "aglns")) c.score -= 80000;
    if (!x.append(",(-DPF:(-PRF:")) return 0;
    c.openNodes += 2;
  } else if ((c.kind & 0x10) != 0) {
    if (!x.insert("(-PFR:(-DPF:(-PRF:")) return 0;
    c.openNodes += 3;
  } else {
    if (c.nodeLength != 0 && (c.flagWord & 8) != 0 && !x.append(",")) return 0;
    if (!x.append("(-PRF:")) return 0;
    c.openNodes += 1;
    // An adverb standing alone is a unit of its own, ready to be stored.
    if (fresh) {
      c.kind |= 1;
      c.flag3 |= 2;
    }
  }

  std::string head;
  if (d1 == 'v') {
    if (d8 == 'a') c.score -= 1000000;
    c.marker1 = '*';
    head = "(-VPRro";
  } else {
    // With d1 'o' and d3 'm' the head is "(-PRMo:". BuildDegreeAdverb later compares the letter
    // after PRS with its own d7.
    head = std::string(d3 == 'm' ? "(-PRM" : "(-PRS") + d1;
  }
  if (d3 == 'c' && x.msd_letter(x.last_reading, 1) == 'R' &&
      x.msd_letter(x.last_reading, 7) == 'n') {
    c.frameWord = static_cast<std::int16_t>(c.frameWord | 0x10);
    c.flag2 |= 1;
    c.flag3 |= 1;
    c.flagWord |= 1;
  }
  if (!x.append(head + ":") || !x.words(2, x.p.wordCount == 3 ? 1 : -1) || !x.append(")")) return 0;
  // The previous adverb's letter must be compared before the next line replaces it.
  if ((c.flag3 & 0x10) != 0 && c.features[12] != d3) c.score -= 500000000;
  c.features[12] = d3;
  c.features[14] = d7;
  if (d5 == 'n') c.flag2 |= 1;
  // Bit 1 of flag3 closes the phrase to further adverbs through the test at the top.
  if (d6 == 'n') c.flag3 |= 1;
  return x.unify() ? 1 : 0;
}

// Marks with 'r', 'v' or 'p' in d2 are finished inside the first switch. The others share the
// checks and the append below, and the second switch then sets the category that decides what may
// follow.
int BuildPunctuation(node_context& x) {
  Constituent& c = x.c;
  const char d2 = x.d(2), d8 = x.d(8);
  const int t = c.category;
  switch (d2) {
    case 'r':
      if (!one_of(t, {4, 13, 39})) return 0;
      if (!x.append(std::string(",(-LOCrv:")) || !x.words(0) || !x.append(")")) return 0;
      c.score += 80000000;
      c.category = t == 13 || (c.flagWord & 4) != 0 ? 19 : 0;
      return 1;
    case 'v':
      if (t != 27 || c.pendingList != 0 || (c.flagWord & 2) == 0 || ((c.flagWord >> 5) & 3) == 2)
        return 0;
      // Frames are closed until two remain open, so the mark stands at that level and not inside
      // the last member.
      if (!x.close_down_to(2) || !x.append(std::string(",(-LOCv") + d8 + ":") || !x.words(0) ||
          !x.append(")"))
        return 0;
      c.score += 510000000;
      c.category = 10;
      return 1;
    case 'p':
      if ((c.kind & 1) == 0 ||
          !((c.flag2 & 4) != 0 ||
            ((c.flagWord & 4) != 0 && (c.flagWord & 0x28) == 0 && c.alternativeSwitch == 0)))
        return 0;
      // The last member's frame is closed and a new DSF opened after the mark: an open count of 3
      // goes to 2 and back to 3.
      if (!x.append(")")) return 0;
      --c.openNodes;
      if (!x.append(std::string(",(-LOCv") + d8 + ":") || !x.words(2) || !x.append("),(-DSF:"))
        return 0;
      c.openNodes += 1;
      // The first twelve letters are set aside and cleared, so the member after the mark can bring
      // its own.
      std::copy_n(c.features.begin(), 12, c.savedFeatures.begin());
      std::fill_n(c.features.begin(), 12, '\0');
      return 1;
    default:
      break;
  }
  if (!in(d2, "wdit") || (c.flagWord & 2) == 0 || c.pendingList != 0) return 0;
  if (d2 == 'w') {
    // An apposition after a mark: only inside a listing, never in a prepositional phrase,
    // and not before "saj vas" or "kaj".
    if (!x.holds("PLO") || x.holds("PZV")) return 0;
    const int after = x.after();
    if ((x.token_is(after, "saj") && x.token_is(after + 1, "vas")) || x.token_is(after, "kaj"))
      return 0;
    if (x.holds("IGP")) c.score -= 100000;
    if (t == 13) c.score -= 500000000;
    // The penalties add up: category 13 with d8 'm' costs 550100000, and 550200000 if the node
    // also holds IGP.
    c.score -= d8 == 'm' ? 50100000 : 510100000;
  }
  if (!x.append(std::string(",(-LOC") + d2 + d8 + ":") || !x.words(0) || !x.append(")")) return 0;
  switch (d2) {
    case 'd':
      if (!x.append(",(-DSF:")) return 0;
      c.openNodes += 1;
      c.score += 10000;
      c.category = 32;
      break;
    case 'w':
      c.category = d8 == 'm' ? 45 : d8 == 'l' ? 26 : 5;
      break;
    default:
      c.score -= 2000;
      if (t == 10) c.category = 38;
      // This tests the category on entry, so a 10 just turned into 38 is not touched again.
      if (t == 47) c.category = d2 == 'i' ? 38 : 36;
      break;
  }
  return 1;
}

int BuildDegreeAdverb(node_context& x) {
  Constituent& c = x.c;
  if ((c.kind & 4) != 0 || x.d(3) != 'm') return 0;
  const bool inside_modifier = (c.flag3 & 4) == 0;
  const std::string_view n = x.node();
  const std::size_t open = n.rfind("(-");
  if (inside_modifier) {
    if ((c.flag2 & 4) == 0 || (c.flagWord & 4) != 0) return 0;
    // The modifier must be the last node opened, its letter must equal d7, and the text must end
    // in ")", because the cut below removes exactly that bracket.
    const std::size_t at = n.rfind("(-PRV");
    if (at == std::string_view::npos || at + 5 >= n.size() || n[at + 5] != x.d(7) ||
        n.find("(-", at + 1) != std::string_view::npos || !n.ends_with(")"))
      return 0;
    // The modifier frame reopens: "(-DPF:(-PRVa:...))" becomes "(-DPF:(-PRVa:...),(-PRF:".
    x.cut(c.nodeLength - 1);
    if (!x.append(",(-PRF:")) return 0;
  } else {
    if ((c.flagWord & 4) != 0 || (c.flag2 & 4) != 0) return 0;
    const std::size_t at = n.rfind("(-PRS");
    if (at == std::string_view::npos || at != open || at + 5 >= n.size() || n[at + 5] != x.d(7))
      return 0;
    if (!x.append(",")) return 0;
  }
  if (!x.append(std::string("(-PRM") + x.d(1) + ":") || !x.words(2, x.p.wordCount == 3 ? 1 : -1) ||
      !x.append(")"))
    return 0;
  // These close PRF and the reopened DPF. One bracket was cut and the frames opened here are
  // closed again, so openNodes needs no change.
  if (inside_modifier && !x.append("))")) return 0;
  if (!x.unify()) return 0;
  c.score += 10000000;
  return 1;
}

}  // namespace analysis
