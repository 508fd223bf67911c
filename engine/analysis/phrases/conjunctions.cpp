// Conjunctions inside a constituent (VEZ) and the two openers of comparisons and examples
// (PRP with a conjunction head, PRD with a prepositional head). A coordinator closes the
// member before it and writes its node so that the next member can join; a subordinating
// conjunction wraps the whole constituent; a paired conjunction opens a pending list that
// its second part closes.
#include <algorithm>
#include <string>

#include "engine/analysis/phrases/node_building.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace analysis {
namespace {

// The net count of "(" over ")" in the node string, wrapping like a byte.
std::uint8_t depth(const node_context& x) {
  int n = 0;
  for (char ch : x.node()) n += ch == '(' ? 1 : ch == ')' ? -1 : 0;
  return static_cast<std::uint8_t>(n);
}

bool niti_near(node_context& x) {
  return x.a.LanguageSwitch(1) != 0 &&
         (x.token_is(x.p.start, "niti") || x.token_is(x.p.start + 1, "niti"));
}

// The words of the coordinator, with a pending list's first part flushed into them.
bool coordinator_words(node_context& x, int mode) {
  Constituent& c = x.c;
  if (c.pendingList == 0) return x.words(mode);
  int position = static_cast<int>(c.nodeLength);
  const int written = x.a.WriteWords(x.phrase, c.node.data(), &c.score, &position, node_capacity,
                                     mode, -1, -1, 0, c.pendingPhrase, nullptr);
  c.nodeLength = static_cast<std::uint32_t>(std::clamp(position, 0, node_capacity - 1));
  c.node[c.nodeLength] = '\0';
  if (written != 0) {
    x.a.overflow = 1;
    return false;
  }
  c.score += c.score < -10000000 ? -50000000 : 100000;
  c.pendingList = 0;
  return true;
}

// A paired conjunction's first part: the constituent records the list its second part closes.
int open_pending_list(node_context& x) {
  Constituent& c = x.c;
  const PrFrame& f = x.p.frame;
  if (c.pendingList != 0 || (c.flag2 & 8) != 0 || (c.flag3 & 8) != 0 || (c.flagWord & 0xc) != 0)
    return 0;
  if (x.p.hasFrame == 0 || f.slotCount != 1 || f.slotCategory[0] != '%' || f.slotLexeme[0] == 0)
    return 0;
  c.pendingList = f.slotLexeme[0];
  c.pendingPhrase = x.phrase;
  c.pendingKind = c.alternativeSwitch;
  c.listDepth = depth(x);
  if (x.d(5) == 'a' && (c.kind & 1) == 0) c.category = 16;
  return 1;
}

// A paired conjunction's second part must close the list its first part opened.
bool close_pending_list(node_context& x, bool comma) {
  Constituent& c = x.c;
  const PrReading* r = x.reading(x.last_reading);
  if (r == nullptr || static_cast<std::uint32_t>(r->entry) != c.pendingList) return false;
  if (c.category == 24) {
    c.flag3 |= 0x40;
  } else if ((c.flagWord & 4) != 0 || (c.flagWord & ~0x800u) == 3) {
    c.flagWord |= 0x4000;
  }
  const bool same =
      c.alternativeSwitch == c.pendingKind || (comma && c.alternativeSwitch == c.pendingKind + 1);
  return same && depth(x) == static_cast<std::uint8_t>(c.listDepth + 2);
}

// Coordinated adjectives: the agreement letters start afresh for the next member.
int coordinate_adjectives(node_context& x) {
  Constituent& c = x.c;
  const char d3 = x.d(3), d5 = x.d(5), d6 = x.d(6), d7 = x.d(7);
  if ((c.category == 39 || c.category == 4) && !in(d7, "nv")) return 0;
  if (!in(d7, "nv")) c.score -= 12000000;
  if (d5 != 'a' && !(d5 == 'b' && c.category == 8)) return 0;
  if (d5 == 'b') c.category = 0;
  std::copy_n(c.features.begin(), 12, c.savedFeatures.begin());
  std::fill_n(c.features.begin(), 12, '\0');
  c.category = 14;
  if (x.token_is(x.after(), "ali") && d3 == 'a' && d6 == '-') c.score -= 1450000000;
  if (d6 != 'd') c.score -= 450000000;
  if (niti_near(x) && d6 == 'd') c.score += 900000000;
  bool ok;
  if (d7 == 'v') {
    ok = x.append(",(-LOCvv:") && x.words(0) && x.append(")");
  } else {
    const char separator = d7 == 'n'                                                 ? ';'
                           : in(static_cast<char>(c.resultCategory), "\x09\x05\x07") ? '!'
                                                                                     : ':';
    if (separator == '!') c.score -= 660000000;
    if (d7 == 'n' && c.resultCategory == 5) c.score += 60500000;
    ok = x.append(std::string(",(-VEZn") + d3 + "-" + separator) && x.words(2) && x.append(")");
  }
  if (!ok || !x.append(",(-DSF:")) return 0;
  c.openNodes += 1;
  c.flagWord &= static_cast<std::uint16_t>(~0x81fu);
  c.flagWord |= d7 == 'v' ? 0x4c : d7 == 's' ? 0x802c : 0x2c;
  return 1;
}

// Whether the node's first word reference is the sentence's first token. Nouns joined by a
// conjunction are read as one phrase only there, as the subject that opens the sentence: further
// on, an object or a name after a noun ("v modulih Impress in Draw") reads better as the start
// of a clause the conjunction joins, and its case would be taken for a fault.
bool opens_sentence(std::string_view node, int sentence_start) {
  const std::size_t open = node.find('[');
  if (open == std::string_view::npos) return false;
  int position = 0;
  std::size_t k = open + 1;
  for (; k < node.size() && k < open + 7 && node[k] >= '0' && node[k] <= '9'; ++k)
    position = position * 10 + (node[k] - '0');
  return k > open + 1 && k < node.size() && node[k] == ']' && position == sentence_start;
}

}  // namespace

