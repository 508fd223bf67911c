// Ordinary phrases as constituents of a clause: predicative, "POK", the elided neuter subject
// after "PRK", object, adverbial and the marked fourth predicate slot, in that order; a phrase
// may so be handed on in several functions. A category-0 phrase holding a verb form takes
// the predicate rule instead.
#include <cctype>
#include <cstring>

#include "engine/analysis/clauses/constituent_roads.hpp"
#include "engine/analysis/clauses/phrase_rule_steps.hpp"
#include "engine/analysis/phrases/record_tests.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/lexicon/collection/msd.hpp"

namespace analysis {

namespace {

constexpr int cat_jed = 3;
constexpr int cat_gnl = 21;
constexpr int cat_dxp = 23;
// Opens three groups, which PutPhrase closes again with ")))"; the two must change together.
constexpr std::string_view gnl_wrap = "(-PFR:(-DPF:(-IGPdb-c:";

// Agreement with a neuter (or masculine, for the predicative) singular third person, which
// the clause's earlier pieces ask for with presence flag 1024.
bool FitsSingularThird(const attachment& a, std::uint8_t gender_bit) {
  // A feature that is not set passes. The gender bit is 1 when the predicative asks and 4 when the
  // object asks.
  if (a.Genders() != 0 && (a.Genders() & gender_bit) == 0) return false;
  if (IsSet(a.Number()) && a.Number() != 'e') return false;
  return !IsSet(a.Person()) || a.Person() == 't';
}

// The label opens one group and the last ')' closes it, after the closers. A false return can
// leave part of the phrase written, so the callers give up the road instead of handing on.
bool PutPhrase(attachment& a, std::string_view label, bool escaped) {
  if (!a.Comma() || !a.Put(label)) return false;
  if (a.Category() == cat_gnl)
    return a.Put(gnl_wrap) && (escaped ? a.PutNodeEscaped() : a.PutNode()) && a.Put(")))") &&
           a.PutClosers() && a.Put(')');
  return a.PutNode() && a.PutClosers() && a.Put(')');
}

// The lexemes after the first verb's ';' in the node: whether one is marked for a predicative.
bool PredicativeLexeme(const attachment& a) {
  // Walks from the tag to its '{', then to the ';', and reads hexadecimal lexeme codes up to '}'.
  // From "{7;1A2,3F}" it looks up 418 and 63. One lexeme with flag 16384 is enough.
  const std::string_view node = a.Node();
  std::size_t at = Find(node, a.Category() == cat_gnl ? "(0PVD:(-IPP" : "(-PRV");
  if (at == std::string_view::npos) return false;
  at = node.find('{', at);
  if (at == std::string_view::npos) return false;
  at = node.find(';', at);
  if (at == std::string_view::npos || at + 1 >= node.size() || node[at + 1] == '}') return false;
  std::size_t k = at + 1;
  while (k < node.size() && node[k] != '}') {
    std::uint32_t code = 0;
    std::size_t digits = 0;
    // Eight digits at most, so that the code fits its 32 bits.
    for (; k < node.size() && std::isxdigit(static_cast<unsigned char>(node[k])) != 0 && digits < 8;
         ++k, ++digits)
      code = code * 16 + static_cast<std::uint32_t>(
                             std::isdigit(static_cast<unsigned char>(node[k])) != 0
                                 ? node[k] - '0'
                                 : (std::tolower(static_cast<unsigned char>(node[k])) - 'a' + 10));
    if (digits == 0) return false;
    std::uint32_t flags = 0;
    if (a.an.collection != nullptr &&
        a.an.collection->LexemeInfo(code, nullptr, nullptr, nullptr, &flags, nullptr, nullptr) >=
            0 &&
        (flags & 16384) != 0)
      return true;
    if (k < node.size() && node[k] != '}') ++k;  // the separator
  }
  return false;
}

// What an item's node says of it as a predicative. It depends on the node alone, while the
// search attaches the same item to many candidates, so a chart item keeps it; item 0 stands
// for a group whose text changes, and is read afresh.
enum predicative_reading : std::uint8_t { predicative_usable = 1, predicative_pza = 2 };

// The blocking tags are tested first and win over everything else. The possible results are 0, 1
// (usable) and 3 (usable and PZA).
std::uint8_t ReadPredicative(const attachment& a) {
  if (a.NodeHas("(-DOLd") || a.NodeHas("VPR")) return 0;
  if (a.NodeHas("(-PZAco")) return predicative_usable | predicative_pza;
  return a.NodeHas("(-STVvb:{1}") || PredicativeLexeme(a) ? predicative_usable : 0;
}

std::uint8_t PredicativeReading(attachment& a) {
  if (a.itemIndex <= 0) return ReadPredicative(a);
  std::uint8_t& memo = a.an.chart_items[static_cast<std::size_t>(a.itemIndex)].predicativeMemo;
  // Zero in the memo means not read yet, so the reading is stored one higher: a reading of 0 is
  // kept as 1 and a reading of 3 as 4.
  if (memo == 0) memo = static_cast<std::uint8_t>(ReadPredicative(a) + 1);
  return static_cast<std::uint8_t>(memo - 1);
}

// S1, the predicative.
road Predicative(attachment& a) {
  // Conditions read the incoming candidate through c, while changes go to a.ext. A result of next
  // lets the later functions try the same phrase, whether or not this one was handed on; end stops
  // them all.
  const ClauseCandidate& c = a.cand;
  const std::uint8_t cases = a.Cases();
  // Open cases or bit 1 will do. Bit 2 alone counts only when the number is not 'd', the
  // coordination mode is not 3 and the conjunction is not 'r'. Object uses the negation of this
  // test.
  const bool case_ok = cases == 0 || (cases & 1) != 0 ||
                       ((cases & 2) != 0 && a.Number() != 'd' && c.coordinationMode != 3 &&
                        c.conjunctionType != 'r');
  if (a.Category() == cat_dxp || (c.presenceBits & 8192) != 0 || (a.Properties() & 512) != 0 ||
      a.Descriptor(1) == 'f' || !case_ok || Linking(a.T()))
    return road::next;
  const std::uint8_t reading = PredicativeReading(a);
  if ((reading & predicative_usable) == 0) return road::next;
  const bool pza = (reading & predicative_pza) != 0;
  a.Begin();
  a.CarryItemMark();
  a.Terminate();
  // The penalties add up. With verbCount 1, coordinationMode 1, no 'x' conjunction, no VPR in the
  // text and no gveMark, an ordinary usable phrase loses 1,000,000,000 here and 700,000,000 below,
  // 1,700,000,000 in all.
  if (c.verbCount == 1 && (c.coordinationMode == 1 || c.coordinationMode == 5) &&
      c.conjunctionType != 'x' && !a.TextHas("VPR"))
    a.ext.score -= 1'000'000'000;
  ++a.ext.verbCount;
  if (!pza) {
    if (c.gveMark != 0)
      a.ext.score -= 800'000'000;
    else if (a.an.TokenIs(a.it.start, "gol") || a.an.TokenIs(a.it.start, "gola") ||
             a.an.TokenIs(a.it.start, "goli"))
      a.ext.score -= 10'000;
    else
      a.ext.score -= 700'000'000;
  } else {
    // The larger amount does not fit in 32 bits, so the score has to stay a 64-bit number.
    a.ext.score -= c.gveMark == 0 ? 900'000'000 : 9'900'000'000;
  }
  // Marks the predicative as taken: the guard above refuses a candidate that has this bit. It is
  // also bit 13, which the subjectless tests read for their masculine exception.
  a.ext.presenceBits |= 8192;
  if ((c.presenceBits & 1024) != 0 && !FitsSingularThird(a, 1)) return road::end;
  if (!PrAnaliza1::UnifyFeatures(a.ext.agreement2.data(), a.Agreement(), 12)) return road::next;
  // The main agreement is unified only when the cases are known and lack bit 2; agreement2 has to
  // fit in every case.
  if (cases != 0 && (cases & 2) == 0 &&
      !PrAnaliza1::UnifyFeatures(a.ext.agreement.data(), a.Agreement(), 12))
    return road::next;
  // Gender is opened again after unifying, so that later pieces are not held to the predicative's
  // gender.
  a.ext.agreement2[0] = 0;
  if (!PutPhrase(a, "(-PPR:", true)) return road::end;
  a.ext.expectFlags = 0;
  a.ext.expectKind = 8;
  a.ItemMark4();
  a.HandOn();
  return road::next;
}

// S2, "(-POK:".
road Pok(attachment& a) {
  const ClauseCandidate& c = a.cand;
  // Mark bit 1 is set by Object, so this function is closed once the clause has an object. No
  // features are unified here; the phrase only has to have gender bit 2 or an open gender.
  if ((c.markBits & 1) != 0 || (c.extraBits & 32768) != 0 || !CasesOpen(a.Cases(), 1) ||
      Linking(a.T()) || (a.Genders() != 0 && (a.Genders() & 2) == 0) || a.Category() == cat_gnl ||
      (a.Properties() & 512) != 0 || !a.NodeHas("STVg") || a.NodeHas("PRV"))
    return road::next;
  a.Begin();
  a.Terminate();
  a.ext.score += 1'000'000;
  ++a.ext.verbCount;
  if (!a.Comma() || !a.Wrap("(-POK:")) return road::end;
  a.ext.expectFlags = 0;
  a.ext.expectKind = 8;
  a.ItemMark4();
  a.HandOn();
  return road::next;
}

// Whether a reading of the token after the item is a genitive adjective, pronoun or noun
// (or, behind "veliko", any of these).
bool GenitiveFollows(const attachment& a) {
  const int next = a.NextPosition();
  if (next < 0 || next >= a.an.sentence_length || a.an.collection == nullptr) return false;
  const bool veliko = a.an.TokenIs(next - 1, "veliko");
  for (const PrReading& r : a.an.ReadingsAt(next)) {
    // Switched-off readings must not count, or a discarded reading could block the elided subject.
    if ((r.msd & lxt::msd_switched_off) != 0) continue;
    const char* m = a.an.collection->MsdString(r.msd & lxt::msd_offset_mask);
    if (m == nullptr) continue;
    const std::size_t n = strnlen(m, 19);
    // The lengths are tested before the letters, so a short description is never read past its
    // end. The case letter 'r' stands at position 5 for adjectives and pronouns and at position 4
    // for nouns.
    const bool adjective = n > 5 && m[0] == 'P' && m[5] == 'r';
    const bool pronoun = n > 5 && m[0] == 'Z' && m[1] == 'k' && m[5] == 'r';
    const bool noun = n > 4 && m[0] == 'S' && m[4] == 'r';
    if (adjective || pronoun || noun) return true;
    if (veliko && n > 0 && (m[0] == 'P' || m[0] == 'S' || (n > 1 && m[0] == 'Z' && m[1] == 'k')))
      return true;
  }
  return false;
}

// S3, an elided neuter subject after "PRK"; handed on once per person letter.
road ElidedSubject(attachment& a) {
  const ClauseCandidate& c = a.cand;
  // Property 512, required here, is what Predicative, Pok and Adverbial refuse, so such a phrase
  // passes them by. A genitive right after it also rules the reading out.
  if ((a.Properties() & 512) == 0 || !a.NodeHas("(-PRK") || a.Agreement()[7] != 'r' ||
      a.an.TokenIs(a.NextPosition() - 1, "kaj") || !CasesOpen(a.Cases(), 1) || !a.StartsWithOpr() ||
      GenitiveFollows(a))
    return road::next;
  if ((c.presenceBits & 256) != 0 || (c.presenceBits & 1024) != 0 || c.coordinationMode != 0 ||
      Linking(a.T()))
    return road::next;
  a.Begin();
  ++a.ext.verbCount;
  a.ext.coordinationMode = 1;
  a.ext.auxBits |= 1;
  // Both agreements must accept the neuter subject before any text is written.
  if (!UnifyWithNeuterSubject(a.ext.agreement2.data()) ||
      !UnifyWithNeuterSubject(a.ext.agreement.data()))
    return road::next;
  const char second = a.Agreement()[6];
  // Writes what the three person variants share. The number letter comes from the second agreement
  // set when it is there, otherwise from the first.
  if (!a.Comma() || !a.Put("(-OSB:(-SFR:(-DSF:") || !a.PutNode() || !a.PutClosers() ||
      !a.Put(",(-JED:(-NOZn") || !a.Put(IsSet(second) ? second : a.Number()) || !a.Put('-'))
    return road::end;
  a.ext.expectFlags = 0;
  a.ext.expectKind = 0;
  a.MapKindToType();
  a.ItemMark4();
  // Each round goes back to this length, so the variants differ only in the person letter. With
  // number 'e' they end in "(-NOZne-t:[]", "(-NOZne-p:[]" and "(-NOZne-d:[]". The five brackets
  // put after that close NOZ, JED, DSF, SFR and OSB.
  const std::uint32_t at = a.ext.textLength;
  for (const char person : {'t', 'p', 'd'}) {
    a.ext.textLength = at;
    if (!a.Put(person) || !a.Put(":[])))))")) return road::end;
    a.HandOn();
  }
  return road::next;
}

// A genitive object needs an agreeing JED phrase somewhere after it in the segment.
bool AgreeingJedFollows(const attachment& a) {
  const PrAnaliza1& an = a.an;
  const int end = an.segment_desc.end;
  const int from = a.it.end;
  if (from < 0 || from >= static_cast<int>(an.segment_desc.first_record.size())) return false;
  // Starts at the first record of the position where the item ends. The early break on the segment
  // end relies on the records being ordered by start.
  for (int r = an.segment_desc.first_record[static_cast<std::size_t>(from)];
       r >= 0 && r < an.phrase_record_count &&
       static_cast<std::size_t>(r) < an.phrase_records.size();
       ++r) {
    const PhraseRecord& p = an.phrase_records[static_cast<std::size_t>(r)];
    if (p.start >= end) break;
    if (p.readings[0] != -1 && p.category == cat_jed &&
        AgreementLettersMatch(p.features.data(), a.Agreement()))
      return true;
  }
  return false;
}

// S4, the object.
road Object(attachment& a) {
  const ClauseCandidate& c = a.cand;
  const std::uint8_t cases = a.Cases();
  // The negation of the predicative's case test, except that the DXP category is let through. A
  // change to one test normally needs the same change in the other.
  const bool oblique = cases != 0 && (cases & 1) == 0 && a.Category() != cat_dxp &&
                       ((cases & 2) == 0 || a.Number() == 'd' || c.coordinationMode == 3 ||
                        c.conjunctionType == 'r');
  if ((c.markBits & 1) != 0 || ((c.extraBits & 16) != 0 && a.Descriptor(1) != 'p') || oblique ||
      Linking(a.T()) || a.NodeHas("(-STVga;"))
    return road::next;
  a.Begin();
  a.Terminate();
  if (c.verbCount == 1 && (c.coordinationMode == 1 || c.coordinationMode == 5) &&
      c.conjunctionType != 'x' && !a.TextHas("VPR"))
    a.ext.score -= 200'000'000;
  ++a.ext.verbCount;
  a.CarryItemMark();
  const char d1 = a.Descriptor(1);
  if (d1 == 'd' && cases != 2 && a.NodeHas("(-PRVo")) a.ext.score -= 1'000'000;
  if (a.Category() == cat_dxp) a.ext.score += 10'000;
  if (d1 == 'f') a.ext.score -= 1'000'000;
  if (a.HeadMark() == '*') a.ext.roleMark = 'r';
  a.ext.markBits |= 1;
  // Ends the road with nothing handed on, so the adverbial and the marked slot are not tried for
  // this phrase either.
  if (d1 == 'p') return road::end;
  // With coordinationMode 0 and cases of exactly 2, the object needs an agreeing JED phrase later
  // in the segment; without one only this function is given up.
  if (a.ext.coordinationMode == 0 && cases == 2 && !AgreeingJedFollows(a)) return road::next;
  if ((c.presenceBits & 1024) != 0 && !FitsSingularThird(a, 4)) return road::next;
  char separator = ':';
  const int m = a.ext.coordinationMode;
  const char n = a.ext.agreement[1];
  const auto genders = static_cast<std::uint8_t>(a.ext.agreement[0]);
  const bool subject_like = (m == 1 || m == 5) && CasesOpen(cases, 1) && !IsSet(a.Agreement()[7]) &&
                            (genders == 0 || (genders & 1) != 0);
  // Decides whether the phrase joins the subject's agreement. The clause number must be open, 'm'
  // or 'd', the phrase needs gender bit 2 or 4 or an open gender, and two set numbers must be
  // equal.
  const bool joins = subject_like && (!IsSet(n) || n == 'm' || n == 'd') &&
                     !(a.Genders() != 0 && (a.Genders() & 6) == 0) &&
                     !(IsSet(a.Number()) && IsSet(n) && a.Number() != n);
  if (joins) {
    // The subject test passes the text on as a bare pointer, so it has to end in a zero.
    a.Terminate();
    if (SubjectIsCoordination(a.an, a.ext.text, a.Text().size())) {
      a.ext.score -= 100'000'000;
      // Behind a coordinated subject the features are not unified; the phrase costs 100,000,000
      // and the label becomes "(-POD;" in place of "(-POD:".
      separator = ';';
    } else if (!PrAnaliza1::UnifyFeatures(a.ext.agreement.data(), a.Agreement(), 12)) {
      return road::next;
    }
  } else {
    if (!PrAnaliza1::UnifyFeatures(a.ext.agreement2.data(), a.Agreement(), 12)) return road::next;
    // Cases of exactly 2 leave the main agreement alone. Cases of 3 or 0 have to fit both
    // agreements.
    if (cases != 2 && !PrAnaliza1::UnifyFeatures(a.ext.agreement.data(), a.Agreement(), 12))
      return road::next;
  }
  if (c.predicateKind == 0) a.ext.score -= 40'000;
  if (a.Category() == cat_gnl)
    a.ext.score += 140'000'000 - 200'000LL * (a.NextPosition() - a.it.start);
  // The closing 0 is needed because the array is passed as a C string.
  const char label[] = {'(', '-', 'P', 'O', 'D', separator, 0};
  if (!PutPhrase(a, label, true)) return road::end;
  a.ext.expectFlags = 0;
  a.ext.expectKind = a.Category() == cat_gnl && a.Kind() == 9 ? 9 : 8;
  a.ItemMark4();
  a.HandOn();
  return road::next;
}

// S5, the adverbial.
road Adverbial(attachment& a) {
  const ClauseCandidate& c = a.cand;
  const std::uint8_t cases = a.Cases();
  if ((c.markBits & 2) != 0 || (c.extraBits & 32) != 0 || a.Descriptor(1) == 'p' ||
      (a.Properties() & 512) != 0 ||
      !(cases == 0 || (cases & (2 | 8)) != 0 || a.Category() == cat_dxp) || Linking(a.T()))
    return road::next;
  // Looks at the incoming candidate, not at what Object has just built, so one phrase can still be
  // handed on both as object and as adverbial. If the clause already had an object, the whole road
  // ends, the marked slot included.
  if ((c.markBits & 1) != 0) return road::end;
  a.Begin();
  ++a.ext.verbCount;
  if ((c.presenceBits & (2 | 8)) == 0) {
    // Without presence bit 2 or 8 the adverbial needs some other support, such as a mark on the
    // candidate or a late enough GNL slot. With it the phrase is kept at a cost of 150,000,000;
    // without it the road ends.
    if ((a.LastGnlSlot() < a.it.start && c.predicateMark == 0 && c.igKind == 0 && c.gveMark == 0) ||
        a.Descriptor(5) == 's' || a.NodeHas(";{"))
      return road::end;
    a.ext.score -= 150'000'000;
  }
  a.CarryItemMark();
  if (a.HeadMark() == '*') a.ext.roleMark = 'r';
  a.ext.markBits |= 2;
  const char second_case = a.Agreement()[7];
  const auto held = static_cast<std::uint8_t>(a.ext.agreement3[2]);
  // The second case is compared with the cases held so far before unifying, since unifying may
  // narrow them.
  if (IsSet(second_case) && held != 0 && (held & CaseBits(second_case)) == 0) return road::next;
  if (!PrAnaliza1::UnifyFeatures(a.ext.agreement3.data(), a.Agreement(), 12)) return road::next;
  const PrAnaliza1& an = a.an;
  const int at = a.it.end;
  if (at >= 0 && at < static_cast<int>(an.segment_desc.first_record.size())) {
    for (int r = an.segment_desc.first_record[static_cast<std::size_t>(at)];
         r >= 0 && r < an.phrase_record_count &&
         static_cast<std::size_t>(r) < an.phrase_records.size();
         ++r) {
      const PhraseRecord& p = an.phrase_records[static_cast<std::size_t>(r)];
      // Only records that start exactly where the item ends matter. A JED phrase there with the
      // same first three feature bytes, and no 'z' in byte 12, stops the adverbial.
      if (p.start != at) break;
      if (p.readings[0] != -1 && p.category == cat_jed &&
          std::memcmp(p.features.data(), a.Agreement(), 3) == 0 && p.features[12] != 'z')
        return road::end;
    }
  }
  const char d1 = a.Descriptor(1);
  if (d1 == 'd' || d1 == 'l') a.ext.score -= 7'500'000;
  if (a.Category() == cat_gnl) a.ext.score -= 8'000'000;
  // Unlike the predicative and the object, the adverbial writes a GNL node unescaped.
  if (!PutPhrase(a, "(-PDL:", false)) return road::end;
  if (d1 == 'f') a.ext.score -= 1'000'000;
  a.ext.expectFlags = 0;
  a.ext.expectKind = 0;
  a.ItemMark4();
  a.HandOn();
  return road::next;
}

// S6, the marked fourth predicate slot; then the subject and slot road.
road MarkedPr4(attachment& a) {
  if ((a.Properties() & 2) == 0 || (a.it.itemFlags & 16) != 0) return road::end;
  // A ruleMark of 0 means that no slot is asked for and '*' that it is already filled; other
  // values name the case wanted. The '*' set below therefore keeps a second phrase out of the
  // slot.
  const char l = static_cast<char>(a.cand.ruleMark);
  const bool slot = l != 0 && l != '*';
  // Property 4096 is needed either way. The case is compared only when the phrase has cases and
  // the mark is not '-'.
  const bool need = (a.Cases() == 0 || l == '-')
                        ? (a.Properties() & 4096) != 0
                        : (a.Properties() & 4096) != 0 && (a.Cases() & CaseBits(l)) != 0;
  if (slot && need && !(a.Genders() != 0 && (a.Genders() & 1) == 0)) {
    a.Begin();
    if (!a.Comma() || !a.Wrap("(*PR4:")) return road::end;
    a.ext.ruleMark = '*';
    a.ext.expectFlags = 0;
    a.ext.expectKind = 0;
    a.ext.presenceBits &= ~256u;
    a.MapKindToType();
    a.ItemMark4();
    a.HandOn();
  }
  // Reached also after the slot was filled, so the same phrase is offered to the slot road as
  // well.
  return AttachSlots(a, false);
}

// A category-0 phrase holding a verb form, in the fourth predicate slot.
road PredicatePhrase(attachment& a) {
  const ClauseCandidate& c = a.cand;
  const std::uint32_t f = c.presenceBits;
  const bool state_ok = c.clauseState == 0 || c.clauseState >= 200 || a.StateColumn(7) != 0;
  // Presence bit 1 bars the phrase unless bit 32768 is set too. Bit 32 says that the second
  // predicate phrase is in, so a third is refused here.
  if (a.Descriptor(0) != 'k' || Linking(a.T()) || !state_ok || ((f & 1) != 0 && (f & 32768) == 0) ||
      (c.extraBits & 8) != 0 || (f & (32 | 256)) != 0)
    return road::end;
  a.Begin();
  if ((c.extraBits & 1024) != 0) return road::end;
  a.CarryItemMark();
  if (a.NodeHas("(-VPR")) return road::end;
  if (c.verbCount == 0 && c.conjunctionType == 0 && c.coordinationMode != 2) a.ext.leadVerbMark = 1;
  ++a.ext.verbCount;
  // The first phrase sets bit 8 and the second bit 32, so presence goes from 0 to 8 to 40.
  // Presence bit 4 or extra bit 256 refuses the second.
  if ((f & 8) == 0)
    a.ext.presenceBits |= 8;
  else if ((f & 4) == 0 && (c.extraBits & 256) == 0)
    a.ext.presenceBits |= 32;
  else
    return road::end;
  if (!a.Comma() || !a.Wrap("(-PR4:")) return road::end;
  a.ext.expectFlags = 0;
  a.ext.expectKind = 0;
  a.ext.presenceBits &= ~256u;
  if (a.T() == 10) a.ext.score -= 550'000'000;
  a.ext.score -= 550'000;
  a.ItemMark4();
  a.HandOn();
  return road::end;
}

}  // namespace

road AttachPhraseRoad(attachment& a) {
  const ClauseCandidate& c = a.cand;
  const auto letter_bars = [](std::uint8_t g) { return g == 'N' || g == 'T'; };
  // Clause states 1 to 199 take no ordinary phrase; 0 and those from 200 up do.
  if ((c.clauseState != 0 && c.clauseState < 200) || letter_bars(c.groupLetter) ||
      letter_bars(c.groupLetter2) || (a.Flags0() & 16) != 0 ||
      (a.it.score < -100'000 && a.NodeHas("(-STVva")))
    return road::end;
  // The order matters: a function that returns end keeps the phrase from all those after it. An
  // overflow stops them too, since the text is then incomplete.
  for (road (*step)(attachment&) : {Predicative, Pok, ElidedSubject, Object, Adverbial}) {
    if (step(a) == road::end || a.Overflowed()) return road::end;
  }
  if (a.Category() != 0) return road::end;
  return MarkedPr4(a);
}

road AttachCategoryZero(attachment& a) {
  const ClauseCandidate& c = a.cand;
  const int t = a.T();
  const std::uint16_t props = a.Properties();
  if (c.expectFlags != 0) {
    // An open expectation lets in only kinds 14 and 0, both with property 2. Kind 0 needs property
    // 4096 as well, while kind 14 can have "(-SAZkes" in the node instead.
    const bool admitted =
        (t == 14 && (props & 2) != 0 && ((props & 4096) != 0 || a.NodeHas("(-SAZkes"))) ||
        (t == 0 && (props & 2) != 0 && (props & 4096) != 0);
    if (!admitted) return road::end;
  }
  if ((a.Flags0() & 1) == 0 || (a.Flags0() & 8) != 0) return road::end;
  // Must come before the test for kinds 10 and 20: PredicatePhrase accepts kind 10 at an extra
  // cost of 550,000,000.
  if ((a.it.flag3 & 2) != 0) return PredicatePhrase(a);
  if (t == 10 || t == 20) return road::end;
  // Phrases that fail this test are not lost; they skip the ordinary functions and go straight to
  // the marked slot.
  if ((a.it.flag2 & 2) != 0 && (a.it.flag3 & 4) == 0 && (props & 4) == 0 &&
      (a.Descriptor(1) != 'f' || ((a.it.flag2 & 64) != 0 && a.NodeHas("IGP"))))
    return AttachPhraseRoad(a);
  return MarkedPr4(a);
}

}  // namespace analysis
