// The end of the word pass: compounds with "koli" written together, clitics in the wrong
// order, and the comma missing in "in sicer tako, da".
#include <array>
#include <string>

#include "engine/orthography/rules/clitic_order.hpp"
#include "engine/frame/index.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/orthography/checker/checker.hpp"

namespace {

using D = PrPodatkiBesedila;

// Two neighbouring words as found, and the text that replaces both. A row matches in this
// direction only.
struct CliticPair {
  const char* first;
  const char* second;
  const char* order;
};
// Each suggestion is the row's own two words swapped, and no suggestion is itself a wrong pair
// here, so a corrected text isn't reported again.
constexpr std::array<CliticPair, 10> clitic_pairs = {{
    {"se", "bi", "bi se"},
    {"si", "bi", "bi si"},
    {"bi", "naj", "naj bi"},
    {"se", "naj", "naj se"},
    {"jih", "se", "se jih"},
    {"ga", "so", "so ga"},
    {"si", "so", "so si"},
    {"ga", "jim", "jim ga"},
    {"jo", "ji", "ji jo"},
    {"me", "se", "se me"},
}};

// The segment seen as words: k counts from the segment's first token, while the arrays in data
// take the token index from token(k).
struct Words {
  PrPravopisnik1& checker;
  const CheckBlock& block;
  const D& data;

  int token(int k) const { return checker.firstToken + k; }
  bool symbol(int k) const { return data.token(D::token_type)[at(token(k))] != 0; }
  bool is(int k, const char* w) const { return checker.WordIs(k, w, block.text, data); }
  bool are(int k, const char* a, const char* b, const char* c) const {
    return is(k, a) && is(k + 1, b) && is(k + 2, c);
  }
  void record(ErrorKind kind, int level, int k, int count, ErrorChangeType change,
              const char* suggestion) const {
    checker.Record(block, {kind, level, token(k), count, change, suggestion});
  }
};

// "kjerkoli" for "kjer koli": the split lemma's form in the joined word's MSD.
void koli_compounds(const Words& w) {
  PrPravopisnik1& c = w.checker;
  const auto& compounds = CheckerTables().koliCompoundEntries;
  for (int k = 0; k < c.tokenCount; ++k) {
    const int t = w.token(k);
    if (w.data.token(D::token_reading_count)[at(t)] <= 0) continue;
    // Only the first reading decides; a word whose compound entry is in a later reading is passed
    // over.
    const PrReading& r = w.data.readings()[at(w.data.token(D::token_first_reading)[at(t)])];
    if (r.entry == 0) continue;
    const KoliCompound* found = nullptr;
    for (const KoliCompound& kc : compounds) {
      // A row without a joined word ends the table.
      if (kc.joined == nullptr) break;
      if (kc.entry == r.entry) {
        found = &kc;
        break;
      }
    }
    if (found == nullptr) continue;
    std::string msd = c.MsdOf(r);
    // Pads the MSD so that letter 18 can be read and set even when the reading's own MSD is
    // shorter.
    msd.resize(19, '-');
    if (msd[0] == 'V' && msd[18] == 'k') {
      // The conjunction reading of the joined word, as the split lemma's form has it.
      msd[5] = 'd';
      msd[18] = '-';
    }
    if (const char* form = c.collection->LemmaForm(found->lemma, msd.c_str(), nullptr, 0);
        form != nullptr) {
      w.record(ErrorKind::clenica_koli_skupaj_z_zaimkom, 2, k, 1, ErrorChangeType::replace, form);
    }
  }
}

void clitic_order(const Words& w) {
  const int n = w.checker.tokenCount;
  for (int i = 0; i + 1 < n; ++i) {
    if (w.symbol(i) || w.symbol(i + 1)) continue;
    // Three words are tried before pairs, because "se naj" is also a pair: "se naj bi" would
    // otherwise get "naj se" for its first two words.
    if (i + 2 < n && !w.symbol(i + 2) && w.are(i, "se", "naj", "bi")) {
      w.record(ErrorKind::najbrz_napacen_besedni_red_v_naslonskem_nizu, 8, i, 3,
               ErrorChangeType::replace, "naj bi se");
      i += 2;
    }
    // Taken as a whole here, since the pair "se naj" at the next word would otherwise match inside
    // it.
    if (i + 2 < n && !w.symbol(i + 2) && w.are(i, "bi", "se", "naj")) {
      w.record(ErrorKind::najbrz_napacen_besedni_red_v_naslonskem_nizu, 8, i, 3,
               ErrorChangeType::replace, "naj bi se");
      i += 2;
    }
    // A jump of two may have landed on the last word: with n = 3 and a match at i = 0, i is now 2
    // and there is no word i + 1 to pair.
    if (i + 1 >= n) break;
    for (const CliticPair& p : clitic_pairs) {
      if (w.is(i, p.first) && w.is(i + 1, p.second)) {
        w.record(ErrorKind::najbrz_napacen_besedni_red_v_naslonskem_nizu, 8, i, 2,
                 ErrorChangeType::replace, p.order);
        // With the loop's own step this passes the second word, so findings don't overlap: in "se
        // bi naj" only "se bi" is reported.
        ++i;
        break;
      }
    }
  }
}

// "in sicer tako da", "in to tako da": a comma before "da".
void in_sicer_tako_da(const Words& w) {
  const PrPravopisnik1& c = w.checker;
  // Only "in" has to lie in the segment. The other three words are bounded by the whole text, so
  // "da" may stand in the next segment. A comma already before "da" is itself token i + 3, a
  // symbol, and ends the test.
  for (int i = 0; w.token(i + 3) < w.data.token_count && i < c.tokenCount; ++i) {
    if (w.symbol(i) || w.symbol(i + 1) || w.symbol(i + 2) || w.symbol(i + 3)) continue;
    if (w.is(i, "in") && (w.is(i + 1, "sicer") || w.is(i + 1, "to")) && w.is(i + 2, "tako") &&
        w.is(i + 3, "da")) {
      w.record(ErrorKind::mogoce_manjka_vejica, 7, i + 3, 1, ErrorChangeType::comma_before,
               nullptr);
    }
  }
}

}  // namespace

int CliticOrder::CheckCliticOrder(const PassScope& pass) {
  PrPravopisnik1& c = pass.checker;
  const CheckBlock& block = pass.block;

  if (block.analysed == nullptr || block.text == nullptr || c.tokenCount < 1) return 0;
  const Words w{c, block, *block.analysed};
  // Only the compounds need the collection, for the inflected form; the two checks below compare
  // words and run without it.
  if (c.collection != nullptr && c.collection->language() == 0) koli_compounds(w);
  clitic_order(w);
  in_sicer_tako_da(w);
  return 0;
}