int BuildConjunction(node_context& x) {
  Constituent& c = x.c;
  const char d1 = x.d(1), d3 = x.d(3), d5 = x.d(5), d6 = x.d(6), d7 = x.d(7), d8 = x.d(8);

  if (d1 == 's') {
    if (c.category != 53 || c.nodeLength >= 3980) return 0;
    // The prefix's two nodes stay open until the words close them.
    if (!x.prefix("(-KVEodc:(")) return 0;
    if (!x.close_down_to(0) || !x.append(",(-VEZodc:") || !x.words(2) || !x.append(")))")) return 0;
    c.openNodes = 0;
    c.state = 34;
    return 1;
  }
  if (d6 == 'v') return open_pending_list(x);
  // A coordinator needs a member before it to close.
  if (c.nodeLength == 0) return 0;
  if (x.holds("(-SAMe!")) c.score += 100000000;
  if (d6 == '-' && c.pendingList != 0) return 0;
  const bool comma_form = in(d7, "vt") || (d5 == 'b' && d7 == 'v');
  if (d6 == 'd' && c.pendingList != 0 && !close_pending_list(x, comma_form)) return 0;
  if (d6 == 'd' && niti_near(x)) c.score += 900000000;
  if (c.category == 4 || c.category == 39 || (c.category == 13 && x.holds("IGP")))
    return coordinate_adjectives(x);

  x.reopen(1 << 14);
  if (!x.close_down_to(comma_form ? 2 : 1)) return 0;

  const bool coordination = c.category == 24 || c.category == 25 || c.category == 53;
  const bool unmarked = c.state >= 200 || c.category == 53 || c.category == 25;
  bool loc_form = true;
  if (d5 == 'b' && d7 == 'v') {
    c.score -= 510100000;
    if (!x.append(",(-LOCwv.") || !coordinator_words(x, 2) || !x.append(")")) return 0;
  } else if (d7 == 'v') {
    if (!x.append(",(-LOCvv:") || !coordinator_words(x, 0) || !x.append(")")) return 0;
  } else if (d7 == 't') {
    if (d8 == 'v') c.score += 600000000;
    if (!x.append(d8 == 'v' ? ",(-LOCvt;" : ",(-LOCvt:") || !coordinator_words(x, 0) ||
        !x.append(")"))
      return 0;
  } else if (unmarked) {
    c.score += 1;
    if (!x.append(std::string(",(-VEZnu-") + (d8 == 'v' ? ';' : ':')) || !coordinator_words(x, 2) ||
        !x.append(")"))
      return 0;
  } else {
    loc_form = false;
    char separator = ':';
    if (d7 == 'n') {
      if (c.category == 4 || c.category == 13 || c.category == 39) return 0;
      separator = ';';
      c.score -= 40000000;
    } else if (c.resultCategory == 9 || c.resultCategory == 5 || c.resultCategory == 7) {
      separator = '!';
      if (c.resultCategory != 9) c.score -= 70000000;
    }
    if (!x.append(std::string(",(-VEZn") + d3 + "-" + separator) || !coordinator_words(x, 2) ||
        !x.append(")"))
      return 0;
  }

  if (coordination && in(d1, "ab")) {
    c.flagWord = static_cast<std::uint16_t>((c.flagWord & ~3u) | 1u);
    c.flag2 = static_cast<std::uint8_t>((c.flag2 & ~2u) | 1u);
    c.flag3 = static_cast<std::uint8_t>((c.flag3 & ~0x0bu) | 8u | (d7 == 'v' ? 0x20u : 0x10u));
    c.kind &= static_cast<std::uint8_t>(~0x40u);
    c.category = 23;
    return 1;
  }
  if (loc_form) {
    if (c.openNodes > 0) {
      if (!x.append(")")) return 0;
      --c.openNodes;
    }
    c.savedFeatures[11] = d3;
    c.flagWord &= static_cast<std::uint16_t>(~0x833u);
    c.flagWord |= 0x23;
    c.flag2 = 1;
    c.flag3 = 1;
    c.variant = 0;
    c.kind = static_cast<std::uint8_t>((c.kind & ~0x50u) | 1u);
    c.category = d5 == 'b' && d7 == 'v' ? 31 : coordination && d7 == 'v' ? 23 : 20;
    c.resultCategory = d7 == 't' ? 8 : 0;
    return 1;
  }
  // After a nominal member the constituent waits for the next one (flag-word bit 3): the noun
  // head joins it and meets the saved letters of the first member in number, gender and
  // person. Bit 5 marks the coordination for the predicate's agreement. Only "in" and its kind,
  // outside a pair ("niti ... niti", "ali ... ali"): the members of an "ali" list each agree on
  // their own.
  const bool nominal = d3 == 'i' && d6 == '-' && (c.kind & 1) != 0 && (c.flagWord & 4) != 0 &&
                       opens_sentence(x.node(), x.a.sentence_start);
  if (nominal) {
    c.savedFeatures = {};
    std::copy_n(c.features.begin(), 12, c.savedFeatures.begin());
    // The members share their case; gender, number and person come from the members.
    for (const int letter : {0, 1, 3, 5}) c.features[static_cast<std::size_t>(letter)] = '\0';
    c.flagWord = static_cast<std::uint16_t>((c.flagWord & ~3u) | 0x28u);
    // A clause joined by the conjunction may read the same words ("Ana je prišla in pozdravila
    // brata"): the nominal reading is taken only where no such clause stands.
    c.score -= 100000000;
  } else {
    c.flagWord = static_cast<std::uint16_t>((c.flagWord & ~3u) | 1u);
  }
  c.flag3 &= static_cast<std::uint8_t>(~2u);
  c.flag2 = static_cast<std::uint8_t>((c.flag2 & ~2u) | 8u | (d7 == 'v' || d3 == 'i' ? 0x40u : 0u));
  c.kind &= static_cast<std::uint8_t>(~0x40u);
  if (c.variant >= 2) c.features[13] = 'f';
  c.variant = 0;
  c.category = 20;
  return 1;
}

