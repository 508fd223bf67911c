// The subject, the first predicate slot, the vocative and the predicate slots PR2 to PR4,
// tried in that order for a phrase (after the phrase road) or for a clause that names a
// slot. Some failures move on to the next rule, others end the attachment.
#include <array>
#include <cctype>
#include <string>

#include "engine/analysis/clauses/constituent_roads.hpp"
#include "engine/analysis/phrases/phrase_records.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"

namespace analysis {

namespace {

// Extends one clause candidate with one item, trying the places the item can fill in the clause. A
// small state machine does this: an entry test picks the first slot, then each slot method returns
// the next slot or the end. The next slot lies later in this enum than the current one, so the
// loop cannot cycle. Slot methods read conditions from the candidate as it stood before the
// attachment and write to the extension, which Begin starts and HandOn delivers. One run can
// therefore deliver several rival extensions, ranked by score. The presence bits set here decide
// which slots are still open the next time a candidate is extended.
enum class slot { subject, pr1_gate, pr1, vocative, pr2, pr3, pr4, end };

using code12 = std::array<char, 12>;
using positional = std::array<char, 16>;

bool Linking(int t) { return t >= 4 && t <= 7; }
// States 1 to 199 are the restricted ones: there the predicate slots consult a StateColumn entry
// before they attach, and the subject is not attached.
bool FreeState(const ClauseCandidate& c) { return c.clauseState == 0 || c.clauseState >= 200; }
// 47 is 1+2+4+8+32, so such an item is about as undecided about its case as one with no case at
// all. Callers charge 10,000,000 for either.
bool OpenCase(std::uint8_t cases) { return cases == 0 || cases == 47; }

// The set is a bit mask: 1 gives 'm', 2 gives 'z', 4 gives 's', and mixtures get a capital, so 3
// (m and z) gives 'A'. An empty set gives '-'.
char GenderLetter(std::uint8_t set) { return "-mzAsBCD"[set & 7]; }

// Positional code of a node (a copy, so the converter reads a terminated text). Empty when the
// converter does not read it.
bool Positional(attachment& a, std::string_view node, positional& out, int type) {
  out.fill(0);
  const std::string text(node);
  return TagToPositional(text.c_str(), out.data(), a.an.collection, &a.an, 0, type, 0) >= 0;
}

bool NodeFeatures(attachment& a, std::string_view node, positional& out) {
  return a.an.ChartNodeCode(node, out);
}

// Returns a copy, so a slot can change letters for its own unification without touching the item.
// As used here, [0] is the gender set, [1] the number, [2] the case set, [3] the person, and [6]
// and [7] a second number and case.
code12 ItemCode(const attachment& a) {
  code12 c{};
  std::copy_n(a.Agreement(), 12, c.begin());
  return c;
}

// Puts the second number and case where unification expects the main ones. If just one of the two
// is set, both are still moved, so the unset one also replaces its counterpart. Without a second
// reading the code stays as it is.
void MoveSecondReading(code12& c) {
  if (!IsSet(c[6]) && !IsSet(c[7])) return;
  c[1] = c[6];
  c[2] = static_cast<char>(CaseBits(c[7]));
  c[6] = '-';
  c[7] = '-';
}

// The agreement code a coordinated member's positional code gives.
code12 MemberCode(const positional& p) {
  return {static_cast<char>(GenderBits(p[2])),
          p[1],
          static_cast<char>(CaseBits(p[7])),
          p[0],
          p[6],
          0,
          '-',
          '-',
          0,
          '-',
          0,
          0};
}

// An unset letter fits anything; only two set and different letters clash.
bool LetterFits(char a, char b) { return !IsSet(a) || !IsSet(b) || a == b; }

// The step that closes every slot extension.
void CloseSlot(attachment& a) {
  a.ext.expectFlags = 0;
  a.ext.expectKind = 0;
  a.ext.presenceBits &= ~256u;
  a.MapKindToType();
  a.ItemMark4();
}

// Has to run before the slot raises verbCount: the mark is given only while the count is still 0.
// It also comes after PrzStep, whose 'x' in conjunctionType suppresses the mark.
void SlotBookkeeping(attachment& a) {
  if (a.ext.verbCount == 0 && a.ext.conjunctionType == 0 && a.ext.coordinationMode != 2)
    a.ext.leadVerbMark = (a.Properties() & 4096) != 0 ? 3 : 1;
}

// The ",(*LOCy" penalty of the predicate slots.
void LocyPenalty(attachment& a) {
  const ClauseCandidate& c = a.cand;
  if (c.verbCount == 2 && c.coordinationMode == 1 &&
      a.CandidateText().find(",(*LOCy") != std::string_view::npos && (a.Properties() & 4096) == 0)
    a.ext.score -= 11'000'000;
}

// The "(-PRZ" step of the predicate slots; false ends the attachment.
bool PrzStep(attachment& a) {
  if (a.Kind() != 1 || !a.NodeHas("(-PRZ")) return true;
  if (a.ext.clauseState != 0) return false;
  a.ext.conjunctionType = 'x';
  a.ext.score -= 10'000;
  return true;
}

// Q and S of the auxiliary pair rules: false ends the attachment.
bool AuxPair(attachment& a, std::uint8_t mark, std::uint8_t first, std::uint8_t second, bool q,
             bool& s) {
  if (mark == 0) {
    s = (a.ext.auxBits & (first | second)) != 0;
    if (s && !q) return false;
  } else {
    if (!q) return false;
    s = true;
  }
  a.ext.auxBits |= second;
  return true;
}

class slot_road {
 public:
  slot_road(attachment& at, bool mark) : a(at), slot_mark(mark), c(at.cand) {}

