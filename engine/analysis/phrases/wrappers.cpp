// Constituent wrappers: before a finished constituent is stored it may give rise to wrapped
// forms of the same span, each completed and searched on: the closed form of a constituent
// with open nodes, the lexical element "(-XLEa", and the "(-PDO" wrappers that present a
// clause-like constituent (by node pattern or agreement letter 13) or the lexicon codes it
// carries (one wrapper per code kind) as one element of a larger structure.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/core/analysis.hpp"

namespace {

using analysis::Constituent;

bool has(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

// Zero counts as a plain value here, just like 'e' and '-', so a feature that was never set passes
// the tests built on this.
bool plain_number(char c) { return c == 0 || c == 'e' || c == '-'; }

// A negative count is raised to 0 before the cast; cast as it stands it would become a huge
// length.
std::string closings(int n) { return std::string(static_cast<std::size_t>(std::max(n, 0)), ')'); }

// The wrapped forms of one constituent; `Stored` answers whether C itself is stored after.
class wrapper {
 public:
  wrapper(PrAnaliza1& a, int start, int end, const Constituent& c, int record,
          std::span<const int> list, int b, int mark)
      : a_(a), start_(start), end_(end), c_(c), record_(record), list_(list), b_(b), mark_(mark) {}

  // The order of the tests matters. The wrapped forms built below get states 200 to 203, so the
  // first test stores them as they are and they are not wrapped a second time. A negative
  // PatternKind falls through to LetterWrapper, since bit 8 of kind is known to be clear there.
  // The result speaks only of C itself; the wrapped forms have been searched on by the time it is
  // returned.
  bool Stored() {
    if (c_.state >= 10) return true;
    if (c_.state >= 1) return Closing();
    if (c_.kind == 0x20) return LexicalElement();
    if ((c_.kind & 1) == 0) return true;
    if ((c_.kind & 8) == 0 && (c_.flagWord & 2) != 0) {
      const int t = PatternKind();
      if (t == 0) return true;
      if (t > 0) return PatternWrapper(t);
    }
    return (c_.kind & 8) == 0 ? LetterWrapper() : SplitByCodeKind();
  }

 private:
  // One buffer, allocated on first use, serves all wrapped forms. Each call overwrites it from C,
  // so a reference from an earlier call then shows the new copy: finish with one form before
  // asking for the next.
  Constituent& Fresh() {
    if (!w_) w_ = std::make_unique<Constituent>();
    w_->CopyFrom(c_);
    return *w_;
  }
  // A failed append also sets the analysis-wide overflow mark, which CompleteAndSearch and Closing
  // test before they search.
  bool Append(Constituent& w, std::string_view s) {
    if (w.Append(s.data(), static_cast<std::uint32_t>(s.size()))) return true;
    a_.overflow = 1;
    return false;
  }
  // W's node becomes `node`; false (overflow set) when it would not fit.
  bool SetNode(Constituent& w, const std::string& node) {
    // Emptying the node first lets Append write from the beginning. The new text must not be a
    // view into w's own node; callers build it as a separate string from C.
    w.nodeLength = 0;
    w.node[0] = '\0';
    return Append(w, node);
  }
  void CompleteAndSearch(Constituent& w, std::uint8_t category) {
    a_.CompletePhrase(start_, end_, w, record_, list_, b_, mark_);
    // The category is set after completion, so the search sees this value whatever CompletePhrase
    // left there. Overflow is tested at the same point, so one raised during completion also stops
    // the search.
    w.category = category;
    if (a_.overflow == 0) a_.SearchPhrases(start_, end_, w, b_, -1);
  }
  // The view points into C, not into the work buffer, so it stays valid while w is rewritten.
  std::string_view Node() const { return {c_.node.data(), c_.nodeLength}; }

  // A constituent with open nodes: its closed form is searched on, and it is stored too.
  bool Closing() {
    // This has to come before Fresh, because both forms use the same buffer.
    FinishedDate();
    Constituent& w = Fresh();
    // With two open nodes this adds "))". If that does not fit, the closed form is dropped but C
    // is still stored.
    if (!Append(w, closings(c_.openNodes))) return true;
    w.openNodes = 0;
    w.kind = 0;
    w.features[12] = 'c';
    w.category = 25;
    if (a_.overflow == 0) a_.SearchPhrases(start_, end_, w, b_, -1);
    return true;
  }

  // A date with its year, or a clock time, is finished when its units close it: like a date
  // of day and month it becomes an "(-XLE" element a clause can take, for else no clause
  // road admits it and the sentence around it gets no parse. The end part of a range
  // ("(-XLEb") still waits for its other half.
  void FinishedDate() {
    const std::string_view n = Node();
    const bool finished = n.starts_with("(-PDOc:(-XLEa") || n.starts_with("(-PDOc:(-XLEc");
    if (c_.openNodes != 0 || !finished || !n.ends_with("))")) return;
    Constituent& w = Fresh();
    w.kind = 0;
    w.state = 200;
    w.features[12] = 'c';
    CompleteAndSearch(w, 25);
  }

  // Returns false on the normal path, so the finished element takes C's place. C is kept only when
  // the checks for a missing letter 16 reject it or when the second group does not fit.
  bool LexicalElement() {
    const auto& f = c_.features;
    // The names count letters from 1 and the array from 0, so l13 is f[12].
    const char l13 = f[12], l15 = f[14], l16 = f[15], l18 = f[17], l19 = f[18], l20 = f[19];
    // Letter 15 'a' passes with any letter 16, '-' needs a lower-case letter 16, and any other
    // value needs a letter 16 that is not '-'.
    const bool shaped = l15 == 'a' || (l15 == '-' && l16 >= 'a' && l16 <= 'z') ||
                        (l15 != 'a' && l15 != '-' && l16 != '-');
    if (l13 != 'b' || !shaped) return false;
    Constituent& w = Fresh();
    const char l = f[13] == 'q' ? 'a' : f[13];
    // strnlen bounds the read in case the text fills its array without a terminator.
    const std::string text(c_.text.data(), ::strnlen(c_.text.data(), c_.text.size()));
    std::string s = std::string("(-XLEa:{") + l + ",";
    if (l15 == '-') {
      s += "---";
    } else {
      s += l15;
      // Only the part before the first '-' goes here; without a '-' it is the whole text. Text
      // "12-34" with l and letter 15 both 'a' and letter 16 'M' gives "(-XLEa:{a,a12,am,--".
      s += text.substr(0, text.find('-'));
      if (text.size() == 5) w.score += 1000000000;
    }
    s += ",";
    if (l16 == '-') {
      s += "--";
      // With letter 16 missing, the features must allow the reading: a first feature of 2 is
      // rejected, 0 or 1 passes. What passes still pays 100,000,000 in score.
      const auto g = static_cast<unsigned char>(w.features[0]);
      if ((g != 0 && g % 2 == 0) || !plain_number(w.features[1]) ||
          !(w.features[3] == 0 || w.features[3] == 't' || w.features[3] == '-') ||
          (l == 'a' && w.features[2] != 0 && (static_cast<unsigned char>(w.features[2]) & 2) == 0))
        return true;
      w.score -= 100000000;
    } else if (l16 >= 'A' && l16 <= 'Z') {
      // The case of letter 16 is kept as a prefix: 'M' becomes "am", 'm' becomes "bm".
      s += 'a';
      s += static_cast<char>(std::tolower(static_cast<unsigned char>(l16)));
    } else {
      s += 'b';
      s += l16;
    }
    s += ",--";
    // The element is appended to the node copied from C and does not replace it, which is why
    // "PDO" can be looked for in the result further down.
    if (!Append(w, s)) return false;
    // The second group needs both letters 19 and 20. Text "12-34" with letter 20 'b', 19 'c', 18
    // 'a' and 16 'M' adds ";b,c34,am,--".
    if (l20 != '-' && l19 != '-') {
      std::string more = std::string(";") + l20 + "," + l19;
      if (text.size() > 3) more += text.substr(3);
      more += ",";
      if (l16 == '-') {
        more += "--,--";
      } else {
        more += l18;
        more += l16 >= 'A' && l16 <= 'Z' ? static_cast<char>(std::tolower(l16)) : l16;
        more += ",--";
      }
      if (!Append(w, more)) return true;
    }
    if (!Append(w, "}")) return false;
    // WriteWords continues at this offset and moves it on. Mode 0 with word -1 writes the token
    // list of the whole record, such as "[0,1,2]", and the score is adjusted through the pointer.
    int length = static_cast<int>(w.nodeLength);
    if (a_.WriteWords(record_, w.node.data(), &w.score, &length, analysis::node_capacity, 0, -1,
                      c_.phraseReference, 0, -1, nullptr) != 0)
      return false;
    // The clamp keeps one place free for the terminating zero written next.
    w.nodeLength = static_cast<std::uint32_t>(std::clamp(length, 0, analysis::node_capacity - 1));
    w.node[w.nodeLength] = '\0';
    if (!Append(w, "))")) return false;
    w.kind = 0;
    w.state = 200;
    // Letter 13 is taken from the first "PDO" in the node: "(-PDOk:" gives 'k', and a node without
    // one gives 'c'.
    const char* pdo = std::strstr(w.node.data(), "PDO");
    w.features[12] = pdo != nullptr && pdo[3] != '\0' ? pdo[3] : 'c';
    CompleteAndSearch(w, 25);
    return false;
  }

  // Which "(-PDOc" wrapper the node pattern asks for: its kind t (1 to 4), 0 when C is only
  // stored, -1 when rule C decides.
  int PatternKind() {
    // Rule C here means LetterWrapper, which Stored tries after a negative answer.
    if ((c_.flagWord & 0x80) == 0 || a_.TokenIs(start_, "kaj")) return -1;
    const std::string_view n = Node();
    const char c3 = c_.alternativeSwitch != 0 ? c_.alternativeFeatures[2] : c_.features[2];
    const auto cases = static_cast<unsigned char>(c3);
    bool genitive = false, bare = false;
    // A value of 2 sets genitive. A value of 1 sets neither flag, so t stays 0 and C is only
    // stored. A value of 0, or one with bit 8 such as 10, goes on to the bare test, and failing
    // that gives kind 1 at once.
    if (cases != 0 && (cases & 8) == 0) {
      genitive = (cases & 2) != 0;
    } else if ((c_.flagWord & 0x700) == 0 && !has(n, "(-STSgb")) {
      bare = true;
    } else {
      return 1;
    }
    int t = 0;
    if (const auto pza = n.find("(-PFR:(-DPF:(-PZA"); pza != std::string_view::npos) {
      // The pattern is 17 characters long, so this is the letter straight after it. Once the
      // pattern is found, the later branches are not tried, even if the letter does not fit.
      const char x = pza + 17 < n.size() ? n[pza + 17] : '\0';
      if ((bare && x == 'n') || (genitive && x == 'k')) t = 3;
    } else if (has(n, "(-PFR:(-DPF:(-STVvb") && (c_.flagWord & 0x80) != 0 &&
               plain_number(c_.features[1]) && bare) {
      t = 4;
    } else if (const auto prv = n.find("(-PFR:(-DPF:(-PRV"); prv != std::string_view::npos) {
      if (bare && CodeWithLetter(n.substr(prv), 'c')) t = 2;
    } else if (!has(n, "(-PFR") &&
               (c_.features[1] == 0 || c_.features[1] == 'm' || c_.features[1] == '-') && bare &&
               (c_.flagWord & 0x80) != 0 && (c_.flagWord & 0x60) == 0 &&
               (c_.variantFlags & 0x20) != 0) {
      t = 3;
    }
    if (t == 0) return 0;
    // An ",(-SFR" in the node hands the choice to LetterWrapper, but only if a kind was found; 0
    // has already been returned above.
    return has(n, ",(-SFR") ? -1 : t;
  }

  // Whether a non-zero code of the list after the next "{" has lexeme property letter `l`.
  bool CodeWithLetter(std::string_view n, char l) {
    const auto brace = n.find('{');
    if (brace == std::string_view::npos) return false;
    const auto semi = n.find(';', brace);
    if (semi == std::string_view::npos) return false;
    std::size_t p = semi + 1;
    while (p < n.size() && n[p] != '}') {
      const std::size_t stop = std::min(n.find_first_of(",}", p), n.size());
      const std::string digits(n.substr(p, std::min<std::size_t>(stop - p, 30)));
      const unsigned long code = std::strtoul(digits.c_str(), nullptr, 16);
      if (code != 0 && a_.LexiconProperties(static_cast<std::uint32_t>(code)).byte2 == l)
        return true;
      if (stop >= n.size() || n[stop] == '}') break;
      p = stop + 1;
    }
    return false;
  }

  // The kind affects nothing but the score: 3 costs 1,500,000 and the others gain 800,000. C is
  // stored in either case.
  bool PatternWrapper(int t) {
    Constituent& w = Fresh();
    const std::string node = "(-PDOc:" + std::string(Node()) + closings(c_.openNodes) + ")";
    if (!SetNode(w, node)) return true;
    w.openNodes = 0;
    w.kind = 0;
    w.state = 201;
    w.features[12] = 'c';
    w.score += t == 3 ? -1500000 : 800000;
    CompleteAndSearch(w, 53);
    return true;
  }

  // C is stored beside its wrapper, unless only the last bracket fails to fit.
  bool LetterWrapper() {
    if ((c_.flag3 & 2) == 0 || c_.features[13] == 'q') return true;
    Constituent& w = Fresh();
    // An unset letter is written "-": a zero would end the node string.
    const char letter = c_.features[12] != 0 ? c_.features[12] : '-';
    const std::string head = std::string("(-PDO") + letter + ":";
    if (!SetNode(w, head + std::string(Node()) + closings(c_.openNodes))) return true;
    if (!Append(w, ")")) return false;
    w.openNodes = 0;
    w.kind = 0;
    w.state = 203;
    // Only the feature is lowered; the node text keeps "(-PDOC:".
    if (w.features[12] == 'C') w.features[12] = 'c';
    CompleteAndSearch(w, 25);
    return true;
  }

  // A letter of 0 marks an entry already merged into an earlier wrapper. The pair '-' and 0 stands
  // in when there are no codes to split.
  struct code_entry {
    char letter;
    std::uint32_t code;
  };

  // Returns false on every path: the wrappers replace C, which is not stored itself.
  bool SplitByCodeKind() {
    if ((c_.flagWord & 2) == 0) return false;
    const std::string_view n = Node();
    std::size_t semi = n.find(';');
    if (n.size() > 8 && n[6] == '(' && n[8] == 'C' && semi != std::string_view::npos)
      semi = n.find(';', semi + 1);
    std::vector<code_entry> entries;
    std::string_view prefix = n, rest;
    bool single = semi == std::string_view::npos;
    bool keep_codes = false;
    // A node with '+' as its second character keeps its code list whole and gets a single wrapper
    // with letter '-'.
    if (!single && n.size() > 1 && n[1] == '+') {
      single = true;
      keep_codes = true;
      prefix = n.substr(0, semi + 1);
      rest = n.substr(semi + 1);
    }
    if (single) {
      entries.push_back({'-', 0});
    } else {
      prefix = n.substr(0, semi + 1);
      const std::size_t close = std::min(n.find('}', semi), n.size());
      rest = n.substr(close);
      bool read = false;
      std::size_t p = semi + 1;
      while (p < close && entries.size() < 150) {
        const std::size_t stop = std::min(n.find(',', p), close);
        const std::string digits(n.substr(p, std::min<std::size_t>(stop - p, 30)));
        const auto code = static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
        // A zero code ends the list. If it comes first, nothing counts as read and the placeholder
        // entry is used.
        if (code == 0) break;
        read = true;
        char l = a_.LexiconProperties(code).byte2;
        // A zero letter must become 'n' before the next test, since strchr also matches the
        // terminator and would drop the code.
        if (std::strchr("giuv-", l) != nullptr || l == 0) l = 'n';
        if (std::strchr("Xqxy", l) == nullptr) entries.push_back({l, code});
        p = stop + 1;
      }
      // Codes were read but all had letters X, q, x or y, so no wrapper is made.
      if (read && entries.empty()) return false;
      if (entries.empty()) entries.push_back({'-', 0});
    }

    // Without flag 0x80, differing letters share one wrapper; 'C' and 'a' stay out of the
    // comparison. Letters n and k give '?', while n and s give '!'.
    bool mixed = false, has_k = false;
    if ((c_.flagWord & 0x80) == 0) {
      char first = 0;
      for (const code_entry& e : entries) {
        if (e.letter == 'C' || e.letter == 'a') continue;
        if (e.letter == 'k') has_k = true;
        if (first == 0) {
          first = e.letter;
        } else if (e.letter != first) {
          mixed = true;
        }
      }
    }
    const char mixed_letter = has_k ? '?' : '!';
    const std::uint16_t fw = c_.flagWord;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const char li = entries[i].letter;
      if (li == 0) continue;
      std::int64_t bonus = 0;
      if (li == 'c' && (fw & 0x80) != 0) bonus = 1000000;
      // With flag 0x80 the two bonuses can add up to 26,000,000. Without it, a 'C' code needs
      // 0x400 or gets no wrapper.
      if (li == 'C') {
        if ((fw & 0x80) != 0) {
          if ((fw & 0x300) != 0) bonus += 25000000;
          if ((fw & 0x400) != 0) bonus += 1000000;
        } else if ((fw & 0x400) != 0) {
          bonus = 100000;
        } else {
          continue;
        }
      }
      const char letter = li == 'C' ? 'c' : (li == 'a' || !mixed) ? li : mixed_letter;
      std::string codes;
      if (!keep_codes) codes = Hex(entries[i].code);
      // Later codes of the same group are gathered and marked as used. Without 0x80, codes 1f (n),
      // 2a (k) and 30 (a) give one '?' wrapper with "1f,2a" and an 'a' wrapper with "30". Each 'C'
      // code stays alone.
      for (std::size_t m = i + 1; m < entries.size() && li != 'C'; ++m) {
        const char lm = entries[m].letter;
        if (lm == 0) continue;
        const bool joins = lm == li || (mixed && li != 'a' && lm != 'a' && lm != 'C');
        if (!joins) continue;
        if (!keep_codes) codes += "," + Hex(entries[m].code);
        entries[m].letter = 0;
      }
      // Starting again from C keeps one wrapper's bonus and node out of the next.
      Constituent& w = Fresh();
      w.score += bonus;
      // The prefix ends with the semicolon and the rest starts at the closing brace, so the chosen
      // codes land between them.
      const std::string node = std::string("(-PDO") + letter + ":" + std::string(prefix) + codes +
                               std::string(rest) + closings(c_.openNodes) + ")";
      if (!SetNode(w, node)) continue;
      w.openNodes = 0;
      w.kind = 0;
      w.state = 202;
      w.features[12] = letter;
      CompleteAndSearch(w, 53);
    }
    return false;
  }

  // Eight digits and the terminator are the most a 32-bit code needs, so 12 places are enough.
  static std::string Hex(std::uint32_t code) {
    char digits[12];
    std::snprintf(digits, sizeof digits, "%x", code);
    return digits;
  }

  PrAnaliza1& a_;
  int start_, end_;
  // Held by reference, so C must outlive the wrapper and stay unchanged while its forms are
  // searched.
  const Constituent& c_;
  int record_;
  std::span<const int> list_;
  int b_, mark_;
  std::unique_ptr<Constituent> w_;
};

}  // namespace

// The wrapper object lives for this one call and has its own buffer. The caller stores C only if
// the result is true.
bool PrAnaliza1::ApplyWrappers(int start, int end, const Constituent& c, int record,
                               std::span<const int> list, int b, int mark) {
  return wrapper(*this, start, end, c, record, list, b, mark).Stored();
}
