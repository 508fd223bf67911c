// Modifiers of a noun phrase (PRV): adjectives, possessives, pronominal adjectives and
// numerals before the head. They open or extend the modifier frame "(-PFR:(-DPF:", write
// their node and keep the constituent's agreement letters in step, so that the head that
// follows must agree with them. At most as many modifiers as language switch 5 allows.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "engine/analysis/phrases/node_building.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace analysis {
namespace {

// The subtype letter 1 of the last modifier written ("-" when none is found).
char earlier_modifier_letter(const node_context& x) {
  // In "(-PRVo:" the letter is the 'o' right after the five characters searched for. Heads written
  // under other names, such as "(-PZA" or "(-STV", are not found and also give "-".
  const std::string_view n = x.node();
  const std::size_t at = n.rfind("(-PRV");
  return at != std::string_view::npos && at + 5 < n.size() ? n[at + 5] : '-';
}

// Step 2: a further modifier in an open modifier frame; false rejects.
bool admit_further(node_context& x) {
  // Compares the new modifier with the previous one, whose kind is still in features[13];
  // BuildModifier overwrites that field only after this call.
  const Constituent& c = x.c;
  const char d1 = x.d(1), d6 = x.d(6);
  // The variant field counts the modifiers written so far: with a limit of 3, a fourth is turned
  // away.
  if (c.variant >= x.a.LanguageSwitch(5)) return false;
  if (d6 == 'm' || c.features[13] == 'm') return false;
  if ((x.f(10) == 's') != (c.features[9] == 's')) return false;
  const char earlier = earlier_modifier_letter(x);
  // The letter must repeat the earlier one; with no earlier letter to compare, o, p and s are let
  // in too. After "(-PRVo", a 'p' is rejected.
  if (earlier != d1 && !(earlier == '-' && in(d1, "ops"))) return false;
  if (d6 == 'g' && c.features[13] == 'c') x.c.score -= 10000;
  if (d6 == 'p' && c.features[13] == 'r') x.c.score += 100000;
  if (d6 == 's') x.c.score -= 100000;
  // This adds to the line above for 's', which loses 101000 in total.
  if (in(d6, "jls")) x.c.score -= 1000;
  return true;
}

// The number of a numeral head: the lemma's value, or the digits of the token.
std::string numeral_value(node_context& x, bool coded) {
  // A coded numeral takes its value from the lemma, with "0" standing in for a negative result.
  // Otherwise the token's first 40 characters serve, less a final full stop: "3." gives "3", while
  // a lone "." stays.
  if (coded) {
    const long v = x.lemma_number(x.last_reading);
    return v >= 0 ? std::to_string(v) : "0";
  }
  std::string t(x.token(x.p.start).substr(0, 40));
  if (t.size() >= 2 && t.back() == '.') t.pop_back();
  return t;
}

// True for the powers of ten from 10 to 1000000000: 100 passes, 20 does not.
bool round_value(long v) {
  for (long r = 10; r <= 1000000000L; r *= 10)
    if (v == r) return true;
  return false;
}

// The numeral head "(-STV" + kind + letters + "{number}" with its words.
bool numeral_head(node_context& x) {
  Constituent& c = x.c;
  const char d6 = x.d(6);
  if (d6 == 'g') {
    if ((c.flagWord & 4) != 0) return false;
    if (c.category == 3) c.score += 1000000;
  }
  const PrReading* r = x.reading(x.last_reading);
  const bool coded = r != nullptr && r->entry != 0;
  const std::string number = numeral_value(x, coded);
  long value = 0;
  // Reads leading digits only, so "12,5" counts as 12 and a text without digits as 0. The limit is
  // tested before multiplying, which keeps the value near 10^12 at most; the node still gets the
  // full number text.
  for (char ch : number) {
    if (ch < '0' || ch > '9' || value > 100000000000L) break;
    value = value * 10 + (ch - '0');
  }
  const bool ordinal_r = x.msd_letter(x.last_reading, 6) == 'r';
  // In this category only a power of ten may follow, and it is then strongly preferred.
  if (c.category == 21) {
    if (!round_value(value)) return false;
    c.score += 800000000;
  }
  if (value >= 3) c.score += 8500000;
  if (d6 == 'v' && ordinal_r && value >= 50) c.score -= 100000000;
  // An uncoded "3." with kind 'v' and an 'r' in the sixth MSD letter opens "(-STVvrva:{3}"; a
  // coded 5 of kind 'g' without it opens "(-STVgb:{5}".
  return x.append(std::string("(-STV") + d6 + (ordinal_r ? "rv" : "") + (coded ? 'b' : 'a') + ":{" +
                  number + "}") &&
         x.words(0);
}

// The "j" head: proper adjectives, which may rather be part of a name after them.
bool proper_adjective_head(node_context& x) {
  Constituent& c = x.c;
  const int after = x.after();
  const std::string_view next = x.token(after);
  // Holds when what follows is not treated as the rest of a name: the sentence ends, the next
  // token has no readings or is one of those listed. Two opening words also count. The node then
  // keeps ':' and no score is taken off.
  const bool plain =
      after >= x.a.sentence_length || x.token_is(after, "dela") || x.token_is(after, "xp") ||
      x.a.ReadingsAt(after).empty() || x.token_is(after, "d.o.o.") || x.token_is(after, "d.n.o.") ||
      x.token_is(after, "d.d.") || x.token_is(after, "edina") || x.token_is(after, "edini") ||
      x.token_is(x.p.start, "Ars") || x.token_is(x.p.start, "nek");
  char separator = ':';
  if (!plain) {
    const int r = x.last_reading;
    const char second = x.msd_letter(r, 2);
    const PrReading* reading = x.reading(r);
    const bool capital = !next.empty() && next[0] >= 'A' && next[0] <= 'Z';
    // The test for a capital covers A to Z only; a next word starting otherwise costs 780000
    // unless a 'd' reading spans two or more tokens.
    if (!capital && !(second == 'd' && reading != nullptr && reading->span >= 2)) c.score -= 780000;
    bool ended = false;
    if (second == 'z') {
      const std::string first(x.token(x.p.start));
      ended = x.p.tokenCount >= 2 ||
              CountIfCapitalsOrDigits(first.c_str(), static_cast<int>(first.size())) == 0;
    } else if (in(second, "dk") && x.p.tokenCount >= 2) {
      ended = HasLowerLetter(x.lemma(r).c_str()) != 0;
    }
    // A name not found complete in itself is marked with ';' and pays by its second MSD letter.
    // The cost adds to the one above: a lowercase next word and a letter other than k or z lose
    // 1560000 together.
    if (!ended) {
      separator = ';';
      c.score -= second == 'k' ? 78000000 : second == 'z' ? 1100000 : 780000;
    }
  }
  c.flag2 |= 0x20;
  return x.append(std::string("(-PRV") + x.d(1) + separator) && x.words(2);
}

// Step 5: the modifier's head node and its words; false rejects.
bool write_head(node_context& x) {
  Constituent& c = x.c;
  const char d1 = x.d(1), d6 = x.d(6), d7 = x.d(7);
  const int first = x.p.readings[0];
  // A determiner: its set letter names the node; the words go without lexical weights.
  if (x.f(9) != 0) {
    static constexpr char determiners[] = "-dnAv";
    // The set's bits index the string: 2 gives "(-DOLn:", and 0 or anything from 5 up gives '-'.
    const char letter = bits(x.f(9)) < 5 ? determiners[bits(x.f(9))] : '-';
    return x.append(std::string("(-DOL") + letter + ":") && x.words(-1);
  }
  // Compares the whole type with 2, unlike the 'e' case, which tests a single bit of it.
  const auto kind2 = [&] {
    for (std::uint32_t code : x.codes(first))
      if (x.lexeme_type(code) == 2) return true;
    return false;
  };
  switch (d6) {
    case 'e': {
      bool modifier = false;
      for (std::uint32_t code : x.codes(first))
        modifier = modifier || (x.lexeme_type(code) & 8) != 0;
      if (!modifier) return false;
      c.score -= 5000000;
      return x.append(std::string("(-PRV") + d1 + ":") && x.words(2);
    }
    case 'g':
    case 'p':
    case 'v':
      return numeral_head(x);
    case 'j':
      return proper_adjective_head(x);
    case 'k': {
      // After these categories the meaning's name must have a digit right after its first quote
      // mark. A missing reading, code or name rejects, and success resets the category to 0.
      if (c.category == 21 || c.category == 3) {
        const PrReading* r = x.reading(x.last_reading);
        const char* name =
            r != nullptr && r->codes[0] != 0 ? x.a.collection->MeaningName(r->codes[0]) : nullptr;
        const char* q = name != nullptr ? std::strchr(name, '\'') : nullptr;
        if (q == nullptr || q[1] < '0' || q[1] > '9') return false;
        c.category = 0;
      }
      if ((c.flagWord & 0x10) == 0) c.flagWord |= 0x200;
      return x.append(std::string("(-PRK") + d1 + ":") && x.words(2);
    }
    case 'r':
      c.marker1 = '*';
      return x.append(std::string("(-VPRp") + d1 + ":") && x.words(2);
    case 's':
      if (c.category == 47) return false;
      if ((c.flagWord & 0x10) != 0) c.score += 1500000;
      return x.append(std::string("(-SVPo") + d1 + ":") && x.words(2);
    case 'l':
      // Without a code of type 2 the 'l' modifier falls through to the general heads below.
      if (kind2()) return x.append(std::string("(-SVP") + d1 + ":") && x.words(2);
      break;
    default:
      break;
  }
  if (d7 == 'r') {
    if (c.compoundMark != 0) return false;
    return x.append(std::string("(-SVP") + d1 + ":") && x.words(2);
  }
  if (in(d1, "sp") && x.p.wordCount >= 2) c.score += 100;
  const char pos = x.msd_letter(first, 1), second = x.msd_letter(first, 2);
  if (pos == 'P' && second == 'g') c.score += 5000000;
  // A 'Z' reading with second letter 'v' and subtype 'o' opens "(-PZAvo:"; other readings open
  // "(-PRVo:". For X and Y the seventh letter is added before the colon.
  std::string head =
      pos == 'Z' && second != '\0' ? std::string("(-PZA") + second + d1 : std::string("(-PRV") + d1;
  if (in(d1, "XY")) head += d7;
  return x.append(head + ":") && x.words(2);
}

}  // namespace