  // Overflow is checked before each slot, so a slot that has begun runs to its own return. The
  // result is road::end whichever slots were tried.
  road Run() {
    slot next = Entry();
    while (next != slot::end && !a.Overflowed()) {
      switch (next) {
        case slot::subject:
          next = Subject();
          break;
        case slot::pr1_gate:
          next = Pr1Gate();
          break;
        case slot::pr1:
          next = Pr1();
          break;
        case slot::vocative:
          next = Vocative();
          break;
        case slot::pr2:
          next = Pr2();
          break;
        case slot::pr3:
          next = Pr3();
          break;
        case slot::pr4:
          next = Pr4();
          break;
        case slot::end:
          break;
      }
    }
    return road::end;
  }

 private:
  attachment& a;
  // True when the clause names the slot; it then also leaves a ruleMark on PR2 to PR4.
  const bool slot_mark;
  // The candidate before this attachment. Tests through c, F() and U() do not see bits that a slot
  // has just set in a.ext.
  const ClauseCandidate& c;

  std::uint32_t F() const { return c.presenceBits; }
  std::uint16_t U() const { return c.extraBits; }
  bool FromPhraseRoad() const { return !slot_mark; }

  // Bit 1 of the cases opens the subject side and bit 2 stands for the genitive. An item with
  // cases 2 normally starts at PR2, but from the phrase road and with flag 256 set it may still be
  // tried as subject or PR1. With flag 256 set, even an item with bit 1 or no case goes to PR2 if
  // the genitive is not possible. Only a phrase whose sole case is 64 goes straight to the
  // vocative.
  slot Entry() {
    const std::uint8_t cases = a.Cases();
    if (FromPhraseRoad() && cases == 64) return slot::vocative;
    const bool genitive_ok = FromPhraseRoad() && CasesOpen(cases, 2);
    if (cases != 0 && (cases & 1) == 0) {
      if ((F() & 256) == 0 || !genitive_ok) return slot::pr2;
    } else if ((F() & 256) != 0 && !genitive_ok) {
      return slot::pr2;
    }
    if (c.coordinationMode == 0 && (F() & 1024) == 0 && !Linking(a.T())) return slot::subject;
    return slot::pr1_gate;
  }

