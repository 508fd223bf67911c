// Verb frame matching: the frame of the clause's verb lists the complements it takes; every
// top-level argument node of the clause takes a free frame item of a compatible kind whose
// constraints it meets, and gets the item's role digit as its marker. Required items must be
// filled and none twice; an item without code splits off a second predicate.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/analysis/clauses/evaluation.hpp"
#include "engine/analysis/clauses/phrase_attachment.hpp"
#include "engine/analysis/clauses/typing.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace clauses {

namespace {

constexpr int subject_kind = 1;

// The node kind an argument node asks for; 0 when it takes no frame item.
struct node_kind {
  int kind = 0;
  bool wide = false;  // may stay without an item
};

// (The label as a view: the walk asks this some ten times per node, and a literal's length is
// known where it is written.)
inline bool Label(std::string_view node, std::string_view label) {
  return node.size() >= 2 + label.size() &&
         std::memcmp(node.data() + 2, label.data(), label.size()) == 0;
}

// Whether the frame takes a subject; a verb without one ("Dežuje.") heads a subjectless clause.
bool HasSubjectItem(const PrFrame& f, std::uint32_t presence) {
  const int items = std::min<int>(f.slotCount, static_cast<int>(PrFrame::kSlots));
  if (items > 0 && (f.slotCategory[0] == 24 || (f.slotCategory[0] == 5 && Bit(presence, 12))))
    return true;
  for (int k = 0; k < items; ++k)
    if (f.slotCategory[static_cast<std::size_t>(k)] == subject_kind) return true;
  return false;
}

node_kind KindOf(std::string_view node) {
  if (Label(node, "OSB")) return {1};
  if (Label(node, "PR1")) return {2};
  if (Label(node, "PR2")) return {3};
  if (Label(node, "PR3")) return {4};
  if (Label(node, "PR4")) return {5};
  if (Label(node, "PRI")) return {9};
  if (Label(node, "PRD")) return {8};
  if (Label(node, "GOV")) return {28};
  if (Label(node, "POK")) return {43};
  if (Label(node, "PDL")) return {21};
  if (Label(node, "VPRp") && node.size() > 6) {
    switch (node[6]) {
      case 'i':
        return {2};
      case 'd':
        return {4};
      case 'r':
        return {3};
      case 't':
        return {5};
      default:
        break;
    }
  }
  const char letter = node.size() > 5 ? node[5] : '-';
  const char l = Label(node, "PRd") && node.size() > 6 ? node[6] : letter;
  switch (l) {
    case 'a':
      return {18, true};
    case 'c':
      return {25, true};
    case 'j':
      return {22, true};
    case 'k':
      return {40, true};
    case 'n':
      return {27, true};
    case 'y':
      return {1000, true};
    case '?':
      return {1001, true};
    case '!':
      return {1002, true};
    default:
      return {11, true};
  }
}

// A bare chart reference, "(-#4)" or "(-#4#7)".
bool BareChartReference(std::string_view node) { return node.size() > 3 && node[2] == '#'; }

// A function node around one chart reference, "(-OSB:(-#4))", read with the chart item's node
// in place of the reference; empty for any other node.
std::string ResolvedChartNode(const PrAnaliza1& a, std::string_view node) {
  const std::size_t colon = node.find(':');
  if (colon == std::string_view::npos || colon > 6 || node.compare(colon + 1, 3, "(-#") != 0)
    return {};
  std::size_t at = colon + 4;
  int n = 0;
  for (; at < node.size() && node[at] >= '0' && node[at] <= '9' && n < 100'000'000; ++at)
    n = n * 10 + (node[at] - '0');
  if (node.substr(at) != "))") return {};
  const char* referenced = a.ChartNode(n);
  if (*referenced == '\0') return {};
  std::string resolved(node.substr(0, colon + 1));
  resolved += referenced;
  resolved += ')';
  return resolved;
}

// The hexadecimal code that starts at `at` (after an opening "{" when there is one).
std::uint32_t HexAt(std::string_view s, std::size_t at) {
  if (at < s.size() && s[at] == '{') ++at;
  std::uint32_t code = 0;
  for (; at < s.size(); ++at) {
    const char ch = s[at];
    const int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
    if (d < 0) break;
    code = code * 16 + static_cast<std::uint32_t>(d);
  }
  return code;
}

bool OneOf(int k, std::initializer_list<int> set) {
  for (const int v : set)
    if (v == k) return true;
  return false;
}

bool Compatible(const PrFrame& f, int item, int node) {
  const auto i = static_cast<std::size_t>(item);
  const int k = f.slotCategory[i];
  const bool bit21 = Bit(f.slotFlags[i], 21);
  if (k == node) return true;
  switch (k) {
    case 11:
      return node == 1000 || (!bit21 && OneOf(node, {18, 22, 25, 27, 40, 1001, 1002}));
    case 22:
    case 25:
    case 27:
      return !bit21 && (node == 1001 || node == 1002);
    case 40:
      return !bit21 && node == 1001;
    case 28:
    case 30:
    case 39:
    case 42:
      return OneOf(node, {5, 8, 28});
    case 29:
      return node == 28;
    case 31:
      return OneOf(node, {5, 8, 28});
    case 5: {
      if (node != 28) return false;
      const int next = item + 1 < f.slotCount ? f.slotCategory[i + 1] : 0;
      return !OneOf(next, {28, 29, 30, 31, 39, 42});
    }
    default:
      return false;
  }
}

// The feature letters of an argument node: those of the phrase under its function label,
// read at the first letter a constraint asks for (most items ask none). A verb node "VPR"
// keeps them open.
class node_features {
 public:
  node_features(evaluation& e, std::string_view node) : e_(e), node_(node) {
    letters_.fill('-');
    read_ = Label(node, "VPR");
  }
  char operator[](std::size_t i) {
    if (!read_) {
      e_.node_copy.assign(node_.substr(std::min<std::size_t>(6, node_.size())));
      letters_ = e_.analysis.EvaluationNodeCode(e_.node_copy.c_str());
      read_ = true;
    }
    return letters_[i];
  }

