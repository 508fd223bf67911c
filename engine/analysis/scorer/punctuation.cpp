// The type and punctuation score: how a clause or sentence string fits its segment (the
// head node's type letters against the final mark and first word, whole-string patterns)
// and a walk over its nodes that rewards and punishes node shapes and bracket lists.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/rules/rule_support.hpp"
#include "engine/analysis/scorer/scorer.hpp"
#include "engine/analysis/scorer/walk_support.hpp"
#include "engine/analysis/strings/analysis_string.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/frame/sgml_chars.hpp"

namespace {

using analysis_string::at;
using analysis_string::has_at;


// Whether a comma stands last in the nominative phrase (subject or predicative) that opens the
// clause, right after its head ("Moj brat, je odšel"): a comma that closes a phrase closes
// something inserted before it, and here nothing is.
bool comma_after_bare_subject(const char* s) {
  // Offset at which the node of the opening phrase is expected, which puts its label at 24.
  constexpr std::size_t subject = 22;
  if (std::strlen(s) < subject + 5) return false;
  if (!has_at(s, subject + 2, "OSB") && !has_at(s, subject + 2, "PR1")) return false;
  const char* end = s + subject + TagGroupLength(s + subject, 0);
  constexpr const char* comma = ",(-LOCvv:";
  for (const char* p = FindText(s + subject, comma); p != nullptr && p < end;
       p = FindText(p + 1, comma)) {
    // The comma has to follow a closed node, and that node must be the "JED" head and not
    // something inserted after it.
    if (p[-1] != ')') continue;
    const int pos = static_cast<int>(p - 1 - s);
    // back is the length of the group that ends at pos, so pos + 1 - back is its first character.
    const int back = TagGroupStart(s, pos);
    if (back <= 0 || !has_at(s + pos + 1 - back, 0, "(-JED:")) continue;
    const int length = TagGroupLength(p + 1, 0);
    // A ")" right behind the comma's group means that nothing else follows in that phrase.
    if (length > 0 && p[1 + length] == ')') return true;
  }
  return false;
}

// The bytes the node walk acts at: the text between them is passed at once.
constexpr analysis::byte_marks walk_marks("()[],");

// The node walk of the score, over the whole string.
struct node_walk {
  const char* s;
  // Set beforehand for an "STC" string, or by the first "-PDOa:" node of the walk. While it is
  // set, an "IGP" node costs 2000000 and a further "-PDOa:" node gains nothing.
  bool igp_mark = false;
  // Choose the letter that pays 1000 in a "NOZ" node: 'p' for g4, 'd' for g5. The caller sets one
  // of them at most.
  bool g4 = false, g5 = false;