  slot Subject() {
    if ((c.markBits & 1) != 0 && c.verbCount == 1) return slot::end;
    a.Begin();
    ClauseCandidate& e = a.ext;
    a.CarryItemMark();
    if (OpenCase(a.Cases())) e.score -= 10'000'000;
    // A billion points puts such a subject behind practically all rivals, yet it is still handed
    // on and can win if nothing else exists.
    if ((F() & 8) != 0 && (a.it.itemFlags & 2) != 0) {
      const int s = a.it.start;
      if (a.an.TokenIs(s, "na") || a.an.TokenIs(s, "npr.") || a.an.TokenIs(s, "recimo") ||
          a.an.TokenIs(s, "denimo"))
        e.score -= 1'000'000'000;
    }
    const bool q = (a.FlagWord() & 1) != 0 && (a.it.itemFlags & 512) != 0;
    if (a.Kind() == 1 && a.NodeHas("(-PRZ")) {
      // The extension begun above is simply dropped; later slots call Begin again. PrzStep, in
      // contrast, ends the whole attachment in this situation.
      if (c.clauseState != 0) return slot::pr1_gate;
      e.conjunctionType = 'x';
    }
    if (c.clauseState != 0 && c.clauseState < 200) return slot::pr1_gate;
    bool s = false;
    // This branch bypasses AuxPair, so s stays false and the extension is handed on in the
    // ordinary way.
    if ((a.FlagWord() & 256) != 0) {
      e.auxBits |= 1;
      if (!a.StartsWithOpr()) return slot::pr1_gate;
      e.score += 9'000'000;
    } else if (!AuxPair(a, c.auxMark, 1, 2, q, s)) {
      return slot::end;
    }
    // Bit 1 means PR1 is already filled. Ten points only matter between otherwise equal
    // candidates.
    if ((F() & 1) != 0) e.score -= 10;
    if (a.HeadMark() == '*') e.roleMark = 0;
    code12 subject = ItemCode(a);
    const std::string_view node = a.Node();
    const bool sfr_or_ref =
        (node.size() > 2 && node[2] == '#') || (node.size() > 4 && node.substr(2, 3) == "SFR");
    if (subject[3] == 'P' || subject[3] == 'D') {
      e.score -= 20'000'000;
      positional f;
      if (sfr_or_ref && NodeFeatures(a, node, f) && f[6] == 'n') return slot::end;
    }
    if ((a.it.itemFlags & 32) != 0) e.presenceBits |= 0x4000000u;
    ++e.verbCount;
    positional features;
    NodeFeatures(a, node, features);
    const bool w = features[5] != 'o' && a.NodeHas("(-SAZzem");
    // Mode 4 or 5 lets the subject through below even when the candidate has a gveMark; mode 1
    // does not.
    e.coordinationMode = features[5] == 'o' ? 4 : w ? 5 : 1;
    // Flag 256 may have admitted a genitive. For unification with the clause it then counts as
    // number 'e' with case bit 1, while the second check further down still uses the item's own
    // letters.
    if ((F() & 256) != 0) {
      subject[1] = 'e';
      subject[2] = 1;
    }
    // An item with two number and case readings agrees with the clause as gender set 4, the 's' of
    // GenderLetter.
    if (IsSet(subject[6]) || IsSet(subject[7])) {
      subject[6] = '-';
      subject[7] = '-';
      subject[0] = 4;
    }
    // A subject coordinated by "in": the members' own letters.
    bool handled = true;
    positional p1{}, p2{};
    const std::size_t vez = node.find("(-VEZna");
    // The comparison also holds when ",(-SFR" does not occur, since npos is greater than any
    // position. What it excludes is a ",(-SFR" standing before the conjunction.
    if (vez != std::string_view::npos && node.find(",(-SFR") > vez && Positional(a, node, p1, 1)) {
      Positional(a, node, p2, 2);
      e.coordinationMark = 'a';
      // Without a predicate yet, the item's letters must equal those of the second member in
      // person, gender and number. With a predicate, it is enough that they do not clash with the
      // first member.
      if (c.predicateKind == 0 && subject[3] == p2[0] &&
          static_cast<std::uint8_t>(subject[0]) == GenderBits(p2[2]) && subject[1] == p2[1]) {
        e.coordinationMark = 'h';
      } else if (c.predicateKind != 0 && LetterFits(p1[0], subject[3]) &&
                 LetterFits(p1[1], subject[1]) &&
                 (GenderBits(p1[2]) == 0 || subject[0] == 0 ||
                  (GenderBits(p1[2]) & static_cast<std::uint8_t>(subject[0])) != 0)) {
        e.coordinationMark = 'i';
      } else {
        // The whole coordination still goes on as a subject, 10,000 points lower, and the members
        // are then tried one by one as rivals.
        e.score -= 10'000;
        handled = false;
      }
    }
    code12 second = ItemCode(a);
    MoveSecondReading(second);
    // UnifyFeatures leaves its result in the first argument, so both agreements of the extension
    // are narrowed here. A clash hands nothing on but does not end the road: the members and PR1
    // are still tried.
    const bool agrees = PrAnaliza1::UnifyFeatures(e.agreement.data(), subject.data(), 12) &&
                        (c.gveMark == 0 || w || e.coordinationMode == 4) &&
                        PrAnaliza1::UnifyFeatures(e.agreement2.data(), second.data(), 12);
    if (agrees) {
      if (!a.Comma() || !a.Put("(-OSB:")) return slot::end;
      if (second[3] != 'P' && second[3] != 'D') {
        if (!a.PutNode() || !a.PutClosers() || !a.Put(')')) return slot::end;
      } else {
        positional f;
        if (node.size() > 4 && node.substr(2, 3) == "SFR" && Positional(a, node, f, 0) &&
            f[6] == 'n')
          return slot::end;
        // A person of 'P' or 'D' gets a pronoun node built in front of the original one. With
        // number 'e', gender set 2 and person 'P' the text starts
        // "(-SFR:(-DSF:(-JED:(-OSZnezp:[]".
        const char person = static_cast<char>(std::tolower(static_cast<unsigned char>(second[3])));
        if (!a.Put("(-SFR:(-DSF:(-JED:(-OSZn") || !a.Put(second[1]) ||
            !a.Put(GenderLetter(static_cast<std::uint8_t>(second[0]))) || !a.Put(person) ||
            !a.Put(":[])),(-LOCwv:[]),") || !a.PutNode() || !a.PutClosers() || !a.Put(')') ||
            !a.Put("))"))
          return slot::end;
      }
      CloseSlot(a);
      if (a.T() == 8) e.score -= 10'000'000;
      if (!s) a.HandOn();
      // Hands the same extension on a second time under the other auxiliary reading: auxBits 2 or
      // 3 becomes 1. The text is already complete, so only the bits change.
      if (q && (e.auxBits & 2) != 0 && a.StartsWithOpr()) {
        e.auxBits = static_cast<std::uint8_t>((e.auxBits & ~3u) | 1u);
        a.HandOn();
      }
    }
    if (!handled) CoordinatedMembers(p1, p2, features);
    return slot::pr1_gate;
  }