int BuildComparisonOpener(node_context& x) {
  Constituent& c = x.c;
  if (c.kind != 0 || !x.unify()) return 0;
  if (!x.append(std::string("(-PRP:(-VEZr") + x.d(1) + "-:") || !x.words(1) || !x.append(")"))
    return 0;
  c.features[15] = x.d(1);
  c.openNodes += 1;
  c.category = 35;
  return 1;
}

int BuildPrepositionOpener(node_context& x) {
  Constituent& c = x.c;
  const char d1 = x.d(1);
  if (c.kind != 0 || !x.unify()) return 0;
  bool kind_found = false;
  for (std::uint32_t code : x.codes(x.last_reading))
    kind_found = kind_found || x.lexeme_letter(code) == d1;
  if (!kind_found) return 0;
  const bool example = x.d(2) == 'a';
  if (example) {
    if (!x.append("(-PRP;(-PZV:(-PRE:")) return 0;
    c.score += 10000000;
    const int n = x.after();
    const bool inside1 = n + 1 < x.a.sentence_length, inside = n < x.a.sentence_length;
    if ((inside1 && ((x.token_is(n, "na") && x.token_is(n + 1, "primer")) ||
                     (x.token_is(n, "&zcaron;e") && x.token_is(n + 1, "re&ccaron;eno")))) ||
        (inside && (x.token_is(n, "naprimer") || x.token_is(n, "pravi") || x.token_is(n, "trdi") ||
                    x.token_is(n, "mdr.") || x.token_is(n, "npr."))))
      c.score -= 100000000;
  } else if (!x.append("(-PRP:(-PZV:(-PRE:")) {
    return 0;
  }
  if (!x.words(1, example ? 1 : -1, d1 == 'q' ? 3 : 2) || !x.append(")")) return 0;
  c.features[15] = d1;
  c.openNodes += 2;
  c.category = 34;
  return 1;
}

}  // namespace analysis