 private:
  evaluation& e_;
  std::string_view node_;
  std::array<char, 20> letters_;
  bool read_ = false;
};

// Item constraints against the node's feature letters; false sends the scan on.
bool MeetsConstraints(evaluation& e, std::string_view node, node_features& x, std::uint32_t flags,
                      int kind) {
  const auto bit = [flags](int b) { return Bit(flags, b); };
  if (bit(2) || bit(16)) return false;
  if (bit(1) && x[5] != 'o') return false;
  if (bit(5) && (x[5] != 'o' || std::string_view(node).find("OSZp") == std::string_view::npos))
    return false;
  if (bit(4) && (x[5] == '-' || x[5] == 'n')) return false;
  if (bit(22) && x[5] != 'n' && x[5] != '-') return false;
  if (bit(6) && x[8] == 'e') return false;
  if (bit(7) && x[8] == 'd') return false;
  if (bit(8) && x[8] == 'm') return false;
  if (bit(9) && (x[0] == 'd' || x[0] == 'p')) return false;
  if (bit(14) && x[0] == 't') return false;
  if (bit(13) && (x[2] == 'm' || x[2] == 'z')) return false;
  if (bit(15) && x[2] == 's') return false;
  if (bit(19) && (x[0] == 'p' || x[0] == 't')) return false;
  if (bit(23) && (node.size() < 24 || node.compare(20, 4, "CLNi") != 0)) return false;
  if (kind == subject_kind) {
    const std::uint8_t r = e.candidate.subjectRestriction;
    if ((r & 7) != 0) {
      if ((x[2] == 'm' && (r & 1) == 0) || (x[2] == 'z' && (r & 2) == 0) ||
          (x[2] == 's' && (r & 4) == 0))
        return false;
    }
    if ((r & 0x10) != 0 && (x[1] == 'e' || x[1] == 'm')) return false;
    if ((r & 0x40) != 0 && (r & 0x80) == 0 && (x[0] == 'd' || x[0] == 't')) return false;
  }
  return true;
}

}  // namespace

struct walk_state {
  std::array<int, PrFrame::kSlots> used{};
  std::array<int, 10> digits{};
  int split_digit = 0;
  bool unmatched = false;
  int subject_digit = -1;    // the role the subject item gave in this pass
  std::size_t given_at = 0;  // a node whose role a preposition node gave it (0: none)
};

// The first free item whose kind is one of `kinds` and whose code is `code`; -1 when none.
int FreeItemWithCode(const PrFrame& f, const walk_state& state, std::initializer_list<int> kinds,
                     std::uint32_t code, std::uint32_t last_code = 0) {
  const int items = std::min<int>(f.slotCount, static_cast<int>(PrFrame::kSlots));
  for (int k = 0; k < items; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (state.used[i] != 0 || !OneOf(f.slotCategory[i], kinds) || f.slotLexeme[i] != code)
      continue;
    if (f.slotMsd[i] != 0 && f.slotMsd[i] != last_code) continue;
    return k;
  }
  return -1;
}

// "(-PPD:" with its preposition child, an inner "(-CLE:" group passed over: the position of the
// "(-PRE:" child, or npos.
std::size_t PrepositionChild(std::string_view node) {
  std::size_t at = 6;
  if (node.compare(at, 6, "(-CLE:") == 0) {
    const int length = TagGroupLength(node.data() + at, 0);
    if (length <= 0) return std::string_view::npos;
    at += static_cast<std::size_t>(length) + 1;
  }
  return node.compare(at, 6, "(-PRE:") == 0 ? at : std::string_view::npos;
}

