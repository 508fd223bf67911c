// Noun-phrase heads (JED): the head of a noun phrase joins the constituent, opening the
// nominal frame "(-SFR:(-DSF:" or coordinating with the noun phrase already there, writes
// "(-JED:(-SAM..." with its words and unifies the agreement features. Common-noun heads only;
// the pronoun, numeral, relative and name heads come with their own rules.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/analysis/core/analysis.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace {

using analysis::Constituent;
using analysis::PhraseRecord;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

char descriptor(const PhraseRecord& r, int n) {
  return r.features[at(analysis::agreement_letters + n - 1)];
}

bool in(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

unsigned char bits(char c) { return static_cast<unsigned char>(c); }

}  // namespace

int PrAnaliza1::BuildNounPhrase(int phrase, Constituent& c) {
  const PhraseRecord& p = phrase_records[at(phrase)];
  const char d1 = descriptor(p, 1), d2 = descriptor(p, 2), d4 = descriptor(p, 4),
             d5 = descriptor(p, 5), d6 = descriptor(p, 6);
  const auto append = [&](const std::string& s) {
    if (c.Append(s.c_str(), static_cast<std::uint32_t>(s.size()))) return true;
    overflow = 1;
    return false;
  };

  if ((c.kind & 4) != 0 || (c.flagWord & 1) != 0 || c.pendingList != 0) return 0;
  if (c.category == 41 && d1 != 's') return 0;
  if (c.category == 3 && !in(d1, "Ggs")) return 0;
  // Heads with rules of their own (pronouns, numerals, relatives, participles, names).
  if (in(d1, "bekzgGlmnoqrtuM")) return 0;
  if (d4 == 'w') return 0;
  if (d4 == 'x' && (((c.flagWord >> 2) & 3) == 1 || (c.flag2 & 4) != 0 || (c.flag3 & 4) != 0))
    return 0;
  if ((c.flag2 & 0x20) != 0 && d1 == 's' && in(d4, "im")) return 0;
  if (!in(d2, "-vs")) return 0;
  if ((c.flag2 & 4) != 0 && d1 == 's' && in(d4, "im") &&
      std::strstr(c.node.data(), "(-SVP") != nullptr)
    c.score -= 10000;
  c.features[16] = d4;

  if ((c.kind & 1) == 0) {
    c.insertion = c.nodeLength;
    if (!append("(-SFR:(-DSF:")) return 0;
    c.openNodes += 2;
  } else if ((c.flagWord & 4) != 0) {
    if ((c.flagWord & 8) == 0) return 0;
    if ((c.flag2 & 4) != 0 || (c.flag3 & 4) != 0) {
      if (!append("),")) return 0;
      --c.openNodes;
    } else if ((c.kind & 0x10) != 0 && !append(",")) {
      return 0;
    }
  } else {
    if ((c.kind & 8) != 0 && (c.features[2] == 0 || (bits(c.features[2]) & 1) != 0))
      c.score += 1000;
    if ((c.flag2 & 4) == 0 && (c.flag3 & 4) == 0) {
      if ((c.kind & 0x50) == 0) {
        c.insertion = c.nodeLength + 1;
        if (!append(",(-SFR:(-DSF:")) return 0;
        c.openNodes += 2;
      } else {
        if ((c.kind & 0x10) != 0 && d1 == 'o') return 0;
        if (!InsertIntoNode(c, "(-SFR:(-DSF:") || !append(",")) return 0;
        c.openNodes += 2;
      }
    } else {
      if (c.features[13] == 's' || ((c.kind & 0x40) != 0 && c.insertion != 0) ||
          c.features[15] == 't')
        return 0;
      if ((c.flag2 & 4) != 0) c.score += 800000;
      if (!InsertIntoNode(c, "(-SFR:(-DSF:") || !append("),")) return 0;
      c.openNodes += 1;
    }
  }
  if (d1 == 'v') c.score -= 675000 + (c.features[5] == 'd' || p.features[5] == 'd' ? 10000000 : 0);

  const char f6 = p.features[5];
  if (!append(std::string("(-JED:(-SAM") + (f6 != '\0' ? f6 : '-') +
              (d6 == 'm' && d4 == 'i' ? ";" : ":")))
    return 0;
  int position = static_cast<int>(c.nodeLength);
  int written;
  if (p.wordCount >= 2 && d4 == 'm') {
    written = WriteWords(phrase, c.node.data(), &c.score, &position, analysis::node_capacity, 2,
                         d6 == 'i' ? 0 : -1, -1, 0, -1, nullptr);
  } else if (d6 == '-') {
    std::uint8_t facts[2] = {static_cast<std::uint8_t>(c.variantFlags & 0xff),
                             static_cast<std::uint8_t>(c.variantFlags >> 8)};
    written = WriteWords(phrase, c.node.data(), &c.score, &position, analysis::node_capacity, 2, -1,
                         -1, 0, -1, facts);
    c.variantFlags = static_cast<std::uint16_t>(facts[0] | (facts[1] << 8));
  } else {
    written = WriteWords(phrase, c.node.data(), &c.score, &position, analysis::node_capacity, 1, 0,
                         -1, 0, -1, nullptr);
  }
  c.nodeLength = static_cast<std::uint32_t>(position);
  if (written != 0) {
    overflow = 1;
    return 0;
  }
  if (!append("))")) return 0;
  if (d6 != '-' && bits(p.features[0]) == 1 && p.features[1] == 'e' && bits(p.features[2]) == 1)
    return 0;

  if (!UnifyFeatures(c.features.data(), p.features.data(), analysis::agreement_letters)) return 0;
  if ((c.flagWord & 8) != 0) {
    c.flagWord &= static_cast<std::uint16_t>(~8);
    const bool listed = std::strstr(c.node.data(), "(-STVg") != nullptr ||
                        std::strstr(c.node.data(), "(-PRK") != nullptr;
    const bool both_singular = c.features[1] == 'e' && c.savedFeatures[1] == 'e';
    c.features[1] = both_singular && !listed ? 'd' : 'm';
    if (c.features[0] != 0 && c.savedFeatures[0] != 0 &&
        (bits(c.features[0]) & bits(c.savedFeatures[0])) == 0) {
      c.features[0] = 1;
    }
    if (c.savedFeatures[3] == 'p')
      c.features[3] = 'p';
    else if (c.savedFeatures[3] == 'd')
      c.features[3] = 'd';
    c.features[5] = c.features[5] == 'e' && c.savedFeatures[5] == 'e' && !listed ? 'd' : 'm';
    std::copy_n(c.features.begin(), 12, c.savedFeatures.begin());
  } else {
    c.savedFeatures.fill(0);
  }
  const int head = p.readings[0];
  if (head >= 0 && input != nullptr) {
    const PrReading& r = input->readings()[at(head)];
    if (r.codes[0] != 0) {
      const lexeme_properties& lp = LexiconProperties(r.codes[0]);
      if (lp.byte2 == 'c' || lp.byte2 == 'C') c.flagWord |= lp.byte2 == 'C' ? 0x180 : 0x80;
      if ((lp.value2 & (1u << 6)) != 0) c.variantFlags |= 1u << 5;
      if ((lp.value2 & (1u << 13)) != 0) c.variantFlags |= 1u << 6;
      if ((lp.value2 & (1u << 20)) != 0) c.variantFlags |= 1u << 7;
      if ((lp.value2 & (1u << 26)) != 0) c.variantFlags |= 1u << 12;
      if ((lp.value2 & (1u << 27)) != 0 && c.features[1] == 'e' && c.flag2 == 0)
        c.variantFlags |= 1u << 13;
      if ((lp.value2 & (1u << 30)) != 0) c.variantFlags |= 1u << 14;
    }
  }
  const int after = p.start + p.tokenCount;
  const bool ellipsis_follows =
      TokenIs(after, "...") || TokenIs(after, "&hellip;") ||
      (TokenIs(after, ",") && (TokenIs(after + 1, "...") || TokenIs(after + 1, "&hellip;")));
  if (((c.flagWord >> 5) & 3) == 2 && !ellipsis_follows) {
    c.category = 6;
  } else {
    c.flagWord |= 4 | 2;
  }

  if ((c.flagWord & 2) != 0 && !in(d1, "lmorv")) c.flagWord |= 0x10;
  c.kind |= 1;
  c.flag2 = 0;
  if (d5 == 'z' && head >= 0) {
    const char second =
        collection->MsdString(input->readings()[at(head)].msd & lxt::msd_offset_mask)[1];
    if (second != 'c') c.flag2 = second == 'k' ? 0 : 0x10;
  }
  c.flag3 = 0;
  if (d1 == 's') {
    c.flagWord &= static_cast<std::uint16_t>(~1);
  } else {
    c.flagWord |= 1;
    const bool z_head =
        d5 == 'z' && head >= 0 &&
        collection->MsdString(input->readings()[at(head)].msd & lxt::msd_offset_mask)[1] != 'c';
    if (!in(d1, "mv") && !z_head) {
      c.flag2 |= 1;
      c.flag3 |= 1;
    }
  }

  if (d6 != '-') {
    if (d6 == 'm' && d4 == 'i') {
      if (bits(c.features[2]) == 1) return 0;
      c.score -= 100000;
    }
    if (std::strstr(c.node.data(), "(-DOLn") != nullptr) c.score -= 1;
    if (c.nodeLength != 0 && !append(",")) return 0;
    if (!append(std::string("(-IMP") + d6 + ":(-SAM" + (f6 != '\0' ? f6 : '-') + ":")) return 0;
    position = static_cast<int>(c.nodeLength);
    written = WriteWords(phrase, c.node.data(), &c.score, &position, analysis::node_capacity, 1, -1,
                         -1, 0, -1, nullptr);
    c.nodeLength = static_cast<std::uint32_t>(position);
    if (written != 0) {
      overflow = 1;
      return 0;
    }
    if (!append("))))")) return 0;
    c.openNodes -= 2;
    c.flag2 = 1;
    c.flag3 = 1;
    c.flagWord |= 1 | 2 | 0x800;
  }

  if (c.category == 6) c.category = 0;
  if (d4 == 'x') {
    c.flag2 = 1;
    c.flag3 = 1;
    c.flagWord |= 1 | 2;
    c.category = 29;
    return 1;
  }
  if ((c.flagWord & 2) == 0) return 1;
  c.category = (c.flagWord & 0x10) == 0 ? 11 : 10;
  return 1;
}

bool PrAnaliza1::InsertIntoNode(Constituent& c, const char* s) {
  const std::uint32_t n = static_cast<std::uint32_t>(std::strlen(s));
  const std::uint32_t where = std::min(c.insertion, c.nodeLength);
  if (c.nodeLength + n > analysis::node_capacity - 1) {
    overflow = 1;
    return false;
  }
  std::memmove(c.node.data() + where + n, c.node.data() + where, c.nodeLength - where + 1);
  std::memcpy(c.node.data() + where, s, n);
  c.nodeLength += n;
  return true;
}