// Returns 1 when the modifier was written and 0 when it was refused. A refusal can come after
// category, score or text have changed, and nothing is undone here, so the constituent must not be
// used further after a 0.
int BuildModifier(node_context& x) {
  Constituent& c = x.c;
  const char d1 = x.d(1), d3 = x.d(3), d6 = x.d(6), d8 = x.d(8);
  const bool frame_open = (c.flag2 & 4) != 0;

  if ((c.kind & 4) != 0 || (c.flag2 & 1) != 0) return 0;
  if (d6 == 'r') {
    // An 'r' modifier can only be the first in its frame.
    if (frame_open || (c.flagWord & 0x60) != 0) return 0;
    c.resultCategory = 1;
  }
  if (c.category == 48 &&
      (d6 != '-' || d1 != 'o' || !in(d3, "f-") || frame_open || (c.flagWord & 4) != 0))
    return 0;
  if (c.category == 42) {
    if (d1 != 'e' && d6 != 'k') return 0;
    c.category = 0;
  }
  if ((c.flagWord & 0x10) != 0 && x.a.LanguageSwitch(11) == 0 && d8 != 'd' && (c.flag2 & 0x10) == 0)
    return 0;
  if (d8 == 'd' && d3 == 'f' && (frame_open || (c.flagWord & 4) == 0)) return 0;
  if (frame_open && !admit_further(x)) return 0;

  if (!frame_open) {
    if (c.nodeLength != 0 && ((c.kind & 0x10) != 0 || (c.flagWord & 8) == 0) && !x.append(","))
      return 0;
    // Remembered after the comma and before the frame, so it points at the "(-PFR".
    c.insertion = c.nodeLength;
    if (!x.append("(-PFR:(-DPF:")) return 0;
    // Counts both frame nodes. The "))" after the head closes the head, which is not counted, and
    // the DPF, so PFR stays open for further modifiers: "(-PFR:(-DPF:(-PRVo:...))" and then
    // ",(-DPF:...".
    c.openNodes += 2;
  } else {
    if (!x.append(",(-DPF:")) return 0;
    c.openNodes += 1;
  }
  c.kind |= 1;
  c.flag2 |= 4;
  // Looked up before this modifier's head is written, so a determiner written now does not count.
  if (!x.holds("(-DOL")) c.flag2 |= 2;
  c.variant = static_cast<std::uint8_t>(c.variant + 1);
  // Recorded for the next modifier's checks in admit_further. A 'p' is kept as 'p' unless the
  // third letter is 'v', which turns it into 's'; the six listed letters are kept regardless.
  c.features[13] = in(d6, "acglnv") ? d6 : d3 == 'v' ? 's' : d6;

  if (!write_head(x) || !x.append("))")) return 0;
  c.openNodes -= 1;
  // A determiner's set letter was spent on its node; the head does not agree on it.
  std::array<char, 20> letters = x.p.features;
  letters[8] = 0;
  if (!PrAnaliza1::UnifyFeatures(c.features.data(), letters.data(), agreement_letters)) return 0;
  if (d3 == 'v') c.score -= 500000;

  if (c.category == 10 || c.category == 47) {
    c.category = 40;
  } else if (c.category == 48) {
    c.features[13] = 'f';
    c.score -= 50000000;
    c.category = 0;
  }
  return 1;
}

}  // namespace analysis
