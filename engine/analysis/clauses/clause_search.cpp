// The gates of the clause search: text appending, admission of a candidate at a position,
// whether it may be filed, and which records it may try.
#include "engine/analysis/clauses/clause_search.hpp"

#include "engine/analysis/clauses/combination_seams.hpp"

#include "engine/analysis/clauses/clause_state_table.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"

namespace clauses {
namespace {

using analysis::phrase_category;
using analysis::PhraseRecord;

// One character short of the buffer, so the terminator that Terminate writes still fits when the
// text is full.
constexpr std::uint32_t text_limit = analysis::clause_text_size - 1;  // characters kept

// A negative first reading marks a record without a head; the forward searches below skip such
// records, so they cannot keep a clause alive.
bool HasHead(const PhraseRecord& r) { return r.readings[0] >= 0; }

bool OneOf(const PhraseRecord& r, std::initializer_list<phrase_category> cs) {
  for (const phrase_category c : cs)
    if (Is(r, c)) return true;
  return false;
}

// R1: a clause with three pieces and no predicate yet needs a verb group still to come.
bool VerbStillPossible(PrAnaliza1& a, const ClauseCandidate& c, int position) {
  // The search ahead runs only when none of these exemptions holds. At the part's last position
  // nothing more can come, so the clause passes here and is left to the other gates.
  if (c.verbCount < 3 || c.predicateKind != 0 || (c.groupLetter != 0 && c.coordinationMode == 0) ||
      c.igKind != 0 || c.gveMark != 0 || Has(c.markBits, 7) || position == a.segment_desc.end ||
      (c.verbCount == 3 && c.coordinationMode != 0 && c.nominalCount == 2)) {
    return true;
  }
  const bool found = SearchRecords(a, position, a.segment_desc.end, [&](const PhraseRecord& r) {
    return HasHead(r) && (OneOf(r, {phrase_category::GOS, phrase_category::GVE,
                                    phrase_category::GPO, phrase_category::GDE}) ||
                          (Is(r, phrase_category::GND) && c.coordinationMode == 0) ||
                          (Is(r, phrase_category::PRV) && r.features[10] == 'p'));
  });
  if (!found) return false;
  // A verb ahead is not enough for a crowded clause: with a count other than 3, more than two
  // nominal pieces and presence bit 0, 1 or 5 set, it is still refused unless a role mark,
  // gpoKind, a gse bit or presence bit 16 speaks for it.
  return !(c.verbCount != 3 && c.roleMark == 0 && c.gpoKind == 0 && c.gseBits == 0 &&
           !Has(c.presenceBits, 16) &&
           (Has(c.presenceBits, 0) || Has(c.presenceBits, 1) || Has(c.presenceBits, 5)) &&
           c.nominalCount > 2);
}

// R2: an auxiliary waits for its participle or infinitive before the next ";" or counting ",".
bool AuxiliaryCompletable(PrAnaliza1& a, const ClauseCandidate& c, int position) {
  // Bit 0x40 is masked out, so a gpoKind of 0x40 alone waits for nothing, while 0x41 leaves 1 and
  // does.
  if (c.verbCount < 3 || (c.gpoKind & ~0x40) == 0 || c.igKind != 0 || c.gveMark != 0 ||
      Has(c.markBits, 7) || position == a.segment_desc.end) {
    return true;
  }
  int limit = a.segment_desc.end;
  for (int p = position; p < a.segment_desc.end; ++p) {
    if (a.TokenIs(p, "!;")) {
      limit = p;
      break;
    }
    if (!a.TokenIs(p, "!,")) continue;
    // These commas do not count as a stop: the scan goes on to the next one. A semicolon stops it
    // in every case, because it is tested first.
    if ((c.verbCount == 3 && TextHas(c, "GPR")) || c.expectKind == 11) continue;
    limit = p;
    break;
  }
  return SearchRecords(a, position, limit, [](const PhraseRecord& r) {
    return HasHead(r) && ((Is(r, phrase_category::PRV) && Letter(r, 3) == 'p') ||
                          (Is(r, phrase_category::PRS) && Letter(r, 3) == 'q') ||
                          Is(r, phrase_category::GDE) || Is(r, phrase_category::GDB));
  });
}

// R3: a reflexive passive clause bound to a frame takes a third person singular neuter.
bool ReflexiveAgrees(const PrAnaliza1& a, const ClauseCandidate& c, int position) {
  // Each condition narrows the check to a clause bound to exactly one frame; the null test must
  // stay ahead of the read of the frame's flags.
  if (!(c.verbCount > 2 && Has(c.gseBits, 0) && c.governorIndex != 0 && c.governorIndex2 == 0 &&
        c.governorFrame != nullptr && !Has(c.governorFrame->flags, 3) && c.predicateMark != 0 &&
        c.predicateKind != 0 && Has(c.presenceBits, 3) && position != a.segment_desc.end)) {
    return true;
  }
  // An empty letter agrees with anything, and so does '-' for number and person. The first value
  // is a bit set rather than a letter: 4 has bit 2 and passes, 1 lacks it and is refused.
  const char g = c.agreement[0], n = c.agreement[1], p = c.agreement[3];
  return !((g != 0 && !Has(g, 2)) || (n != 0 && n != 'e' && n != '-') ||
           (p != 0 && p != 't' && p != '-'));
}

// R4: a construction that demands an object needs a fitting JED phrase still to come.
bool ObjectStillPossible(PrAnaliza1& a, const ClauseCandidate& c, int position) {
  if (c.verbCount < 4 || !Has(c.stateBits, 2) || Has(c.presenceBits, 2)) return true;
  return SearchRecords(a, position, a.segment_desc.end, [](const PhraseRecord& r) {
    // An empty set in features[2] is taken as fitting, so a phrase with no known value there does
    // not end the clause.
    return HasHead(r) && Is(r, phrase_category::JED) &&
           (r.features[2] == 0 || Has(r.features[2], 2));
  });
}

// R6: a clause whose only pieces so far are nominal may go on only while a verb whose frame
// wants an object can still come.
bool FrameSlotAhead(const PrAnaliza1& a, const ClauseCandidate& c, int position) {
  if (c.clauseState != 0 || !Has(c.presenceBits, 0) || c.predicateMark != 0 || c.gveMark != 0 ||
      c.igKind != 0 || (c.groupLetterWanted != 0 && c.groupLetter == 0) ||
      (c.groupLetter2Wanted != 0 && c.groupLetter2 == 0)) {
    return true;
  }
  // The facts hold positions, and a slot counts while it is not behind the candidate. With
  // verbObjectSlot at 2 and the other slots at 0, position 1 goes on and position 3 is refused.
  const analysis::clause_start_context& f = a.clause_start_facts;
  if (c.gpoKind == 0)
    return position <= f.gdeObjectSlot || position <= f.verbObjectSlot ||
           position <= f.gndObjectSlot;
  // Once gpoKind is set, verbObjectSlot no longer helps and gdeGroupSlot is asked instead.
  return position <= f.gdeObjectSlot || position <= f.gdeGroupSlot || position <= f.gndObjectSlot;
}

// R7: with a predicate in, a position where every phrase is a GDE group ends the clause only at
// a boundary or the part's end.
bool PastGdeOnlyPosition(const PrAnaliza1& a, const ClauseCandidate& c, int position) {
  // The range tests come before ClauseBoundary and the segment_of lookup, so a position outside
  // the table passes without being used as an index.
  if (c.clauseState != 0 || (c.predicateMark == 0 && c.gveMark == 0) ||
      position == a.segment_desc.end || position < 0 ||
      position >= analysis::segment_descriptor::positions || ClauseBoundary(a, position)) {
    return true;
  }
  const int k = a.segment_desc.segment_of[static_cast<std::size_t>(position)];
  // A segment number outside the filled part of the list cannot stop the clause; these tests must
  // precede the read of gde_mark.
  return k >= a.segment_count || static_cast<std::size_t>(k) >= a.segments.size() ||
         a.segments[static_cast<std::size_t>(k)].gde_mark == 0;
}

}  // namespace

// Position 0 is no boundary, even if its segment_starts entry is set.
bool ClauseBoundary(const PrAnaliza1& a, int position) {
  return position > 0 && position < analysis::segment_descriptor::positions &&
         a.segment_desc.segment_starts[static_cast<std::size_t>(position)] != 0;
}

// Copies character by character and sets the analysis-wide overflow mark when the room ends. What
// was copied before that stays in the text: with a length of clause_text_size - 3, two characters
// fit and the third fails. A caller that gets false therefore holds a cut-off node.
bool Append(PrAnaliza1& a, ClauseCandidate& c, std::string_view literal) {
  for (const char ch : literal) {
    if (c.textLength >= text_limit) {
      a.overflow = 1;
      return false;
    }
    c.text[c.textLength++] = ch;
  }
  return true;
}

bool AppendSeparator(PrAnaliza1& a, ClauseCandidate& c) {
  return c.textLength == 0 || Append(a, c, ",");
}

// Append leaves the text unterminated, so this must run before the text is read as a C string. It
// writes through the pointer although the candidate is const.
void Terminate(const ClauseCandidate& c) { c.text[std::min(c.textLength, text_limit)] = '\0'; }

bool TextHas(const ClauseCandidate& c, const char* literal) {
  Terminate(c);
  return HasText(c.text, literal);
}

// Gives null when there is no input, the word is out of range, or the stored reading index is
// negative or past the list, so callers must test the result.
const PrReading* HeadReading(const PrAnaliza1& a, const PhraseRecord& r, int word) {
  if (a.input == nullptr || word < 0 || word >= analysis::max_phrase_words) return nullptr;
  const int i = r.readings[static_cast<std::size_t>(word)];
  const auto readings = a.input->readings();
  return i >= 0 && static_cast<std::size_t>(i) < readings.size()
             ? &readings[static_cast<std::size_t>(i)]
             : nullptr;
}

// Every gate must agree before the candidate may go on at this position. The text scan for "(-POK"
// is left to the end and made only for a clause without a predicate.
bool Admitted(PrAnaliza1& a, const ClauseCandidate& c, int position) {
  if (!VerbStillPossible(a, c, position) || !AuxiliaryCompletable(a, c, position) ||
      !ReflexiveAgrees(a, c, position) || !ObjectStillPossible(a, c, position)) {
    return false;
  }
  // Five nominal pieces may still go on; the sixth ends the clause.
  if (c.nominalCount >= 6) return false;  // R5
  if (!FrameSlotAhead(a, c, position) || !PastGdeOnlyPosition(a, c, position)) return false;
  // R8
  if (Has(c.markBits, 0) && Has(c.presenceBits, 0)) return false;
  const bool no_predicate =
      c.gpoKind == 0 && c.predicateKind == 0 && c.gveMark == 0 && c.conjunctionType == 0;
  if (no_predicate && c.nominalCount >= 2 && Has(c.presenceBits, 0) && c.coordinationMode == 1)
    return false;
  // R9
  if (no_predicate && ((Has(c.presenceBits, 2) && Has(c.presenceBits, 3)) ||
                       Has(c.presenceBits, 0) || Has(c.presenceBits, 1))) {
    if (TextHas(c, "(-POK")) return false;
  }
  return true;
}

bool MayFinish(const ClauseCandidate& c) {
  // Inside an open construction the expectations below are not consulted.
  if (c.clauseState != 0) return true;
  // Only bits 2 and 7 may remain open, alone or together: 4, 128 and 132 pass, while 1 or 5 blocks
  // the filing.
  if (c.expectFlags != 0 && c.expectFlags != 4 && c.expectFlags != 128 && c.expectFlags != 132)
    return false;
  if (c.expectKind == 6 || c.expectKind == 10 || c.expectKind == 20 || c.expectKind == 21)
    return false;
  const bool open_object = c.expectKind >= 23 && c.expectKind <= 32;
  if (open_object) return false;
  // The same demand that ObjectStillPossible follows during the search, but here without its
  // minimum count, so a short clause is held to it too.
  return !Has(c.stateBits, 2) || Has(c.presenceBits, 2);
}

bool MayTry(const PrAnaliza1& a, const ClauseCandidate& c, const PhraseRecord& r, int position) {
  if (r.disabled != 0) return false;
  if (a.segment_desc.clause_flag != 0 && position == a.segment_desc.start && r.opener == 0)
    return false;
  // With bit 7 alone the PRE record is required at the part's start; with bit 6 as well, one
  // position later. For a part starting at 4 that is position 4 or 5.
  if (Has(c.pending, 7) && position == a.segment_desc.start + (Has(c.pending, 6) ? 1 : 0) &&
      !Is(r, phrase_category::PRE)) {
    return false;
  }
  const bool open = ExpectationOpen(c);
  // Bit 2 of the record's flags exempts a GDE record from these refusals.
  if (Is(r, phrase_category::GDE) && !Has(r.flags, 2) &&
      (!open || Has(c.gveMark, 0) || c.predicateMark != 0 || c.igKind != 0 || Has(c.markBits, 7))) {
    return false;
  }
  if (Is(r, phrase_category::GOS) && (!open || c.predicateMark != 0 || c.predicateKind != 0 ||
                                      c.igKind != 0 || Has(c.markBits, 7))) {
    return false;
  }
  if (Is(r, phrase_category::GND)) {
    // Two group letters are the most a clause holds, so a third GND record is refused.
    if (!open || (c.groupLetter != 0 && c.groupLetter2 != 0)) return false;
    const char l = Letter(r, 1);
    // Once a governor, predicate or similar piece is in, the record's letter must be one the
    // clause wants; before that, any letter may enter.
    if ((c.governorIndex != 0 || c.igKind != 0 || c.gveMark != 0 || c.predicateMark != 0) &&
        l != static_cast<char>(c.groupLetterWanted) && l != static_cast<char>(c.groupLetter2Wanted))
      return false;
  }
  return true;
}

// Only asks whether the record fits the current state and changes nothing; StateStep makes the
// move. State 0 and the special states put no limit by category, but the expectKind 16 test comes
// first and binds them too.
bool StateTakes(const ClauseCandidate& c, const PhraseRecord& r) {
  if (c.expectKind == 16 &&
      !(Is(r, phrase_category::LOC) && Letter(r, 1) == 'v' && Letter(r, 2) == 'x'))
    return false;
  const int state = c.clauseState;
  if (state == 0 || state >= analysis::clause_state_special) return true;
  const char l1 = Letter(r, 1);
  const auto column = [&](int k) { return analysis::ClauseStateAllows(state, k); };
  switch (static_cast<phrase_category>(r.category)) {
    case phrase_category::IGP:
      if (l1 == 't') return column(2);
      return (l1 == 'n' || l1 == 'p' || l1 == 'l') && column(3);
    case phrase_category::IGR:
      return column(4);
    case phrase_category::IGS:
      if (l1 == 'n') return column(5);
      // This pairing has no column and is decided by the state number itself, as are LOC with 'z'
      // and 'v' and VEZ below.
      return l1 == 'd' && (state == 1 || state == 2);
    case phrase_category::GSE:
      return column(11);
    case phrase_category::GND:
      return column(13);
    case phrase_category::GNT:
      return l1 == 'd' ? column(4) : column(13);
    case phrase_category::IGM:
      return column(5);
    case phrase_category::LOC:
      if (l1 == 'k') return column(14);
      return l1 == 'z' && Letter(r, 2) == 'v' && state == 1;
    case phrase_category::VEZ:
      return state == 1;
    default:
      // Within a table state, a category not listed here cannot be tried.
      return false;
  }
}

bool StateStep(ClauseCandidate& c, int column) {
  if (c.clauseState == 0 || c.clauseState >= analysis::clause_state_special) return true;
  const int next = NextClauseState(c.clauseState, column);
  // The state is left as it was on refusal, so a failed step needs no undoing here.
  if (next < 0) return false;
  c.clauseState = static_cast<std::uint8_t>(next);
  return true;
}

}  // namespace clauses
