// The phrase node builder: the gate every phrase record passes before it may extend a
// constituent, and the dispatch to the builder of its category (one family per file). The
// categories without a builder serve other steps and answer 0.
#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/phrases/node_building.hpp"

namespace {

using analysis::Constituent;
using analysis::PhraseRecord;
using enum analysis::phrase_category;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

bool one_of(int e, std::initializer_list<int> set) {
  return std::find(set.begin(), set.end(), e) != set.end();
}

char descriptor(const PhraseRecord& r, int n) {
  return r.features[at(analysis::agreement_letters + n - 1)];
}

constexpr int code(analysis::phrase_category c) { return static_cast<int>(c); }

// Whether category `cat` (subtype letters of `p`) may follow a constituent of category t.
bool admitted_after(int t, int cat, const PhraseRecord& p, PrAnaliza1& a) {
  const char d2 = descriptor(p, 2), d8 = descriptor(p, 8);
  const bool loc_dw = cat == code(LOC) && (d2 == 'd' || d2 == 'w');
  if (t == 8) return cat == code(DPR) || cat == code(VEZ);
  if (t == 10) {
    if (one_of(cat, {4, 5, 7, 8})) return true;
    if (cat == code(LOC)) return d2 == 'd' || d2 == 't' || d2 == 'w';
    if (cat == code(JED)) return a.LanguageSwitch(17) != 0;
    if (cat == code(PRS) || cat == code(PRV)) return d8 == 'd' || a.LanguageSwitch(11) != 0;
    return false;
  }
  switch (t) {
    case 11:
    case 40:
      return one_of(cat, {4, 5, 7, 8}) || loc_dw;
    case 12:
      return one_of(cat, {4, 5, 8}) || loc_dw;
    case 13:
      return cat == 8 || (cat == code(LOC) && (d2 == 'r' || d2 == 'w'));
    case 15:
      return cat == 4;
    case 17:
    case 33:
      return cat == 5;
    case 18:
    case 46:
      return one_of(cat, {4, 8}) || loc_dw;
    case 19:
    case 22:
    case 24:
    case 25:
      return cat == 8;
    case 27:
      return cat == 9;
    case 29:
      return cat == 8 || loc_dw;
    case 41:
      return cat == 3;
    case 42:
      return cat == 1 || cat == 2;
    case 47:
      return one_of(cat, {4, 5, 7, 8}) || (cat == 1 && (d8 == 'd' || a.LanguageSwitch(11) != 0)) ||
             loc_dw;
    case 20:
      // After "in" between nouns the next noun joins the phrase (flag-word bit 3); any other
      // coordinator here leaves flag-word bit 0, which keeps the noun out.
      return cat == code(JED);
    case 14:
    case 16:
    case 23:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
    case 43:
    case 44:
      return false;
    default:
      break;
  }
  switch (t) {
    case 49:
      return cat == 8 || (cat == code(LOC) && (d2 == 'r' || d2 == 'w'));
    case 48:
      return cat == 1 || cat == 2;
    case 53:
      return cat == 8;
    case 51:
      return cat == 26;
    case 50:
      return cat == 23;
    default:
      return true;
  }
}

using builder = int (*)(analysis::node_context&);

// The builder of each phrase category, in one list.
constexpr auto builders = [] {
  std::array<builder, 64> table{};
  table[code(PRV)] = analysis::BuildModifier;
  table[code(PRS)] = analysis::BuildAdverb;
  table[code(JED)] = analysis::BuildNounHead;
  table[code(DPR)] = analysis::BuildName;
  table[code(PRE)] = analysis::BuildPreposition;
  table[code(CLN)] = analysis::BuildFocusParticle;
  table[code(CLE)] = analysis::BuildParticle;
  table[code(VEZ)] = analysis::BuildConjunction;
  table[code(LOC)] = analysis::BuildPunctuation;
  table[code(PRP)] = analysis::BuildComparisonOpener;
  table[code(PRD)] = analysis::BuildPrepositionOpener;
  table[code(DXP)] = analysis::BuildDatePart;
  table[code(DXM)] = analysis::BuildMonth;
  table[code(DXD)] = analysis::BuildDay;
  table[code(DXL)] = analysis::BuildYear;
  table[code(PCP)] = analysis::BuildNumberUnit;
  table[code(SCP)] = analysis::BuildUnitNoun;
  table[code(DXT)] = analysis::BuildDateToken;
  table[code(DXE)] = analysis::BuildDateEnd;
  table[code(DXN)] = analysis::BuildTimeClose;
  table[code(DXC)] = analysis::BuildTime;
  table[code(DPS)] = analysis::BuildDegreeAdverb;
  return table;
}();

}  // namespace

int PrAnaliza1::BuildPhraseNode(int phrase, Constituent& c) {
  if (phrase < 0 || phrase >= phrase_record_count) return 0;
  const PhraseRecord& p = phrase_records[at(phrase)];
  const int cat = p.category;
  const int t = c.category;

  if (cat == code(POU)) {
    if (c.nodeLength == 0) c.category = 30;
    if (CheckBracketAside(phrase) == 0) return 0;
    c.score -= descriptor(p, 8) == 'z' || descriptor(p, 8) == 'l' ? 100000000 : 1000000;
    return 1;
  }
  const int s = c.state;
  bool passes = s == 0 || s >= 200;
  if (s == 2) passes = cat == code(DXE);
  if (s == 3 || s == 7) passes = cat == code(DXN);
  if (s == 5) passes = cat == code(DXN) || cat == code(DXC);
  if (s == 6) passes = cat == code(DXC);
  if (s == 4) return 0;
  if (!passes && t != 53 && t != 25) return 0;
  if (t < 46 && one_of(t, {5, 26, 31, 32, 45})) return 0;
  if (!admitted_after(t, cat, p, *this)) return 0;

  if (cat < 0 || at(cat) >= builders.size() || builders[at(cat)] == nullptr) return 0;
  // The context finds the phrase's last reading (the word before a last word given by its text).
  analysis::node_context x(*this, phrase, c);
  return builders[at(cat)](x);
}