  std::int64_t run() {
    std::int64_t score = 0;
    // r, x, p, z and sfr hold the depth of the node that opened such a stretch, 0 for none. c
    // counts the elements of the current bracket list and e those credited to r; brackets and
    // commas do not raise e while l is not 0. ones counts nodes marked '1'.
    int depth = 0, c = 0, r = 0, e = 0, l = 0, x = 0, p = 0, z = 0, sfr = 0, ones = 0;
    bool subject = false;
    int osz_bits = 0;
    // The first "DST" of the string, looked for at the first "*PVD:(-GSE" node that asks.
    const char* first_dst = nullptr;
    bool dst_read = false;
    // The pronoun subject the "OSB" nodes look for: a string without it anywhere spares the
    // search inside each of them (known at the first "OSB" node).
    static constexpr const char* pronoun_subject = "(-DPF:(-SVPo:(-SFR:(-DSF:(-JED:(-OSZp";
    int has_pronoun_subject = -1;
    // The const is cast away because the walk writes one letter into the string, at "-PDOw:", so s
    // must point to a writable buffer.
    for (char* q = const_cast<char*>(s); *q != '\0';) {
      const char ch = *q;
      if (!walk_marks.stops(ch)) {
        q = walk_marks.next(q + 1);
        continue;
      }
      if (ch == '(') {
        const analysis_string::node n(q);
        const analysis::label_code label(n.label());
        const int d = depth + 1;
        const char marker = n.marker();
        // Nodes jumped here and below leave depth alone, since their closing brackets are jumped
        // too.
        if (label == "IGP") {
          if (igp_mark) score -= 2000000;
          q += std::max<std::size_t>(n.length(), 1);
          continue;
        }
        if (label == "ORI" && at(q, 5) == ':') {
          q += std::max<std::size_t>(n.length(), 1);
          continue;
        }
        depth = d;
        if (label == "OSB") {
          if (has_pronoun_subject < 0) has_pronoun_subject = HasText(s, pronoun_subject) ? 1 : 0;
          if (has_pronoun_subject != 0 &&
              FindTagInGroup(q, pronoun_subject, "IGP", nullptr, nullptr) > 0)
            score -= 10000000;
          // Stays set to the end of the string, so later '0' nodes gain 200000 even outside this
          // "OSB" node.
          subject = true;
        }
        // (Each pattern test below starts with its node's label: the label, read once, rules
        // most nodes out before the longer comparison.)
        if ((label == "NPD" || label == "POD") &&
            (has_at(q, 2, "NPD:(-PFR:(-DPF:(-STV") || has_at(q, 2, "POD:(-PFR:(-DPF:(-STV")))
          score -= 40000000;
        const bool pr4 = label == "PR4";
        if (pr4 && has_at(q, 2, "PR4;")) score -= 10000000;
        if (label == "PR3" && has_at(q, 2, "PR3:")) score -= 1;
        const bool pdo_pzv = label == "PDO" && has_at(q, 9, "PZV");
        if (pdo_pzv && has_at(q, 15, "PRE")) {
          // Looks at the first "JED" in the rest of the string, not just within this node; "SAMd"
          // must be its direct child.
          if (const char* j = FindText(q + 1, "JED"); j != nullptr && has_at(j, 6, "SAMd"))
            score -= 10000000;
        }
        if (label == "STS") score -= 20000000;
        if (label == "SFR" && sfr == 0) sfr = d;
        if (!subject && pr4 && has_at(q, 2, "PR4:(-SFR:(-DSF:(-JED:(-SAZ")) score -= 1;

        const bool xle = label == "XLE" && n.letter(1) != 'b';
        if (marker == '-') {
          if (label == "PDO" &&
              (has_at(q, 1, "-PDO-:(-PRF:(-PRS") || has_at(q, 1, "-PDO-:(-PRF:(-PRM"))) {
            // The length test keeps the search from starting behind the end of the string. An
            // empty list, ";}", is what costs the 1000000000.
            const char* semicolon = std::strlen(q) > 18 ? std::strchr(q + 18, ';') : nullptr;
            if (semicolon != nullptr && semicolon[1] == '}') score -= 1000000000;
          }
          if (xle) {
            if (x == 0) x = d;
            l = 0;
          } else {
            if (label == "PZV" && at(q, 5) == ':') ++l;
            // The "PZV" node inside adds 1, so l is back at 0 there and its list counts in e. A
            // "PZV" met with l at 0 raises it to 1, and its list does not count.
            if (pdo_pzv && r == 0) l = -1;
            if (label == "PDO" &&
                (has_at(q, 6, ":(-PRF:(-PRSo:{") || has_at(q, 6, ":(-PRF:(-PRMo:{"))) {
              const char* semicolon = std::strchr(q + 21, ';');
              if (semicolon != nullptr && semicolon[1] == '}' &&
                  ParseTagNumbers(q + 7, nullptr, 0, 0, nullptr) > 1)
                score -= 300000;
            }
            if (label == "PDO") {
              if (at(q, 6) == ':') {
                switch (n.letter(1)) {
                  case '-':
                    score -= 30000;
                    break;
                  case 'a':
                    if (!igp_mark) {
                      score += 400100;
                      igp_mark = true;
                    }
                    break;
                  case 'c':
                    score += PrAnalizaOcenjevalnik::ImpersonalBonus(q + 1, false);
                    break;
                  case 'w':
                    // The letter is changed in the caller's string, so a second walk over the same
                    // string sees 'p' and does not give the 300000 again.
                    q[5] = 'p';
                    score += 300000;
                    break;
                  default:
                    break;
                }
              }
            } else if (label == "CLE" && has_at(q, 2, "CLE:")) {
              score += 50000;
            } else if (label == "NOZ") {
              score -= at(q, 6) == 'd' ? 1500000 : 500000;
            } else if (label == "SVP" && has_at(q, 1, "-SVPo:(-SFR:(-DSF:(-JED:(-OSZ=")) {
              score += 20;
            } else if (label == "VEZ" && n.letter(1) == 'n' && n.letter(2) == 'p') {
              score += 9000000;
            } else if (label == "DOL") {
              // Takes one back from each count, so a comma in a bracket list just before this node
              // adds nothing to c.
              --e;
              --c;
            }
            if (label == "NOZ" || label == "OSZ") {
              const char l6 = at(q, 6), l8 = at(q, 8);
              // Bit 1 stands for 'v' at 8, bits 2 and 4 for 'd' there with 'e' or 'm' at 6. The
              // test after the loop takes off 1 when two or more bits are set, which are the
              // values 3, 5, 6 and 7.
              if (l8 == 'v') osz_bits |= 1;
              if (l8 == 'd' && l6 == 'm') osz_bits |= 4;
              if (l8 == 'd' && l6 == 'e') osz_bits |= 2;
            }
            if (label == "SVP" && has_at(q, 1, "-SVPo:(-SFR:(-DSF:(-JED:(-OSZ")) {
              if (at(q, 34) == ';') score -= 1;
              if (has_at(q, 1, "-SVPo:(-SFR:(-DSF:(-JED:(-OSZnest")) score -= 10;
            }
            if (label == "NOZ") {
              if (g4 && at(q, 8) == 'p') score += 1000;
              if (g5 && at(q, 8) == 'd') score += 1000;
            }
          }
        } else if (marker == '*') {
          if (z == 0) z = d;
          l = 0;
          if (label == "PDL") score += 500000;
          const bool pvd = label == "PVD";
          if (pvd && has_at(q, 1, "*PVD:(-GSE")) {
            if (!dst_read) {
              first_dst = FindText(s, "DST");
              dst_read = true;
            }
            // A "DST" that comes before this node gives nothing, and one after it pays more than
            // none at all.
            if (first_dst == nullptr)
              score += 510000;
            else if (first_dst > q)
              score += 600000;
          }
          if (pvd && has_at(q, 1, "*PVD:(-GPT:")) score += 350000;
          if (label == "LOC" && n.letter(1) == 'y') score -= 400000;
        } else if (marker == '+') {
          if (p == 0) p = d;
          l = 0;
        } else if (marker == '0') {
          if (z == 0) z = d;
          l = 0;
          if (subject) score += 200000;
        } else if (marker != '=') {
          if (xle) {
            if (x == 0) x = d;
            l = 0;
          } else if (label == "DST") {
            score -= 100000;
          } else {
            if (label == "GOV" && has_at(q, 2, "GOV:")) score += 1000000;
            if (label == "PDL" && has_at(q, 2, "PDL:")) score += 300000;
            if (label == "PDO" && n.letter(1) == 'a' && at(q, 6) == ':') score += 500000;
            if ((label == "POD" && has_at(q, 2, "POD:")) ||
                (label == "NPD" && has_at(q, 2, "NPD:")))
              score += 300000;
            if (pr4 && has_at(q, 2, "PR4;")) score -= 1000;
            if (marker == '1') {
              // The first '1' node pays nothing here, the ones after it 100000 apiece.
              if (ones > 0) score += 100000;
              ++ones;
            }
            // The stretch starts at the first such node, and nested ones do not restart it. e
            // begins at 1, so a list "[4,5]" that counts brings it to 3.
            if (r == 0) {
              r = d;
              e = 1;
              l = pdo_pzv ? -1 : 0;
            }
          }
        }
      } else if (ch == ')') {
        --depth;
        // depth is already lowered, so a stretch opened at depth 3 ends as soon as a direct child
        // closes, when depth is 3, and not just at its own bracket.
        for (int* unset : {&p, &z, &sfr, &x})
          if (*unset >= depth) *unset = 0;
        if (r != 0 && r >= depth) {
          // With e at 3 this adds 150000.
          if (e > 1) score += 50000LL * e;
          r = 0;
        }
      } else if (ch == '[') {
        c = 1;
        if (l == 0) ++e;
      } else if (ch == ',' && c != 0) {
        ++c;
        if (l == 0) ++e;
      } else if (ch == ']') {
        if (z != 0) score += 10000000LL * c;
        if (x != 0) {
          // For c = 2 the sum is 1200000 plus 15000000; for c = 4 it is 2400000 plus 800000000.
          score += 600000LL * c;
          if (c >= 4)
            score += 200000000LL * c;
          else if (c >= 2)
            score += 7500000LL * c;
        }
        if (p != 0) score += 100LL * c;
        if (r != 0) score += 10000LL * c;
        if (c >= 2 && sfr == 0) score += 510000LL * c;
        c = 0;
      }
      ++q;
    }
    if (osz_bits == 3 || osz_bits >= 5) score -= 1;
    return score;
  }
};

}  // namespace

