// Verbal groups built around a verb (chart categories 200-203) and the single-word categories
// PRV to LOC: they enter the clause without a function node; the clause state, the group's
// letters and agreement decide whether, and the clause type follows from them.
#include <algorithm>

#include "engine/analysis/clauses/constituent_roads.hpp"

namespace analysis {

namespace {

// Whether one of the governor's frame slots has `flag` in its flag word.
bool GovernorSlotHas(const ClauseCandidate& c, std::uint32_t flag) {
  const PrFrame* f = c.governorFrame;
  if (f == nullptr) return false;
  // The count is limited to 0..kSlots before it indexes the array, so a negative count scans
  // nothing and a larger one stops at the last slot.
  const int n = std::clamp(f->slotCount, 0, static_cast<int>(PrFrame::kSlots));
  for (int k = 0; k < n; ++k)
    if ((f->slotFlags[static_cast<std::size_t>(k)] & flag) != 0) return true;
  return false;
}

// The finite verb group. False ends the attachment.
bool FiniteGroup(attachment& a) {
  const ClauseCandidate& c = a.cand;
  ClauseCandidate& e = a.ext;
  const char d = a.Descriptor(0);
  // This comes on top of the 1'200'000 that AttachVerbalGroup has already taken for T 9, so a
  // finite group there loses 1'350'000 in all.
  if (a.T() == 9) e.score -= 150'000;
  // c is the candidate before this group, and the verb just counted went into ext, so a non-zero
  // count here means an earlier verb.
  if (c.verbCount != 0 && d == 'a' && c.igKind == 0 && c.predicateKind == 0 && c.gpoKind == 0 &&
      c.gveMark == 0 && a.an.TokenIs(a.it.start, "sem"))
    e.presenceBits |= 0x200000u;
  if (d == 'a') {
    if ((c.extraBits & 128) != 0) return false;
    e.presenceBits |= 128;
  }
  if (d == 'y') {
    if ((c.markBits & 1) != 0) return false;
    const bool bare = c.predicateMark == 0 && c.igKind == 0 && c.gveMark == 0;
    // Without a governor only a bare candidate passes. With one, bare or not, it takes
    // groupLetterWanted or a frame slot holding 0x200000.
    if (!(bare && c.governorIndex == 0)) {
      if (c.governorIndex == 0) return false;
      const PrFrame* f = c.governorFrame;
      const bool wanted = c.groupLetterWanted != 0;
      if (!wanted && (f == nullptr || f->slotCount <= 0 || !GovernorSlotHas(c, 0x200000u)))
        return false;
    }
    e.presenceBits |= 0x8000000u;
  }
  if (a.HeadMark() == '*') e.roleMark = 'd';
  if (d == 'p') {
    // The 0x40000 tested here is the bit set just below, so an extension that already carries it
    // takes no further 'p' group.
    if ((e.presenceBits & 0x40000u) != 0 || c.predicateMark == 1 || c.gveMark != 0 ||
        c.igKind != 0 || c.gdbMark != 0 || c.gpoKind == 6)
      return false;
    e.presenceBits |= 0x40000u;
  }
  if ((a.FlagWord() & 16) != 0) e.presenceBits |= 0x80000u;
  if (!a.StateStep(7)) return false;
  if (a.Kind() == 10) e.expectKind = 11;
  return PrAnaliza1::UnifyFeatures(e.agreement.data(), a.Agreement(), 12);
}

// The governed-verb group. False ends the attachment.
bool GovernedGroup(attachment& a) {
  const ClauseCandidate& c = a.cand;
  ClauseCandidate& e = a.ext;
  if ((c.pending & 128) != 0 && a.HeadMark() != '*') return false;
  // This is the one case that makes no state step, and it is allowed only while the clause state
  // is still 0.
  if (a.Kind() == 1 && a.NodeHas("(-PRZ")) {
    if (e.clauseState != 0) return false;
    e.conjunctionType = 'x';
  } else if (!a.StateStep(7)) {
    return false;
  }
  if (a.NodeHas("(-PZV:(-CLE") && a.TextHas("(*LOCrv")) {
    // The penalty applies only when the last bracket in the text is the "(*LOCrv" one; any bracket
    // opened after it, as in "(*LOCrv)(*X", avoids the cost.
    const std::size_t last = a.Text().rfind('(');
    if (last != std::string_view::npos && a.Text().substr(last).starts_with("(*LOCrv"))
      e.score -= 129'500'000;
  }
  if (a.HeadMark() == '*') e.roleMark = 'd';
  const int sub = a.it.marker2;
  if (sub != 0) {
    if (c.groupLetter == 0 && c.governorIndex != 0) {
      // Subkinds 4, 5 and 6 need frame flag 0x40, 0x80 and 0x100. Flags 0x140 give first 0x40 and
      // second 0x01, so 4 and 6 pass and 5 fails. A null frame counts as flags 0 and refuses all
      // three; other subkinds pass.
      const std::uint32_t flags = c.governorFrame != nullptr ? c.governorFrame->flags : 0;
      const std::uint32_t first = flags & 0xffu, second = (flags >> 8) & 0xffu;
      if ((sub == 6 && (second & 1) == 0) || (sub == 5 && (first & 128) == 0) ||
          (sub == 4 && (first & 64) == 0))
        return false;
    }
    e.kindHint = static_cast<std::uint8_t>(sub);
  }
  if (a.Descriptor(0) == 'a') {
    if ((c.extraBits & 128) != 0) return false;
    e.presenceBits |= 128;
  }
  return true;
}

int TypeAfter(const attachment& a, int category) {
  const int t = a.T(), kind = a.Kind();
  auto linked = [t](int other) {
    switch (t) {
      case 10:
        return 11;
      case 20:
        return 21;
      case 27:
        return 29;
      case 28:
        return 30;
      default:
        return other;
    }
  };
  switch (category) {
    case 200:
    case 201:
      if (kind == 5) return 12;
      if (t == 20) return 21;
      if (t == 10) return 11;
      return category == 200 ? 1 : 0;
    case 202: {
      // The kind tests come after the link and override it: T 10 with kind 7 gives 9, not 11.
      int type = linked(0);
      if (kind == 5) type = 12;
      if (kind == 6) type = 13;
      if (kind == 7 || kind == 9) type = 9;
      return type;
    }
    case 203:
      if (kind == 5) return 12;
      if (t == 10 || t == 20 || t == 27 || t == 28) return linked(0);
      return a.Descriptor(0) == 'c' || a.Descriptor(0) == 'C' ? 2 : 0;
    default:
      return 0;
  }
}

}  // namespace

// Each path returns road::end, so the result does not tell success from refusal. An accepted group
// shows only in the extension passed on by HandOn; the candidate itself is read through a const
// reference and stays as it was.
road AttachVerbalGroup(attachment& a) {
  const ClauseCandidate& c = a.cand;
  const int k = a.Category();
  // With no expectation pending, types 4 to 7 refuse the group. With one pending, only a finite
  // group with descriptor 'l' at type 14 gets through.
  if (c.expectFlags == 0 ? (a.T() >= 4 && a.T() <= 7)
                         : !(a.T() == 14 && k == 203 && a.Descriptor(0) == 'l'))
    return road::end;
  if (c.clauseState != 0 && c.clauseState < 200 && a.StateColumn(7) == 0) return road::end;
  a.Begin();
  a.CarryItemMark();
  ++a.ext.verbCount;
  ++a.ext.nominalCount;
  if (a.T() == 12) a.ext.score -= 50'000'000;
  if (a.T() == 9) a.ext.score -= 1'200'000;
  bool go = true;
  if (k == 203) {
    go = FiniteGroup(a);
  } else if (k == 202) {
    go = GovernedGroup(a);
  } else {
    if (k == 200) a.Terminate();
    go = a.StateStep(7);
  }
  if (!go) return road::end;
  if ((c.extraBits & 4096) != 0 && a.NodeHas("PDOy")) return road::end;
  // The three writers run in this order and stop at the first failure, which leaves before HandOn,
  // so a partly written extension is not passed on.
  if (!a.Comma() || !a.PutNode() || !a.PutClosers()) return road::end;
  a.ext.expectFlags = 0;
  a.ext.expectKind = static_cast<std::uint8_t>(TypeAfter(a, k));
  a.ItemMark4();
  a.HandOn();
  return road::end;
}

}  // namespace analysis
