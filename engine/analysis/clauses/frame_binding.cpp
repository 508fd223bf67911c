// Valency frame binding: a verb-like phrase becomes a governor of the clause; its frame is
// copied into one of the candidate's frame areas, the roles it still accepts become the
// remaining valence, and the frame is checked against the clause and the rest of the part.
#include <cstring>

#include "engine/analysis/clauses/phrase_attachment.hpp"

namespace clauses {
namespace {

using analysis::phrase_category;
using analysis::PhraseRecord;

// Bits 0, 1, 4, 5, 6, 8 and 15: the valence of a verb-like phrase that has no frame.
constexpr std::uint16_t default_valence = 0x8173;

// The valence bits that clash with what the clause already holds (bits 0..6).
bool HoldsClash(std::uint16_t v, const ClauseCandidate& c, bool object_with_verb) {
  const std::uint32_t p = c.presenceBits;
  // A set valence bit is a role with no slot in the frame, so it clashes once the clause holds
  // that role. Bit 1 is left to the caller's flag; bit 4 is forgiven when mark bit 7 is set.
  return (Has(v, 0) && Has(p, 0)) || (object_with_verb && Has(p, 1)) || (Has(v, 2) && Has(p, 2)) ||
         (Has(v, 3) && Has(p, 3)) || (Has(v, 4) && !Has(c.markBits, 7) && Has(c.markBits, 0)) ||
         (Has(v, 5) && Has(c.markBits, 1)) || (Has(v, 6) && Has(c.markBits, 6));
}

// Whether a record (or its frame word) is the lexeme `code`.
bool IsLexeme(const PrAnaliza1& a, const PhraseRecord& r, std::uint32_t code) {
  // A negative first reading disqualifies the record. The frame's lemma takes precedence, and the
  // head reading's entry is consulted when there is no frame.
  if (r.readings[0] < 0) return false;
  if (r.hasFrame != 0) return r.frame.lemmaCode == code;
  const PrReading* h = HeadReading(a, r, 0);
  return h != nullptr && static_cast<std::uint32_t>(h->entry) == code;
}

}  // namespace
}  // namespace clauses

