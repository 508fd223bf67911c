// Participle and infinitive groups (GDE, IGP, IGR, IGS, IGM, which set the clause's igKind)
// and the verb groups linked by group letters (GND, GNL, GNP, GNT) as phrase records of a
// clause. Several of them advance an embedded clause through the clause-state table.
#include <algorithm>
#include <cctype>

#include "engine/analysis/clauses/clause_search.hpp"
#include "engine/analysis/clauses/phrase_rule_steps.hpp"

namespace analysis {

namespace {

using clauses::ObjectSlot;

// One phrase record is joined to a clause candidate by the handler for its category, which
// AttachVerbGroupPhrase picks. A handler tests the candidate, updates its marks and score, and
// appends a bracketed node to its text; 1 accepts and 0 rejects. Tests and updates are
// interleaved, so a candidate may already be changed when 0 comes back. The handlers depend on
// each other through these marks: Gnp stores a capital group letter that Gnl later lowers, and Gnt
// sets an expectKind that Gnd clears.
constexpr int cat_gnd = 18, cat_gde = 20, cat_gnl = 21, cat_igp = 22, cat_igr = 30, cat_igs = 31,
              cat_gnp = 43, cat_gnt = 45, cat_igm = 47;

// States 1 to 199 count as open. Igr stores 201, which ends the open state for later phrases.
bool InState(const ClauseCandidate& c) { return c.clauseState != 0 && c.clauseState < 200; }

bool ClauseSlot(int category) {
  switch (category) {
    case 14:
    case 15:
    case 16:
    case 17:
    case 20:
    case 24:
    case 26:
    case 32:
    case 36:
      return true;
    default:
      return false;
  }
}

// Whether `frame` has a slot whose category passes `kind` and whose flags lack `flag`.
template <typename Kind>
bool HasSlot(const PrFrame* frame, Kind kind, std::uint32_t flag) {
  if (frame == nullptr) return false;
  // The count is clamped to the size of the slot arrays, so an out-of-range value cannot carry the
  // index past them.
  const int n = std::clamp(frame->slotCount, 0, static_cast<int>(PrFrame::kSlots));
  for (int k = 0; k < n; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (kind(frame->slotCategory[i]) && (frame->slotFlags[i] & flag) == 0) return true;
  }
  return false;
}

// The test shared by the participle and infinitive groups: false rejects.
bool IgEntry(const phrase_rule& r) {
  const ClauseCandidate& c = r.c;
  // The five participle and infinitive handlers set igKind, so requiring zero here stops Igp, Igs,
  // Igm and Gde from adding a second such group to one clause.
  return r.OpenExpectation() && (c.gveMark & 1) == 0 && c.predicateMark == 0 && c.igKind == 0 &&
         (c.markBits & (64 | 128)) == 0 && !Linking(r.T) && r.T != 17 &&
         (c.presenceBits & (1u << 12)) == 0 && !(r.T == 3 && c.expectFlags == 'A');
}

bool Subjectless(const phrase_rule& r) {
  // The fit is tested only when presence bit 10 is set; otherwise the clause passes at once.
  return (r.c.presenceBits & (1u << 10)) == 0 || r.SubjectlessFits(false);
}

bool HasFrame(const phrase_rule& r) { return r.p.hasFrame != 0; }
int SlotCount(const phrase_rule& r) { return HasFrame(r) ? r.p.frame.slotCount : 0; }
// The floor at 0 keeps the index valid for an empty count: 3 words give 2, and 0 words give 0.
int LastWord(const phrase_rule& r) { return std::max(r.p.wordCount - 1, 0); }

// The finish the non-finite groups share: separator, label, content, "))", clear, accept.
int Close(phrase_rule& r, std::string_view label, int mode) {
  // The pieces are appended from left to right and the first failure stops the chain, so Clear
  // runs only after the whole node has been written.
  if (!r.Separator() || !r.Put(label) || !r.Content(mode) || !r.Put("))")) return 0;
  r.Clear();
  return 1;
}

int Gde(phrase_rule& r) {
  ClauseCandidate& c = r.c;
  if (!IgEntry(r) || (c.presenceBits & (1u << 21)) != 0 || c.gpoKind == 64 || InState(c)) return 0;
  static constexpr std::string_view letters = "abdeiklnortuvwxy";
  // Parallel to the letters above, so the two must keep the same length and order: "a" gives 11,
  // "d" gives 4 and "y" gives 16.
  static constexpr std::uint8_t kinds[] = {11, 12, 4, 6, 3, 9, 1, 5, 10, 7, 2, 8, 13, 14, 15, 16};
  const char l1 = r.Letter(1);
  const std::size_t k = l1 == 0 ? std::string_view::npos : letters.find(l1);
  if (k == std::string_view::npos) return 0;
  c.igKind = kinds[k];
  ++c.verbCount;
  if (r.BindFrame(0, l1 == 't' ? 1 : 0) != 0) return 0;
  const auto g = static_cast<std::uint8_t>(c.agreement[0]);
  const char n = c.agreement[1], pn = r.Number();
  const bool open_number = pn == 0 || pn == '-';
  // Marks gender and number combinations that may differ from the subject under coordination mode
  // 1 or 5. It is only a precondition, and the text must still confirm a coordinated subject.
  const bool mixed =
      (c.coordinationMode == 1 || c.coordinationMode == 5) &&
      ((g == 2 && n == 'd' && r.Genders() == 1 && (open_number || pn == 'd')) ||
       (g == 1 && (n == 'm' || n == 'd') && r.Genders() != 1 && (open_number || pn == n)));
  // The subject test reads the candidate's text directly, so the text has to be terminated first.
  r.Terminate();
  bool unified = true;
  if (mixed && SubjectIsCoordination(r.an, c.text, r.Text().size())) {
    // A confirmed coordination skips Unify for a cost of 10,500,000. The node then carries ";"
    // instead of ":", and the "n" form below is refused.
    c.score -= 10'500'000;
    unified = false;
  } else if (!r.Unify(c.agreement)) {
    return 0;
  }
  // The table kinds stay at or below 16, so bits 64 and 128 can be added without disturbing them:
  // kind 4 with "b" becomes 68.
  if (r.Letter(2) == 'b') c.igKind |= 64;
  if (r.Letter(2) == 'i') c.igKind |= 128;
  if (!Subjectless(r) || !r.Separator()) return 0;
  if (r.Letter(8) == 'n') {
    if (!unified) return 0;
    if (!r.Put("(0PVD:(-GGL!")) return 0;
    c.score -= 100'000'000;
  } else if (!r.Put(unified ? "(0PVD:(-GGL:" : "(0PVD:(-GGL;")) {
    return 0;
  }
  if (!r.Content(1)) return 0;
  if (r.MsdAt(0, 0) == 'G' && r.MsdAt(0, 2) == 'd' && r.MsdAt(0, 18) == 'g')
    c.presenceBits |= 1u << 28;
  if (!r.Put("))")) return 0;
  r.Clear();
  return 1;
}

// The score of an 'l' participle by its first word and the comma before it; false rejects.
bool ParticipleScore(phrase_rule& r) {
  ClauseCandidate& c = r.c;
  const int block = r.an.sentence_start + r.p.start;
  // Looks at the token just before the phrase: with a sentence start of 40 and a phrase start of 5
  // that is block token 44. At block position 0 there is none, so no comma is assumed.
  const bool comma = block > 0 && r.an.BlockTokenIs(block - 1, "!,");
  const auto first_is = [&](std::initializer_list<const char*> words) {
    for (const char* w : words)
      if (r.an.TokenIs(r.p.start, w)) return true;
    return false;
  };
  const auto prezivel = {"pre&zcaron;ivel", "pre&zcaron;ivela", "pre&zcaron;ivele",
                         "pre&zcaron;iveli", "pre&zcaron;ivelo"};
  const auto prispel = {"prispel", "prispela", "prispele", "prispeli", "prispelo"};
  const auto obolel = {"obolel", "obolela", "obolele", "oboleli", "obolelo"};
  const auto stekel = {"stekel", "stekla", "stekle", "stekli", "steklo"};
  // The branches are exclusive and their order matters, since the general case without a comma
  // must come after the listed words. The largest penalty exceeds 32 bits, so the score needs a
  // wider type.
  if (!comma && first_is(prezivel))
    c.score -= 5'000'000'000;
  else if (!comma && first_is(prispel))
    c.score -= 10'000'000;
  else if (!comma && first_is(obolel))
    c.score -= 500'000'000;
  else if (comma && first_is(obolel))
    c.score += 40'000'000;
  else if (!comma && first_is(stekel))
    return false;
  else if (!comma)
    c.score -= 2'500'000'000;
  else if (first_is(prispel) || first_is({"nastalim", "nastali", "nastalimi", "nastalih"}))
    c.score -= 100'000'000;
  else
    c.score -= 2'000'000'000;
  // Charged on top of each branch that did not reject, so "obolel" after a comma ends at
  // -10,000,000 and "prispel" without one at -60,000,000.
  c.score -= 50'000'000;
  return true;
}

int Igp(phrase_rule& r) {
  ClauseCandidate& c = r.c;
  if (!IgEntry(r)) return 0;
  const char l1 = r.Letter(1);
  // Letters "l", "n" and "p" need an open state and column 3, while "t" needs only column 2. The
  // state step further down uses the same column that was tested here.
  if (l1 == 'l' || l1 == 'n' || l1 == 'p') {
    if (!InState(c) || r.StateColumn(3) == 0) return 0;
  } else if (l1 != 't' || r.StateColumn(2) == 0) {
    return 0;
  }
  switch (l1) {
    case 'l':
      c.igKind = 6;
      if (!ParticipleScore(r)) return 0;
      break;
    case 'n':
      c.igKind = 3;
      break;
    case 'p':
      if (SlotCount(r) <= 0) return 0;
      // If the first word is of lexeme kind "G" the frame must have at least two slots; other
      // words manage with one and get kind 100, which changes the label and skips the subject
      // test.
      if (r.LexemeKind(0) == 'G') {
        if (SlotCount(r) < 2) return 0;
        c.igKind = 1;
      } else {
        c.igKind = 100;
      }
      break;
    default:
      c.igKind = 2;
      break;
  }
  if (!HasFrame(r)) c.score -= 10'000;
  if (!r.StateStep(l1 == 't' ? 2 : 3)) return 0;
  ++c.verbCount;
  if (r.BindFrame(0, 0) != 0 || c.groupLetterWanted != 0) return 0;
  // This has to come before Unify, which works on the same agreement array.
  if ((c.presenceBits & (1u << 10)) != 0 && (c.presenceBits & (1u << 13)) != 0) c.agreement[0] = 0;
  if (!r.Unify(c.agreement)) return 0;
  if (c.igKind != 100 && !Subjectless(r)) return 0;
  return Close(r, c.igKind == 100 ? "(0PVD:(-IPP:" : "(0PVD:(-IGG:", 1);
}

int Igr(phrase_rule& r) {
  ClauseCandidate& c = r.c;
  if (!r.OpenExpectation() || (c.gveMark & 1) != 0 || c.predicateMark != 0 || c.igKind != 0 ||
      (c.markBits & (64 | 128)) != 0 || Linking(r.T) || r.T == 17 ||
      (c.presenceBits & (1u << 12)) != 0)
    return 0;
  // Once a state is set and nominals are present, the text must already hold one of these two
  // nodes.
  if (c.clauseState != 0 && c.nominalCount != 0 && !r.TextHas("PDOn") && !r.TextHas("PDO!"))
    return 0;
  if (!InState(c) || r.StateColumn(4) == 0 || (r.T == 3 && c.expectFlags == 'A')) return 0;
  const char l1 = r.Letter(1), l2 = r.Letter(2);
  char node_letter = 'n';
  if (l1 == '-') {
    c.igKind = 3;
  } else {
    if (r.StateColumn(3) == 0 || SlotCount(r) <= 0 || r.LexemeKind(LastWord(r)) != 'R') return 0;
    // A missing lexeme letter falls back to "n", so the label always has a letter in this place.
    const char l = r.LexemeLetter(LastWord(r));
    node_letter = l != 0 ? l : 'n';
    c.igKind = 100;
  }
  if (l2 == 'n') {
    // Clause typing reads this same bit and writes "n" at position 13 of the clause node.
    c.presenceBits |= 1u << 16;
    c.score += 20'000'000;
  }
  if (c.coordinationMode != 0 || c.predicateMark != 0) return 0;
  // The state and predicate mark close the clause: InState fails from here on, and IgEntry rejects
  // further groups.
  c.clauseState = 201;
  c.predicateMark = 99;
  c.predicateKind = r.Letter(3) == 't' ? 100 : 99;
  if (l1 == '-') {
    c.coordinationMode = 2;
    // The "-" form writes its own "(-OSB" node before the verb node, and sets mode 2 only after
    // the mode was found to be 0.
    if (!r.Separator() || !r.Put("(-OSB:(-ZBR:()))")) return 0;
  }
  if (!HasFrame(r)) c.score -= 10'000;
  ++c.verbCount;
  // With "n" the frame is bound at word 1 instead of word 0.
  if (r.BindFrame(l2 == 'n' ? 1 : 0, 0) != 0 || c.groupLetterWanted != 0 || !r.Unify(c.agreement) ||
      !Subjectless(r) || !r.Separator())
    return 0;
  if (c.igKind == 100) {
    if (!r.Put("(0PVD:(-IRR") || !r.Put(node_letter) || !r.Put(l1) || !r.Put(':')) return 0;
  } else if (!r.Put("(0PVD:(-IGG:")) {
    return 0;
  }
  if (!r.Content(l2 == 'n' ? 2 : 1) || !r.Put("))")) return 0;
  r.Clear();
  return 1;
}

int Igs(phrase_rule& r) {
  ClauseCandidate& c = r.c;
  if (!IgEntry(r) || (c.presenceBits & 4) != 0) return 0;
  const char l1 = r.Letter(1);
  // Lexeme kind "S" skips the letter and state tests, leaving the state check to StateStep. The
  // other path accepts state 0 as well, unlike InState.
  if (r.Lexeme(0) != 0 && r.LexemeKind(0) == 'S') {
    c.igKind = 100;
  } else {
    if (l1 != 'n' || c.clauseState >= 200 || r.StateColumn(5) == 0) return 0;
    c.igKind = 3;
  }
  if (!HasFrame(r)) c.score -= 10'000;
  if (!r.StateStep(l1 == 'n' ? 5 : 6)) return 0;
  ++c.verbCount;
  if (r.BindFrame(0, 0) != 0 || c.groupLetterWanted != 0 || !r.Unify(c.agreement)) return 0;
  if (c.igKind != 100 && !Subjectless(r)) return 0;
  return Close(r, c.igKind == 100 ? "(0PVD:(-ISS:" : "(0PVD:(-IGG:", 1);
}

int Igm(phrase_rule& r) {
  ClauseCandidate& c = r.c;
  if (!IgEntry(r)) return 0;
  c.igKind = 101;
  // A frame is required here, whereas Igp, Igr and Igs only charge 10,000 for a missing one.
  if (!InState(c) || !r.StateStep(5) || !HasFrame(r)) return 0;
  ++c.verbCount;
  if (r.BindFrame(0, 0) != 0 || c.groupLetterWanted != 0 || !r.Unify(c.agreement)) return 0;
  return Close(r, "(0PVD:(-IMM:", 1);
}

// The wanted letter of the next linked group.
std::uint8_t Wanted(const ClauseCandidate& c) {
  // The first group's wish counts until that group is filled, then the second's.
  return c.groupLetter == 0 ? c.groupLetterWanted : c.groupLetter2Wanted;
}

bool Governed(const ClauseCandidate& c) {
  return c.governorIndex != 0 || c.igKind != 0 || c.gveMark != 0 || c.predicateMark != 0;
}

// The valence kept after a linked group's frame is bound; `second` is the group letter that
// tells a second linked group.
void MergeValence(ClauseCandidate& c, std::uint8_t second) {
  const std::uint16_t old = c.extraBits;
  // The first mask drops bit 7 and keeps bit 8; a matching object slot then drops bit 8 too. An
  // old value of 0x1F7 becomes 0x177, and 0x77 when such a slot is found.
  c.extraBits = old & 0x17F;
  if ((old & 8) != 0 || (c.presenceBits & 8) == 0) return;
  const bool found = c.governorIndex != 0 && HasSlot(c.governorFrame, ObjectSlot, 4);
  // The second frame is consulted only for a second group whose governor frame has no fitting slot
  // and whose governorIndex2 is set.
  if (second == 0 || found || c.governorIndex2 == 0) {
    if (found) c.extraBits = old & 0x77;
  } else if (HasSlot(c.frame2, ObjectSlot, 4)) {
    c.extraBits = old & 0x77;
  }
}

void NoFrameValence(ClauseCandidate& c) {
  // A held valence of 0 means no restriction and gives the full 0x73; a held 0x16 is cut to 0x12.
  c.extraBits = c.heldValence != 0 ? (c.heldValence & 0x73) : 0x73;
}

void VoiceFromLexeme(phrase_rule& r) {
  r.c.verbVoice |= (r.p.lexemeFlags & 1) != 0 ? 8 : 4;
  if ((r.p.lexemeFlags & 2) != 0) r.c.presenceBits |= 1u << 9;
}

// Whether the governing verb marks its plain infinitive as a phase verb's.
bool PhaseInfinitive(const ClauseCandidate& c, char letter) {
  const PrFrame* f = c.governorFrame;
  if (letter != 'n' || c.governorIndex == 0 || f == nullptr) return false;
  const int n = std::clamp(f->slotCount, 0, static_cast<int>(PrFrame::kSlots));
  for (int k = 0; k < n; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (f->slotCategory[i] == 14 && (f->slotFlags[i] & kSlotPhaseInfinitive) != 0) return true;
  }
  return false;
}

int Gnd(phrase_rule& r) {
  ClauseCandidate& c = r.c;
  const int t = r.T;
  const char l1 = r.Letter(1);
  if (!r.OpenExpectation() || c.groupLetter2 != 0 || Linking(t) || t == 17 || t == 26 || t == 32)
    return 0;
  const std::uint8_t w = Wanted(c);
  const bool in_state = InState(c);
  if (in_state) {
    if (c.expectFlags == 'A' || l1 != 'n' || r.StateColumn(13) == 0 || c.clauseState == 2) return 0;
  } else {
    // A governed clause accepts only the letter it asked for, and a wish of 0 does not match an
    // ordinary letter.
    if (Governed(c) && w != static_cast<std::uint8_t>(l1)) return 0;
    const auto capital = [](std::uint8_t g) { return g == 'N' || g == 'T'; };
    // A capital marks a group that Gnp opened and Gnl has not yet completed, so no GND may come
    // between.
    if (capital(c.groupLetter) || capital(c.groupLetter2)) return 0;
  }
  if (l1 == 't') {
    if (t != 24 && t != 31) return 0;
    c.expectKind = 0;
  } else {
    if (t == 24 || t == 31) return 0;
    if (t == 25) {
      if (l1 != 'n') return 0;
      c.expectKind = 0;
    }
  }
  if (in_state) {
    // In an open state the phrase advances that state and binds its last word's frame; group
    // letters, agreement and valence stay untouched.
    if (!r.StateStep(13) || r.BindFrame(LastWord(r), 0) != 0) return 0;
  } else {
    // Copied before the letter is stored, so it still tells the first group from the second in the
    // steps below.
    const std::uint8_t g = c.groupLetter;
    if ((w != 0 && w != static_cast<std::uint8_t>(l1)) ||
        (c.expectFlags == 'A' && (l1 == 't' || l1 == 'z' || t == 3)) || !r.Unify(c.agreement))
      return 0;
    if (g == 0)
      c.groupLetter = static_cast<std::uint8_t>(l1);
    else
      c.groupLetter2 = static_cast<std::uint8_t>(l1);
    ++c.verbCount;
    if (!HasFrame(r)) {
      NoFrameValence(c);
    } else {
      std::uint8_t& letter = g == 0 ? c.groupLetter : c.groupLetter2;
      std::uint8_t& wanted = g == 0 ? c.groupLetterWanted : c.groupLetter2Wanted;
      const std::uint8_t saved = wanted;
      // BindFrame runs with both letters set to "r". The real letter and the saved wish are put
      // back before the result is tested, so they are restored on failure too.
      letter = 'r';
      wanted = 'r';
      const int bound = r.BindFrame(LastWord(r), 0);
      letter = static_cast<std::uint8_t>(l1);
      wanted = saved;
      const PrFrame* f = g == 0 ? c.frame2 : c.frame3;
      if (bound != 0 || (f != nullptr && (f->flags & (1u << 19)) != 0)) return 0;
      MergeValence(c, g);
      if (g != 0 && HasSlot(c.frame3, ClauseSlot, 1)) return 0;
      VoiceFromLexeme(r);
      // Remaining valence bit 1 refuses a clause with presence bits 1 and 3, unless bit 16 is set
      // and the first group has a wanted letter.
      if ((c.presenceBits & 2) != 0 && (c.presenceBits & 8) != 0 && (c.extraBits & 2) != 0 &&
          ((c.presenceBits & (1u << 16)) == 0 || c.groupLetterWanted == 0))
        return 0;
    }
  }
  if (!r.Separator()) return 0;
  if (in_state) {
    if (!r.Put("(0PVD:(-GGL:")) return 0;
  } else if (!r.Put("(0PVD:(-GND") || !r.Put(l1) || !r.Put(PhaseInfinitive(c, l1) ? ';' : ':')) {
    return 0;
  }
  if (!r.Content(2) || !r.Put("))")) return 0;
  r.Clear();
  return 1;
}

int Gnl(phrase_rule& r) {
  ClauseCandidate& c = r.c;
  const auto capital = [](std::uint8_t g) { return g == 'N' || g == 'T'; };
  if (Linking(r.T) || r.T == 17 || !r.OpenExpectation() ||
      !(capital(c.groupLetter) || capital(c.groupLetter2)) || c.groupLetter2 == 'p' ||
      (c.markBits & 64) != 0 || (r.T == 3 && c.expectFlags == 'A'))
    return 0;
  std::uint8_t& pending = c.groupLetter2 != 0 ? c.groupLetter2 : c.groupLetter;
  // Completes the group that Gnp left open, turning "N" into "n" or "T" into "t"; a second group
  // takes precedence over the first.
  if (pending >= 'A' && pending <= 'Z') pending = static_cast<std::uint8_t>(pending - 'A' + 'a');
  ++c.verbCount;
  if (c.governorIndex2 != 0) return 0;
  if (!HasFrame(r)) {
    NoFrameValence(c);
  } else {
    const bool second = c.groupLetter2 != 0;
    std::uint8_t& letter = second ? c.groupLetter2 : c.groupLetter;
    std::uint8_t& wanted = second ? c.groupLetter2Wanted : c.groupLetterWanted;
    letter = 'r';
    wanted = 'r';
    if (r.BindFrame(0, 1) != 0) return 0;
    // With a frame both letters end as "n", even where "T" was pending, so the node reads "GNLn";
    // without a frame a pending "T" gives "GNLt".
    letter = 'n';
    wanted = 'n';
    MergeValence(c, c.groupLetter2);
    VoiceFromLexeme(r);
  }
  if (!r.Unify(c.agreement) || !Subjectless(r) || !r.Separator()) return 0;
  const char letter = static_cast<char>(c.groupLetter2 != 0 ? c.groupLetter2 : c.groupLetter);
  if (!r.Put("(0PVD:(-GNL") || !r.Put(letter) || !r.Put(':') || !r.Content(1) || !r.Put("))"))
    return 0;
  r.Clear();
  return 1;
}

int Gnp(phrase_rule& r) {
  ClauseCandidate& c = r.c;
  const char l1 = r.Letter(1);
  if (!r.OpenExpectation() || c.groupLetter2 != 0 || Linking(r.T) || r.T == 17) return 0;
  const std::uint8_t w = Wanted(c);
  if ((Governed(c) && w != static_cast<std::uint8_t>(l1)) ||
      (w != 0 && w != static_cast<std::uint8_t>(l1)) ||
      (c.expectFlags == 'A' && (l1 == 't' || r.T == 3)))
    return 0;
  const auto upper = static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(l1)));
  // The capital keeps the group open until Gnl supplies its verb, and Gnd refuses the clause in
  // the meantime.
  if (c.groupLetter == 0)
    c.groupLetter = upper;
  else
    c.groupLetter2 = upper;
  ++c.verbCount;
  if (!r.Separator() || !r.Put("(*PVD:(-GNP") || !r.Put(l1) || !r.Put(':') || !r.Content(0) ||
      !r.Put("))"))
    return 0;
  r.Clear();
  return 1;
}

