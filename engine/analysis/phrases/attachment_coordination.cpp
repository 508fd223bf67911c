// Nominal coordination: the next member of a coordinated nominal joins it; two singular
// members make a dual (with a singular reading offered beside it when the second member may
// stand alone), any other pair a plural.
#include <cstring>
#include <string>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/phrases/attachment.hpp"
#include "engine/analysis/phrases/attachment_terms.hpp"

namespace analysis {

// Compares the item with c.savedFeatures, the letters kept from the earlier member, and refuses by
// returning. The joined form is then built in w, with number, gender and person worked out from
// both members; Complete stores it and Search goes on from it. The singular reading edits that
// same w, so it has to come after the first form is stored. Gender and case are bit sets, number
// and person are letters.
void Attachment::NominalCoordination() {
  const std::array<char, 12>& saved = c.savedFeatures;
  const char d = saved[3], e = item.features[3];
  if ((item.flagWord & 0x1002) != 2 || !one_of(item.category, {0, 1, 5, 7, 8, 9, 10}) ||
      (item.kind & 8) != 0 || c.pendingList != 0 || item.state != 0 || (c.flagWord & 0x1000) != 0 ||
      (c.marker1 == 0) != (item.marker1 == 0) || CNodeContains("PRZ") || ContainsNode("PRZ"))
    return;
  if ((c.flagWord & 0x40) != 0 && (item.flagWord & 0x60) == 0 && ContainsNode("OSZ")) {
    if (!ContainsNode("SVP") || (c.flagWord & 1) != 0) return;
  } else if ((c.flagWord & 1) != 0) {
    return;
  }
  if (sets_clash(item.features[2], saved[2])) return;
  // Person 'P' joins only 'P' and 'D' only 'D'; the other letters may mix, so 't' with 'd' passes
  // and 'D' with 't' is refused.
  if (d == 'P' ? e != 'P' : (e == 'P' || (e == 'D') != (d == 'D'))) return;
  if ((bits(item.features[2]) & 0x80) != 0 &&
      (!AgreementLettersMatch(saved.data(), item.features.data()) || letters_clash(d, e) ||
       saved[0] != item.features[0]))
    return;

  Constituent& w = Fresh();
  if (starts(node, "(-SFR:(-CLE:")) return;
  if (!AppendMember(w)) return;
  const std::uint16_t ifw = item.flagWord;
  if ((c.flagWord & 0x40) != 0) {
    if ((ifw & 0x60) == 0x40) w.score += 60000000;
    if ((ifw & 0x60) == 0) w.score -= ContainsNode("SAZk") ? 680000000 : 80000000;
  }
  if ((c.flagWord & 0x8000) != 0) {
    if ((ifw & 0x60) != 0) return;
    w.score -= 800000000;
  }
  // An item with 0x8000 pays back the 800,000,000 that the same bit in c cost above, so the pair
  // nets 0 and the bit is cleared from w below.
  if ((ifw & 0x8000) != 0) w.score += 800000000;
  w.resultCategory = item.category != 0 && item.category != 8 ? item.category : c.resultCategory;
  if (item.category == 8) w.score += 100000;
  w.marker1 = item.marker1;
  w.flagWord = static_cast<std::uint16_t>(ifw | w.flagWord | 2);
  if ((ifw & 0x8000) != 0) w.flagWord &= static_cast<std::uint16_t>(~0x8000);
  if ((ifw & 0x4000) != 0) w.score -= 80000000;
  w.flagWord &= static_cast<std::uint16_t>(~8);
  w.savedFeatures[11] = 0;
  w.alternativeSwitch = 0;
  for (int i = 7; i < 11; ++i) w.features[at(i)] = saved[at(i)];

  int singular = 0;  // 1: offer a singular reading; 2: a neuter singular one
  if (bits(item.features[2]) != 0x80) {
    const char ni = item.features[1], nc = saved[1], pi = item.features[3], pc = saved[3];
    const unsigned gi = bits(item.features[0]), gc = bits(saved[0]);
    const bool frame6 = ((c.frameWord | item.frameWord) & 0x40) != 0;
    const bool u =
        !(ni == 'e' && nc == 'e' && (c.frameWord & 0x40) != 0 && (item.frameWord & 0x40) != 0 &&
          (c.flagWord & 0x200) != 0 && (ifw & 0x200) != 0 && zero_or_odd(item.features[2]));
    // 'e' with 'e' gives 'd'. 'e' with 'm' gives 'm', unless the 'm' side has person 'v', which
    // gives 'd'. Pairs not named here stay 'm'.
    char number = 'm';
    if (ni == 'm') {
      number = pi == 'v' && nc == 'e' ? 'd' : 'm';
    } else if (ni == 'e' && nc == 'm') {
      number = pc == 'v' ? 'd' : 'm';
    } else if (ni == 'e' && nc == 'e') {
      if (frame6) {
        number = u ? 'm' : 'e';
      } else {
        number = 'd';
        if (!sets_clash(item.features[0], saved[0]) && zero_or_odd(item.features[2])) singular = 1;
      }
    }
    w.features[1] = number;
    if (!u) {
      w.features[0] = 4;
    } else if (gi != 0) {
      if (!sets_clash(item.features[0], saved[0])) {
        // Two neuters (4 and 4) make a dual of gender 1; singular becomes 2 so that the singular
        // reading can put 4 back.
        if (gi == 4 && gc == 4 && nc == 'e' && number == 'd') {
          w.features[0] = 1;
          if (singular != 0) singular = 2;
        }
      } else {
        w.features[0] = gi == 7 && gc == 2 && (pi == 'd' || pi == 'p') ? 0 : 1;
        singular = 0;
      }
    }
    char& w4 = w.features[3];
    if (pi == 'D' || pi == 'P') {
      if (pc != pi) return;
      if (!set_letter(w4)) w4 = pi;
    } else if (pc == 'D' || pc == 'P') {
      return;
    } else if (pi == 'd' || pi == 'v') {
      // An item 'd' beside a saved 't' gives 'd'; beside a saved 'p' the letter already in w stays
      // if it is set.
      if (pc == 'p') {
        if (!set_letter(w4)) w4 = pi;
      } else {
        w4 = 'd';
      }
    } else if (pi == 'p') {
      w4 = 'p';
    } else if (pc == 'v') {
      w4 = 'd';
    } else if (!set_letter(w4)) {
      w4 = pi;
    }
    w.features[5] = item.features[5] == 'e' && saved[5] == 'e' && !frame6 ? 'd' : 'm';
  }
  const char x = PositionalSeventh(c.node.data()), y = PositionalSeventh(node.c_str());
  if ((x == 'd' && y == 'n') || (x == 'n' && y == 'd')) {
    w.features[10] = 'x';
  } else if (x == 'n' || y == 'n') {
    w.features[10] = 'n';
  }
  w.category = 20;
  w.frameWord = static_cast<std::int16_t>(w.frameWord | item.frameWord);
  Complete(w, item.mark + 1);
  // Category 33 serves this Search alone; 20 is put back so that the singular reading is completed
  // like the first form.
  w.category = 33;
  Search(w);
  w.category = 20;

  if (singular == 0 || (ifw & 0x60) != 0 || ContainsNode("(-PRK")) return;
  w.features[1] = 'e';
  if (singular == 2) w.features[0] = 4;
  w.score -= 4000000;
  if (has(w.node.data(), "(-IMP")) return;
  // One letter is overwritten in place, so the node keeps its length: "(-VEZni" becomes "(-VEZne",
  // or "(-LOCvv" becomes "(-LOCev" for 8,000,000 in all. With neither present, no singular reading
  // is stored.
  if (char* v = std::strstr(w.node.data(), "(-VEZni"); v != nullptr) {
    v[6] = 'e';
  } else if (char* l = std::strstr(w.node.data(), "(-LOCvv"); l != nullptr) {
    l[5] = 'e';
    w.score -= 4000000;
    w.variantFlags |= 0x800;
  } else {
    return;
  }
  Complete(w, item.mark + 1);
  Search(w);
}

}  // namespace analysis