// A predicative ("PDL") agrees with the clause's verb in number, gender and case letters; a
// verb case letter the predicative leaves open costs the clause instead. false rejects.
bool PredicativeAgrees(evaluation& e, std::string_view node) {
  std::size_t pvd = e.work.find("(0PVD:");
  if (pvd == std::string::npos) {
    pvd = e.work.find("PVD:(");
    if (pvd == std::string::npos || pvd < 2) return true;
    pvd -= 2;
  }
  const int length = TagGroupLength(e.work.c_str() + pvd, 0);
  if (length <= 0) return true;
  std::array<char, 20> own{}, verb{};
  own.fill('-');
  verb.fill('-');
  // Features are read from the phrase under the function label.
  const std::string copy(node.substr(std::min<std::size_t>(6, node.size())));
  const std::string predicate =
      e.work.substr(pvd + 6, static_cast<std::size_t>(std::max(length - 6, 0)));
  e.analysis.GetNodeFeatures(copy.c_str(), own.data(), e.analysis.collection, 0, 0, 0);
  e.analysis.GetNodeFeatures(predicate.c_str(), verb.data(), e.analysis.collection, 0, 0, 0);
  const auto set = [](char l) { return l != '-' && l != 0; };
  // A verb node that names no number or gender has the ones the candidate agreed on.
  const ClauseCandidate& c = e.candidate;
  if (!set(verb[1]) && c.NumberLetter() != 0) verb[1] = c.NumberLetter();
  if (!set(verb[2])) {
    constexpr std::string_view single = "-mz-s";  // gender sets of one gender
    const auto g = static_cast<std::size_t>(static_cast<unsigned char>(c.GenderSet()));
    if (g < single.size()) verb[2] = single[g];
  }
  for (const int l : {1, 2, 6})
    if (set(own[l]) && set(verb[l]) && own[l] != verb[l]) return false;
  if (set(verb[7]) && own[7] != verb[7]) {
    if (own[7] != '-') return false;
    e.adjustment -= 2'000'000'000;
  }
  return true;
}

// The kind a non-finite predicate "(-PVD:(-GN" + D, L or P asks for; 0 for other nodes.
int PredicateKind(std::string_view node) {
  if (node.size() < 12 || node.compare(2, 3, "PVD") != 0 || node.compare(6, 4, "(-GN") != 0 ||
      (node[10] != 'D' && node[10] != 'L' && node[10] != 'P'))
    return 0;
  switch (node.size() > 17 ? node[17] : '-') {
    case 'p':
      return 17;
    case 'z':
      return 36;
    case 't':
      return 20;
    case 'a':
      return 15;
    case 'i':
      return 16;
    default:
      return 14;
  }
}

// The last "<" code of a node, 0 when it has none.
std::uint32_t LastCode(std::string_view node) {
  std::uint32_t code = 0;
  for (std::size_t at = node.find('<'); at != std::string_view::npos; at = node.find('<', at + 1))
    code = static_cast<std::uint32_t>(
        std::strtoul(std::string(node.substr(at + 1, 8)).c_str(), nullptr, 16));
  return code;
}

// Scores of items that take a dependent clause, by the clause's kind letter D (the first
// letter of an "(-ODV" node in the argument; "m" for a "(-GOV:(-MED" clause). false rejects.
bool DependentClauseScore(evaluation& e, std::string_view node, int k, int K, std::size_t end) {
  char d = 0;
  if (const std::size_t odv = node.find("(-ODV");
      odv != std::string_view::npos && odv + 5 < node.size())
    d = node[odv + 5];
  else if (e.work.compare(0, 11, "(-GOV:(-MED") == 0)
    d = 'm';
  std::int64_t& x = e.adjustment;
  switch (k) {
    case '"':
    case '#':
      if (d != 0) return false;
      if (e.work.compare(end, 10, ",(-OSB:(-#") == 0) x -= 40'000'000;
      if (k == '#' && K == 5 && node.find("(-SFR:(-DSF:(-JED:(-SAZ") != std::string_view::npos)
        return false;
      return true;
    case 31:
      if (d == 'p') return x += 200'000'000, true;
      if (d == 'v') return x -= e.work.compare(0, 5, "(-GOV") == 0 ? -50'000'000 : 10'000'000, true;
      return false;
    case 39:
      if (d == 'm' || d == 'p') return false;
      if (d == 'v') x += 400'000'000;
      return true;
    case 28:
    case 29:
      x += d == 'm' ? -100'000 : d == 'v' ? 200'000'000 : d == 'p' ? 210'000'000 : 0;
      return true;
    case '*':
      x += d == 'm' || d == 'v' ? -240'000'000 : d == 'p' ? 210'000'000 : 0;
      return true;
    case 30:
      if (d == 'm') return false;
      x += d == 'p' ? 200'000'000 : d == 'v' ? 100'000'000 : 0;
      return true;
    case 5:
    case 8:
      if (k == 5 && K == 28) {
        if (d != 'v') return false;
        x -= 108'000'000;
        return true;
      }
      if (d == 'm') return false;
      x -= d == 'd' ? 10'000'000 : d == 'p' ? 50'000'000 : 0;
      return true;
    default:
      return true;
  }
}

