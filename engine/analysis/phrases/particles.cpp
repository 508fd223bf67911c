// Particles inside a constituent: focusing and similar particles (CLN) stand before the
// phrase they go with as a node of their own; the other particles (CLE) set the constituent
// up so that the phrase after them is read in their sense.
#include <algorithm>
#include <string>

#include "engine/analysis/phrases/node_building.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace analysis {
namespace {

// BuildParticle asks this after the node is already written; refusing that late is harmless
// because the builders extend a copy of the constituent.
bool after_complete(const Constituent& c) { return c.category == 10 || c.category == 47; }

// Which constituents a focusing particle may join.
bool focus_admitted(node_context& x) {
  const Constituent& c = x.c;
  const bool flags = c.flag2 != 0 || c.flag3 != 0;
  if (c.kind == 0) return true;
  if (c.kind == 1 && (c.flagWord & 8) != 0 && !flags) return true;
  // 'A' is 0x41, the kind BuildParticle gives a constituent that was empty before its particle.
  if (c.kind == 'A') return flags ? c.category == 3 : c.category == 3 || c.flagWord < 2;
  if (x.a.LanguageSwitch(11) != 0 && (c.kind == 1 || c.kind == 9) && (c.flagWord & 2) != 0)
    return true;
  if (x.a.LanguageSwitch(1) != 0 && (c.kind == 1 || c.kind == 9 || c.kind == 17 || c.kind == 25) &&
      (c.flagWord & 0x10) != 0)
    return true;
  // The shifted test reads flagWord bits 4 and 8 together: 4 alone gives 1 and is refused, 0xC
  // gives 3 and passes.
  return (c.kind == 1 || c.kind == 9) && ((c.flag2 | c.flag3) & 4) == 0 &&
         ((c.flagWord >> 2) & 3) != 1;
}

// Which constituents another particle may join; 1 goes on, 0 rejects.
bool particle_admitted(const node_context& x) {
  const Constituent& c = x.c;
  const char d1 = x.d(1);
  if ((c.flagWord & 0x10) != 0 && d1 == 'g') return true;
  if (d1 == 'a' && (c.kind == 1 || c.kind == 9) && c.flag3 == 0 &&
      (((c.flag2 == 'L' || c.flag2 == 12) && c.flagWord == 1) ||
       (c.flag2 == 0 && c.flagWord == 0x2c)))
    return true;
  if (in(d1, "aje") && (c.kind == 9 || c.kind == 'I' || c.kind == 'A') && c.flag2 == 0 &&
      c.flag3 == 0 && c.flagWord == 0)
    return true;
  // Matches the state BuildParticle leaves for 'b' on an empty constituent, so an 'a' particle can
  // follow it directly.
  return c.kind == 'A' && d1 == 'a' && c.flag2 == 1 && c.flagWord == 1 && c.flag3 == 0;
}

}  // namespace

int BuildFocusParticle(node_context& x) {
  Constituent& c = x.c;
  const char d1 = x.d(1);
  if (!focus_admitted(x) || (c.flag2 & 4) != 0) return 0;
  if ((c.flagWord & 0x10) != 0 && x.a.LanguageSwitch(1) != 0) {
    // The first alternative sets the features aside, and StoreChartItem later gives the item those
    // instead of the current ones. With LanguageSwitch(4) at 3, the third particle passes here
    // with the count at 2 and a fourth is refused.
    if (c.alternativeSwitch == 0) {
      c.alternativeFeatures = c.features;
    } else if (c.alternativeSwitch >= x.a.LanguageSwitch(4)) {
      return 0;
    }
    ++c.alternativeSwitch;
    c.features.fill('\0');
    c.features[2] = 2;
    c.kind = (c.kind & 8) != 0 ? 9 : 1;
    c.flag2 = c.flag3 = 0;
  }
  if (!x.unify()) return 0;
  if (c.nodeLength != 0 && (c.flagWord & 8) == 0 && !x.append(",")) return 0;
  // Has to run before the category test below: an 'n' particle leaves category 3 here and so gets
  // past that test, which refuses other letters when kind is 'A'.
  if (c.category == 3 && d1 == 'n') {
    c.category = 0;
    c.flagWord = static_cast<std::uint16_t>((c.flagWord & ~1u) | 0x200u);
  }
  if (c.kind == 'A' && c.flagWord == 1) c.flagWord = 0;
  if (x.a.LanguageSwitch(11) != 0) c.flag2 &= static_cast<std::uint8_t>(~1u);
  // Set after the reset of flagWord above, so it survives; BuildNounHead refuses a constituent
  // with this bit.
  if (d1 == 'p') c.flagWord |= 1;
  if (c.kind == 'A') {
    if (c.category == 3 || c.category == 21) return 0;
  } else {
    // Marks the spot before the particle's node, so that the noun frame open_frame inserts there
    // encloses the particle. A constituent of kind 'A' keeps the spot it already has.
    c.insertion = c.nodeLength;
  }
  if (!x.append(std::string("(-CLN") + d1 + ":") || !x.words(0) || !x.append(")")) return 0;
  c.features[15] = d1;
  c.kind |= 0x11;
  c.flagWord &= static_cast<std::uint16_t>(~2u);
  return 1;
}

