// The complement rule: a nominal item joins the constituent as a genitive attribute written
// after a comma, or behind "(-SIP:" (an apposition-like nominal, a name) or "(-SKP:".
#include <cstring>
#include <string>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/phrases/attachment.hpp"
#include "engine/analysis/phrases/attachment_terms.hpp"
#include "engine/frame/engine_settings.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace analysis {

namespace {

// The letter a character stands for: itself, or the first letter of an entity.
char letter_of(const char* p) { return *p == '&' ? p[1] : *p; }

// Covers accented capitals too once letter_of has reduced them: "&Ccaron;" gives 'C', while
// "&ccaron;" gives 'c' and fails.
bool capital(char x) { return x >= 'A' && x <= 'Z'; }

}  // namespace

// Settles a link type m first, then builds. With m 0 the item follows the comma directly, m 2
// wraps it in "(-SKP:", and 1, 3 and 4 wrap it in "(-SIP:" with different scores. The tests before
// Fresh only read C and the item.
void Attachment::Complement() {
  const char s = item.features[2];
  if (!one_of(item.category, {0, 1, 5, 7, 9, 10}) || (item.kind & 8) != 0 || c.pendingList != 0 ||
      an.LanguageSwitch(17) != 0)
    return;
  if (an.LanguageSwitch(1) == 0 && !zero_or_odd(s)) return;
  if (c.category == 47 && s == 32) return;
  const int first = FirstRecord();
  // Without a first record both letters are '\0', so the tests on them do not refuse the item.
  const char d1 = first >= 0 ? an.phrase_records[at(first)].features[agreement_letters] : '\0';
  const char d2 = first >= 0 ? an.phrase_records[at(first)].features[agreement_letters + 1] : '\0';
  if (d1 == 'l' || d1 == 'q' || d1 == 'r') return;
  const bool special = bits(s) == 0x80;
  // Despite their names, c17 and i17 hold index 16, the seventeenth feature.
  const char c17 = c.features[16], i17 = item.features[16];
  if (!special && set_letter(c17) && c17 != 'o' && c17 != 'q' && c17 != 'z') return;
  bool pronoun = false;
  if (starts(node, "(-SFR:(-DSF:(-JED:(-OSZ")) {
    if (first >= 0 && an.phrase_records[at(first)].readings[0] >= 0 && an.input != nullptr &&
        an.collection != nullptr) {
      const auto all = an.input->readings();
      const auto r = at(an.phrase_records[at(first)].readings[0]);
      if (r < all.size()) {
        const char* msd = an.collection->MsdString(all[r].msd & lxt::msd_offset_mask);
        // Index 8 is the ninth character, hence the length test before it.
        if (msd != nullptr && std::strlen(msd) >= 9 && msd[8] == 'd') return;
      }
    }
    // The prefix matched above is exactly 23 characters long, so this looks at what comes right
    // after it.
    pronoun = !starts(std::string_view(node).substr(23), "ne-p");
  }

  int m = 0;
  // Sets 2 and 3 contain bit 2 and keep m at 0. Set 1 becomes 3 if it agrees with C and the item's
  // other marks fit, else 1. Set 4 is accepted only through that agreement.
  if (s != 0 && (bits(s) & 2) == 0) {
    if ((c.features[2] == 0 || (bits(c.features[2]) & bits(s)) != 0) &&
        !letters_clash(c.features[5], item.features[5]) && (i17 == 'i' || i17 == 'm') &&
        (item.flagWord & 0x20) != 0) {
      m = 3;
    } else if (s == 1) {
      m = 1;
    } else {
      return;
    }
  }
  bool quoted = false;
  const auto c2 = [&] {
    return c.alternativeSwitch != 0 ? c.alternativeFeatures[1] : c.features[1];
  };
  if (i17 != 'x' && m != 0) {
    if (c.category == 12) {
      // The gate limits the states and also relaxes one flag test in Predicate for category 12.
      ClauseStates(true);
      return;
    }
    if (m == 1 && (item.frameWord & 4) == 0 && set_letter(i17) && i17 != 'o' &&
        (item.category != 5 || i17 == 'i' || i17 == 'm')) {
      if (item.elements == 1 || (item.flagWord & 0x860) != 0) {
        if (i17 != 'i') return;
      } else if (i17 == 'i') {
        if ((item.flagWord & 0x20) == 0 || letters_clash(c.features[5], item.features[5])) return;
        m = 3;
      }
    }
    if ((c.variantFlags & 0x100) != 0) {
      if (letters_clash(c2(), item.features[1]) && (item.frameWord & 4) == 0 && c2() != 'e' &&
          item.features[1] != 'e')
        return;
      m = 4;
    } else if (((item.itemFlags & 0x20) != 0 && (c.variantFlags & 0x1000) != 0) ||
               (item.itemFlags & 0x40) != 0) {
      m = 2;
    } else {
      const lxt::engine_settings* settings =
          an.collection != nullptr ? an.collection->settings() : nullptr;
      // With no settings available the capital-letter checks stay on.
      const bool blind = settings != nullptr && (settings->option_bits & 0x10) != 0;
      const std::string word(WordAt(item.start));
      const char* t = word.c_str();
      if (IsOpeningQuote(t) != 0) {
        const int n = CharLength(t);
        quoted = true;
        // After an opening quote, the letter checked is the one behind the quote, whose length may
        // exceed one byte.
        if (!blind && (n <= 0 || !capital(letter_of(t + n)))) return;
      } else if (!blind) {
        if (!capital(letter_of(t))) return;
        const int n = CharLength(t);
        // A second capital refuses the word unless frameWord bit 4 is set: "Ana" passes, "ABC"
        // does not.
        if ((item.frameWord & 4) == 0 && n > 0 && capital(letter_of(t + n))) return;
      }
    }
    if (m == 1 && (item.frameWord & 4) == 0 && set_letter(c2()) && c2() != 'e') return;
    // A name after a noun is its apposition on the closed head; the head left open for a
    // relative clause takes genitive attributes only ("Novak Janez" stays a name pair).
    if (OpenNounHead()) return;
  }

  Constituent& w = Fresh();
  // These deductions add up, so an item meeting three of the 10000000 conditions loses 30000000.
  if (set_letter(c17) && c17 != 'o') w.score -= 10000000;
  if (item.alternativeSwitch == 0 && (s == 0 || s == '/')) w.score -= 10000000;
  if (d1 == 'k') w.score -= 10000000;
  if (pronoun) w.score -= 10000000;
  if (m != 0 && item.category == 5) w.score -= 10000000;
  if ((item.itemFlags & 0x20) != 0 && m != 2) {
    if (an.TokenIs(item.end - 1, "&deg;C")) return;
    if ((item.flagWord & 0x4000) != 0) w.score -= 10000000;
    if (m == 0 && (item.flagWord & 0x200) != 0) w.score -= 100000;
    if (s == 32) w.score -= 100000;
  }
  if (c.category == 46) {
    if (item.score < -5000000) return;
    w.score -= 5000000;
  } else if (c.category == 47) {
    if (special) {
      const std::size_t rcl = node.find("(-RCL");
      // The letter after "(-RCL" is read only if the node reaches that far.
      if ((rcl != std::string::npos && rcl + 5 < node.size() && node[rcl + 5] == 'b') ||
          d2 == 'b' || item.score < -1000000)
        return;
    }
    w.score -= 5000000;
  }
  if (quoted) w.score += 100000;
  if (has(w.node.data(), "(-SAZ")) return;
  w.score += 50000;
  if (c.category == 12) {
    const char* imp = std::strstr(w.node.data(), "(-IMP");
    // If "(-IMP" ends the node, imp[5] is the terminator and the candidate is refused.
    if (imp == nullptr || imp[5] != 'y' || !BalanceOpenNodes(w, 2)) return;
  }
  if (!Append(w, ",")) return;
  if ((m == 1 || m == 4) && (item.frameWord & 4) != 0) {
    if (m == 1) w.score += 2000000;
  } else if (m == 1 || m == 4) {
    w.score -= 100000;
  } else if (m == 2) {
    w.score += 2800000;
  }
  if (m != 0) {
    if (item.start + 2 < item.last && an.TokenIs(item.start + 2, "d.o.o.")) return;
    if (m != 2 && (item.itemFlags & 2) != 0) return;
    if (!Append(w, m == 2 ? "(-SKP:" : "(-SIP:")) return;
  }
  // The closing bracket belongs to the wrapper, so m 0 must not add one.
  if (!AppendItem(w) || (m != 0 && !Append(w, ")"))) return;
  if (c.category == 12) w.score -= CNodeContains("(-IMPy") ? 13000000 : 130000000;
  if (item.category == 9 || item.category == 7) w.category = 13;
  if (w.resultCategory == 0 && item.category != 0) w.resultCategory = item.category;
  const int frames = w.frameByte + item.frameByte + 1;
  // The total includes one for this link: 2 and 1 make 4 and pass, 2 and 2 make 5 and are refused.
  if (frames > 4) return;
  w.frameByte = static_cast<std::uint8_t>(frames);
  w.frameWord = static_cast<std::int16_t>(w.frameWord | item.frameWord);
  Complete(w, item.mark);
  // Complete runs before this change, so for an item of category 9 it sees 13, while Search goes
  // on with 49.
  w.category = item.category == 9 ? 49 : item.category == 7 ? 13 : 11;
  Search(w);
  if (c.category != 10) SecondStage();
}

}  // namespace analysis
