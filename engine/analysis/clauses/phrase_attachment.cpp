// Phrase attachment: the expectation gate, the dispatch to the rule families by the phrase's
// category, and the steps the rules share.
#include "engine/analysis/clauses/phrase_attachment.hpp"

#include <array>
#include <cstdint>

#include "engine/analysis/clauses/combination_seams.hpp"

namespace clauses {
namespace {

using analysis::phrase_category;
using analysis::PhraseRecord;

using phrase_rules = int (*)(PrAnaliza1&, int, ClauseCandidate&, const analysis::phrase_seams&);

// The rule functions take an analysis, a record index, a candidate and seams, while a rule family
// stores a plain function pointer taking an attachment. Passing the rule as a template argument
// gives each rule its own adapter function, so no captured state is needed.
template <phrase_rules rules>
int WithSeams(attachment& x) {
  return rules(x.a, x.index, x.c, PhraseSeams(x.a, x.index));
}

// A rule_family holds only a span over its categories, so these arrays must keep static storage; a
// temporary list would leave the span dangling.
constexpr std::array verb_group_categories = {
    phrase_category::GDE, phrase_category::IGP, phrase_category::IGR,
    phrase_category::IGS, phrase_category::IGM, phrase_category::GND,
    phrase_category::GNL, phrase_category::GNP, phrase_category::GNT};
constexpr std::array nominal_categories = {
    phrase_category::PRV, phrase_category::PRS, phrase_category::OPR, phrase_category::CLK,
    phrase_category::PDX, phrase_category::PVP, phrase_category::PPD, phrase_category::MED};
constexpr std::array link_categories = {phrase_category::VEZ, phrase_category::VPR,
                                        phrase_category::LOC, phrase_category::POU};

// The registered rule families; a category no family handles is rejected.
const std::array<rule_family, 4>& Families() {
  // Built on the first call, so FiniteVerbGroups() does not depend on the order in which
  // translation units initialise their statics.
  static const std::array<rule_family, 4> families = {
      FiniteVerbGroups(),
      rule_family{verb_group_categories, WithSeams<analysis::AttachVerbGroupPhrase>},
      rule_family{nominal_categories, WithSeams<analysis::AttachNominalPhrase>},
      rule_family{link_categories, WithSeams<analysis::AttachLinkPhrase>}};
  return families;
}

// The family of each category, the first that lists it (-1 for none): the dispatch asks for
// every phrase tried.
const std::array<std::int8_t, 256>& FamilyOfCategory() {
  static const std::array<std::int8_t, 256> table = [] {
    std::array<std::int8_t, 256> t;
    t.fill(-1);
    const auto& families = Families();
    // Runs from the last family to the first, so when two families list one category the earlier
    // one overwrites the later. The unsigned index is tested before it is decremented, so the body
    // sees 3, 2, 1, 0 and never wraps.
    for (std::size_t f = families.size(); f-- > 0;)
      for (const phrase_category c : families[f].categories)
        t[static_cast<std::uint8_t>(c)] = static_cast<std::int8_t>(f);
    return t;
  }();
  return table;
}

// A second letter of 0 means that only the first is checked: Loc(r, 'k') takes a LOC record
// whatever its letter 2 is.
bool Loc(const PhraseRecord& r, char l1, char l2 = 0) {
  return Is(r, phrase_category::LOC) && Letter(r, 1) == l1 && (l2 == 0 || Letter(r, 2) == l2);
}

// Which phrases an open expectation lets in.
bool ExpectationAdmits(int expect, const PhraseRecord& r) {
  const auto gnd = [&](char l) { return Is(r, phrase_category::GND) && Letter(r, 1) == l; };
  const bool gne_opr = Is(r, phrase_category::GNE) || Is(r, phrase_category::OPR);
  switch (expect) {
    // These kinds let no phrase in at all, so the candidate can only go on by something other than
    // a phrase.
    case 10:
    case 20:
    case 23:
    case 27:
    case 28:
      return false;
    case 11:
      return Loc(r, 'k') || Loc(r, 'v', 'q');
    case 16:
      return Is(r, phrase_category::LOC);
    case 17:
      return Is(r, phrase_category::PVP);
    case 18:
    case 19:
      return Is(r, phrase_category::VEZ);
    case 21:
      return Loc(r, 'v', 'q');
    case 22:
      return Loc(r, 'k');
    case 24:
      return Is(r, phrase_category::OPR) || gnd('t');
    case 25:
      return gne_opr || gnd('n');
    case 26:
    case 32:
      return gne_opr || Is(r, phrase_category::IGR);
    case 29:
      return Loc(r, 'v', 'a') && Letter(r, 8) == 'v';
    case 30:
      return Loc(r, 'v', 'a') && Letter(r, 8) == 'm';
    case 31:
      return gne_opr || gnd('t');
    // Kinds without a case of their own, 0 and 8 among them, set no limit here; the rules decide.
    default:
      return true;
  }
}

}  // namespace

bool WriteContent(attachment& x, int mode, int first_word) {
  // Score and length go through local copies, so a failed write leaves both fields as they were.
  // Bytes past the old length may have changed, but they do not count as text.
  std::int64_t score = x.c.score;
  int length = static_cast<int>(x.c.textLength);
  if (x.a.WriteWords(x.index, x.c.text, &score, &length, analysis::clause_text_size, mode,
                     first_word, -1, 0, -1, nullptr) != 0) {
    return false;
  }
  x.c.score = score;
  x.c.textLength = static_cast<std::uint32_t>(length);
  return true;
}

bool UnifyAgreement(attachment& x) {
  return PrAnaliza1::UnifyFeatures(x.c.agreement.data(), x.record.features.data(), 12);
}

bool SubjectlessAgrees(const ClauseCandidate& c, bool masculine_exception) {
  // Byte 0 is a set of gender bits, and 0 means still open. A mask of 5 passes by bit 2; a mask of
  // 1 passes only with the exception asked for and presence bit 13 set.
  const auto g = static_cast<unsigned char>(c.agreement[0]);
  const bool gender_ok =
      g == 0 || Has(g, 2) || (masculine_exception && Has(c.presenceBits, 13) && Has(g, 0));
  const char n = c.agreement[1], p = c.agreement[3];
  return gender_ok && (n == 0 || n == 'e' || n == '-') && (p == 0 || p == 't' || p == '-');
}

void ContextConjunctionPenalty(ClauseCandidate& c) {
  // Bit 6 of expectFlags satisfies both lists of conditions by itself. A predicateKind of 4 does
  // not count as a piece, since 4 & ~4 is 0, while 5 leaves 1.
  if ((c.verbCount != 0 || Has(c.expectFlags, 6)) && c.conjunctionType == 'd' &&
      c.context != nullptr && c.context->conjunction != nullptr &&
      ((c.predicateKind & ~4) != 0 || c.coordinationMode == 1 || c.coordinationMode == 4 ||
       c.coordinationMode == 5 || c.igKind != 0 || c.nominalCount != 0 || Has(c.expectFlags, 6))) {
    c.score -= 150'000'000;
  }
}

const char* MsdOf(const PrAnaliza1& a, const PrReading* r) {
  if (r == nullptr || a.collection == nullptr) return "";
  const char* s = a.collection->MsdString(r->msd);
  return s != nullptr ? s : "";
}

int ReadingIndex(const PhraseRecord& r, int word) {
  return word >= 0 && word < analysis::max_phrase_words ? r.readings[static_cast<std::size_t>(word)]
                                                        : -1;
}

}  // namespace clauses

int PrAnaliza1::AttachPhrase(int record, ClauseCandidate* candidate) {
  if (candidate == nullptr || record < 0 || record >= phrase_record_count) return 0;
  const analysis::PhraseRecord& r = phrase_records[static_cast<std::size_t>(record)];
  if (!clauses::ExpectationAdmits(candidate->expectKind, r)) return 0;
  // Category 0 ends here, so it is not served by the families. The check also keeps the table
  // index in range.
  if (r.category < 1 || r.category > 50) return 0;
  const int family = clauses::FamilyOfCategory()[r.category];
  if (family < 0) return 0;
  // The expectation is copied because Accept clears it in the candidate, while rules may still
  // need the value on entry.
  clauses::attachment x{*this, record, r, *candidate, candidate->expectKind};
  return clauses::Families()[static_cast<std::size_t>(family)].attach(x);
}