// Returns 0 when the phrase is bound or has no reading to bind, 1 when its frame conflicts with
// the clause or lacks something it requires, and -1 when it cannot be bound at all. The candidate
// is modified along the way, also on paths that end in 1 or -1.
int PrAnaliza1::BindFrame(int reading, ClauseCandidate* candidate, int record, int participle) {
  using namespace clauses;
  if (reading < 0) return 0;
  if (candidate == nullptr || record < 0 || record >= phrase_record_count || input == nullptr)
    return -1;
  ClauseCandidate& c = *candidate;
  const PhraseRecord& p = phrase_records[static_cast<std::size_t>(record)];
  const auto readings = input->readings();
  if (static_cast<std::size_t>(reading) >= readings.size()) return -1;
  const PrReading& r = readings[static_cast<std::size_t>(reading)];

  // The governor slot: a second or third verb is bound while its letter is 'r'.
  std::uint16_t* index = &c.governorIndex;
  PrFrame* frame = c.governorFrame;
  std::uint16_t second = static_cast<std::uint16_t>(c.governorIndex2);
  // groupLetter2 is tested first because it belongs to the later verb; with both letters 'r' the
  // third area is used.
  if (c.groupLetter2 == 'r') {
    index = &c.governorIndex3;
    frame = c.frame3;
  } else if (c.groupLetter == 'r') {
    index = &second;
    frame = c.frame2;
  }
  if (*index != 0) return -1;

  if (p.hasFrame == 0) {
    if (Has(c.markBits, 0) || Has(c.markBits, 1) || Has(c.presenceBits, 27)) return 1;
    // Held valence is intersected with the default, so a role stays barred if neither the earlier
    // frame nor this phrase offers it.
    c.extraBits = c.heldValence != 0 ? (c.heldValence & default_valence) : default_valence;
    const char* msd = MsdOf(*this, &r);
    if (std::strlen(msd) > 8 && msd[8] == 'd') Set(c.presenceBits, 16);
    const std::uint16_t v = c.extraBits;
    if (c.groupLetterWanted == 0 && c.groupLetter2Wanted == 0 && Has(c.presenceBits, 7) &&
        Has(v, 7)) {
      return 1;
    }
    return HoldsClash(v, c, Has(v, 1) && Has(v, 3)) ? 1 : 0;
  }

  if (frame == nullptr) return -1;
  *index = static_cast<std::uint16_t>(record + 1);
  // The second index was worked on in an unsigned copy, so it has to be written back; the other
  // two are changed through the pointer.
  if (index == &second) c.governorIndex2 = static_cast<std::int16_t>(second);
  *frame = p.frame;
  PrFrame& f = *frame;
  if (r.codes[0] == 0 || (participle == 1 && Has(f.flags, 13))) return -1;
  // Replaces the low two bits with 1 or 2 according to lexeme flag 0, overriding any voice Gos
  // stored there before the call.
  c.verbVoice = static_cast<std::uint8_t>((c.verbVoice & ~3u) | (1u + (p.lexemeFlags & 1u)));
  if (Has(p.lexemeFlags, 1)) Set(c.presenceBits, 9);

  // The slot walk.
  std::uint16_t v = 0xD37F;
  // The walk starts with roles barred and clears a bit for each slot that admits one. Bit 7 starts
  // barred unless frame flag 5 is set.
  if (!Has(f.flags, 5)) v |= 0x80;
  char letter = 0;
  bool letter_required = false, kind24 = false;
  int open_slots = 0;
  const int slots = std::clamp<int>(f.slotCount, 0, PrFrame::kSlots);
  bool has_subject_slot = false;
  for (int i = 0; i < slots; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    int category = f.slotCategory[k];
    std::uint32_t s = f.slotFlags[k];
    // Category 8 is split in two for this walk; the changed category and flags are local, and the
    // copied frame keeps its own values.
    if (category == 8) {
      if (s == 0x10000 && f.slotNumber[k] != 0) {
        category = 16;
        s = 0;
      } else {
        category = 5;
      }
    }
    if (ObjectSlot(category)) {
      std::uint16_t t = v;
      if (Has(s, 2) && !Has(s, 0)) t |= 1u << 11;
      if (!Has(s, 2)) {
        // Slots without flag 2 free bit 3 first and bit 8 second: starting from 0xD37F, two such
        // slots outside category 31 give 0xD177 and then 0xD077. For a participle the first one is
        // counted but frees neither bit.
        if (open_slots != 0 || participle == 0) {
          const bool had3 = Has(t, 3);
          t = static_cast<std::uint16_t>(t & ~(1u << 3));
          if (!had3) t = static_cast<std::uint16_t>(t & ~(1u << 8));
          if (!Has(s, 0)) Set(c.stateBits, 3);
        }
        ++open_slots;
      }
      v = category == 31 ? t : static_cast<std::uint16_t>(t & ~(1u << 9));
      if (Has(s, 1)) v |= 1u << 10;
      if (Has(s, 5) && Has(c.presenceBits, 6)) return 1;
    } else {
      switch (category) {
        case 1:
          has_subject_slot = true;
          if ((Has(s, 1) || f.slotLexeme[k] != 0) && c.coordinationMode == 3) return 1;
          break;
        case 2:
          v &= static_cast<std::uint16_t>(~1u);
          // Slot flag 0 marks an optional slot, so its absence notes the role as required. The
          // same reading of flag 0 applies to the required words and letters further down.
          if (!Has(s, 0)) Set(c.stateBits, 0);
          break;
        case 33:
          v = static_cast<std::uint16_t>((v & ~1u) | (1u << 13));
          break;
        case 3:
          v &= static_cast<std::uint16_t>(~2u);
          if (!Has(s, 0)) Set(c.stateBits, 1);
          break;
        case 4:
        case 9:
          v &= static_cast<std::uint16_t>(~4u);
          if (!Has(s, 0)) Set(c.stateBits, 2);
          break;
        case 10:
        case 12:
          v &= static_cast<std::uint16_t>(~(1u << 6));
          break;
        case 11:
          if (Has(s, 21)) v &= static_cast<std::uint16_t>(~(1u << 12));
          break;
        case 18:
          // Changes the clause's own copy of the frame, not the phrase record.
          f.flags |= 1u << 5;
          v &= static_cast<std::uint16_t>(~(1u << 7));
          break;
        case 19:
          v &= static_cast<std::uint16_t>(~(1u << 4));
          if (!Has(s, 0)) Set(c.markBits, 4);
          break;
        case 21:
          v &= static_cast<std::uint16_t>(~0x30u);
          break;
        case 24:
          kind24 = true;
          break;
        case 38:
          v &= static_cast<std::uint16_t>(~(1u << 14));
          break;
        case 43:
          v &= static_cast<std::uint16_t>(~(1u << 15));
          break;
        default:
          break;
      }
    }
    const char wanted = GroupLetterOfSlot(category);
    if (wanted != 0) {
      // The first wanted letter fills one field and a later one the other; letter keeps the last
      // one seen.
      if (c.groupLetterWanted == 0)
        c.groupLetterWanted = static_cast<std::uint8_t>(wanted);
      else
        c.groupLetter2Wanted = static_cast<std::uint8_t>(wanted);
      letter = wanted;
      if (!Has(s, 0)) letter_required = true;
    }
  }
  if (participle == 1 && open_slots == 0 && !Has(f.flags, 12)) return -1;

  // The remaining valence, or held for a following non-finite group.
  const auto free_letter = [](std::uint8_t l) { return l == 0 || l == 'r'; };
  // If a non-finite group is still awaited, the valence is set aside in heldValence and v becomes
  // 0, which switches off the valence clashes below. Otherwise it is combined with any held
  // valence, and a role stays barred when both frames lack it.
  if (free_letter(c.groupLetterWanted) && free_letter(c.groupLetter2Wanted) && !kind24) {
    c.extraBits = v;
    if (c.heldValence != 0) c.extraBits = v = static_cast<std::uint16_t>(c.heldValence & v);
  } else {
    c.heldValence = v;
    c.extraBits = 0;
    v = 0;
  }

  // Conflicts with what the clause holds.
  if (Has(v, 1) && Has(c.presenceBits, 1)) {
    if (Has(v, 3)) return 1;
    // The clash is tolerated if bit 16 is set or a phrase that would set it, a GNE or a GOS with
    // letter 'd', still follows in the segment.
    if (!Has(c.presenceBits, 16) &&
        !SearchRecords(*this, p.start + p.tokenCount, segment_desc.end, [](const PhraseRecord& k) {
          return k.readings[0] >= 0 && (Is(k, phrase_category::GNE) ||
                                        (Is(k, phrase_category::GOS) && Letter(k, 1) == 'd'));
        })) {
      return 1;
    }
  }
  // Bit 1 was judged just above, so it is masked out here.
  if (HoldsClash(static_cast<std::uint16_t>(v & ~2u), c, false)) return 1;
  if (Has(v, 8) && Has(c.presenceBits, 5) &&
      !(c.groupLetter != 0 && c.governorIndex != 0 && c.governorFrame != nullptr &&
        c.governorFrame->slotCount >= 2 && c.governorFrame->slotCategory[1] == 5)) {
    return 1;
  }
  if (Has(v, 12) && Has(c.presenceBits, 27)) return 1;
  if (Has(v, 7) && (Has(c.presenceBits, 7) || TextHas(c, "(-VEZoda"))) return 1;
  if (Has(v, 12) && TextHas(c, "(-PDOy")) return 1;

  // A frame without a subject slot makes the clause subjectless.
  const bool subject_slot = slots > 0 && (f.slotCategory[0] == 1 || f.slotCategory[0] == 24);
  if (!subject_slot && !Has(f.flags, 12) && !has_subject_slot) {
    if (c.coordinationMode != 0) return 1;
    if (c.igKind != 100) {
      // Position 0 is read as a bit set that must contain bit 2 unless it is 0. Position 1 may be
      // 'e', '-' or 0, while position 3 must be 't' or '-', so a 0 there fails.
      const auto g = static_cast<unsigned char>(p.features[0]);
      const char n = p.features[1], pp = p.features[3];
      if (!SubjectlessAgrees(c, true) || (g != 0 && !Has(g, 2)) ||
          (n != 0 && n != 'e' && n != '-') || (pp != 't' && pp != '-'))
        return 1;
    }
    Set(c.presenceBits, 10);
  }

  // Required reflexive groups after the verb.
  const int after = p.start + p.tokenCount;
  const auto reflexive_follows = [&](char l) {
    return SearchRecords(*this, after, segment_desc.end, [&](const PhraseRecord& k) {
      return k.readings[0] >= 0 && Is(k, phrase_category::GSE) && Letter(k, 1) == l;
    });
  };
  // Gse sets bit 0 for letter 'e' and bit 1 for 'i', so either the group is already attached or it
  // must come later in the segment. Clause state 68 waives both demands.
  if (Has(f.flags, 3) && !Has(c.gseBits, 0) && c.clauseState != 68 && !reflexive_follows('e'))
    return 1;
  if (Has(f.flags, 4) && !Has(c.gseBits, 1) && c.clauseState != 68 && !reflexive_follows('i'))
    return 1;

  // Required words of the frame, before or after the verb.
  for (int i = 0; i < slots; ++i) {
    const std::uint32_t code = f.slotLexeme[static_cast<std::size_t>(i)];
    if (code == 0 || Has(f.slotFlags[static_cast<std::size_t>(i)], 0)) continue;
    const auto is_code = [&](const PhraseRecord& k) { return IsLexeme(*this, k, code); };
    // The two searches cover the segment on both sides of the phrase, so the phrase's own tokens
    // cannot satisfy the requirement.
    if (!SearchRecords(*this, segment_desc.start, p.start, is_code) &&
        !SearchRecords(*this, after, segment_desc.end, is_code)) {
      return 1;
    }
  }

  // Letter consistency, and a required group of the wanted letter still to come.
  const auto bound_letter = [](std::uint8_t l) { return l != 0 && l != 'r'; };
  // Refuses only when two letters are bound and the frame's letter equals neither; with one of
  // them unset or 'r' the test passes.
  if (bound_letter(c.groupLetter) && letter != 0 && letter != static_cast<char>(c.groupLetter) &&
      bound_letter(c.groupLetter2) && letter != static_cast<char>(c.groupLetter2)) {
    return 1;
  }
  // A required 'a' or 'n' group that is not yet attached must still follow as a GNP or GND phrase
  // with that letter.
  if (letter_required && (letter == 'a' || letter == 'n') &&
      static_cast<char>(c.groupLetter) != letter && static_cast<char>(c.groupLetter2) != letter &&
      !SearchRecords(*this, after, segment_desc.end, [&](const PhraseRecord& k) {
        return k.readings[0] >= 0 && (Is(k, phrase_category::GNP) || Is(k, phrase_category::GND)) &&
               Letter(k, 1) == letter;
      })) {
    return 1;
  }
  return 0;
}