int BuildParticle(node_context& x) {
  Constituent& c = x.c;
  const char d1 = x.d(1), d2 = x.d(2), d3 = x.d(3);
  if (c.kind == 0 && d1 == 'b') {
    c.kind = 'A';
    c.flagWord = 1;
    c.flag2 = 1;
    return 1;
  }
  if (c.kind != 0 && !particle_admitted(x)) return 0;
  if (!x.unify()) return 0;
  if (c.nodeLength != 0 && (c.flagWord & 8) == 0 && !x.append(",")) return 0;
  // A second particle keeps the first one's insertion point, so a frame inserted later goes in
  // front of both.
  if ((c.kind & 0x40) == 0) c.insertion = c.nodeLength;
  if (!x.append((c.flagWord & 0x10) != 0 ? "(-CLE;" : "(-CLE:")) return 0;
  if (d2 == 'a') {
    if (!(d3 == 'a' ? x.words(1, 1) : x.words_with_flags(2))) return 0;
  } else {
    if (!x.words(1)) return 0;
    const int head = x.p.readings[0];
    if (x.msd_letter(head, 2) == 'a' && x.msd_letter(head, 3) == 'd' &&
        !x.a.TokenIs(x.p.start - 1, ",", true))
      c.score -= 85000000;
  }
  if (!x.append(")")) return 0;
  // While a coordination is pending the comma follows the particle, because none was written
  // before it.
  if ((c.flagWord & 8) != 0 && !x.append(",")) return 0;
  // From 0 this gives 0x41 ('A') and from 9 it gives 0x49 ('I'), the values particle_admitted
  // compares with.
  c.kind |= 0x41;

  const auto as_d = [&](bool set_flag_word) {
    if (after_complete(c)) return 0;
    // Gender sets 0 and 7 exclude no gender and leave flagWord alone; any other set makes it 1.
    if (set_flag_word && bits(c.features[0]) != 0 && bits(c.features[0]) != 7) c.flagWord = 1;
    c.category = 3;
    c.score += 100;
    return 1;
  };
  switch (d1) {
    case 'c':
      if (after_complete(c)) return 0;
      c.flagWord = 1;
      c.flag3 = 1;
      if (d2 == 'a' && d3 == 'a') c.score += 800000000;
      return 1;
    case 'd':
      return as_d(true);
    case 'e':
      return as_d(false);
    case 'g':
      if (after_complete(c)) return 0;
      // Only bit 0x10 survives, so the result is 0x11 or 1.
      c.flagWord = static_cast<std::uint16_t>((c.flagWord & 0x10) + 1);
      c.flag2 = c.flag3 = 1;
      return 1;
    case 'j':
      if (after_complete(c)) return 0;
      c.flagWord = 1;
      c.flag3 = 1;
      c.category = 21;
      return 1;
    case 'n':
      return 0;
    case 'r':
      c.flagWord = 1;
      c.flag2 = 1;
      return as_d(false);
    default:
      c.flagWord &= static_cast<std::uint16_t>(~2u);
      return after_complete(c) ? 0 : 1;
  }
}

}  // namespace analysis
