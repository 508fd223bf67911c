// The attachment rules chosen by the category of the constituent: list members, the object
// of a preposition, subordinate elements after a clause wrapper, participial complements,
// nominals after a verbal group, pending lists and coordinated clause elements.
#include <cctype>
#include <cstring>
#include <string>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/phrases/attachment.hpp"
#include "engine/analysis/phrases/attachment_terms.hpp"

namespace analysis {

namespace {

// States 0 and 10 to 199 do not count as closed.
bool state_closed(int u) { return (u >= 1 && u <= 9) || u >= 200; }

// The result category, marker and frame bit that a list member hands on.
void take_member(Constituent& w, const ChartItem& i) {
  // An item without a category leaves W's result category alone, while marker1 is always replaced.
  // Of the frame word, bit 8 is the one handed on.
  w.resultCategory = i.category != 0 ? i.category : w.resultCategory;
  w.frameWord = static_cast<std::int16_t>(w.frameWord | (i.frameWord & 8));
  w.marker1 = i.marker1;
}

}  // namespace

// Categories 7, 28 and 52 are what the preposition rules set while they wait for a noun phrase, so
// those come to ListContinuation. Category 10 is the one case where two rules may be tried in
// turn.
void Attachment::ByCategory() {
  switch (c.category) {
    case 7:
    case 28:
    case 52:
      ListContinuation();
      return;
    case 8:
      if (item.state == 20) SecondStage();
      return;
    case 10:
      if (PrepositionObject() == next::go_on) ComplementGate();
      return;
    case 12:
    case 46:
    case 47:
      ComplementGate();
      return;
    case 31:
      SubordinateAfterWrapper();
      return;
    case 34:
      ParticipialComplement();
      return;
    case 35:
      WrapperContinuation();
      return;
    case 43:
      NominalAfterVerbalGroup();
      return;
    default:
      SecondStage();
  }
}

void Attachment::ComplementGate() {
  if ((item.flagWord & 2) == 0 || item.state != 0) {
    // Of the categories that ByCategory sends here, 46 alone depends on the case set being exactly
    // 0x80; 10, 12 and 47 reach the complement rule with any case.
    SecondStage();
  } else if (bits(item.features[2]) == 0x80 || one_of(c.category, {10, 12, 40, 47})) {
    Complement();
  } else {
    SecondStage();
  }
}

void Attachment::SecondStage() {
  if (an.overflow != 0) return;
  switch (c.category) {
    case 12:
      ClauseStates(true);
      // Category 12 is the one that enters the clause states with the gate set.
      return;
    case 14:
      ClauseBeforeOpenFrame();
      return;
    case 16:
      PendingListMember();
      return;
    case 23:
      ClauseElementCoordination();
      return;
    case 37:
    case 44:
      NominalCoordination();
      return;
    default:
      ClauseStates(false);
  }
}

// W is written once the letters agree, so a false result leaves it unchanged. For items in states
// other than 1 to 9 and 200 up, C's letter is simply kept.
bool Attachment::MergeLetter13(Constituent& w, char cl) const {
  const char il = item.features[12];
  char r = cl;
  if (item.state >= 1 && item.state <= 9) {
    if (cl != 'c') return false;
  } else if (item.state >= 200) {
    if ((cl == 'y') != (il == 'y')) return false;
    // '?' with '!' gives '!'. Otherwise a definite letter wins over either mark: '?' with 'n'
    // gives 'n', and so does 'n' with '?'. Two different definite letters, such as 'n' and 'c',
    // fail, and so does a 'k' joining '?' or '!'.
    if ((cl == '?' && il == '!') || (cl == '!' && il == '?')) {
      r = '!';
    } else if (il == cl || il == '?' || il == '!' || il == 0) {
      r = cl;
    } else if (il != 'k' && (cl == '?' || cl == '!')) {
      r = il;
    } else {
      return false;
    }
  }
  w.features[12] = r;
  if (w.nodeLength > 6 && std::strncmp(w.node.data(), "(-PDO", 5) == 0 && w.node[5] != r) {
    // The frame's letter follows the merged one, and a '?' replaces the colon when the new letter
    // is definite: "(-PDO?:" becomes "(-PDOn?". The length test above covers index 6.
    w.node[5] = r;
    if (r != '!' && r != '?') w.node[6] = '?';
  }
  return true;
}

void Attachment::ListContinuation() {
  // A full personal pronoun (flag-word bit 12) continues no list, but it is a preposition's
  // object like any noun phrase: "z njim", "kot jaz".
  const bool full_pronoun = (item.flagWord & 0x1000) != 0 && c.category != 7;
  // Beyond the flags, gender and case sets must overlap and the letters in slot 5 must agree
  // before W is built, so a refused item costs no copy.
  if ((item.flagWord & 2) == 0 || full_pronoun || !one_of(item.category, {0, 1, 5, 7, 9, 10}) ||
      c.pendingList != 0 || item.state != 0 || (c.flagWord & 1) != 0 ||
      sets_clash(c.features[0], item.features[0]) || sets_clash(c.features[2], item.features[2]) ||
      letters_clash(c.features[5], item.features[5]))
    return;
  if (c.category == 28 && starts(node, "(-SFR:(-DSF:(-JED:(-OSZ")) return;
  if (item.category == 1 && c.alternativeSwitch != 0) return;
  Constituent& w = Fresh();
  if (!Append(w, ",") || !Append(w, node)) return;
  if ((c.kind & 8) != 0 && ContainsNode("(-DSF:(-SFR:")) w.score += 19990000;
  if (!AppendClosings(w, item.openNodes)) return;
  take_member(w, item);
  // Outside a prepositional phrase, bits 0x80, 0x100 and 0x200 of the item are dropped. Bit 2 is
  // masked too but is set again on the next line.
  const std::uint16_t taken = (c.kind & 8) != 0 ? item.flagWord : item.flagWord & ~0x382;
  w.flagWord = static_cast<std::uint16_t>(taken | w.flagWord | 2);
  if (item.features[2] == 1) w.score += 1000;
  if ((item.flagWord & 0x1000) != 0) w.score -= 1000;
  if ((w.flagWord & 0x400) != 0 && (item.flagWord & 0x80) != 0) w.score += 1000;
  if ((item.flagWord & 0x200) == 0 && (item.kind & 0x40) != 0) w.score -= 10000000;
  std::copy(w.features.begin(), w.features.begin() + 12, w.alternativeFeatures.begin());
  // The letter after "(-STSgb" is held against the item's gender set, where 1 is 'm', 2 is 'z' and
  // 4 is 's'. A 'z' with the set 5 lacks bit 2 and costs 200000. An empty set is not compared.
  if (c.category == 52 && item.features[0] != 0) {
    const char* sts = std::strstr(c.node.data(), "(-STSgb");
    const char x = sts != nullptr && std::strlen(sts) > 7 ? sts[7] : '\0';
    const unsigned g = bits(item.features[0]);
    if ((x == 'z' && (g & 2) == 0) || (x == 's' && (g & 4) == 0) || (x == 'm' && (g & 1) == 0))
      w.score -= 200000;
  }
  const bool clause = item.category == 9 || item.category == 7;
  // Category 13 has to be set before Complete so that the stored phrase carries it; the other
  // items are completed under C's category and become 18 afterwards.
  if (clause) w.category = 13;
  Complete(w, 0);
  // A phrase that begins with its preposition is finished once stored and is not searched further
  // from here.
  if (starts(w.node.data(), "(-PZV") || starts(w.node.data(), "(+PZV")) return;
  w.category = clause ? 13 : 18;
  // With a further member counted, its frame is closed and the count lowered, so 3 open nodes
  // become 2 before the search goes on.
  if (w.openNodes > 2 && w.alternativeSwitch != 0) {
    if (!Append(w, ")")) return;
    --w.openNodes;
    --w.alternativeSwitch;
    std::copy(w.alternativeFeatures.begin(), w.alternativeFeatures.begin() + 12,
              w.features.begin());
  }
  Search(w);
}

// The complement gate is tried when these conditions fail. Once W exists, each exit ends the step,
// even if unification or an append fails.
Attachment::next Attachment::PrepositionObject() {
  const int u = item.state;
  if ((c.flag2 & 0x10) == 0 || (item.flagWord & 2) != 0 ||
      !(one_of(u, {10, 11, 16, 21, 32}) || (u == 0 && (item.flag2 & 2) != 0)))
    return next::go_on;
  Constituent& w = Fresh();
  const char case_set = w.features[2];
  // A gender set of 4 with case set 8 or 1 is unified as if its case were 2. The old case set is
  // put back whether or not that succeeds.
  const bool neuter_direct = c.features[0] == 4 && (case_set == 8 || case_set == 1);
  if (neuter_direct) w.features[2] = 2;
  const bool unified = Unify(w, item.features.data());
  if (neuter_direct) w.features[2] = case_set;
  if (!unified || w.openNodes != 2 || !Append(w, ",")) return next::end;
  if (u != 0) {
    // A verbal item is wrapped in three frames, with 'y' for a single element and 'b' otherwise,
    // as in "(-IGPdy-d:". Its role digits turn into letters, and the three brackets after it close
    // the wrapping.
    const std::string open =
        std::string("(-PFR:(-DPF:(-IGPd") + (item.elements == 1 ? 'y' : 'b') + "-d:";
    if (!Append(w, open) || !Append(w, ShiftRoleDigits(node)) || !Append(w, ")))"))
      return next::end;
  } else if (!Append(w, node)) {
    return next::end;
  }
  if (!AppendClosings(w, item.openNodes)) return next::end;
  if (ContainsNode("(-VEZn")) w.score -= 20000000;
  // Clearing this bit stops the phrase from taking a second object by this rule.
  w.flag2 &= static_cast<std::uint8_t>(~0x10);
  if ((w.flagWord & 4) != 0) {
    w.flagWord |= 2;
    w.flag2 &= static_cast<std::uint8_t>(~0x12);
  }
  w.flag3 |= 1;
  Complete(w, item.mark);
  Search(w);
  return next::end;
}

void Attachment::SubordinateAfterWrapper() {
  if (!state_closed(item.state) || !one_of(item.category, {0, 1, 5, 7, 8, 9}) ||
      !state_closed(c.state) || item.end >= an.sentence_length)
    return;
  // The clause must be followed by a comma unless bit 2 of the item flags is set, and the test
  // above makes sure there is a token to look at.
  if (!an.TokenIs(item.end, ",") && (item.itemFlags & 2) == 0) return;
  Constituent& w = Fresh();
  // Bit 2 of the frame word is set below, so a constituent that has taken one such clause refuses
  // the next.
  if (!MergeLetter13(w, c.features[12]) || ((c.frameWord | item.frameWord) & 2) != 0) return;
  // Seven characters is the length of a frame such as "(-PDOn:". The item loses that opening but
  // keeps its closing bracket, which then closes W's own frame; hence openNodes becomes 0.
  if (!Append(w, ",") || (node.size() > 7 && !Append(w, std::string_view(node).substr(7))) ||
      !AppendClosings(w, item.openNodes))
    return;
  w.openNodes = 0;
  w.frameWord = static_cast<std::int16_t>(w.frameWord | item.frameWord | 2);
  if ((item.itemFlags & 2) != 0) w.score += 550000000;
  w.resultCategory = ContainsNode("(-LOCvt") ? 0 : 5;
  w.category = 0;
  Complete(w, item.mark + 1);
}

void Attachment::ParticipialComplement() {
  // The mask asks for bit 2 with bit 12 clear, which rules out a full personal pronoun.
  if ((item.flagWord & 0x1002) != 2 || !one_of(item.category, {0, 1, 5, 7, 9, 10}) ||
      c.pendingList != 0 || item.state != 0 || (c.flagWord & 1) != 0 ||
      sets_clash(c.features[2], item.features[2]) || letters_clash(c.features[5], item.features[5]))
    return;
  Constituent& w = Fresh();
  if (!Append(w, ",") || !AppendItem(w)) return;
  take_member(w, item);
  w.state = 24;
  // Case set 1 earns 1000 more, as in ListContinuation.
  w.score += item.features[2] == 1 ? 2001000 : 2000000;
  w.category = 0;
  // W is used twice. It is first stored as a complete phrase in state 24, then its letters and
  // state are reset and it goes on under category 48, where BuildAdverb accepts nothing but an
  // adverb with 'o' and 'm'.
  Complete(w, 0);
  w.category = 48;
  w.state = 0;
  w.features.fill(0);
  w.savedFeatures.fill(0);
  Search(w);
}

void Attachment::WrapperContinuation() {
  if (!state_closed(item.state) || !one_of(item.category, {0, 1, 5, 7, 8, 9})) return;
  Constituent& w = Fresh();
  if (!Append(w, ",") || !AppendItem(w)) return;
  take_member(w, item);
  w.kind = 1;
  w.flag2 = 6;
  w.score += 90000000;
  w.category = 0;
  w.state = 24;
  // The result is stored but not searched further.
  Complete(w, 0);
}

void Attachment::NominalAfterVerbalGroup() {
  if ((item.flagWord & 0x1002) != 2 || !one_of(item.category, {0, 1, 5, 7, 9, 10}) ||
      (item.kind & 8) != 0 || c.pendingList != 0 || item.state != 0 || (c.flagWord & 1) != 0 ||
      !(item.features[2] == 0 || (bits(item.features[2]) & 2) != 0) ||
      ContainsNode("(-SFR:(-DSF:(-PFR:(-DPF:(-PRVo-") ||
      ContainsNode("(-SFR:(-DSF:(-PFR!(-DPF:(-PRVo-"))
    return;
  Constituent& w = Fresh();
  // The old case set moves to slot 3 before slot 2 is overwritten. 0x80 is the value that
  // ComplementGate looks for in an item.
  w.features[3] = w.features[2];
  w.features[2] = static_cast<char>(0x80);
  if ((item.flagWord & 0x60) != 0) {
    if (w.nodeLength > 6) w.node[6] = ';';
    w.score -= 10000;
  }
  if (!starts(node, "(-SFR:(-DSF:")) {
    w.nodeLength = 0;
    w.node[0] = '\0';
    if (!Append(w, node)) return;
  } else {
    // The group's text is copied out before the node is emptied and rewritten. It then becomes the
    // first member inside the item's own frame: "(-SFR:(-DSF:", the old text, a comma, and the
    // rest of the item from character 12.
    const std::string old(w.node.data(), w.nodeLength);
    w.nodeLength = 0;
    w.node[0] = '\0';
    if (!Append(w, "(-SFR:(-DSF:") || !Append(w, old) || !Append(w, ",") ||
        !Append(w, std::string_view(node).substr(12)))
      return;
  }
  // The outer frames are now the item's, so its open count and flags replace those of C.
  w.openNodes = item.openNodes;
  w.kind = item.kind;
  w.flagWord = item.flagWord;
  w.flag2 = item.flag2;
  w.flag3 = item.flag3;
  w.state = item.state;
  w.marker1 = item.marker1;
  w.frameWord = static_cast<std::int16_t>(item.frameWord);
  w.resultCategory = item.category;
  if ((item.itemFlags & 0x100) != 0) w.variantFlags |= 0x80;
  // Bit 2 of the frame word turns the bonus of 10000 into a loss of 999990000.
  w.score += (item.frameWord & 2) != 0 ? -999990000 : 10000;
  w.category = 19;
  Complete(w, 0);
  Search(w);
}

void Attachment::ClauseBeforeOpenFrame() {
  if (!state_closed(item.state)) {
    NominalCoordination();
    return;
  }
  if (!one_of(item.category, {0, 1, 5, 7, 8, 9, 10}) || c.pendingList != 0 ||
      ((item.frameWord | item.itemFlags) & 0x10) != 0 ||
      (item.features[12] != 'n' && item.features[12] != 'c') || (c.flagWord & 0x20) == 0 ||
      ContainsNode("(-LOCvv"))
    return;
  Constituent& w = Fresh();
  // The open ",(-DSF:" at the end is seven characters long. It is cut, the clause takes its place,
  // and the same text is appended again, so the number of open nodes does not change.
  Cut(w, 7);
  if (!Append(w, ",") || !AppendItem(w) || !Append(w, ",(-DSF:")) return;
  w.score -= item.features[12] == 'n' ? 1000000000 : 100000;
  // Category 37 sends the next item to the nominal coordination.
  w.category = 37;
  w.frameWord = static_cast<std::int16_t>(w.frameWord | item.frameWord);
  Search(w);
}

// Clauses (state 200 and up) and nominals (state 0) are taken by separate branches, each with its
// own frame and category, 24 or 22. States 1 to 199 are refused.
void Attachment::PendingListMember() {
  if (!one_of(item.category, {0, 1, 5}) || (c.kind & 0x10) != 0 || c.pendingList == 0) return;
  const int u = item.state;
  if (u >= 1 && u <= 199) return;
  Constituent& w = Fresh();
  std::size_t from = 0;
  if (u >= 200) {
    if ((c.kind & 0x40) != 0) {
      const std::string open = std::string("(-PDO") + item.features[12] + ":";
      // The frame goes in at the recorded place, in front of the members already listed. The
      // item's own frame is then skipped through from, or it would be opened twice.
      if (!Insert(w, w.insertion, open) || !Append(w, ",")) return;
      from = starts(node, "(-PDO") ? 7 : 6;
    } else if (w.nodeLength != 0 && !Append(w, ",")) {
      return;
    }
    if (!AppendTrimmed(w, from)) return;
    w.marker1 = item.marker1;
    // A clause member replaces the kind, flags and letters outright, while the nominal branch adds
    // to C's kind and flags and takes twelve letters.
    w.kind = 0;
    w.flag2 = w.flag3 = 1;
    w.flagWord = 1;
    w.state = item.state;
    w.features = item.features;
    w.alternativeSwitch = 0;
    w.category = 24;
  } else {
    if ((item.flagWord & 2) == 0 || (item.kind & 8) != 0 || (c.flagWord & 1) != 0) return;
    if ((c.kind & 0x40) != 0) {
      if (!Insert(w, w.insertion, "(-SFR:") || !Append(w, ",")) return;
      from = 6;
    } else if (w.nodeLength != 0 && !Append(w, ",")) {
      return;
    }
    if (!AppendTrimmed(w, from)) return;
    w.marker1 = item.marker1;
    w.flagWord = static_cast<std::uint16_t>(item.flagWord | w.flagWord | 6);
    std::copy(item.features.begin(), item.features.begin() + 12, w.features.begin());
    w.alternativeSwitch = 0;
    w.kind |= 1;
    w.category = 22;
  }
  // AppendTrimmed leaves two of the member's nodes open, and they are counted here.
  w.openNodes += 2;
  w.resultCategory = item.category != 0 ? item.category : c.resultCategory;
  w.frameWord = static_cast<std::int16_t>(w.frameWord | item.frameWord);
  Search(w);
}

void Attachment::ClauseElementCoordination() {
  if (!state_closed(item.state) || !one_of(item.category, {0, 1, 5, 7, 8, 9}) ||
      c.pendingList != 0 || !state_closed(c.state))
    return;
  // A category 1 item containing PRZ joins only a constituent of the same sort.
  if (item.category == 1 && ContainsNode("(-PRZ") &&
      !(c.resultCategory == 1 && CNodeContains("(-PRZ")))
    return;
  Constituent& w = Fresh();
  if (!MergeLetter13(w, c.features[12])) return;
  const int u = item.state, cu = c.state;
  bool loc_mark = false;
  if (u != 0 && ((u != 200 && cu != 200 && u < 10) || (u == 200 && cu != 200)) &&
      (c.flag3 & 0x20) != 0) {
    // This must run before the item is appended, since the last "(" has to be that of the mark.
    // "(-LOCvt:" becomes "(-LOCwt:". If the last node is not a mark, the scores below apply
    // instead.
    char* last = std::strrchr(w.node.data(), '(');
    if (last != nullptr && std::strncmp(last, "(-LOC", 5) == 0 && last[5] != '\0') {
      last[5] = 'w';
      loc_mark = true;
    }
  }
  if (!Append(w, ",") || (node.size() > 7 && !Append(w, std::string_view(node).substr(7))) ||
      !AppendClosings(w, item.openNodes))
    return;
  w.openNodes = 0;
  if (!loc_mark) {
    if ((c.flag3 & 0x20) != 0) {
      // Bits 4 and 5 of the item's flag3 decide: 0x20 is rewarded, 0 is penalised, and 0x10 or
      // 0x30 changes nothing.
      if ((item.flag3 & 0x30) == 0x20) w.score += 60000000;
      if ((item.flag3 & 0x30) == 0) w.score -= 80000000;
    } else if (u == 202 && cu == 202) {
      w.score += 40000000;
    }
    const std::string_view cn(c.node.data(), c.nodeLength);
    // Both clauses must open with the same XLE frame. If they agree at character 15 and C has '-'
    // at 21 where the item has a letter, characters 21 to 23 are taken from the item, the first in
    // upper case. The size tests cover index 23.
    if (u == 200 && cu == 200 && starts(cn, "(-PDOc:(-XLEa") && starts(node, "(-PDOc:(-XLEa")) {
      if (cn.size() > 23 && node.size() > 23 && cn[15] == node[15] && cn[21] == '-' &&
          node[21] != '-') {
        w.node[21] = static_cast<char>(std::toupper(static_cast<unsigned char>(node[21])));
        w.node[22] = node[22];
        w.node[23] = node[23];
        w.score += 300000000;
      } else {
        w.score += 100000000;
      }
    }
  }
  // Category 8 is not handed on; C's result category is kept and the score rises slightly. A
  // changed mark overrides both with 5.
  w.resultCategory = item.category != 0 && item.category != 8 ? item.category : c.resultCategory;
  if (item.category == 8) w.score += 100000;
  if (loc_mark) w.resultCategory = 5;
  if ((item.flag3 & 0x40) != 0) w.score -= 80000000;
  // Exits refuses category 20, so nothing more is attached to this result and no search follows.
  w.category = 20;
  w.frameWord = static_cast<std::int16_t>(w.frameWord | item.frameWord);
  Complete(w, 0);
}

}  // namespace analysis