int Gnt(phrase_rule& r) {
  ClauseCandidate& c = r.c;
  const char l1 = r.Letter(1);
  if (!r.OpenExpectation() || c.groupLetter2 != 0 || Linking(r.T) || r.T == 17 || r.T == 3)
    return 0;
  if (Governed(c) && Wanted(c) != static_cast<std::uint8_t>(l1)) return 0;
  if (c.gpoKind != 0 && c.governorIndex == 0 && c.igKind == 0) return 0;
  if (c.auxMark2 != 0 && (c.presenceBits & 8) == 0 && (c.gseBits & 1) == 0) c.score -= 100'000'000;
  if (InState(c)) {
    if (l1 != 'n' || c.expectFlags == 'A' || r.StateColumn(13) == 0) return 0;
  } else if (l1 == 'd' || l1 == 'p') {
    return 0;
  }
  if (!r.Separator() || !r.Put("(*PVD:(-GNT") || !r.Put(l1) || !r.Put(':') || !r.Content(0) ||
      !r.Put("))"))
    return 0;
  // Gnd tests r.T for these same numbers: 25 admits only its "n" form and 24 only its "t" form.
  // Unlike the other handlers, this one accepts without calling Clear.
  c.expectKind = l1 == 'n' ? 25 : 24;
  if ((c.presenceBits & 4) != 0) c.score -= 100'000;
  return 1;
}

}  // namespace

int AttachVerbGroupPhrase(PrAnaliza1& an, int record, ClauseCandidate& candidate,
                          const phrase_seams& seams) {
  // The record is checked before a phrase_rule is built on it.
  if (!RecordUsable(an, record, candidate)) return 0;
  phrase_rule r(an, record, candidate, seams);
  switch (r.p.category) {
    case cat_gde:
      return Gde(r);
    case cat_igp:
      return Igp(r);
    case cat_igr:
      return Igr(r);
    case cat_igs:
      return Igs(r);
    case cat_igm:
      return Igm(r);
    case cat_gnd:
      return Gnd(r);
    case cat_gnl:
      return Gnl(r);
    case cat_gnp:
      return Gnp(r);
    case cat_gnt:
      return Gnt(r);
    default:
      return 0;
  }
}

}  // namespace analysis