bool Walk(evaluation& e, int pass, walk_state& state) {
  ClauseCandidate& c = e.candidate;
  PrAnaliza1& a = e.analysis;
  const PrFrame& f = e.frame;
  const std::uint32_t w = c.presenceBits;
  const int items = std::min<int>(f.slotCount, static_cast<int>(PrFrame::kSlots));
  const bool may_wait = c.groupLetterWanted != 0 && pass <= 1;
  const char kind_letter = static_cast<char>(c.conjunctionType);
  std::string& s_work = e.work;
  bool ok = true;
  ForEachTopNode(s_work, [&](std::size_t p, std::size_t end) {
    const std::string_view written(s_work.c_str() + p, end - p);
    if (written[1] == '*') return true;
    if (p == state.given_at && p != 0) return true;  // its role came from the preposition node
    // Chart references are first tested as fixed parts of the frame. A bare reference takes
    // no role; a function node around one, "(-OSB:(-#4))", is read with the chart item's node
    // and takes the role of its function like any other argument.
    const bool bare = BareChartReference(written);
    const std::string resolved = bare ? std::string() : ResolvedChartNode(a, written);
    if (bare || !resolved.empty()) {
      const std::string probe = bare ? std::string(written) : resolved;
      bool fixed = false;
      // Only an item that names its word can be a fixed part; one without a code would take
      // every noun whose node carries no code.
      for (int k = 0; k < items && !fixed; ++k) {
        if (f.slotLexeme[static_cast<std::size_t>(k)] == 0) continue;
        if (a.MatchFrameElement(probe.c_str(), f, k) == 1) {
          s_work[p + 1] = '*';
          a.MarkReferencedReadings(probe.c_str());
          fixed = true;
        }
      }
      e.adjustment += 61'000;
      if (fixed || bare) return true;
    }
    const std::string_view node = resolved.empty() ? written : std::string_view(resolved);
    // Item k taken: its role digit becomes the node's marker.
    const auto take = [&](int k) {
      const auto i = static_cast<std::size_t>(k);
      ++state.used[i];
      const int A = f.slotNumber[i] % 10;
      s_work[p + 1] = static_cast<char>('0' + A);
      ++state.digits[static_cast<std::size_t>(A)];
      return A;
    };
    if (pass > 0 && node[1] != '-' && node[1] != '0') return true;  // taken by the first predicate
    // A preposition node takes the item of its preposition's code; the argument after it gets
    // the item's role.
    if (Label(node, "PPD")) {
      const std::size_t child = PrepositionChild(node);
      if (child == std::string_view::npos) return ok = false;
      const int k = FreeItemWithCode(f, state, {38}, HexAt(node, child + 6));
      if (k < 0) return ok = false;
      const int A = take(k);
      s_work[p + 1] = '+';
      if (resolved.empty()) s_work[p + child + 1] = '*';
      a.MarkReferencedReadings(std::string(node).c_str());
      if (end + 1 < s_work.size() && s_work[end] == ',' && s_work[end + 1] == '(') {
        s_work[end + 2] = static_cast<char>('0' + A);
        state.given_at = end + 1;
      }
      return true;
    }
    if (Label(node, "PDO") && node.size() > 7) {
      // A preposition the frame names: a fixed part of it.
      if (node.compare(5, 12, ":(-PRF:(-PRS") == 0 || node.compare(6, 12, ":(-PRF:(-PRS") == 0) {
        const std::size_t colon = node.find(':', 13);
        const std::uint32_t code =
            colon == std::string_view::npos ? 0 : HexAt(node, colon + 1);
        const int k = code == 0 ? -1
                                : FreeItemWithCode(f, state, {11, 18, 22, 25, 27, 40, 12}, code,
                                                   LastCode(node));
        if (k >= 0) {
          ++state.used[static_cast<std::size_t>(k)];
          s_work[p + 1] = '*';
          a.MarkReferencedReadings(std::string(node).c_str());
          return true;
        }
      } else if (node.size() > 11 && node.compare(9, 3, "ODV") != 0) {
        // A word the frame names at position 20, after an inner particle group.
        std::size_t shift = 0;
        if (node.compare(7, 6, "(-CLE:") == 0) {
          const int length = TagGroupLength(node.data() + 7, 0);
          if (length > 0) shift = static_cast<std::size_t>(length) + 1;
        }
        const std::uint32_t code = HexAt(node, 20 + shift);
        if (code != 0) {
          const int inner = TagGroupLength(node.data() + 7, 0);
          if (inner > 0 && node.substr(7 + static_cast<std::size_t>(inner)) == ")" &&
              s_work.compare(end, 8, ",(*LOCvv") == 0)
            return ok = false;
          if (const int k = FreeItemWithCode(f, state, {13}, code); k >= 0) {
            take(k);
            return true;
          }
        }
      }
    }
    // A verb group with a word of its own takes the item of that word.
    if (node.compare(0, 12, "(-PVD:(-GPT:") == 0 || node.compare(0, 12, "(0PVD:(-GPT:") == 0) {
      const int k = FreeItemWithCode(f, state, {10, 12}, HexAt(node, 13));
      if (k < 0) {
        if (!may_wait) return ok = false;
        state.unmatched = true;
        s_work[p + 1] = '-';
        return true;
      }
      take(k);
      return true;
    }
    // A non-finite predicate takes an item of its kind: with a code when the node's word is
    // that code, without one as the head of a second predicate.
    if (const int pk = PredicateKind(node); pk != 0) {
      for (int k = 0; k < items; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (state.used[i] != 0 || (f.slotCategory[i] != pk && f.slotCategory[i] != ' ')) continue;
        ++state.used[i];
        if (f.slotLexeme[i] != 0) {
          if (f.slotLexeme[i] != LastCode(node)) {
            --state.used[i];
            continue;
          }
          s_work[p + 1] = '*';
          a.MarkReferencedReadings(std::string(node).c_str());
        } else {
          if (f.slotNumber[i] == 0) return ok = false;
          s_work[p + 1] = '-';
          state.split_digit = f.slotNumber[i] % 10;
        }
        if (f.slotCategory[i] == ' ' && (c.entryMode & 4) != 0 && written.size() > 12) {
          e.adjustment -= 1000;
          s_work[p + 12] = ';';
        }
        return true;
      }
      return true;  // a predicate left without an item is found at the end of the walk
    }
    const node_kind nk = KindOf(node);
    int K = nk.kind;
    if (K == 5 && Bit(w, 16) && e.ls_clause) return ok = false;
    if (K == 5 && !Bit(w, 16) && e.ls_clause) {
      bool free35 = false;
      for (int k = 0; k < items; ++k)
        free35 = free35 || (state.used[static_cast<std::size_t>(k)] == 0 &&
                            f.slotCategory[static_cast<std::size_t>(k)] == 35);
      if (!free35) return ok = false;
      K = 35;
    }
    if (Label(node, "PR4") && K == 5) {
      if (Bit(w, 16)) {
        if (!Bit(w, 6) && node.compare(6, 5, "(-ODV") != 0) {
          s_work[p + 5] = ';';
          const bool mild = c.coordinationMode != 2 || s_work.find("GNE") != std::string::npos ||
                            c.groupLetterWanted != 0;
          e.adjustment -= mild ? 10'000 : 100'000'000;
        }
      } else if (!Bit(w, 6) && e.result[18] == 'n') {
        e.adjustment -= 100'000;
      }
    }
    if (Label(node, "VPRpt") && Bit(w, 16)) return ok = false;
    if (K == 21 && !PredicativeAgrees(e, node)) return ok = false;
    node_features x(e, node);
    int taken = -1;
    for (int k = 0; k < items && taken < 0; ++k) {
      const auto i = static_cast<std::size_t>(k);
      // A negated verb takes its direct object in the genitive: "Ne vidim hiše."
      const bool negated_object = K == 3 && Bit(w, 16) && f.slotCategory[i] == 5;
      if (state.used[i] != 0 || !(Compatible(f, k, K) || negated_object)) continue;
      if (!MeetsConstraints(e, node, x, f.slotFlags[i], K)) continue;
      taken = k;
    }
    if (taken < 0) {
      // The implicit subject stands for the subject the clause already has.
      if (K == subject_kind && node.compare(6, 23, "(-SFR:(-DSF:(-JED:(-NOZ") == 0) {
        if (state.subject_digit >= 0) {
          s_work[p + 1] = static_cast<char>('0' + state.subject_digit);
          return true;
        }
        // The evaluation adds an implicit subject to every finite clause; a subjectless
        // verb leaves it without a role instead of refusing the clause.
        if (!HasSubjectItem(f, w)) return true;
      }
      if (!nk.wide) {
        if (!may_wait) return ok = false;
        state.unmatched = true;
        s_work[p + 1] = '-';
      }
      return true;
    }
    const auto i = static_cast<std::size_t>(taken);
    const int A = take(taken);
    if (K == subject_kind) state.subject_digit = A;
    // Item-specific scores.
    const int k = f.slotCategory[i];
    if (!DependentClauseScore(e, node, k, K, end)) return ok = false;
    if (k == K && OneOf(K, {18, 22, 25, 27, 40})) e.adjustment += 100'000;
    if (Bit(f.slotFlags[i], 8) && Bit(f.slotFlags[i], 6)) e.adjustment += 1000;
    if (k == 2 && f.slotLexeme[i] == 0 && s_work.compare(end, 10, ",(-OSB:(-#") == 0)
      e.adjustment -= 40'000'000;
    if (K >= 1000 && OneOf(k, {22, 25, 27, 40}) && node.size() > 5) {
      s_work[p + 5] = k == 22 ? 'j' : k == 25 ? 'c' : k == 27 ? 'n' : 'k';
      if (!Bit(f.slotFlags[i], 0)) {
        e.adjustment += 100'000;
        s_work[p + 1] = ';';
      } else {
        s_work[p + 1] = '?';
      }
    }
    // Relative clauses: the pronoun's role goes into the type letters.
    const bool pronoun =
        node.compare(6, 23, "(-SFR:(-DSF:(-JED:(-OSZ") == 0 && node.size() > 29 && node[29] != 'p';
    const bool linking = node.compare(6, 23, "(-SFR:(-DSF:(-JED:(-PRZ") == 0;
    if ((RelativePronounRole(c) && pronoun) || (kind_letter == 'l' && linking) ||
        (K == 8 && kind_letter == 'r' && c.coordinationMode != 3)) {
      if (e.result[6] != '-') return ok = false;
      e.result[6] = static_cast<char>('0' + A);
    }
    return true;
  });
  return ok;
}