// t points at the node's marker, not at its bracket. The longer patterns come before the bare
// "-PDOc:(-SFR:", which would otherwise catch them. Without with_stv_ga an "STVga" string falls to
// that general value, 1100000.
std::int64_t PrAnalizaOcenjevalnik::ImpersonalBonus(const char* t, bool with_stv_ga) {
  if (has_at(t, 0, "-PDOc:(-SFR:(-DSF:(-PFR:(-DPF:(-PRVo:{1;}")) return 100000;
  if (has_at(t, 0, "-PDOc:(-SFR:(-DSF:(-PFR:(-DPF:(-STVgb")) return 6200011;
  if (with_stv_ga && has_at(t, 0, "-PDOc:(-SFR:(-DSF:(-PFR:(-DPF:(-STVga")) return 3200011;
  if (has_at(t, 0, "-PDOc:(-SFR:")) return 1100000;
  if (has_at(t, 0, "-PDOc:(-PRF")) {
    // 300000 plus 700000 for each comma in the first bracket list, so a list of three numbers
    // gives 1700000.
    std::int64_t v = 300000;
    if (const char* open = std::strchr(t, '['); open != nullptr)
      for (const char* q = open; *q != '\0' && *q != ']'; ++q) v += *q == ',' ? 700000 : 0;
    return v;
  }
  return 0;
}

