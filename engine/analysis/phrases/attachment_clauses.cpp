// The attachment rules keyed by the state of a clause-like item: a nominalised clause becomes
// a noun "(-JED:(-IGS", a clause after a predicate joins it, and predicates open or continue
// the predicate frame "(-PFR:(-DPF:" with an "(-IGP", "(-PLO" or "(-IGNntv:" node.
#include <array>
#include <cstring>
#include <string>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/phrases/attachment.hpp"
#include "engine/analysis/phrases/attachment_terms.hpp"

namespace analysis {

namespace {

// Removes closing parentheses at the end of the node while fewer than `target` nodes are
// open.
void reopen(Constituent& w, int target) {
  // Stops early if the last character is not a closing bracket, so the target may not be reached.
  // With openNodes 0, target 2 and a node ending in "x))", both brackets go and the count becomes
  // 2; with "x)" it stops at 1.
  while (w.openNodes < target && w.nodeLength > 0 && w.node[w.nodeLength - 1] == ')') {
    w.node[--w.nodeLength] = '\0';
    ++w.openNodes;
  }
}

// Zero means unset and passes each of the three tests, and a set passes every test whose bit it
// holds: 5 is accepted by the first and the third but not by the second.
bool masc_or_none(unsigned g) { return g == 0 || (g & 1) != 0; }
bool fem_or_none(unsigned g) { return g == 0 || (g & 2) != 0; }
bool neut_or_none(unsigned g) { return g == 0 || (g & 4) != 0; }

// The cost of a predicate that does not agree with its subject, by the first pattern that
// fits; false when none does.
bool disagreement_cost(const Constituent& w, const Constituent& c, const std::array<char, 12>& i,
                       std::int64_t& cost) {
  // The array i is the caller's adjusted copy, not the item's own features. The patterns overlap,
  // so their order decides the cost: gi 2, gw 1 with 'm' on both sides costs 20501000 when both
  // 0x60 bits are set in C, and otherwise falls to the later branch at 160501000.
  const unsigned gi = bits(i[0]), gw = bits(w.features[0]);
  const char ni = i[1], nw = w.features[1], pi = i[3], pw = w.features[3];
  if ((gi & 1) != 0 && !letters_clash(ni, nw) && (gw & 4) != 0 && (gw & gi) == 0) {
    cost = 1701000;
  } else if (w.category == 33 && fem_or_none(gi) && ni == 'd' && nw == 'd' && masc_or_none(gw)) {
    cost = 1;
  } else if (neut_or_none(gi) && ni == nw && ni != 'd' && fem_or_none(gw)) {
    cost = 20501000;
  } else if (gi == gw && ni == 'm' && nw == 'd' && (w.flagWord & 0x40) == 0) {
    cost = 20501000;
  } else if ((gi == 7 || gi == 0) && ni == 'm' && masc_or_none(gw) && nw == 'e' && pi == pw) {
    cost = 20501000;
  } else if (fem_or_none(gi) && ni == 'm' && nw == 'm' && masc_or_none(gw) &&
             (c.flagWord & 0x60) == 0x60) {
    cost = 20501000;
  } else if (gi == 2 && ni != 'd' && gw == 1 && ni == nw) {
    cost = 160501000;
  } else if (masc_or_none(gi) && ni == 'm' && nw == 'm' && fem_or_none(gw)) {
    cost = 10501000;
  } else if (gi == 2 && gw == 4 && ni == 'e' && nw == 'e') {
    cost = 160501000;
  } else if (masc_or_none(gi) && ni == 'd' && nw == 'd' && fem_or_none(gw)) {
    cost = 520501000;
  } else {
    // The cost is left untouched here, and the caller drops the candidate instead of scoring it.
    return false;
  }
  return true;
}

}  // namespace

// Routes the item by its state, after the category filter: category 0 passes, and category 9
// passes only with state 10 or 32. A state that no branch lists, such as 15, does nothing.
// Complement calls this with gate set when C has category 12.
void Attachment::ClauseStates(bool gate) {
  const int u = item.state;
  // With the gate on, the nominalised states, state 24 and the states that go straight to
  // PredicateComplement are dropped. State 32 stays and can still take either of its two paths.
  if (gate && !one_of(u, {10, 11, 13, 16, 20, 21, 23, 27, 31, 32, 100, 101, 102, 103, 104})) return;
  if (u < 10 || u > 199) return;
  if (item.category != 0 && !(item.category == 9 && (u == 10 || u == 32))) return;
  if (one_of(u, {10, 11, 13, 16, 20, 21, 23, 27, 31, 100, 102, 103, 104})) {
    Predicate(gate, false);
  } else if (u == 32) {
    // State 32 is the one state with two readings: bit 4 of C's flagWord sends it to the predicate
    // rule, otherwise it is a complement.
    if ((c.flagWord & 4) != 0) {
      Predicate(gate, false);
    } else {
      PredicateComplement();
    }
  } else if (one_of(u, {12, 14, 17, 22, 28, 33})) {
    PredicateComplement();
  } else if (one_of(u, {18, 19, 25})) {
    NominalisedClause();
  } else if (u == 24) {
    ClauseAfterPredicate();
  } else if (u == 101) {
    // The letter after a five-character opening such as "(-ABC" is read as a subtype, so a shorter
    // node yields '\0' and is refused.
    const char sixth = node.size() > 5 ? node[5] : '\0';
    if ((sixth == 'a' || sixth == 'j' || sixth == 'n') && (c.category == 10 || c.category == 47))
      Predicate(gate, true);
  }
}

// Builds the text in front of the noun first, then the noun itself, then unifies and resets the
// flags. A return before Search gives up the candidate, so a half-built node string is harmless to
// C, which the tests keep reading.
void Attachment::NominalisedClause() {
  if ((c.kind & 4) != 0 || (c.flagWord & 0x11) != 0 || c.pendingList != 0 || c.category == 3 ||
      c.state != 0)
    return;
  Constituent& w = Fresh();
  w.features[16] = 'o';
  const bool head_open = ((c.flag2 | c.flag3) & 4) != 0;
  if ((c.kind & 1) != 0 && (c.flagWord & 4) != 0) {
    // No frame is opened on this path. If the head is open its bracket is closed first, which
    // lowers the count by one; otherwise a comma is the most that is added.
    if ((c.flagWord & 8) == 0) return;
    if (head_open) {
      if (!Append(w, ")")) return;
      --w.openNodes;
      if (!Append(w, ",")) return;
    } else if ((c.kind & 0x10) != 0 && !Append(w, ",")) {
      return;
    }
  } else if ((c.kind & 1) != 0) {
    if (head_open) {
      if (c.features[13] == 's' || ((c.kind & 0x40) != 0 && c.insertion != 0)) return;
      if ((c.flag2 & 4) != 0) w.score += 800000;
      // Insertion puts the two opening nodes in front of text that is already there, and the
      // appended bracket closes one node, so the count rises by one. The branches below close
      // nothing and add two.
      if (!Insert(w, w.insertion, "(-SFR:(-DSF:") || !Append(w, ")") || !Append(w, ",")) return;
      ++w.openNodes;
    } else if ((c.kind & 0x50) != 0) {
      if (!Insert(w, w.insertion, "(-SFR:(-DSF:") || !Append(w, ",")) return;
      w.openNodes += 2;
    } else {
      if (!Append(w, ",(-SFR:(-DSF:")) return;
      w.openNodes += 2;
    }
  } else {
    if (!Append(w, "(-SFR:(-DSF:")) return;
    w.openNodes += 2;
  }
  const char kind = item.state == 25 ? 'c' : item.state == 18 ? 'a' : 'b';
  // An unset number is written "-": a zero would end the node string.
  const char number = item.features[1] != 0 ? item.features[1] : '-';
  // State 18 with number 'e' gives "(-JED:(-IGSea:", state 25 gives 'c' and state 19 gives 'b' as
  // the last letter. The "))" after the item's node closes both of these nodes, so openNodes does
  // not change.
  const std::string head = std::string("(-JED:(-IGS") + number + kind + ":";
  if (!Append(w, head) || !Append(w, ShiftRoleDigits(node)) || !Append(w, "))")) return;
  if (!Unify(w, item.features.data())) return;
  w.features[10] = 'n';
  // Must come after Unify and before the flags are rewritten below, since it judges the flags the
  // candidate arrived with.
  if ((w.flagWord & 0x68) != 0) return;
  w.savedFeatures.fill(0);
  if (w.category == 6) w.category = 0;
  w.kind |= 1;
  w.flag2 = w.flag3 = 0;
  w.flagWord |= 7;
  w.category = 11;
  w.score += 5000000;
  Search(w);
  // Search takes w by reference, so the category is written again to make sure Complete sees 11.
  w.category = 11;
  Complete(w, 0);
  // The record is marked only once the candidate has got through every test above, and only if the
  // index lies inside the table.
  if (record >= 0 && record < an.phrase_record_count) an.phrase_records[at(record)].flags |= 4;
}

// Chooses a pattern from two bits of C (f, then g) and the item's feature 15, and looks for it in
// C's node. Without 'y' the patterns end in 'p'; with 'y' they end in 'o' and "PRSp" must be
// absent. When both bits are set, f alone picks the pattern.
void Attachment::ClauseAfterPredicate() {
  if ((c.kind & 4) != 0 || c.variant > 1 || CNodeContains("PRP")) return;
  const bool f = (c.flagWord & 2) != 0, g = (c.flag2 & 2) != 0;
  const bool y = item.features[15] == 'y';
  bool fits = false;
  if (f && !y) {
    fits = CNodeContains("(-PFR:(-DPF:(-PRKp") || CNodeContains("(-PFR:(-DPF:(-PRVp");
  } else if (f) {
    fits = (CNodeContains("(-PFR:(-DPF:(-PRKo") || CNodeContains("(-PFR:(-DPF:(-PZAno")) &&
           !CNodeContains("PRSp");
  } else if (g && !y) {
    fits = CNodeContains("PRVp") || CNodeContains("PRSp");
  } else if (g) {
    fits = (CNodeContains("PRVo") || CNodeContains("PZAno")) && !CNodeContains("PRSp");
  } else if (!y) {
    fits = CNodeContains("PRSp");
  } else {
    fits = CNodeContains("PRSo") && !CNodeContains("PRSp");
  }
  if (!fits || (c.category == 36 && ContainsNode("ODVd"))) return;
  Constituent& w = Fresh();
  // The clause has to be written inside the node it belongs to, so brackets already closed are
  // taken off before the comma is added. This case wants three nodes open; the general ones below
  // want two with f or g, and one otherwise.
  if (w.category == 12 && (w.kind & 8) != 0 && w.openNodes <= 2) reopen(w, 3);
  if (f || g) {
    if (w.openNodes <= 1) reopen(w, 2);
  } else if (w.openNodes == 0) {
    reopen(w, 1);
  }
  if (!Append(w, ",") || !AppendItem(w)) return;
  w.resultCategory = item.category != 0 ? item.category : c.resultCategory;
  w.frameWord = static_cast<std::int16_t>(w.frameWord | (item.frameWord & 8));
  w.marker1 = item.marker1;
  // This looks at g alone, so a candidate matched through f also earns the larger gain when g is
  // set and C holds "PZAno".
  const std::int64_t gain = g && CNodeContains("PZAno") ? 8500000 : 500000;
  if (f || g) {
    // The value 's' is written only when g led here without f; with f set, feature 13 keeps what
    // it had.
    if (!f) w.features[13] = 's';
    w.flag2 |= 1;
    w.flagWord |= 1;
    w.flag3 |= 1;
  } else {
    w.flag2 |= 1;
    w.flag3 |= 1;
  }
  w.score += f || g ? gain : 500000;
  w.category = 0;
  Complete(w, 0);
}

// Bit 4 of flag2 tells whether a predicate frame is open. If it is, the item becomes a further
// "(-DPF:" branch; if not, "(-PFR:(-DPF:" is opened and the bit is set for the next call. Both
// ways end in one shared tail that writes the "(-IGP" node.
void Attachment::PredicateComplement() {
  if ((c.kind & 4) != 0 || (c.flag2 & 1) != 0 || c.state != 0) return;
  if ((c.flagWord & 0x10) != 0 && an.LanguageSwitch(11) == 0 && (c.flag2 & 0x10) == 0) return;
  Constituent& w = Fresh();
  if ((c.flag2 & 4) != 0) {
    // The variant counter holds the number of branches, starting at 1 when the frame is opened.
    // With switch 5 at 2, a second branch is accepted and a third is refused.
    if (w.variant >= an.LanguageSwitch(5) || (w.flag3 & 4) != 0) return;
    if ((w.kind & 0x40) != 0) {
      // Here the branch opening goes in front of text already written, at the remembered position.
      // The position and bit 0x40 are then cleared so that it is not used twice.
      if ((w.flag2 & 8) == 0 || !Insert(w, w.insertion, "(-DPF:") || !Append(w, ",")) return;
      w.kind &= static_cast<std::uint8_t>(~0x40);
      w.insertion = 0;
    } else if (!Append(w, ",(-DPF:")) {
      return;
    }
    ++w.openNodes;
    ++w.variant;
    if (w.variant < 2) {
      if (w.alternativeSwitch == 0) {
        w.flag2 |= 2;
      } else {
        w.flag2 &= static_cast<std::uint8_t>(~2);
      }
    } else {
      w.features[13] = 'f';
      w.flag2 &= static_cast<std::uint8_t>(~2);
    }
    w.flagWord &= static_cast<std::uint16_t>(~1);
    w.flag3 &= static_cast<std::uint8_t>(~5);
    w.flag2 &= static_cast<std::uint8_t>(~8);
  } else {
    if ((c.flag3 & 4) != 0) return;
    if ((c.kind & 0x40) == 0 || (c.flagWord & 0xc) != 0) {
      // The comma is left out for an empty node, and also when flagWord bit 8 is set while kind
      // bit 0x10 is not.
      if (w.nodeLength != 0 && ((c.flagWord & 8) == 0 || (c.kind & 0x10) != 0) && !Append(w, ","))
        return;
      // Taken after the comma, so a later Insert lands directly before the frame. It is skipped
      // when kind bit 0x10 is set, which keeps the earlier position.
      if ((c.kind & 0x10) == 0) w.insertion = w.nodeLength;
      if (!Append(w, "(-PFR:(-DPF:")) return;
    } else {
      if (w.category == 21 || w.category == 3) w.category = 0;
      if (!Insert(w, w.insertion, "(-PFR:(-DPF:") || !Append(w, ",")) return;
      w.flagWord &= static_cast<std::uint16_t>(~1);
    }
    w.openNodes += 2;
    w.variant = 1;
    w.flag2 |= 4;
    w.kind |= 1;
    // Bit 2 is added only when there is no alternative feature set; bit 4 is set in both cases.
    if (w.alternativeSwitch == 0) w.flag2 |= 6;
    w.features[13] = 'f';
  }
  w.features[17] = '-';
  if (!Unify(w, item.features.data())) return;
  const int u = item.state;
  if (u == 33) {
    w.openNodes = static_cast<std::int16_t>(w.openNodes + item.openNodes);
    w.frameWord = static_cast<std::int16_t>(w.frameWord | item.frameWord);
    Search(w);
    return;
  }
  const char kind = u == 14 ? 'b' : u == 17 ? 'c' : u == 22 ? 'd' : u == 28 ? 'e' : 'a';
  const char count = one_of(u, {14, 17, 22, 28}) ? '1' : '2';
  // State 12 or 32 gives "(-IGPab2b:" and state 17 gives "(-IGPcb1b:".
  const std::string open = std::string("(-IGP") + kind + "b" + count + "b:";
  if (!Append(w, open) || (w.flag2 & 0x10) != 0 || !Append(w, ShiftRoleDigits(node))) return;
  if (node.size() > 5 && starts(node, "(-PDO") && (node[5] == 'n' || node[5] == 'c'))
    w.score += 285000;
  if (!Append(w, "))")) return;
  // Two brackets are closed but the count falls by one, because the "(-IGP" node was never
  // counted. "(-DPF:" is now shut, while a frame opened above still has its "(-PFR:" open.
  --w.openNodes;
  w.frameWord = static_cast<std::int16_t>(w.frameWord | item.frameWord);
  Search(w);
}

// Runs in three parts: entry conditions by category and state, tests on C's flags, then building.
// The building part writes the frame opening, unifies an adjusted copy of the item's features,
// writes the state's own wrapper and the item's node, and finally sets flags for Search and
// Complete.
void Attachment::Predicate(bool gate, bool entry_q) {
  const int u = item.state;
  const std::uint16_t fw = c.flagWord;
  // Says where to go on after the entry conditions: frame_gate either moves to building or falls
  // back to frame_test, frame_test runs on into building when nothing refuses, and building skips
  // both tests.
  enum class step { frame_test, frame_gate, building };
  step go = step::frame_test;
  std::int64_t g = 0;
  bool wrap = false;
  bool subject_pronoun = false;  // S: C's head is a demonstrative or relative pronoun

  if (!entry_q && (c.category == 4 || c.category == 19)) return;
  if (!entry_q && c.category == 39) {
    if (u != 20 || c.kind == 0) return;
    go = step::frame_gate;
  } else {
    if (c.kind == 0) return;
    if (u == 100) {
      if (c.category == 13 || c.category == 33 || c.resultCategory == 7 || c.resultCategory == 9)
        return;
      // A common noun is left open for the relative clause that hangs on it; a "da" clause
      // after it belongs to the clause (object, purpose), as it did before nouns were open.
      if (OpenNounHead()) return;
      g = (c.variantFlags & 1) != 0 ? 100000 : -1000000;
    } else if (c.category == 33) {
      if (u == 20) {
        wrap = true;
        go = (c.kind & 8) != 0 ? step::building : step::frame_gate;
      } else if (u == 10) {
        wrap = true;
      } else {
        return;
      }
    } else if (u >= 102 && u <= 104) {
      // States 102 to 104 skip both flag tests below, so everything they require of C is checked
      // here.
      if ((c.kind & 4) != 0 || bits(c.features[2]) == 0x80) return;
      if (one_of(c.category, {10, 11, 18, 29, 40, 46, 47, 49})) {
        if ((fw & 2) == 0) return;
      } else if (c.flag2 != 1 || c.flag3 != 1 || (fw & ~0x2000) != 0x17) {
        return;
      }
      const char* s = std::strstr(c.node.data(), "(-JED:(-SAZ");
      // The searched text is 11 characters long, so s[11] is the letter right after it, or the
      // terminator at the end of the node. The reads of s[12] and s[13] further on happen only
      // after the character before each has matched, so they stay inside the string.
      const char x = s != nullptr ? s[11] : '\0';
      if (u == 102) {
        g = (item.frameWord & 0x20) != 0 ? -700000000 : 0;
        if (s == nullptr) {
          if ((c.variantFlags & 2) == 0) return;
          g += 100000;
        } else if (x == 'k') {
          subject_pronoun = true;
        } else {
          return;
        }
      } else {
        if (s == nullptr || (x != 'z' && x != 'k')) return;
        subject_pronoun = true;
        if (u == 103 && x == 'z' && s[12] == 'e' && s[13] == 's') g = 100000000;
        if (u == 103 && x == 'k') g = 500000000;
      }
      go = step::building;
    } else if (u == 20) {
      go = step::frame_gate;
    }
  }

  if (go == step::frame_gate) {
    if ((fw & 0x800) != 0) {
      if ((fw & 8) != 0 || bits(c.features[2]) == 0x80) return;
      go = step::building;
    } else if ((fw & 0x2000) == 0) {
      // Without bit 0x800 or 0x2000 the state gets no shortcut and must pass the ordinary frame
      // tests.
      g = 0;
      go = step::frame_test;
    } else if ((fw & 8) != 0) {
      return;
    } else {
      go = step::building;
    }
    if (go == step::building && (c.flag2 & 8) != 0) return;
  }
  if (go == step::frame_test) {
    if ((c.kind & 4) != 0) return;
    // Besides "tisto", a relative clause hangs on the pronouns that ask for one: "vsakogar, ki
    // je prišel", "nekdo, ki", "nihče, ki".
    if ((c.flag2 & 1) != 0 && c.category != 12 && c.category != 39 && !CNodeContains("SAZkes") &&
        !CNodeContains("(-SAZz"))
      return;
    // Looks at three bits together: flag2 0x04 is refused, while 0x0c and 0x14 pass because
    // another of the three bits accompanies bit 4.
    if ((c.flag2 & 0x1c) == 4 || (c.flag3 & 4) != 0) return;
    // Bit 4 of flagWord and bit 8 of flag2 must differ: exactly one of them has to be set. The
    // exception is a gated call with category 12, which may have neither.
    if ((fw & 4) != 0 ? (c.flag2 & 8) != 0 : ((c.flag2 & 8) == 0 && !(gate && c.category == 12)))
      return;
    if ((fw & 8) != 0) return;
  }

  // Frame building.
  Constituent& w = Fresh();
  if (u == 20 && (fw & 0x800) != 0) w.flagWord &= static_cast<std::uint16_t>(~0x800);
  if ((w.kind & 8) != 0 || !BalanceOpenNodes(w, 2)) return;
  if (wrap) {
    // The old text is copied before the node is emptied, because it goes back in as the contents
    // of "(-JED:". The three nodes opened around it are all closed again before the comma.
    const std::string old(w.node.data(), w.nodeLength);
    w.nodeLength = 0;
    w.node[0] = '\0';
    if (!Append(w, "(-SFR:(-DSF:(-JED:") || !Append(w, old) || !Append(w, "))),")) return;
    if (c.category == 10) w.score -= 1000000;
  } else if (w.nodeLength != 0 &&
             !(((c.kind & 0x10) == 0 && (fw & 8) != 0) || (c.flag2 & 8) != 0)) {
    if (!Append(w, ",")) return;
  }
  if ((c.kind & 0x10) == 0) w.insertion = w.nodeLength;
  if ((c.flag2 & 8) != 0) {
    // One branch is closed and another opened, so openNodes stays as it was.
    if (!Append(w, "),(-DPF:")) return;
  } else {
    if (!Append(w, "(-PFR:(-DPF:")) return;
    w.openNodes = 4;
  }
  w.variant = 1;
  w.flag2 |= 4;
  w.kind = static_cast<std::uint8_t>(c.kind | 1);

  if (bits(w.features[2]) == 0x80 || bits(item.features[2]) == 0x80) return;
  // The changes below are made on a copy, because the item's own features must stay as they are
  // for its other attachments. Both Unify and disagreement_cost work from this copy.
  std::array<char, 12> il{};
  std::copy(item.features.begin(), item.features.begin() + 12, il.begin());
  if (u == 20) {
    // State 20 may bend slot 3 to fit the candidate. The first two rewrites cost 10000 each; the
    // third just clears a 'v' when the other slots are compatible, so that Unify does not fail on
    // it, and costs nothing.
    if (il[3] == 'v' && w.features[3] == 't' && w.features[1] == 'e') {
      il[3] = 't';
      il[1] = 'e';
      w.score -= 10000;
    } else if (il[3] == 'p' && il[1] == 'm' && w.features[3] == 't' && w.features[1] == 'm') {
      il[3] = 't';
      il[1] = 'm';
      il[0] = w.features[0];
      w.score -= 10000;
    } else if (!sets_clash(w.features[0], il[0]) && !letters_clash(w.features[1], il[1]) &&
               !sets_clash(w.features[2], il[2]) &&
               (!set_letter(w.features[3]) || w.features[3] == 't') && il[3] == 'v') {
      il[3] = 0;
    }
  } else if (u == 101) {
    il[0] = il[1] = il[2] = il[3] = il[5] = 0;
  } else if (u == 102) {
    // With a pronoun as subject, the clause is made to ask for value 4 in slot 0 and 'e' in slot
    // 1; without one both are left unset. Slot 3 is 't' either way.
    il[0] = subject_pronoun ? 4 : 0;
    il[1] = subject_pronoun ? 'e' : 0;
    il[2] = 0;
    il[3] = 't';
    il[5] = 0;
  } else if (u == 103) {
    il[2] = il[5] = 0;
  }
  bool agrees = true;
  const std::array<char, 20> before = w.features;
  if (!Unify(w, il.data())) {
    // Unify may have changed some features before it failed, so they are put back before the
    // alternative set or the cost rules are tried. If the alternative set unifies, the predicate
    // counts as agreeing and pays nothing.
    w.features = before;
    if (w.alternativeSwitch != 0 &&
        PrAnaliza1::UnifyFeatures(w.alternativeFeatures.data(), il.data(), 12)) {
    } else {
      if (node.size() <= 5 || node[5] != 'r') return;
      agrees = false;
      std::int64_t cost = 0;
      if (!disagreement_cost(w, c, il, cost)) return;
      w.score -= cost;
    }
  }
  // These two values of C outrank whatever unification left in slot 3.
  if (c.features[3] == 'P' || c.features[3] == 'D') w.features[3] = c.features[3];
  w.features[13] = 'n';
  w.features[17] = '-';

  // A semicolon in the wrapper records in the node string that the predicate was accepted without
  // agreement.
  const char separator = agrees ? ':' : ';';
  if (one_of(u, {10, 11, 13, 16, 21, 27, 32})) {
    if (one_of(c.category, {11, 18, 40, 46, 49})) w.score -= 20000000;
    if (CNodeContains("SAZk")) w.score -= 20000000000LL;
    // Longer items earn more: a span of 5 adds 1000000, or 100000 for state 21.
    w.score += static_cast<std::int64_t>(item.last - item.start) * (u == 21 ? 20000 : 200000);
    const char kind = u == 13 ? 'b' : u == 16 ? 'c' : u == 21 ? 'd' : u == 27 ? 'e' : 'a';
    if (u == 21) w.score += 5000000;
    const char size = u == 11 ? 'z' : item.elements == 1 ? 'y' : 'b';
    char count;
    if (u == 13 || u == 16 || u == 27) {
      count = '1';
    } else if (u == 21) {
      count = '-';
    } else {
      const char l20 = item.features[19];
      // Feature 19 may hold a small number or a character: 0 becomes '2', 3 becomes '3', and a
      // letter is copied as it is.
      count = l20 == 0 ? '2' : (l20 > 0 && l20 <= 9) ? static_cast<char>('0' + l20) : l20;
    }
    const char frame = (c.flag2 & 8) != 0 ? 'd' : 'a';
    // State 10 with one element, feature 19 unset and flag2 bit 8 clear gives "(-IGPay2a:"; state
    // 27 with three elements gives "(-IGPeb1a:".
    if (!Append(w, std::string("(-IGP") + kind + size + count + frame + separator)) return;
    if ((c.flag2 & 8) == 0) w.category = 39;
    if (!ContainsNode("(-LOCzv")) {
      w.score -= u == 21 ? 14000000 : ((c.flag2 & 8) != 0 || u == 27) ? 100000000 : 168000000;
    }
  } else if (u == 20 || u == 100) {
    if (!Append(w, std::string("(-PLO") + separator)) return;
    if (c.category == 18 || c.category == 46) w.score -= 400000;
    if (c.category == 39) w.score -= 4000000;
    if ((c.flag2 & 8) == 0) {
      w.category = c.category == 33 ? 20 : 13;
      // The flags are cleared here and rebuilt near the end, where flag2 comes out as 0x11.
      w.flag2 = 0;
    }
  } else if (u == 31) {
    if ((c.variantFlags & 0x400) == 0) return;
    w.score += 1000000;
    if (!Append(w, "(-IGNntv:")) return;
  } else if (u == 101) {
    w.score -= 100000;
    w.category = 4;
  }
  const std::string shifted = ShiftRoleDigits(node);
  // State 102 loses its first six characters, the length of an opening such as "(-ABC:". The
  // bracket that closed that opening then closes "(-DPF:" instead, which is why no bracket is
  // added for this state below.
  if (!Append(w, u == 102
                     ? std::string_view(shifted).substr(std::min<std::size_t>(6, shifted.size()))
                     : std::string_view(shifted)))
    return;
  if (u == 23) {
    w.openNodes = static_cast<std::int16_t>(w.openNodes + item.openNodes);
    if (!Append(w, ")")) return;
  } else if (u == 101 || u == 103 || u == 104) {
    // These states write no wrapper of their own, so one bracket is enough to close "(-DPF:"; the
    // states with a wrapper need two.
    if (!Append(w, ")")) return;
  } else if (u != 102) {
    if (!Append(w, "))")) return;
  }
  --w.openNodes;
  if ((c.flag2 & 8) != 0) {
    // The branch that bit 8 announced is now filled. Since C had the bit set, the exclusive or
    // turns it off: 0x0c becomes 0x06.
    w.flag2 = static_cast<std::uint8_t>((w.flag2 | 2) ^ 8);
    w.features[13] = 's';
    w.score -= ContainsNode("IPP") ? 1000000 : 900000000;
  } else {
    if ((w.flagWord & 4) != 0) {
      w.flagWord |= 2;
      w.flag2 &= static_cast<std::uint8_t>(~2);
    }
    w.flag3 = static_cast<std::uint8_t>((w.flag3 & ~5) | 1);
    // Bit 4 goes off and bits 1 and 0x10 go on, so 0x06 becomes 0x13, or 0x11 if bit 2 was cleared
    // just above.
    w.flag2 = static_cast<std::uint8_t>((w.flag2 & ~0x15) | 0x11);
    w.flagWord &= static_cast<std::uint16_t>(~0x10);
  }
  w.score += g;
  w.frameWord = static_cast<std::int16_t>(w.frameWord | item.frameWord);
  if (u == 100) w.score -= 10000;
  if (u == 103 || u == 104) w.score += 1000;
  if (w.category != 8 && w.category != 9) {
    // Search may alter the category, and the completion below depends on the value chosen while
    // building.
    const std::uint8_t category = w.category;
    Search(w);
    w.category = category;
  }
  const bool scored = w.state != 0 || w.kind == 32 || ((w.flagWord | w.flag2 | w.flag3) & 2) != 0;
  if (w.pendingList == 0 && scored &&
      (b == 0 || ((w.kind & 8) != 0 && (w.flagWord & 2) != 0 && w.marker1 == '*'))) {
    if (u == 101 || u == 20) {
      w.resultCategory = 7;
      w.score -= 1000;
    }
    // A noun, or a noun with its genitive or name, is still a noun phrase with its relative
    // clause: the clause gives it its role (subject, object ...) as it would without it.
    if (u == 20 && (c.category == 10 || c.category == 11) && c.resultCategory == 0 &&
        starts(c.node.data(), "(-SFR:")) {
      w.category = 0;
      w.resultCategory = 0;
    }
    Complete(w, 0);
  }
}

}  // namespace analysis