// Required items, duplicate roles and predicates without an item.
bool EndOfWalk(evaluation& e, int pass, walk_state& state) {
  ClauseCandidate& c = e.candidate;
  const PrFrame& f = e.frame;
  const char* t = e.type_node;
  const int items = std::min<int>(f.slotCount, static_cast<int>(PrFrame::kSlots));
  for (int k = 0; k < items; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (state.used[i] >= 2) return false;
    if (state.used[i] != 0 || Bit(f.slotFlags[i], 0) || Bit(f.slotFlags[i], 18)) continue;
    const int A = f.slotNumber[i];
    const int kind = f.slotCategory[i];
    const bool pdo_open =
        Find(e.work, "PDOk:") != std::string::npos || Find(e.work, "PDO?:") != std::string::npos;
    if (A != 0 && OneOf(kind, {5, 8, 28, 29, 30, 31, 39, 42}) && (t[9] == 'v' || pdo_open)) {
      if (e.work.find("PR1") != std::string::npos) return false;
      std::string elided = ",(0PR4:(-ZBR:()))";
      elided[2] = static_cast<char>('0' + A % 10);
      e.work += elided;
      if (t[9] == 'v') {
        e.adjustment -= 1'000'000;
      } else {
        e.adjustment -= 500'000;
        std::size_t at = e.work.find("PDOk:");
        if (at == std::string::npos) at = e.work.find("PDO?:");
        e.work[at + 3] = 'k';
        e.work[at + 4] = ';';
      }
      continue;
    }
    // Only the first item may wait for the second predicate.
    const bool waits = k == 0 && state.split_digit != 0 && c.groupLetterWanted != 0 && pass <= 1 &&
                       (kind == 1 || (kind == 5 && (t[12] == 't' || t[12] == 'T')));
    if (!waits) return false;
  }
  for (int d = 1; d < 10; ++d) {
    if (state.digits[static_cast<std::size_t>(d)] < 2) continue;
    // Two nodes with one role: only two agreeing subject pronouns or nouns may share it.
    std::vector<std::string> heads;
    ForEachTopNode(e.work, [&](std::size_t p, std::size_t end) {
      if (e.work[p + 1] == static_cast<char>('0' + d)) heads.push_back(e.work.substr(p, end - p));
      return true;
    });
    if (heads.size() < 2) continue;
    const auto subject = [](const std::string& n) {
      return n.compare(7, 21, "SFR:(-DSF:(-JED:(-OSZ") == 0 ||
             n.compare(7, 21, "SFR:(-DSF:(-JED:(-NOZ") == 0;
    };
    const auto loose = [](const std::string& n) {
      return n.compare(7, 22, "SFR:(-DSF:(-JED:(-OSZ=") == 0 ||
             n.compare(7, 22, "SFR:(-DSF:(-JED:(-OSZp") == 0;
    };
    if (!subject(heads[0]) || !subject(heads[1])) return false;
    if (heads[0].compare(30, 3, heads[1], 30, 3) != 0 && !loose(heads[0]) && !loose(heads[1]))
      return false;
  }
  // A non-finite predicate that found no item of its kind without code.
  bool ok = true;
  if (pass > 0 || Find(e.work, "(-GN") == std::string::npos) return ok;
  ForEachTopNode(e.work, [&](std::size_t p, std::size_t end) {
    const std::string_view node(e.work.c_str() + p, end - p);
    const int pk = PredicateKind(node);
    if (pk == 0 || node[1] != '-' || pass > 0) return true;
    bool found = false;
    for (int k = 0; k < items; ++k)
      found = found || (f.slotLexeme[static_cast<std::size_t>(k)] == 0 &&
                        (f.slotCategory[static_cast<std::size_t>(k)] == pk ||
                         f.slotCategory[static_cast<std::size_t>(k)] == ' '));
    if (!found) {
      e.analysis.frame_miss = 1;
      return ok = false;
    }
    return true;
  });
  return ok;
}