// Adds up the rules that depend on the segment and the head letters, then the node walk. With flag
// set or no analysis there is no segment to compare with, so just a "=" head and the walk count.
// The walk may change a letter of s.
std::int64_t PrAnalizaOcenjevalnik::ScorePunctuation(char* s, int segment, int flag) {
  if (s == nullptr) return 0;
  node_walk walk{s};
  if (flag != 0 || analysis_ == nullptr) return (at(s, 1) == '=' ? -1000 : 0) + walk.run();

  PrAnaliza1& a = *analysis_;
  const analysis::rules::tokens t(a);
  const auto L = [s](std::size_t n) { return at(s, n); };
  const bool clause = has_at(s, 2, "STA"), sentence = has_at(s, 2, "STC");
  const std::uint32_t options = a.collection != nullptr && a.collection->settings() != nullptr
                                    ? a.collection->settings()->option_bits
                                    : 0;
  const bool option0 = (options & 1) != 0, option1 = (options & 2) != 0;

  // 1. The end word, before a closing quote and a separable full stop.
  const int end = a.segment_desc.end;
  int w = end - 1;
  if (end >= 2 && (a.sentence_flags & 4) != 0) --w;
  if (t.is(w, "!\"", false) || t.is(w, "&quot;")) --w;
  const bool w_exclaim = t.is(w, "!!"), w_question = t.is(w, "?"), w_stop = t.is(w, ".");
  const int next = segment + 1;
  const bool has_next = next >= 0 && next < a.segment_count;
  const bool next_asks = has_next && t.is(a.segments[static_cast<std::size_t>(next)].end - 1, "?");

  // 2. G-clauses.
  if (clause && L(9) == 'g') {
    walk.g5 = L(5) == 'v';
    walk.g4 = !walk.g5;
  }
  // 3. Base value.
  std::int64_t f = 0;
  if (L(1) == '-') {
    f = 10000000;
  } else {
    if (HasText(s, "(*PVD:(-GSE")) f = -800000;
    if (L(1) == '=' && L(12) == 't') f -= 600000;
  }
  // 4. and 5. Clause kinds against the final mark.
  std::int64_t g = 0;
  // Set for clauses with 'v' at 9, whose g is worked out in full inside the block; they skip the
  // "LOCkk" test below.
  bool handled = false;
  if (clause) {
    if (L(5) == 'd' && (L(6) == 'q' || L(6) == 'y')) f -= 1010000000;
    if (L(5) == 'r') f -= HasText(s, "(-PRZ") ? 1000 : 100000000;
    if (L(9) == 'v' && !t.is(a.segment_desc.start, "prosimo") &&
        !t.is(a.segment_desc.start, "pravi")) {
      handled = true;
      // With option1 the exclamation mark is not required: a segment that ends in neither a stop
      // nor a question mark will do.
      if (w_exclaim || (option1 && !w_stop && !w_question)) {
        g = f + (option1 ? 10000100 : 10000000);
        if (HasText(s, "(-ZVA")) g += 1000000;
      } else {
        g = f - (L(12) == 't' && HasText(s, "(*PVD:(-GSEe") ? 20000000 : 10000000);
      }
      // strchr also finds the terminating zero of its string, hence the separate test for '\0'.
      if (std::strchr("djopr", L(5)) != nullptr && L(5) != '\0') {
        g -= 1000000000;
      } else if (L(7) == 'o') {
        g -= 1000000000;
      } else if (!w_question && !HasText(s, "(0PVD:(-GPR")) {
        bool noz = false;
        for (const char* n = FindText(s, "(-NOZ"); n != nullptr; n = FindText(n + 1, "(-NOZ"))
          if (at(n, 7) == 'm' && at(n, 8) == 'v') noz = true;
        // The 11000000 below outweighs the 10000000 taken off for a missing mark: with f at
        // 10000000, g goes to 0 and then to 11000000. Certain words among the numbers of the first
        // "(0" node cancel that gain.
        if (noz) {
          bool exception = false;
          if (const char* elided = FindText(s, "(0"); elided != nullptr) {
            int numbers[64];
            // Caps the count at the buffer size, so the loop stays inside numbers.
            const int count = std::min(ParseTagNumbers(elided, numbers, 64, 0, nullptr), 64);
            const bool loc = HasText(s, ":(-LOCx-") || HasText(s, ":(-LOCza");
            for (int i = 0; i < count; ++i) {
              const int n = numbers[i] - a.sentence_start;
              if (t.is(n, "dobite")) exception = true;
              const std::string_view word = t.text(n);
              if (loc && !word.empty() && IsLowerLetter(std::string(word).c_str()) != 0)
                exception = true;
            }
          }
          if (!exception) g += 11000000;
        }
      }
    }
  }
  if (!handled) {
    if (HasText(s, "(-LOCkk") && HasText(s, "(*LOCyv")) f -= 115000000;
    g = f;
  }
  // 6. Head rules.
  std::int64_t score = 0;
  if (clause && L(7) == 'n' && (L(5) == 'v' || HasText(s, "(-VPR"))) {
    // True when such a node is there, no copy of it stands as the first child right behind a
    // colon, and the string has no "VPR". It blocks the option0 way below.
    const bool gpo =
        HasText(s, "(*PVD:(-GPO") && !HasText(s, ":(*PVD:(-GPO") && !HasText(s, "(-VPR");
    // Three ways to count as a question: the mark itself, option0 with neither stop nor
    // exclamation mark and gpo false, or a next segment ending in "?" while this one has no stop.
    if (w_question || (option0 && !w_stop && !w_exclaim && !gpo) ||
        (has_next && !w_stop && next_asks)) {
      if (has_at(s, 24, "OSB") || HasText(s, "(-VPRs"))
        g += 20000000;
      else if (HasText(s, "(-VPRp"))
        g += 10100000;
      else
        g += 10000000;
    } else if (a.segment_desc.start == 0) {
      g -= 10000000;
    }
  }
  if (sentence && HasText(s, "(-VPR")) {
    if (w_question)
      score = g + 10000000;
    else if (has_next && !w_stop && next_asks)
      score = g + 10000;
    else
      score = g - 10000;
  } else {
    score = g;
    if (HasText(s, "(-LOCkr") && HasText(s, "(*LOCyv")) score -= 110000000;
  }
  // 7. Type letters.
  if (clause) {
    if (L(5) == 'r') score += 1;
    if (L(9) == 'p') {
      if (L(8) == 'b' && L(10) == 'p' && L(11) == 's' && L(13) == 't' && L(12) == 't') score -= 10;
      if (L(8) == 'b' && HasText(s, "(*LOCyv")) score -= 1000000;
      if (L(8) == 'b' && L(10) == 'p' && L(11) == 'd' && L(13) == 't' && L(12) == 't' &&
          HasText(s, "(-PDOn:(-ODVd"))
        score -= 10000000;
    }
    if (L(12) == 't' && HasText(s, "(*PVD:(-GSE")) score -= 500000;
    if (L(20) == 'n') score -= 100000;
    if (L(5) == 'l') score -= 25000000;
    // A clause with "OSB" escapes this unless "NOZ" is there too.
    if (L(8) == 'b' && HasText(s, "(0POD") && (!HasText(s, "OSB") || HasText(s, "NOZ")))
      score -= 20000000;
    if (L(5) == 'd' && L(6) != 'n' && L(8) == 'b' && L(9) == 'p' && L(10) == 'p' && L(11) == 'd' &&
        L(13) == 't' && L(12) == 't')
      score -= 40000000;
    if (L(21) == ';') score -= 1000;
    if (comma_after_bare_subject(s)) score -= 50000000;
    if (L(8) == 'b' && has_at(s, 24, "OSB") && HasText(s, "(*LOCyv")) score -= 2000000000;
    if (L(5) != '\0' && std::strchr("djopr", L(5)) != nullptr && L(8) == 'b' &&
        !(L(5) == 'd' && L(6) == 'n'))
      score -= 10000000;
  } else if (sentence) {
    // When the segment ends before the sentence does, a stop or comma pays 100000. Otherwise the
    // string gets 13000000, or 20000000 if the input is a single token.
    if (t.joined(w) != 0 || end < a.sentence_length) {
      if (w_stop || t.is(w, ",")) score += 100000;
    } else {
      score += a.input != nullptr && a.input->token_count == 1 ? 20000000 : 13000000;
    }
    if ((has_at(s, 8, "LOC") && HasText(s, "MED")) || has_at(s, 8, "MED"))
      score += w_exclaim ? 30000000 : 10000000;
    // Has to be set before walk.run() at the end: it makes "IGP" nodes cost 2000000 and blocks the
    // "-PDOa:" gain in the whole string.
    walk.igp_mark = true;
    if (has_at(s, 8, "ZVA")) {
      if (HasText(s, "(-PLO") || HasText(s, "(-IGP")) score -= 100000000;
    }
    if (has_at(s, 8, "OSB")) {
      // "PLO" is tested first, so a string with both costs 50000 and not 250000.
      if (HasText(s, "(-PLO"))
        score -= 50000;
      else if (HasText(s, "(-IGP"))
        score -= 250000;
    }
  }
  // 8. and 9. The node walk.
  return score + walk.run();
}
