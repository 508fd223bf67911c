// The finite verb group rules: the phrases that make or extend a clause's finite predicate
// and write its "PVD" nodes.
#include <cstring>
#include <optional>

#include "engine/analysis/clauses/clause_state_table.hpp"
#include "engine/analysis/clauses/phrase_attachment.hpp"

namespace clauses {
namespace {

using analysis::phrase_category;
using analysis::PhraseRecord;

// Codes the rules give by a descriptor letter.
struct letter_code {
  char letter;
  std::uint8_t code;
};
// A letter missing from this table or the next one gives predicate kind 1, the fallback the
// callers pass to value_or.
constexpr letter_code gos_predicate_kinds[] = {{'g', 4}, {'k', 6}, {'o', 7},
                                               {'p', 3}, {'r', 2}, {'a', 8}};
constexpr letter_code gpo_predicate_kinds[] = {{'g', 4}, {'h', 8},  {'i', 5},  {'k', 6},
                                               {'o', 7}, {'p', 3},  {'r', 2},  {'c', 13},
                                               {'t', 9}, {'v', 10}, {'a', 11}, {'b', 12}};
// Here, as in gdb_marks, an unknown letter rejects the phrase. The value 64 for 'p' is tested
// again by Gos, which treats a following verb group differently after it.
constexpr letter_code gpo_kinds[] = {{'b', 1}, {'c', 4},  {'d', 2}, {'e', 10}, {'g', 6}, {'h', 3},
                                     {'i', 8}, {'j', 12}, {'l', 7}, {'p', 64}, {'w', 5}, {'z', 9}};
constexpr letter_code gdb_marks[] = {{'d', 4}, {'e', 8}, {'g', 6}, {'h', 9}, {'i', 3},
                                     {'l', 1}, {'n', 5}, {'t', 2}, {'w', 7}};

// Returns no value rather than a default, so each caller decides whether an unknown letter means a
// fallback or a rejection. The letter 0, an absent position, matches nothing.
template <std::size_t N>
std::optional<std::uint8_t> CodeOf(char letter, const letter_code (&table)[N]) {
  for (const letter_code& e : table)
    if (e.letter == letter && letter != 0) return e.code;
  return std::nullopt;
}

bool ExpectBlocksVerb(int t) { return (t >= 4 && t <= 7) || t == 17; }

// Writes separator, head, content and tail in that order and stops at the first step that fails.
// The default tail closes the two nodes a head such as "(0PVD:(-GGL:" opens; a false result makes
// the calling rule reject the phrase.
bool Closed(attachment& x, std::string_view head, int mode, std::string_view tail = "))") {
  return AppendSeparator(x.a, x.c) && Append(x.a, x.c, head) && WriteContent(x, mode) &&
         Append(x.a, x.c, tail);
}

// The entry of word w's head reading when its MSD marks a predicate ('p' at position 10).
void NotePredicateEntry(attachment& x, int w) {
  const PrReading* r = HeadReading(x.a, x.record, w);
  const char* msd = MsdOf(x.a, r);
  if (std::strlen(msd) > 10 && msd[10] == 'p')
    x.c.predicateEntry = static_cast<std::uint32_t>(r->entry);
}

// The lead-verb mark of a clause's first verb group; `gpo` is the auxiliary variant.
void LeadVerbMark(ClauseCandidate& c, bool gpo) {
  // Reads verbCount as the number of groups attached so far, so the rules call this before they
  // increase it. A single earlier group still counts as none when roleMark is set.
  if (c.verbCount == 0 || (c.verbCount == 1 && c.roleMark != 0)) {
    if (c.conjunctionType == 0 && (gpo ? c.coordinationMode == 0 : c.coordinationMode != 2) &&
        (c.presenceBits & 0xf) == 0) {
      c.leadVerbMark = 1;
    }
  } else if (c.leadVerbMark == 1 && (gpo || c.groupLetterWanted != 'r')) {
    // A later group withdraws the mark, except that a GOS phrase keeps it while the wanted group
    // letter is 'r'. A mark of 3, set by Gse, is left alone.
    c.leadVerbMark = 0;
  }
}

// Checks the clause first, then records kind and voice, binds the frame, unifies agreement and
// writes the node last. Fields change before the later checks, so a result of 0 can leave the
// candidate partly altered.
int Gos(attachment& x) {
  ClauseCandidate& c = x.c;
  const int t = x.expect;
  // An igKind of 0 or from 64 to 127 passes; the other values block the group.
  if (!ExpectationOpen(c) || c.predicateMark != 0 || c.predicateKind != 0 ||
      (c.igKind >= 1 && c.igKind <= 63) || c.igKind >= 128 || Has(c.markBits, 6) ||
      Has(c.markBits, 7) || ExpectBlocksVerb(t) || Has(c.presenceBits, 12) ||
      (c.expectFlags == 'A' && (Has(c.presenceBits, 16) || t == 3))) {
    return 0;
  }
  const char l1 = Letter(x.record, 1);
  if (l1 == 'd') {
    // Presence bit 16 can be claimed once per clause: Gne, Gve and Gpo set and test the same bit,
    // so a second claim is refused here.
    if (Has(c.presenceBits, 16)) return 0;
    Set(c.presenceBits, 16);
  }
  if (c.verbCount != 0 && x.record.hasFrame != 0 &&
      x.record.frame.lemmaCode == static_cast<std::uint32_t>(x.a.builtin_lemmas[3]) &&
      (c.conjunctionType == 'k' || (c.conjunctionType == 'd' && c.nominalCount != 0 &&
                                    TextHas(c, "(-VEZodi") && !TextHas(c, "(-ODVd")))) {
    c.score -= 80'000'000;
  }
  NotePredicateEntry(x, 0);
  c.predicateMark = 1;
  c.predicateKind = CodeOf(Letter(x.record, 2), gos_predicate_kinds).value_or(1);
  switch (Letter(x.record, 3)) {
    case 'd':
    case 'n':
      // A gpoKind of 64 comes from an earlier GPO phrase with letter 'p'. It admits voice letter
      // 'p' alone among the three, and that case uses it up by resetting it to 0.
      if (c.gpoKind == 64) return 0;
      c.verbVoice = Letter(x.record, 3) == 'd' ? 1 : 2;
      break;
    case 'p':
      if (c.gpoKind == 64) {
        c.verbVoice = 2;
        c.gpoKind = 0;
      } else {
        c.verbVoice = 1;
      }
      break;
    default:
      break;
  }
  // The top bit is added to the kind, so 1 becomes 129 and 2 becomes 130; the remapping below has
  // to treat both forms.
  if (Letter(x.record, 4) == 'd') c.predicateKind |= 0x80;
  if (Letter(x.record, 5) == 'o') {
    // The remapped kinds keep the top bit: 1 becomes 20, and 129 becomes 148, which is 20 plus
    // 128. The 'a' branch does the same with 25 and 26.
    if (c.predicateKind == 1) c.predicateKind = 20;
    if (c.predicateKind == 129) c.predicateKind = 148;
    c.score -= 10'000'000;
  } else if (Letter(x.record, 5) == 'a') {
    switch (c.predicateKind) {
      case 1:
        c.predicateKind = 25;
        break;
      case 2:
        c.predicateKind = 26;
        break;
      case 129:
        c.predicateKind = 153;
        break;
      case 130:
        c.predicateKind = 154;
        break;
      default:
        break;
    }
  }
  LeadVerbMark(c, false);
  ++c.verbCount;
  // Any nonzero result rejects the phrase. The letter comparisons must come after the call,
  // because BindFrame fills in the wanted letters from the frame's slots.
  if (x.a.BindFrame(ReadingIndex(x.record, 0), &c, x.index, 0) != 0 ||
      (c.groupLetter != 0 && c.groupLetter != c.groupLetterWanted) ||
      (c.groupLetter2 != 0 && c.groupLetter2 != c.groupLetter2Wanted)) {
    return 0;
  }
  // governorIndex is the record number plus one, so 0 means that nothing is bound. The kind's top
  // bit selects which frame flag forbids this form: 13 with it, 12 without.
  if (c.governorIndex != 0 && c.governorFrame != nullptr &&
      Has(c.governorFrame->flags, Has(c.predicateKind, 7) ? 13 : 12)) {
    return 0;
  }
  if (Has(c.presenceBits, 10) && Has(c.presenceBits, 13)) c.agreement[0] = 0;
  if (!UnifyAgreement(x) || (Has(c.presenceBits, 19) && !Has(c.presenceBits, 16))) return 0;
  // Bit 10 may have been set just now by BindFrame for a frame without a subject slot, so this
  // test cannot move ahead of the binding.
  if (Has(c.presenceBits, 10) && !SubjectlessAgrees(c, true)) return 0;
  if (!Closed(x, "(0PVD:(-GGL:", 1)) return 0;
  return Accept(c);
}

int Gne(attachment& x) {
  ClauseCandidate& c = x.c;
  const int t = x.expect;
  if (!ExpectationOpen(c) || Has(c.presenceBits, 16) || t == 6 || t == 7 || t == 17 ||
      (c.expectFlags == 'A' && t == 3)) {
    return 0;
  }
  if (t == 4) c.score -= 10'000'000;
  Set(c.presenceBits, 16);
  ++c.verbCount;
  // One penalty at most applies, the first that fits. verbCount already includes this phrase, so 2
  // means exactly one earlier group.
  if (c.predicateKind != 0) {
    if (c.groupLetter != 0)
      c.score -= 50'000'000;
    else if (c.predicateKind == 1 && c.verbCount == 2)
      c.score -= 300'000'000;
    else if (Has(c.presenceBits, 3))
      c.score -= 5'000'000'000;
  }
  if (!Closed(x, "(*PVD:(-GNE:", 0)) return 0;
  // For 25, 26 and 32 the expectation stays as it is; 4 and 5 both become 5, 31 becomes 24, and
  // the rest are cleared.
  if (t == 25 || t == 26 || t == 32) {
  } else if (t == 4 || t == 5) {
    c.expectFlags = 0;
    c.expectKind = 5;
  } else if (t == 31) {
    c.expectKind = 24;
  } else {
    ClearExpectation(c);
  }
  if (c.gveMark == 1) c.score -= 100'000'000;
  return 1;
}

int Gve(attachment& x) {
  ClauseCandidate& c = x.c;
  const int t = x.expect;
  const char l1 = Letter(x.record, 1), l2 = Letter(x.record, 2), l3 = Letter(x.record, 3),
             l5 = Letter(x.record, 5);
  // Kind 1 with gpoKind 2 is what Gpo leaves for letter 'd' with an unlisted predicate letter. It
  // is the one nonzero predicate kind this rule accepts, and it is read before the kind is
  // overwritten.
  const bool after_auxiliary = c.predicateKind == 1 && c.gpoKind == 2;
  if (!ExpectationOpen(c) || c.gveMark != 0 || (c.predicateKind != 0 && !after_auxiliary) ||
      !(c.coordinationMode == 0 || c.coordinationMode == 4 || c.coordinationMode == 5) ||
      c.igKind != 0 || Has(c.markBits, 6) || Has(c.markBits, 7) ||
      (t == 3 && c.expectFlags == 'A')) {
    return 0;
  }
  if (t == 4) c.score -= 10'000'000;
  if (c.conjunctionType != 0) c.score -= 100'000;
  if (Letter(x.record, 4) == 'd') {
    if (Has(c.presenceBits, 16)) return 0;
    Set(c.presenceBits, 16);
  }
  if (after_auxiliary) {
    if ((c.coordinationMode == 4 || c.coordinationMode == 5) && c.leadVerbMark != 0) return 0;
    c.leadVerbMark = 0;
  }
  if (c.coordinationMode != 0) {
    // In a coordinated clause the phrase's position 3 must equal the agreement's unless either is
    // '-' or the agreement's is 0. Agreement 't', or 'p' together with 'e' at position 1,
    // additionally requires letter 'n' in the phrase.
    const char p = c.agreement[3], n = c.agreement[1], pp = x.record.features[3];
    if (((p == 't' || (p == 'p' && n == 'e')) && l2 != 'n') ||
        (pp != '-' && p != 0 && p != '-' && pp != p)) {
      return 0;
    }
  }
  // With 'b' as third letter the second word supplies the predicate entry and the reading to bind,
  // otherwise the first word does.
  const int w = l3 == 'b' ? 1 : 0;
  NotePredicateEntry(x, w);
  const int vc = c.verbCount;
  if (vc != 0) c.score -= 400'000;
  if (Has(c.presenceBits, 13)) c.score -= 90'000;
  c.gveMark = l1 == 'b' ? 2 : l1 == 'c' ? 4 : 1;
  if (l2 == 'n') {
    // Adds bit 4, so mark 1 becomes 17. Bit 0 survives and the frame is still bound, but the later
    // tests for a mark of exactly 1 no longer apply.
    Set(c.gveMark, 4);
    if (Has(c.presenceBits, 12)) return 0;
  } else if (vc == 1 && !Has(c.presenceBits, 16) && Has(c.gseBits, 0)) {
    c.score -= 300'000'000;
  }
  c.predicateKind = l5 == 'r' ? 129 : 1;
  c.verbCount = static_cast<std::uint8_t>(vc + 1);
  // Marks 2 and 4, from letters 'b' and 'c', have bit 0 clear, so those phrases bind no frame.
  if (Has(c.gveMark, 0) && x.a.BindFrame(ReadingIndex(x.record, w), &c, x.index, 0) != 0) return 0;
  // Unlike in Gos, failed agreement costs score here but does not reject the phrase.
  if (!UnifyAgreement(x)) c.score -= t == 4 ? 300'000'000 : 10'000'000;
  if (c.gveMark == 1 && c.governorIndex != 0 && c.governorFrame != nullptr &&
      Has(c.governorFrame->flags, 12) && l5 != 'r') {
    return 0;
  }
  if (Has(c.presenceBits, 10) && !SubjectlessAgrees(c, false)) return 0;
  const bool auxiliary = l1 == 'b' || l1 == 'c';
  if (!Closed(x, auxiliary ? "(*PVD:(-GPO:" : "(0PVD:(-GGL:",
              auxiliary ? 0 : (w == 0 && l2 != 'n' ? 1 : 2))) {
    return 0;
  }
  return Accept(c);
}

// Attaches an auxiliary group once per clause and before any predicate kind is set. The score
// penalties in the first half are independent and add up, apart from the one pair joined by else.
int Gpo(attachment& x) {
  ClauseCandidate& c = x.c;
  const int t = x.expect;
  const char l1 = Letter(x.record, 1), l2 = Letter(x.record, 2), l3 = Letter(x.record, 3);
  if (!ExpectationOpen(c) || c.gpoKind != 0 || c.predicateKind != 0 ||
      (Has(c.presenceBits, 18) && l3 != 'g') || Has(c.markBits, 6) || ExpectBlocksVerb(t) ||
      Has(c.presenceBits, 12) || (c.expectFlags == 'A' && t == 3)) {
    return 0;
  }
  ContextConjunctionPenalty(c);
  const int vc = c.verbCount;
  if (vc > 2 && c.nominalCount != 0 && c.igKind == 2 &&
      (c.coordinationMode == 1 || c.coordinationMode == 5))
    c.score -= 200'000'000;
  if (vc == 3 && c.coordinationMode == 1 && TextHas(c, ",(*LOCy") && Has(c.presenceBits, 3) &&
      Has(c.presenceBits, 20) && l1 != 'd')
    c.score -= 11'000'000;
  if (vc > 1 && c.nominalCount != 0 && l1 != 'd') {
    if (Has(c.presenceBits, 20))
      c.score -= 5'100'000;
    else if (c.coordinationMode == 1 || c.coordinationMode == 5)
      c.score -= 5'000'000;
  }
  if (c.conjunctionType != 0 && Has(c.presenceBits, 2) && Has(c.markBits, 0)) c.score -= 90'000'000;
  if (c.roleMark != 0 && vc > 1 && c.nominalCount != 0 &&
      (TextHas(c, "(*VPRv") || TextHas(c, "(*VPRa")))
    c.score -= 100'000'000;
  if (c.groupLetter != 0 && c.groupLetter != 'r' && c.igKind == 0) {
    const char wanted = static_cast<char>(c.groupLetter);
    const int end = x.record.start + x.record.tokenCount;
    // A bound group letter other than 'r' still needs a verb to govern it, so a later PRV, PRS or
    // GDE phrase in the segment must have a frame slot for that letter; otherwise the phrase is
    // refused.
    if (!SearchRecords(x.a, end, x.a.segment_desc.end, [&](const PhraseRecord& r) {
          if (r.readings[0] < 0 || r.hasFrame == 0 ||
              !(Is(r, phrase_category::PRV) || Is(r, phrase_category::PRS) ||
                Is(r, phrase_category::GDE)))
            return false;
          for (int s = 0; s < std::min<int>(r.frame.slotCount, PrFrame::kSlots); ++s)
            if (GroupLetterOfSlot(r.frame.slotCategory[static_cast<std::size_t>(s)]) == wanted)
              return true;
          return false;
        })) {
      return 0;
    }
    if (c.groupLetter2 != 0 && c.groupLetter2 != 'r') return 0;
  }
  bool marked = false;
  if (l1 == 'd') {
    if (Has(c.presenceBits, 16)) return 0;
    Set(c.presenceBits, 16);
  } else if (Has(c.presenceBits, 16) && l3 == 'b' && l2 == 's') {
    // The bit is already taken, but this combination is kept at a very high cost and written with
    // "!" in its head instead of ":".
    c.score -= 1'000'000'000;
    marked = true;
  }
  if (Has(c.presenceBits, 19) && !Has(c.presenceBits, 16)) return 0;
  if (l3 == 'p' && c.igKind != 0) return 0;
  const auto gpo = CodeOf(l3, gpo_kinds);
  if (!gpo) return 0;
  c.gpoKind = *gpo;
  // The letter '-' leaves the predicate kind at 0, which lets a later GOS phrase supply it, since
  // Gos demands 0.
  if (l2 != '-') c.predicateKind = CodeOf(l2, gpo_predicate_kinds).value_or(1);
  LeadVerbMark(c, true);
  ++c.verbCount;
  if (!UnifyAgreement(x)) return 0;
  if (Has(c.presenceBits, 10) && !SubjectlessAgrees(c, false)) return 0;
  std::string_view head = marked ? "(*PVD:(-GPO!" : "(*PVD:(-GPO:";
  // This head replaces the "!" form if both apply. The usual cost is ten million, raised to ten
  // thousand million when the next word is the one compared here.
  if (Letter(x.record, 8) == 'n') {
    head = "(*PVD:(-GPO;";
    const int next = x.record.start + x.record.tokenCount;
    c.score -=
        next < x.a.sentence_length && x.a.TokenIs(next, "t&euml;") ? 10'000'000'000 : 10'000'000;
  }
  if (!Closed(x, head, 0)) return 0;
  return Accept(c);
}

int Gdb(attachment& x) {
  ClauseCandidate& c = x.c;
  if (c.expectFlags != 0 || c.gveMark != 0 || c.predicateMark != 0 || c.gdbMark != 0 ||
      Has(c.markBits, 6) || ExpectBlocksVerb(x.expect)) {
    return 0;
  }
  const auto mark = CodeOf(Letter(x.record, 1), gdb_marks);
  if (!mark) return 0;
  // The table holds no 0, so the stored mark itself blocks a second GDB phrase.
  c.gdbMark = *mark;
  ++c.verbCount;
  if (!UnifyAgreement(x) || !Closed(x, "(*PVD:(*GPO:", 1)) return 0;
  return Accept(c);
}

// Accepts a repeat of the predicate: the head reading must have the same entry that
// NotePredicateEntry stored. Clearing that entry at the end means one stored predicate can be
// repeated once.
int Gdx(attachment& x) {
  ClauseCandidate& c = x.c;
  const PrReading* r = HeadReading(x.a, x.record, 0);
  if (c.expectFlags != 0 || c.predicateKind == 0 || ExpectBlocksVerb(x.expect) ||
      c.predicateEntry == 0 || r == nullptr ||
      c.predicateEntry != static_cast<std::uint32_t>(r->entry)) {
    return 0;
  }
  ++c.verbCount;
  if (!Closed(x, "(*PVD:(*GPT:", 1)) return 0;
  ClearExpectation(c);
  c.predicateEntry = 0;
  return 1;
}

// Extra bit 6 is set when the bound frame has no slot of category 10 or 12, so the group has no
// place there. Mark bit 6 blocks a second GPT phrase and also later GOS, GVE, GPO and GDB phrases.
int Gpt(attachment& x) {
  ClauseCandidate& c = x.c;
  if (c.expectFlags != 0 || c.predicateKind == 0 || ExpectBlocksVerb(x.expect) ||
      Has(c.markBits, 6) || Has(c.extraBits, 6)) {
    return 0;
  }
  ++c.verbCount;
  Set(c.markBits, 6);
  if (!Closed(x, "(*PVD:(-GPT:", 1)) return 0;
  return Accept(c);
}

int Gse(attachment& x) {
  ClauseCandidate& c = x.c;
  if (!ExpectationOpen(c) || ExpectBlocksVerb(x.expect)) return 0;
  // The same step, 11, is taken by StateStep at the end; testing it here rejects before the
  // candidate changes. State 0 and the special states skip this early test.
  if (c.clauseState != 0 && c.clauseState < analysis::clause_state_special &&
      !analysis::ClauseStateAllows(c.clauseState, 11)) {
    return 0;
  }
  ContextConjunctionPenalty(c);
  const char l1 = Letter(x.record, 1);
  // The first occurrence sets the first bit, the second one sets the other, and a third is
  // refused. For letter 'e' that means bit 0, then bit 2, then rejection.
  const auto twice = [&](int first, int second) {
    if (Has(c.gseBits, first)) {
      if (Has(c.gseBits, second)) return false;
      Set(c.gseBits, second);
    }
    Set(c.gseBits, first);
    return true;
  };
  if (l1 == 'z') {
    if (Has(c.gseBits, 7)) return 0;
    Set(c.gseBits, 7);
  } else if (l1 == 'i') {
    if (!twice(1, 3)) return 0;
  } else if (l1 == 'e') {
    if (!twice(0, 2)) return 0;
  } else {
    return 0;
  }
  // The value 3 keeps this mark apart from the 1 of a lead verb, so LeadVerbMark does not clear
  // it.
  if (c.verbCount == 0 && c.conjunctionType == 0 && c.coordinationMode != 2) c.leadVerbMark = 3;
  ++c.verbCount;
  if (!UnifyAgreement(x)) return 0;
  // The head contains the phrase's own letter, giving "(*PVD:(-GSEe:" for 'e'. The final zero is
  // required because the array is converted to a string view by its terminator.
  const char head[] = {'(', '*', 'P', 'V', 'D', ':', '(', '-', 'G', 'S', 'E', l1, ':', '\0'};
  if (!Closed(x, head, 0) || !StateStep(c, 11)) return 0;
  return Accept(c);
}

int Gpr(attachment& x) {
  ClauseCandidate& c = x.c;
  if (!ExpectationOpen(c) || c.groupLetter != 0 || c.groupLetterWanted != 0 ||
      ExpectBlocksVerb(x.expect) || !UnifyAgreement(x)) {
    return 0;
  }
  if (c.verbCount == 0 && c.conjunctionType == 0 && c.coordinationMode != 2) c.leadVerbMark = 1;
  // With 'r' in groupLetter, BindFrame puts the next verb into the second frame area.
  c.groupLetter = c.groupLetterWanted = 'r';
  ++c.verbCount;
  c.governorIndex2 = static_cast<std::int16_t>(c.governorIndex);
  // Exchanging the pointers keeps the previous governor's frame as the second one, so copying this
  // phrase's frame into the first area does not overwrite it.
  std::swap(c.governorFrame, c.frame2);
  if (x.record.hasFrame == 0 || c.governorFrame == nullptr) return 0;
  *c.governorFrame = x.record.frame;
  c.governorIndex = static_cast<std::uint16_t>(x.index + 1);
  if (!Closed(x, "(0PVD:(-GPR:", 1)) return 0;
  return Accept(c);
}

// Stands in for a verb group, so it requires a clause without any verb and sets the count to 1
// directly.
int Nos(attachment& x) {
  ClauseCandidate& c = x.c;
  if (c.expectFlags != 0 || c.verbCount != 0 || ExpectBlocksVerb(x.expect)) return 0;
  c.verbCount = 1;
  if (!Closed(x, "(*GGL:(-ZBR:", 0)) return 0;
  ClearExpectation(c);
  c.score -= 2'000'000;
  return 1;
}

// The cases must agree with finite_categories below: a category listed there without a case here
// would be rejected by the default.
int AttachFiniteVerbGroup(attachment& x) {
  switch (static_cast<phrase_category>(x.record.category)) {
    case phrase_category::GOS:
      return Gos(x);
    case phrase_category::GNE:
      return Gne(x);
    case phrase_category::GVE:
      return Gve(x);
    case phrase_category::GPO:
      return Gpo(x);
    case phrase_category::GDB:
      return Gdb(x);
    case phrase_category::GDX:
      return Gdx(x);
    case phrase_category::GPT:
      return Gpt(x);
    case phrase_category::GSE:
      return Gse(x);
    case phrase_category::GPR:
      return Gpr(x);
    case phrase_category::NOS:
      return Nos(x);
    default:
      return 0;
  }
}

constexpr phrase_category finite_categories[] = {
    phrase_category::GOS, phrase_category::GNE, phrase_category::GVE, phrase_category::GPO,
    phrase_category::GDB, phrase_category::GDX, phrase_category::GPT, phrase_category::GSE,
    phrase_category::GPR, phrase_category::NOS};

}  // namespace

rule_family FiniteVerbGroups() { return {finite_categories, AttachFiniteVerbGroup}; }

}  // namespace clauses