// Moves the first predicate's nodes into the result, closes them with the split node and
// makes the second frame the one the next pass walks with.
bool Split(evaluation& e, int pass, int digit) {
  ClauseCandidate& c = e.candidate;
  const bool was_t = e.type_node[12] == 'T';
  std::string moved, kept;
  bool first_x = true;
  const bool gse_moves = Bit(e.frame.flags, 3);
  ForEachTopNode(e.work, [&](std::size_t p, std::size_t end) {
    const std::string node = e.work.substr(p, end - p);
    const std::string_view v(node);
    bool move = v[1] != '-';
    if (v.compare(0, 11, "(*PVD:(-GSE") == 0) move = gse_moves;
    if (Label(v, "VPR") || (Label(v, "VEZ") && v.size() > 5 && v[5] != ':')) move = true;
    if (Label(v, "LOC") && v.size() > 5 && v[5] == 'z') move = true;
    if (Label(v, "LOC") && v.size() > 5 && v[5] == 'x' && first_x) {
      move = true;
      first_x = false;
    }
    std::string& to = move ? moved : kept;
    if (!to.empty()) to += ',';
    to += node;
    return true;
  });
  std::string split = ",(-DST-tv--:";
  split[2] = static_cast<char>('0' + digit);
  if ((c.entryMode & 4) != 0) split[6] = 'd';
  if ((c.entryMode & 8) != 0) split[6] = 'n';
  if (was_t) {
    split[8] = 't';
    e.result[12] = 'v';
  }
  e.result += moved;
  e.result += split;
  ++e.split_nodes;
  e.work = kept;
  const PrFrame* next = pass == 1 ? c.frame3 : c.frame2;
  if (next != nullptr) {
    if (Bit(next->flags, 10) && e.result[6] != 'c') return false;  // second flag byte, bit 2
    if (Bit(next->flags, 3) && (c.slotState & 5) == 0) return false;
    if ((Bit(next->flags, 4) && (c.slotState & 0x10) != 0) ||
        (Bit(next->flags, 5) && (c.slotState & 0x20) != 0))
      return false;
    e.frame = *next;
  } else {
    e.frame = PrFrame{};
    e.frame.flags = 64;
    e.frame.slotCount = 3;
    e.frame.slotNumber = {1, 3, 2};
    e.frame.slotCategory = {1, 4, 5};
    e.frame.slotFlags = {1, 1, 1};
  }
  const char l13 = e.type_node[13];
  if (l13 == 'n' && Bit(e.frame.flags, 2)) return false;
  if (l13 == 't' && Bit(e.frame.flags, 25) && e.analysis.HasListedEntry(e.work.c_str()) == 0)
    return false;
  return true;
}

