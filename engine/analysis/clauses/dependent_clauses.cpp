// Dependent clauses as constituents of a clause: in the predicate slot, as object, as subject
// and as a further predicate part. Each rule hands on at most one extension.
#include "engine/analysis/clauses/constituent_roads.hpp"
#include "engine/analysis/phrases/record_tests.hpp"

namespace analysis {

namespace {

// Gender sets meet (or either is open); number and person equal (or either unset).
bool AgreesInGenderNumberPerson(const char* a, const char* b) {
  // The cast keeps the sets unsigned. Sets 3 and 2 share a bit and agree, 3 and 4 do not, and 0
  // agrees with everything.
  const auto ga = static_cast<std::uint8_t>(a[0]), gb = static_cast<std::uint8_t>(b[0]);
  if (ga != 0 && gb != 0 && (ga & gb) == 0) return false;
  // Letter 2, the case set, is left out on purpose of the comparison, so codes that differ only in
  // case still agree.
  for (const int k : {1, 3})
    if (IsSet(a[k]) && IsSet(b[k]) && a[k] != b[k]) return false;
  return true;
}

bool Blocked(const ClauseCandidate& c) {
  // All four conditions must hold together; a set groupLetter alone lifts the block.
  return (c.presenceBits & 2) != 0 && (c.extraBits & 2) != 0 && (c.extraBits & 256) != 0 &&
         c.groupLetter == 0;
}

bool FreeState(const ClauseCandidate& c) { return c.clauseState == 0 || c.clauseState >= 200; }

bool LinkingOrObject(int t) { return (t >= 4 && t <= 7) || t == 9; }

// Predicate agreement: without an earlier predicate part the clause's third code takes the item's.
bool PredicateAgreement(attachment& a) {
  // The flags come from the candidate, not from ext, so bits that PredicateBookkeeping sets in the
  // extension cannot affect this test. With an earlier predicate part the third code stays as it
  // is and the item is accepted unchecked.
  const std::uint32_t f = a.cand.presenceBits;
  if ((f & 2) != 0 || (f & 8) != 0) return true;
  return PrAnaliza1::UnifyFeatures(a.ext.agreement3.data(), a.Agreement(), 12);
}

// Predicate bookkeeping; false ends the attachment.
bool PredicateBookkeeping(attachment& a) {
  const ClauseCandidate& c = a.cand;
  // Bit 8 marks a first predicate part and bit 32 a second: presenceBits 0 becomes 8, then 40, and
  // the predicate rules here refuse a candidate that has bit 32. With bit 2 in both flag words and
  // no groupLetter, the first part takes both marks at once.
  if ((c.presenceBits & 8) == 0) {
    a.ext.presenceBits |= 8;
    if ((c.presenceBits & 2) != 0 && (c.extraBits & 2) != 0 && c.groupLetter == 0)
      a.ext.presenceBits |= 32;
    return true;
  }
  if ((a.ext.extraBits & 256) != 0) return false;
  a.ext.presenceBits |= 32;
  return true;
}

// The node alone; with the candidate's flag 64 the node's marker becomes '!'.
bool PutMarkedNode(attachment& a) {
  // The offset is taken before the append, because PutNode moves textLength. A node "(-ODVd" then
  // reads "(!ODVd" in the extension; the item's own node is untouched.
  const std::uint32_t at = a.ext.textLength;
  if (!a.PutNode()) return false;
  if ((a.cand.expectFlags & 64) != 0) {
    a.ext.expectFlags = 0;
    if (a.Node().size() > 1) a.ext.text[at + 1] = '!';
  }
  return true;
}

bool GovernorHasSlot(const ClauseCandidate& c, int category1, int category2) {
  const PrFrame* f = c.governorFrame;
  if (f == nullptr) return false;
  // slotCount is clamped to 0..kSlots, so a negative or oversized count cannot index outside
  // slotCategory.
  const int n = std::min<int>(std::max(f->slotCount, 0), PrFrame::kSlots);
  for (int k = 0; k < n; ++k) {
    const int s = f->slotCategory[static_cast<std::size_t>(k)];
    if (s == category1 || s == category2) return true;
  }
  return false;
}

// 100 and 104: the clause in the predicate slot.
void PredicateClause(attachment& a) {
  const ClauseCandidate& c = a.cand;
  constexpr int igr = 30, igs = 31;
  // A state from 1 to 199 needs both a step in column 8 and a governor frame with a slot of
  // category 30 or 31; a free state needs neither.
  const bool state_ok = FreeState(c) || (a.StateColumn(8) != 0 && c.governorIndex != 0 &&
                                         GovernorHasSlot(c, igr, igs));
  if ((c.presenceBits & 32) != 0 || (c.extraBits & 8) != 0 || LinkingOrObject(a.T()) || !state_ok ||
      Blocked(c))
    return;
  a.Begin();
  // Only a state from 1 to 199 takes the step; a free state is carried over unchanged.
  if (c.clauseState != 0 && c.clauseState < 200)
    a.ext.clauseState = static_cast<std::uint8_t>(a.StateColumn(8));
  a.CarryItemMark();
  if (!PredicateAgreement(a)) return;
  ++a.ext.verbCount;
  if (!PredicateBookkeeping(a)) return;
  // An opening clause has nothing to be separated from, so it gets no comma but costs 100,000,000.
  if (a.ext.textLength == 0)
    a.ext.score -= 100'000'000;
  else if (!a.Put(','))
    return;
  std::string_view label = "(-PR4:";
  if ((c.expectFlags & 64) != 0) {
    a.ext.expectFlags = 0;
    label = "(!PR4:";
  }
  if (!a.Put(label) || !a.PutNode() || !a.Put(')')) return;
  a.ext.expectFlags = 0;
  a.ext.expectKind = 0;
  a.ext.presenceBits &= ~256u;
  // The count already includes this clause, so the branch is taken when the candidate came in with
  // a verbCount of at least 1.
  if (a.ext.verbCount >= 2) {
    if ((a.an.sentence_flags & 4) != 0) {
      a.ext.expectKind = 16;
    } else {
      a.ext.expectFlags = 4;
      a.ext.expectKind = 22;
    }
  }
  a.ItemMark4();
  a.HandOn();
}

// 101: the clause as object.
void ObjectClause(attachment& a) {
  // Type 4 accepts one such clause: with "(-ODV" already in the candidate's text, another is
  // refused.
  const int t = a.T();
  if ((t >= 5 && t <= 7) || (t == 4 && a.CandidateText().find("(-ODV") != std::string_view::npos))
    return;
  a.Begin();
  a.CarryItemMark();
  if (t == 9) a.ext.score -= 100'000'000;
  ++a.ext.verbCount;
  ++a.ext.nominalCount;
  if (!a.Comma() || !PutMarkedNode(a)) return;
  a.ext.expectFlags = 0;
  a.ext.expectKind = 9;
  // This must follow the general assignment of type 9, which would otherwise replace the 4.
  if (t == 4) {
    a.ext.expectKind = 4;
    a.ext.score += 2'000'000'000;
  }
  const char* agreement = a.ext.agreement.data();
  const auto gender = static_cast<std::uint8_t>(agreement[0]);
  // Agreement earns the bonus only if it says something: an unmarked code, an open gender set or
  // the full set 7 (1+2+4) gets none.
  if (!AgreementIsUnmarked(agreement) && gender != 0 && gender != 7 &&
      AgreesInGenderNumberPerson(agreement, a.Agreement()))
    a.ext.score += 1'100;
  a.ItemMark4();
  a.HandOn();
}

// 102: "(-GOV:(-ODVv" in the predicate.
void GoverningClause(attachment& a) {
  const ClauseCandidate& c = a.cand;
  if ((c.presenceBits & 32) != 0 || (c.extraBits & 8) != 0 || LinkingOrObject(a.T()) ||
      !FreeState(c) || Blocked(c))
    return;
  a.Begin();
  a.CarryItemMark();
  if (!PredicateAgreement(a)) return;
  a.ext.score += 100'000;
  ++a.ext.verbCount;
  if (!PredicateBookkeeping(a)) return;
  if (!a.Comma() || !PutMarkedNode(a)) return;
  // The test uses the candidate's count, before the increment. With the 100,000 added above, such
  // an opening nets -199,900,000.
  if (a.Node().starts_with("(-GOV") && c.verbCount == 0) a.ext.score -= 200'000'000;
  a.ext.expectFlags = 0;
  a.ext.expectKind = 0;
  a.ext.presenceBits &= ~256u;
  if ((a.Flags0() & 4) != 0)
    a.ext.expectFlags = 4;
  else
    a.ext.expectKind = 9;
  a.HandOn();
}

// The second reading of a code moved into its number and case letters.
void MoveSecondReading(char* code) {
  // Letter 7 holds a case letter while letter 2 holds a bit set, hence CaseBits. Clearing both
  // afterwards leaves one plain reading to unify; a code without a second reading stays unchanged.
  if (!IsSet(code[6]) && !IsSet(code[7])) return;
  code[1] = code[6];
  code[2] = static_cast<char>(CaseBits(code[7]));
  code[6] = '-';
  code[7] = '-';
}

// 103: the clause as subject.
void SubjectClause(attachment& a) {
  const ClauseCandidate& c = a.cand;
  if (c.expectFlags != 0) return;
  const std::uint8_t cases = a.Cases();
  // Bit 256 switches the case the subject must allow from bit 1 to bit 2; an unset case set passes
  // either way.
  if ((c.presenceBits & 256) != 0) {
    if (!CasesOpen(cases, 2) || a.T() == 9) return;
  } else if (!CasesOpen(cases, 1)) {
    return;
  }
  // An extension made here gets coordinationMode 1, so this test also keeps a second subject
  // clause out.
  if ((c.presenceBits & 1024) != 0 || c.coordinationMode != 0 || (a.T() >= 4 && a.T() <= 7) ||
      !FreeState(c))
    return;
  a.Begin();
  a.CarryItemMark();
  if ((c.presenceBits & 1) != 0) a.ext.score -= 10;
  if (a.HeadMark() == '*') a.ext.roleMark = 0;
  ++a.ext.verbCount;
  a.ext.coordinationMode = 1;
  std::array<char, 12> subject{};
  std::copy_n(a.Agreement(), 12, subject.begin());
  // A subject admitted through case bit 2 is rewritten to number 'e' and case set 1 before it is
  // unified with the clause's first code.
  if ((c.presenceBits & 256) != 0) {
    subject[1] = 'e';
    subject[2] = 1;
  }
  if (IsSet(subject[6]) || IsSet(subject[7])) {
    subject[6] = '-';
    subject[7] = '-';
    subject[0] = 4;
  }
  if (!PrAnaliza1::UnifyFeatures(a.ext.agreement.data(), subject.data(), 12) || c.gveMark != 0)
    return;
  // This copy starts again from the item's own code, so the rewriting done on subject does not
  // reach agreement2.
  std::array<char, 12> second{};
  std::copy_n(a.Agreement(), 12, second.begin());
  MoveSecondReading(second.data());
  if (!PrAnaliza1::UnifyFeatures(a.ext.agreement2.data(), second.data(), 12)) return;
  if (!a.Comma() || !a.Wrap("(-OSB:")) return;
  a.ext.expectFlags = 0;
  a.ext.expectKind = 0;
  a.ext.presenceBits &= ~256u;
  if (a.T() == 8) a.ext.score -= 10'000'000;
  a.ItemMark4();
  a.HandOn();
}

// 105: "(-ODVp" as a further predicate part.
void FurtherPredicateClause(attachment& a) {
  const ClauseCandidate& c = a.cand;
  // The clause must already have counted an element, and have either a coordinationMode other than
  // 0 and 3 or a predicateKind.
  if (c.expectFlags != 0 || (c.presenceBits & 32) != 0 || (c.extraBits & 8) != 0 ||
      c.verbCount == 0 ||
      !((c.coordinationMode != 3 && c.coordinationMode != 0) || c.predicateKind != 0) ||
      LinkingOrObject(a.T()) || !FreeState(c) || Blocked(c))
    return;
  a.Begin();
  a.CarryItemMark();
  if (!PredicateAgreement(a)) return;
  ++a.ext.verbCount;
  if (!PredicateBookkeeping(a)) return;
  if (!a.Comma() || !a.Put("(-GOV:") || !a.PutNode() || !a.Put(')')) return;
  a.ext.expectFlags = 0;
  a.ext.presenceBits &= ~256u;
  a.ext.expectKind = 22;
  a.ext.score -= 200'000'000;
  a.ItemMark4();
  a.HandOn();
}

}  // namespace

road AttachDependentClause(attachment& a) {
  // A rule that refuses still ends the road, so the caller cannot tell from the result whether an
  // extension was handed on. Only category 106 can return something else, namely what AttachSlots
  // answers.
  switch (a.Category()) {
    case 100:
    case 104:
      PredicateClause(a);
      break;
    case 101:
      ObjectClause(a);
      break;
    case 102:
      GoverningClause(a);
      break;
    case 103:
      SubjectClause(a);
      break;
    case 105:
      FurtherPredicateClause(a);
      break;
    case 106:
      if (a.cand.expectFlags == 0 && a.cand.ruleMark == 0) return AttachSlots(a, true);
      break;
    default:
      break;
  }
  return road::end;
}

}  // namespace analysis