  // The second pass over a subject coordination: one extension per member reading.
  void CoordinatedMembers(const positional& p1, const positional& p2, const positional& features) {
    const char g1 = p1[2], n1 = p1[1], pe1 = p1[0];
    const char g2 = p2[2], n2 = p2[1], pe2 = p2[0];
    const bool persons = pe1 == pe2;
    const auto soft = [](char g) { return g == 'z' || g == 's'; };
    // Each call starts from a fresh extension, so a member that fails to unify leaves nothing
    // behind for the next. Only the member's own letters go into the agreement, while the text
    // wraps the whole coordination.
    auto member = [&](const positional& p, char mark, std::int64_t change) {
      a.Begin();
      a.CarryItemMark();
      ++a.ext.verbCount;
      a.ext.coordinationMode = features[5] == 'o' ? 4 : 1;
      a.ext.coordinationMark = static_cast<std::uint8_t>(mark);
      a.ext.score += change;
      const code12 m = MemberCode(p);
      if (!PrAnaliza1::UnifyFeatures(a.ext.agreement.data(), m.data(), 12) ||
          !(c.gveMark == 0 || a.ext.coordinationMode == 4) ||
          !PrAnaliza1::UnifyFeatures(a.ext.agreement2.data(), m.data(), 12))
        return;
      if (!a.Comma() || !a.Wrap("(-OSB:")) return;
      CloseSlot(a);
      if (a.T() == 8) a.ext.score -= 10'000'000;
      a.HandOn();
    };
    // Members alike in gender, number and person would give two identical extensions, so one is
    // enough.
    if (g1 == g2 && n1 == n2 && persons) {
      member(p1, c.predicateKind == 0 ? 'f' : 'g', 0);
      return;
    }
    char mark1 = 'e';
    std::int64_t change1 = 0;
    // Without a predicate the first member is the weaker reading and pays 10,000, while the second
    // goes through unpenalised.
    if (c.predicateKind == 0) {
      mark1 = 'b';
      change1 = -10'000;
    } else if (n1 == 'd' && n2 == 'd' && persons) {
      // Example with a predicate present: two 'd' members of the same person with genders z and s
      // give 'g' here and 'f' for the second member; with genders m and z they give 'x' and 'y'.
      mark1 = soft(g1) && soft(g2) ? 'g' : 'x';
    } else if (n1 == 'm' && g1 == 'm' && persons) {
      mark1 = 'i';
    } else if (n1 == n2 && persons) {
      mark1 = 'x';
    }
    member(p1, mark1, change1);
    if (c.predicateKind == 0 || (c.gpoKind != 0 && c.igKind == 0) ||
        ((U() & 16) == 0 && (c.markBits & 1) == 0)) {
      char mark2 = 'd';
      if (n1 == 'd' && n2 == 'd' && persons && soft(g1) && soft(g2))
        mark2 = 'f';
      else if (n2 == 'm' && g2 == 'm' && persons)
        mark2 = 'h';
      else if (n1 == n2 && persons)
        mark2 = 'y';
      member(p2, mark2, 0);
    } else if (!IsSet(c.agreement[3]) || c.agreement[3] == 't' || a.Person() != 't') {
      // Reached when the second member is the disfavoured choice. It is left out altogether if
      // both the clause and the item have person 't'.
      member(p2, 'c', -10'000);
    }
  }

  // Only chooses the next slot and builds nothing. PR1 can be filled once, hence the test of bit 1
  // that Pr1 sets. In the ordinary case, with a predicate and no special state, the clause must
  // have number 'd'; in the other cases the state must be free or have an entry in column 12.
  slot Pr1Gate() {
    if ((F() & 1) != 0 || (U() & 1) != 0) return slot::vocative;
    if (a.Person() == 'D' || a.Person() == 'P' || (a.FlagWord() & 256) != 0) return slot::vocative;
    const char l5 = a.Agreement()[5];
    if ((F() & 1024) != 0 || c.coordinationMode != 0 || c.predicateKind == 0 ||
        (c.clauseState != 0 && c.clauseState < 200) || (l5 != 0 && l5 != 'd' && l5 != '-'))
      return !Linking(a.T()) && (FreeState(c) || a.StateColumn(12) != 0) ? slot::pr1
                                                                         : slot::vocative;
    return !Linking(a.T()) && c.agreement[1] == 'd' ? slot::pr1 : slot::vocative;
  }

  slot Pr1() {
    if (c.verbCount == 2 && c.coordinationMode == 1 &&
        a.CandidateText().find(",(*LOCy") != std::string_view::npos && (a.Properties() & 4096) == 0)
      return slot::end;
    a.Begin();
    ClauseCandidate& e = a.ext;
    a.CarryItemMark();
    // Column 12 is the one the gate looked at. A refusal moves on to the vocative, whereas PR2 to
    // PR4 end the road when their step fails.
    if (!a.StateStep(12)) return slot::vocative;
    if (OpenCase(a.Cases())) e.score -= 10'000'000;
    if (c.verbCount == 1 && c.conjunctionType == 'x') e.score -= 1'000'000'000;
    if (a.HeadMark() == '*') e.roleMark = 'p';
    ++e.verbCount;
    e.presenceBits |= 1;
    if ((a.Properties() & 4096) == 0) e.presenceBits |= 0x100000u;
    if ((a.Properties() & 64) != 0) e.presenceBits |= 0x800000u;
    const int first = FirstRecordStart();
    // Bit 32768 lets PR1 and PR4 stand together: Pr4 refuses a clause with PR1 unless this bit is
    // set. In the other order, these words may also join a clause that already has PR4, which
    // other words may do only with extra bit 8192.
    if (a.an.TokenIs(first, "strah") || a.an.TokenIs(first, "sram") || a.an.TokenIs(first, "kaj")) {
      e.presenceBits |= 32768;
      if (a.an.TokenIs(first, "kaj") && a.HeadMark() == '*') e.score += 200'100;
    } else if ((F() & 8) != 0 && (U() & 8192) == 0) {
      return slot::vocative;
    }
    if (!a.Comma() || !a.Wrap("(-PR1:")) return slot::end;
    CloseSlot(a);
    a.HandOn();
    return slot::vocative;
  }

  // Gives -1 when the item has no usable phrase record. The index is checked against both the
  // count in use and the size of the container, as they are separate values.
  int FirstRecordStart() const {
    if (a.record < 0 || a.record >= a.an.phrase_record_count ||
        static_cast<std::size_t>(a.record) >= a.an.phrase_records.size())
      return -1;
    return a.an.phrase_records[static_cast<std::size_t>(a.record)].start;
  }

  // Bit 4096, set by Vocative, limits a clause to one vocative. A node that is itself a pronoun
  // must have person 'd' or none; other nodes must have 't' or none.
  bool VocativeAllowed() const {
    const std::string_view node = a.Node();
    const char person = a.Person();
    const auto person_ok = [&] {
      const bool pronoun = node.starts_with("(-SFR:(-DSF:(-JED:(-OSZ");
      return pronoun ? (!IsSet(person) || person == 'd') : LetterFits(person, 't');
    };
    // The node tests last: most candidates fail the cheap ones.
    const auto svp_ok = [&] {
      const std::size_t svp = node.find("(-SVPo:(-SFR:(-DSF:(-JED:(-OSZ");
      // The searched text is 30 characters long and is followed by case, number, gender and
      // person, so offset 33 is the person letter. A text too short to hold it is refused.
      return svp == std::string_view::npos || (svp + 33 < node.size() && node[svp + 33] == 'p');
    };
    return (F() & 4096) == 0 && c.coordinationMode == 0 && c.gpoKind == 0 &&
           (c.verbCount == 0 || a.T() == 6 || (c.gveMark != 0 && (c.gveMark & 16) == 0)) &&
           a.HeadMark() != '*' && a.it.mark == 0 && c.conjunctionType == 0 &&
           (a.FlagWord() & 256) == 0 && person != 'D' && person != 'P' && FreeState(c) &&
           (a.it.itemFlags & 128) == 0 && person_ok() && svp_ok();
  }

  slot Vocative() {
    if (!VocativeAllowed()) return slot::pr2;
    std::string_view tested = a.Node();
    bool referenced = false;
    // A node such as "(-#57" refers to another chart node, whose text is then used for the tests
    // below. At most nine digits are read, which keeps n within an int.
    if (tested.size() > 2 && tested[0] == '(' && tested[2] == '#') {
      int n = 0;
      std::size_t k = 3;
      for (;
           k < tested.size() && k < 12 && std::isdigit(static_cast<unsigned char>(tested[k])) != 0;
           ++k)
        n = n * 10 + (tested[k] - '0');
      if (k == 3 || n <= 0) return slot::end;
      tested = a.an.ChartNode(n);
      referenced = true;
    }
    a.Begin();
    ClauseCandidate& e = a.ext;
    a.CarryItemMark();
    const char l10 = a.Agreement()[10];
    if (l10 == 'x' || l10 == 'n') e.score -= 100'000'000;
    if (tested.find("(-ODV") != std::string_view::npos) e.score -= 400'000'000;
    positional f;
    if (referenced && tested.size() > 4 && tested.substr(2, 3) == "SFR" &&
        Positional(a, tested, f, 0) && f[6] == 'n')
      e.score -= 100'000'000;
    if (OpenCase(a.Cases())) e.score -= 10'000'000;
    // Favours the singular: 'e' or no number costs nothing, 'd' costs 100,000,000 and other
    // numbers 10,000,000.
    if (a.Number() == 'd')
      e.score -= 100'000'000;
    else if (IsSet(a.Number()) && a.Number() != 'e')
      e.score -= 10'000'000;
    ++e.verbCount;
    e.presenceBits |= 4096;
    code12 item = ItemCode(a);
    // The person is cleared so that the one addressed does not fix the person of the clause.
    item[3] = 0;
    // A clash only costs points here, unlike in the other slots.
    if (!PrAnaliza1::UnifyFeatures(e.agreement.data(), item.data(), 12)) e.score -= 100'000'000;
    if (!a.Comma() || !a.Wrap("(-ZVA:")) return slot::end;
    e.expectFlags = 0;
    e.expectKind = 0;
    bool made = true;
    const bool weak_gve = c.gveMark != 0 && (c.gveMark & 16) == 0;
    if (a.T() == 6 || weak_gve) {
      if (a.T() != 6) e.score -= 10'000'000;
      // In this case gender and number, the first two letters, have to fit after all, or the
      // extension is not handed on. The road continues to PR2 either way.
      made = PrAnaliza1::UnifyFeatures(e.agreement.data(), a.Agreement(), 2);
      e.expectKind = 7;
    } else {
      e.expectKind = 4;
    }
    if (made) {
      a.ItemMark4();
      a.HandOn();
    }
    return slot::pr2;
  }

  slot Pr2() {
    if (!CasesOpen(a.Cases(), 2)) return slot::pr3;
    // A clause can take PR2 twice. The first sets bit 2; the second needs a group letter, or bit
    // 0x10000 with one wanted, and sets bit 16. With both set the slot is closed.
    const bool open = (F() & 2) == 0 ||
                      ((F() & 16) == 0 &&
                       (c.groupLetter != 0 || ((F() & 0x10000u) != 0 && c.groupLetterWanted != 0)));
    if (Linking(a.T()) || !open || (a.FlagWord() & 256) != 0 || ((U() & 2) != 0 && (U() & 8) != 0))
      return slot::pr3;
    if ((c.clauseState != 0 && c.clauseState < 200 && a.StateColumn(9) == 0) ||
        ((F() & 8) != 0 && (U() & 2) != 0 && ((U() & 256) != 0 || c.groupLetter != 0)) ||
        (c.igKind == 2 && (U() & 2) != 0 && c.groupLetter == 0))
      return slot::end;
    a.Begin();
    ClauseCandidate& e = a.ext;
    LocyPenalty(a);
    a.CarryItemMark();
    if (!PrzStep(a)) return slot::end;
    if (OpenCase(a.Cases())) e.score -= 10'000'000;
    if (c.nominalCount != 0 && c.textLength > 0) {
      const std::string_view text = a.CandidateText();
      const int last = static_cast<int>(text.size()) - 1;
      a.Terminate();
      // TagGroupStart's result counts back from the end: with last 99 and a result of 20, the
      // group starts at 80. The bounds are checked before the text is read.
      const int from = last - TagGroupStart(c.text, last) + 1;
      if (from >= 0 && from + 6 <= static_cast<int>(text.size()) && text[from] == '(' &&
          text.substr(static_cast<std::size_t>(from) + 2, 4) == "PDOk")
        e.score -= 2'000'000;
    }
    if (!a.StateStep(9)) return slot::end;
    if (a.HeadMark() == '*') e.roleMark = 'p';
    SlotBookkeeping(a);
    // PR2 and PR4 share agreement3, and only the first of them to arrive is unified with it. PR3
    // keeps its own in agreement4.
    if ((F() & (2 | 8)) == 0 && !PrAnaliza1::UnifyFeatures(e.agreement3.data(), a.Agreement(), 12))
      return slot::end;
    if ((F() & 32) != 0) return slot::end;
    if ((a.Properties() & 4096) == 0) {
      ++e.verbCount;
      e.presenceBits |= 0x100000u;
    } else if ((e.presenceBits & 8) != 0 && c.igKind != 0 && c.predicateKind != 0) {
      return slot::end;
    } else {
      ++e.verbCount;
    }
    e.presenceBits |= (F() & 2) != 0 ? 16 : 2;
    if (!a.Comma() || !a.Wrap("(-PR2:")) return slot::end;
    if (slot_mark) e.ruleMark = 'r';
    CloseSlot(a);
    a.HandOn();
    return slot::pr3;
  }

  // Bit 4 allows a single PR3. An unsuitable case or a filled slot passes the item on to PR4, but
  // once the extension has begun any failure ends the road.
  slot Pr3() {
    if (!CasesOpen(a.Cases(), 4)) return slot::pr4;
    if (Linking(a.T()) || (F() & 4) != 0 || (U() & 4) != 0 || (a.FlagWord() & 256) != 0)
      return slot::pr4;
    if (c.clauseState != 0 && c.clauseState < 200 && a.StateColumn(10) == 0) return slot::end;
    a.Begin();
    ClauseCandidate& e = a.ext;
    LocyPenalty(a);
    a.CarryItemMark();
    if (!PrzStep(a)) return slot::end;
    if (OpenCase(a.Cases())) e.score -= 10'000'000;
    if (!a.StateStep(10)) return slot::end;
    if (a.HeadMark() == '*') e.roleMark = 'p';
    SlotBookkeeping(a);
    if (!PrAnaliza1::UnifyFeatures(e.agreement4.data(), a.Agreement(), 12)) return slot::end;
    ++e.verbCount;
    if ((a.Properties() & 4096) == 0) e.presenceBits |= 0x100000u;
    e.presenceBits |= 4;
    if (!a.Comma() || !a.Wrap("(-PR3:")) return slot::end;
    if (slot_mark) e.ruleMark = 'd';
    CloseSlot(a);
    a.HandOn();
    return slot::pr4;
  }

  slot Pr4() {
    const std::uint8_t cases = a.Cases();
    // Normally case 8 is needed. Under flag 256 the genitive takes over: an item with case bit 2
    // and no 8 is admitted, and one open to 8 must be open to 2 as well. Bit 32 closes the slot in
    // every branch.
    bool gate = false;
    if (CasesOpen(cases, 8))
      gate = (F() & 256) != 0 ? CasesOpen(cases, 2) && (F() & 32) == 0 : (F() & 32) == 0;
    else
      gate = (F() & 256) != 0 && (cases & 2) != 0 && (F() & 32) == 0;
    if (!gate) return slot::end;
    if (((F() & 1) != 0 && (F() & 32768) == 0) || (U() & 8) != 0 || Linking(a.T()) ||
        !(FreeState(c) || a.StateColumn(8) != 0) ||
        ((U() & 2) != 0 && (F() & 2) != 0 && c.groupLetter == 0))
      return slot::end;
    if ((U() & 1024) != 0 && !a.NodeHas("OSZ") && !a.NodeHas("NOZ")) return slot::end;
    a.Begin();
    ClauseCandidate& e = a.ext;
    LocyPenalty(a);
    a.CarryItemMark();
    if (!PrzStep(a)) return slot::end;
    if (OpenCase(cases)) e.score -= 10'000'000;
    if (!a.StateStep(8)) return slot::end;
    if (a.HeadMark() == '*') e.roleMark = 'p';
    code12 item = ItemCode(a);
    SlotBookkeeping(a);
    if ((F() & (2 | 8)) == 0) {
      // The item comes first and so receives the result, which is then stored back as the shared
      // agreement.
      if (!PrAnaliza1::UnifyFeatures(item.data(), e.agreement3.data(), 12)) return slot::end;
      e.agreement3 = item;
    }
    ++e.verbCount;
    e.presenceBits |= (a.Properties() & 4096) != 0 ? 0x2000000u : 0x100000u;
    const bool q = (a.FlagWord() & 1) != 0 && (a.it.itemFlags & 512) != 0;
    bool s = false;
    const bool auxiliary = (a.FlagWord() & 256) != 0;
    // The first PR4 sets bit 8 and uses auxiliary bits 4 and 8; a second sets bit 32 and uses 16
    // and 32. Keeping the pairs apart lets each object carry its own auxiliary reading.
    if ((F() & 8) == 0) {
      e.presenceBits |= 8;
      if ((F() & 2) != 0 && (U() & 2) != 0 && c.groupLetter == 0) e.presenceBits |= 32;
      if (auxiliary) {
        e.auxBits |= 4;
        if (!a.StartsWithOpr()) return slot::end;
      } else if (!AuxPair(a, c.auxMark2, 4, 8, q, s)) {
        return slot::end;
      }
    } else {
      if ((U() & 256) != 0) return slot::end;
      const std::uint8_t g = c.groupLetter;
      // Beside a PR3, a second PR4 is accepted only if the group has a letter other than N, T or
      // r.
      if ((F() & 4) != 0 && (g == 0 || g == 'N' || g == 'T' || g == 'r')) return slot::end;
      e.presenceBits |= 32;
      if (auxiliary) {
        e.auxBits |= 16;
        if (!a.StartsWithOpr()) return slot::end;
      } else if (!AuxPair(a, c.auxMark3, 16, 32, q, s)) {
        return slot::end;
      }
    }
    if (!a.Comma() || !a.Wrap("(-PR4:")) return slot::end;
    if (slot_mark) e.ruleMark = 't';
    e.expectFlags = 0;
    e.expectKind = 0;
    a.MapKindToType();
    e.presenceBits &= ~256u;
    a.ItemMark4();
    if (!s) a.HandOn();
    // As with the subject, the second handing on swaps the auxiliary reading. Bit 32 tells which
    // PR4 was just filled: for the first, auxBits 8 becomes 4; for the second, 32 becomes 16.
    if (q) {
      if ((e.presenceBits & 32) == 0) {
        if ((e.presenceBits & 8) == 0 || (e.auxBits & 8) == 0 || !a.StartsWithOpr())
          return slot::end;
        e.auxBits = static_cast<std::uint8_t>((e.auxBits & ~12u) | 4u);
      } else {
        if ((e.auxBits & 32) == 0 || !a.StartsWithOpr()) return slot::end;
        e.auxBits = static_cast<std::uint8_t>((e.auxBits & ~48u) | 16u);
      }
      a.HandOn();
    }
    return slot::end;
  }
};

}  // namespace

// slot_mark is false for a phrase and true for a clause that names a slot. Only a phrase can start
// at the vocative or use the genitive exception in Entry.
road AttachSlots(attachment& a, bool slot_mark) { return slot_road(a, slot_mark).Run(); }

}  // namespace analysis