int MatchVerbFrame(evaluation& e) {
  ClauseCandidate& c = e.candidate;
  char* t = e.type_node;
  PrFrame& f = e.frame;
  const std::uint32_t w = c.presenceBits;

  // Frame choice and frame tests.
  if (Bit(f.flags, 1)) e.result[13] = e.result[13] == 't' ? 'n' : 't';
  std::uint8_t& s = c.slotState;
  const bool first = c.groupLetter != 0;
  // A frame flagged "se"/"si" needs the word in the clause. A frame without the flag is the
  // verb's union frame (the lexicon's lemmas carry no "se"), so it keeps the word unless a
  // second predicate is waiting for it.
  if (Bit(f.flags, 3)) {
    if ((s & 1) == 0 && !e.ls_clause) return 0;
  } else if ((s & 1) != 0 && first) {
    if ((s & 4) != 0) return 0;
    s = static_cast<std::uint8_t>((s & ~1u) | 4u);
  }
  if (Bit(f.flags, 4)) {
    if ((s & 2) == 0 && !e.ls_clause) return 0;
  } else if ((s & 2) != 0 && first) {
    if ((s & 8) != 0) return 0;
    s = static_cast<std::uint8_t>((s & ~2u) | 8u);
  }
  if ((s & 0xc) != 0 && !first) return 0;
  const bool second_frame_blocks =
      c.frame2 != nullptr && Bit(c.frame2->flags, 12);  // second flag byte, bit 4
  if (t[12] == 'T') {
    if (Bit(f.flags, 12) || c.frame2 == nullptr) return 0;
    f = *c.frame2;
  } else if (t[12] == 't') {
    if (second_frame_blocks) return 0;
  } else {
    if (Bit(f.flags, 12) || second_frame_blocks) return 0;
  }
  if (t[12] == 't' || t[12] == 'T') {
    if (Bit(f.flags, 13)) return 0;
    const int choice = c.kindHint;
    if ((choice == 3 && !Bit(f.flags, 17)) || (choice == 2 && !Bit(f.flags, 16)) ||
        (choice == 1 && (Bit(f.flags, 16) || Bit(f.flags, 17))))
      return 0;
  }
  if (c.kindHint >= 4 && Bit(w, 2)) return 0;
  if (!first && ((c.kindHint == 4 && !Bit(f.flags, 6)) || (c.kindHint == 5 && !Bit(f.flags, 7)) ||
                 (c.kindHint == 6 && !Bit(f.flags, 8))))
    return 0;
  const char l9 = t[9], l10 = t[10], l11 = t[11], l5 = t[5];
  if ((Bit(f.flags, 18) && (l9 == 'v' || l9 == 'z')) ||
      (Bit(f.flags, 19) && l9 != 'v' && l9 != 'z') ||
      (Bit(f.flags, 9) && (l10 == 'j' || l10 == 'r')) ||
      (Bit(f.flags, 20) && (l10 == 'p' || l10 == 'e')) || (Bit(f.flags, 23) && l10 == 's') ||
      (Bit(f.flags, 10) && l11 != 'c') || (Bit(f.flags, 11) && l11 != 's' && l11 != '-') ||
      (Bit(f.flags, 21) && l5 == 'v') || (Bit(f.flags, 26) && l5 != 'v') ||
      (Bit(f.flags, 24) && l9 == 'g') || (Bit(f.flags, 28) && l9 != 'g'))
    return 0;
  if (Bit(f.flags, 27)) {
    if (l9 != 'v' && l9 != 'p') return 0;
    e.result[7] = 'g';
  }
  const int items = std::min<int>(f.slotCount, static_cast<int>(PrFrame::kSlots));
  // A present tense leaves the gender open: that agrees as well as the neuter.
  if (!HasSubjectItem(f, w) && c.conjunctionType != 'd' && !SubjectlessAgrees(c, true)) return 0;
  if (Bit(w, 9) && c.NumberLetter() == 'm' && c.PersonLetter() == 'd') e.adjustment -= 10;
  if (first)
    for (int k = 0; k < items; ++k)
      if ((f.slotCategory[static_cast<std::size_t>(k)] == 32 ||
           f.slotCategory[static_cast<std::size_t>(k)] == 36) &&
          f.slotLexeme[static_cast<std::size_t>(k)] != 0) {
        c.groupLetter = 0;
        c.groupLetterWanted = 0;
        break;
      }

  // The walk, once per predicate: a split hands the nodes left over to the second frame.
  const char kind_letter = static_cast<char>(c.conjunctionType);
  for (int pass = 0;; ++pass) {
    walk_state w_state;
    if (!Walk(e, pass, w_state)) return 0;
    if (!EndOfWalk(e, pass, w_state)) return 0;
    if (w_state.split_digit == 0 || pass >= 2) {
      if (w_state.unmatched) return 0;
      break;
    }
    if (!Split(e, pass, w_state.split_digit)) return 0;
  }
  if (kind_letter == 'l' && e.result[6] == '-') {
    if (const std::size_t prz = e.work.find("(-PRZ"); prz != std::string::npos) {
      e.work[prz + 1] = 'q';
      e.result[6] = 'q';
    }
  }
  if ((kind_letter == 'r' || kind_letter == 'l') && c.coordinationMode != 2 &&
      c.coordinationMode != 3 && e.result[6] == '-')
    return 0;
  if ((kind_letter == 'x' || kind_letter == 'l') && e.result[6] != 'q') e.result[6] = '1';
  if (e.result[12] == 'T') e.result[12] = 't';  // the second-frame mark does not stay
  return 1;
}

}  // namespace clauses
