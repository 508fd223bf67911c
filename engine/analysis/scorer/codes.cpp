// Code choice and resolution: every candidate code of every word is scored from the blocks
// of the string and of the chart items it refers to, one code per word is chosen greedily,
// best first, and the choices are written back: code lists best first, demand markers
// settled, and chart references brought to the chosen alternative or copied in.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/scorer/scorer.hpp"
#include "engine/analysis/strings/analysis_string.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"

namespace {

// Indexes are plain int here because -1 stands for "none". The cast checks nothing, so a negative
// value would turn into a huge index and has to be ruled out before the call.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The penalty is five million times the bonus, so one unmet ";" demand outweighs a "?" preference
// by far. ScoreCodes and ResolveCodes share both values, so a change moves the choice and the
// final sum together.
constexpr std::int64_t demand_bonus = 100000;
constexpr std::int64_t demand_penalty = -500000000000LL;
// Bound on the text with its terminator: a replacement that would bring the string to 5000
// characters is refused, so at most 4999 remain. It also caps the rounds of the finishing loop.
constexpr std::size_t string_limit = 5000;

// Reads an integer stored low byte first, whatever the byte order of the machine. The position
// moves on only after a full read. Going through 64 unsigned bits and casting at the end restores
// negative numbers: the bytes ff ff read as a 16-bit value give -1.
template <typename T>
bool take(const std::vector<std::uint8_t>& b, std::size_t& at_byte, T& out) {
  if (at_byte + sizeof(T) > b.size()) return false;
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    v |= static_cast<std::uint64_t>(b[at_byte + i]) << (8 * i);
  out = static_cast<T>(v);
  at_byte += sizeof(T);
  return true;
}

}  // namespace

// Layout: one byte for the number of values, three 16-bit counts, the 8-byte values, then scores,
// pairs and groups that name their value by a one-byte index. The result is built aside and moved
// out at the end, so a block that is cut short or inconsistent returns false with an empty view.
// No bytes at all is a valid empty block.
bool PrAnalizaOcenjevalnik::ReadBlock(const std::vector<std::uint8_t>& bytes, block_view& out) {
  out = {};
  if (bytes.empty()) return true;
  std::size_t p = 0;
  std::uint8_t n = 0;
  std::int16_t scores = 0, pairs_count = 0, groups_count = 0;
  // The counts are signed in the stored form. A negative one would just skip its loop and shift
  // what is read after it, so the block is refused instead.
  if (!take(bytes, p, n) || !take(bytes, p, scores) || !take(bytes, p, pairs_count) ||
      !take(bytes, p, groups_count) || scores < 0 || pairs_count < 0 || groups_count < 0)
    return false;
  std::vector<std::int64_t> values(n);
  for (std::int64_t& v : values)
    if (!take(bytes, p, v)) return false;
  block_view view;
  // An index past the value table makes the whole block unreadable, not just the record that holds
  // it.
  const auto value = [&values](std::uint8_t i, std::int64_t& v) {
    if (i >= values.size()) return false;
    v = values[i];
    return true;
  };
  for (int i = 0; i < scores; ++i) {
    block_view::score s{};
    std::uint8_t index = 0;
    if (!take(bytes, p, s.code) || !take(bytes, p, index) || !value(index, s.value)) return false;
    view.scores.push_back(s);
  }
  for (int i = 0; i < pairs_count; ++i) {
    block_view::pair q{};
    std::uint8_t index = 0;
    if (!take(bytes, p, q.first) || !take(bytes, p, q.second) || !take(bytes, p, index) ||
        !take(bytes, p, q.kind) || !value(index, q.value))
      return false;
    view.pairs.push_back(q);
  }
  for (int i = 0; i < groups_count; ++i) {
    block_view::group g{};
    std::uint8_t index = 0, members = 0;
    std::int16_t first = 0;
    if (!take(bytes, p, index) || !take(bytes, p, members) || !take(bytes, p, first) ||
        !value(index, g.value))
      return false;
    // The members follow inline and are read from there; the stored first index is carried along
    // but does not locate them.
    g.firstMember = first;
    g.members.resize(members);
    for (std::uint32_t& m : g.members)
      if (!take(bytes, p, m)) return false;
    view.groups.push_back(std::move(g));
  }
  out = std::move(view);
  return true;
}

// Views keep the index of their block. The result of the read is dropped on purpose of the loop: a
// block that cannot be read leaves an empty view, which adds nothing to any score.
void PrAnalizaOcenjevalnik::ReadBlocks() {
  views_.resize(blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) ReadBlock(blocks[i], views_[i]);
}

bool PrAnalizaOcenjevalnik::HasCode(int e, std::uint32_t code) const {
  const word_entry& w = entries[at(e)];
  for (int i = 0; i < w.codeCount; ++i)
    if (codes[at(w.firstCode + i)] == code) return true;
  return false;
}

// The letters i, v, g and u count as "n", so a demand for "n" accepts them. With dash_is_n a "-"
// does too. Without an analysis the answer is a plain "-", before dash_is_n is looked at.
char PrAnalizaOcenjevalnik::DemandLetter(std::uint32_t code, bool dash_is_n) {
  if (analysis_ == nullptr) return '-';
  const char letter = analysis_->LexiconProperties(code).byte2;
  if (letter == 'i' || letter == 'v' || letter == 'g' || letter == 'u') return 'n';
  if (dash_is_n && letter == '-') return 'n';
  return letter;
}

// Item numbers start at 1 and 0 means no item, so a word outside the chart gets 0 here and callers
// need no check of their own.
std::int64_t PrAnalizaOcenjevalnik::ItemScore(int item) const {
  if (analysis_ == nullptr || item <= 0 || item >= analysis_->chart_item_count ||
      at(item) >= analysis_->chart_items.size())
    return 0;
  return analysis_->chart_items[at(item)].score;
}

// Used in two phases. While codes are being chosen (fixed false) the members must be open or
// without codes, and must have the wanted code among their candidates. Afterwards (fixed true) the
// chosen codes themselves must match, and zero_matches lets a 0 in the block stand for any code.
bool PrAnalizaOcenjevalnik::GroupFits(const group& g, const block_view::group& b, bool fixed,
                                      bool zero_matches) const {
  if (g.memberCount != static_cast<int>(b.members.size())) return false;
  for (int m = 0; m < g.memberCount; ++m) {
    const int e = group_members[at(g.firstMember + m)];
    const word_entry& w = entries[at(e)];
    const std::uint32_t value = b.members[at(m)];
    if (fixed) {
      if (w.state != 1 && w.state != 2) return false;
      if (!(zero_matches && value == 0) && w.chosen != value) return false;
    } else {
      if (w.state != 0 && w.state != 2) return false;
      if (w.codeCount > 0 && !HasCode(e, value)) return false;
    }
  }
  return true;
}

// Two score arrays are at work: code_scores holds what is settled and grows as choices are fixed,
// while saved_code_scores is rebuilt from it in each round with estimates for what is still open.
// The states and chosen codes left in the entries are what ResolveCodes reads, so this has to run
// first.
void PrAnalizaOcenjevalnik::ScoreCodes() {
  if (!ready_) return;
  ReadBlocks();
  std::fill_n(code_scores.begin(), code_count, 0);
  // Registration order and the chart items' own scores.
  for (int i = 0; i < entry_count; ++i) {
    word_entry& e = entries[at(i)];
    // States: 0 is open, 1 has a chosen code, 2 has no codes to choose from, 3 is out because
    // another alternative of its set was taken.
    e.state = e.codeCount > 0 ? 0 : 2;
    if (e.codeCount == 0) continue;
    // Tiny points that break ties in favour of list order. Later alternatives of a set get none,
    // so with equal evidence the first alternative wins. For a list a,b with nothing else known
    // the scores are 2 and 1.
    if (e.chartItem == 0 || e.chartItem == e.alternativeSet) {
      code_scores[at(e.firstCode)] += 2;
      if (e.codeCount >= 2) code_scores[at(e.firstCode + 1)] += 1;
    }
    // Entries with a walker get their item's score once, for good. The others get it in the greedy
    // loop, on the copy that is rebuilt each round.
    if (e.walker != 0 && e.chartItem != 0) {
      const std::int64_t item = ItemScore(e.chartItem);
      for (int k = 0; k < e.codeCount; ++k) code_scores[at(e.firstCode + k)] += item;
    }
  }
  // Demand markers.
  for (int i = 0; i < entry_count; ++i) {
    const word_entry& e = entries[at(i)];
    if (e.demand == nullptr || e.demand[0] == '?' || e.demand[0] == '\0') continue;
    for (int k = 0; k < e.codeCount; ++k) {
      const std::uint32_t code = codes[at(e.firstCode + k)];
      // "?" prefers and ";" requires. With "z?" over a list a,b where only b has the letter z, b
      // ends at 1 + 100000 against 2 for a and wins despite its place. A ";" rewards nothing and
      // pushes down the codes that differ.
      if (e.demand[1] == '?' && DemandLetter(code, true) == e.demand[0])
        code_scores[at(e.firstCode + k)] += demand_bonus;
      if (e.demand[1] == ';' && DemandLetter(code, false) != e.demand[0])
        code_scores[at(e.firstCode + k)] += demand_penalty;
    }
  }
  // Code scores of every block.
  for (const block_view& v : views_)
    for (const block_view::score& s : v.scores)
      for (int c = 0; c < code_count; ++c)
        if (codes[at(c)] == s.code) code_scores[at(c)] += s.value;
  // Sure choices.
  for (int i = 0; i < entry_count; ++i) {
    const word_entry& e = entries[at(i)];
    if (e.state != 0 || e.codeCount != 1) continue;
    // A single code is sure when no alternative competes with it: the word is not from the chart,
    // or it belongs to the first item of its set and no later entry shares the set. Fixing these
    // before the loop lets their pairs and groups steer the first greedy round.
    bool sure = e.chartItem == 0;
    if (!sure && e.chartItem == e.alternativeSet) {
      sure = true;
      for (int j = i + 1; j < entry_count; ++j)
        if (entries[at(j)].alternativeSet == e.alternativeSet) sure = false;
    }
    if (sure) FixEntryCode(i, 0);
  }
  // Greedy steps.
  std::vector<int> ends;  // the link ends an estimate counts
  for (;;) {
    bool any_open = false;
    for (int i = 0; i < entry_count; ++i) any_open = any_open || Open(i);
    if (!any_open) break;
    // The estimates depend on which entries are still open, and that changes with each fixed code.
    // Starting again from code_scores keeps the last round's estimates from piling up.
    std::copy_n(code_scores.begin(), code_count, saved_code_scores.begin());
    for (int i = 0; i < entry_count; ++i) {
      const word_entry& e = entries[at(i)];
      if (!Open(i) || e.walker != 0) continue;
      const std::int64_t item = ItemScore(e.chartItem);
      if (item != 0)
        for (int k = 0; k < e.codeCount; ++k) saved_code_scores[at(e.firstCode + k)] += item;
    }
    // Link estimates: each link for the open entry at either end (once when both ends are the
    // same entry). Estimates only add up, so one pass over the links gives the sums a pass per
    // entry gave.
    const auto estimate = [&](int i, int l, bool from_a) {
      const word_entry& a = entries[at(i)];
      const link& ln = links[at(l)];
      // from_a tells which end of the link the entry i is; o is the opposite end. An end that is
      // not open gives no estimate, because FixEntryCode already added its pair values to
      // code_scores.
      const int o = static_cast<int>(from_a ? ln.to : ln.from);
      if (o < 0 || o >= entry_count || !Open(o)) return;
      const word_entry& other = entries[at(o)];
      // A set of alternatives is counted through its first one, which then gathers the rest below.
      // Letting the later ones through as well would count the same set several times.
      if (other.chartItem != 0 && other.chartItem != other.alternativeSet) return;
      ends.assign(1, o);
      if (other.chartItem != 0) {
        for (int m = 0; m < link_count; ++m) {
          const link& lm = links[at(m)];
          if (m == l || lm.kind != ln.kind) continue;
          const int b = static_cast<int>(from_a ? (static_cast<int>(lm.from) == i ? lm.to : -1)
                                                : (static_cast<int>(lm.to) == i ? lm.from : -1));
          if (b < 0 || b >= entry_count || b == o) continue;
          if (entries[at(b)].alternativeSet == other.alternativeSet &&
              std::find(ends.begin(), ends.end(), b) == ends.end())
            ends.push_back(b);
        }
      }
      // The number of codes the other side could still take, over all gathered alternatives. It
      // decides below whether a negative pair can be avoided.
      int total = 0;
      for (int b : ends) total += entries[at(b)].codeCount;
      for (int k = 0; k < a.codeCount; ++k) {
        const std::uint32_t x = codes[at(a.firstCode + k)];
        // h counts the matching pairs, f keeps the best value among them, and the two conflict
        // numbers note clashes with the other word's first and second code.
        int h = 0, conflict_second = 0, conflict_first = 0;
        std::int64_t f = std::numeric_limits<std::int64_t>::min();
        for (int b : ends) {
          const word_entry& end = entries[at(b)];
          for (const block_view& v : views_) {
            for (const block_view::pair& q : v.pairs) {
              if (q.kind != ln.kind) continue;
              const std::uint32_t mine = from_a ? q.first : q.second;
              const std::uint32_t theirs = from_a ? q.second : q.first;
              if (mine != x) continue;
              for (int c = 0; c < end.codeCount; ++c) {
                if (codes[at(end.firstCode + c)] != theirs) continue;
                ++h;
                f = std::max(f, q.value);
                // Just the linked entry's own first two codes count here. The deductions of 3 and
                // 1 are of the size of the list-order points, so they tip near ties without
                // outweighing real evidence.
                if (b == o && q.value < 0) {
                  if (c == 1) conflict_second = 1;
                  if (c == 0) conflict_first = 3;
                }
                break;
              }
            }
          }
        }
        std::int64_t& saved = saved_code_scores[at(a.firstCode + k)];
        saved -= conflict_second + conflict_first;
        // A gain counts twice, as ResolveCodes counts a pair once for each end. A loss counts only
        // when it cannot be avoided, that is, with as many hits as codes on the other side. With
        // two codes there and pairs of -50 and -30, h is 2 and f is -30, so the code loses 4 + 30;
        // with the -50 pair alone on the first code it loses just 3.
        if (h > 0 && f > 0)
          saved += 2 * f;
        else if (h > 0 && f < 0 && h == total)
          saved += f;
      }
    };
    for (int l = 0; l < link_count; ++l) {
      const int from = static_cast<int>(links[at(l)].from), to = static_cast<int>(links[at(l)].to);
      if (from >= 0 && from < entry_count && Open(from)) estimate(from, l, true);
      if (to != from && to >= 0 && to < entry_count && Open(to)) estimate(to, l, false);
    }
    // Groups of every block.
    for (const block_view& v : views_) {
      for (const block_view::group& b : v.groups) {
        for (int g = 0; g < group_count; ++g) {
          const group& sg = groups[at(g)];
          // Groups with a member already fixed fail this test. Their value went into code_scores
          // when that member was fixed, so adding it here would count it twice.
          if (!GroupFits(sg, b, false, false)) continue;
          for (int m = 0; m < sg.memberCount; ++m) {
            const word_entry& w = entries[at(group_members[at(sg.firstMember + m)])];
            for (int c = 0; c < w.codeCount; ++c)
              if (codes[at(w.firstCode + c)] == b.members[at(m)])
                saved_code_scores[at(w.firstCode + c)] += b.value;
          }
        }
      }
    }
    // The best open code is fixed.
    int best_entry = -1, best_code = 0;
    // The first open code is taken whatever its score, so a choice is made even when all scores
    // are negative. Later ones must be strictly better, which leaves ties to the earlier entry and
    // the earlier code.
    std::int64_t best = 0;
    for (int i = 0; i < entry_count; ++i) {
      if (!Open(i)) continue;
      const word_entry& e = entries[at(i)];
      for (int k = 0; k < e.codeCount; ++k) {
        const std::int64_t s = saved_code_scores[at(e.firstCode + k)];
        if (best_entry < 0 || s > best) {
          best_entry = i;
          best_code = k;
          best = s;
        }
      }
    }
    if (best_entry < 0) break;
    FixEntryCode(best_entry, best_code);
  }
}

// Fixes code k of entry a and passes the consequences on through code_scores, which the next
// greedy round starts from. Entry a must be marked as fixed before the propagation, because the
// tests below rely on the states. Indexes out of range are ignored.
void PrAnalizaOcenjevalnik::FixEntryCode(int a, int k) {
  if (a < 0 || a >= entry_count) return;
  word_entry& e = entries[at(a)];
  if (k < 0 || k >= e.codeCount) return;
  e.state = 1;
  e.chosen = codes[at(e.firstCode + k)];
  // Taking a code other than the first means the written list has to be reordered later.
  if (k != 0) e.changed = 1;
  // The other alternatives of its reference run are out.
  if (e.alternativeSet != 0) {
    for (int i = 0; i < entry_count; ++i) {
      word_entry& o = entries[at(i)];
      // Words of the same item stay open, since they are taken or left together. Entries already
      // fixed are not touched.
      if (i != a && o.state == 0 && o.alternativeSet == e.alternativeSet &&
          o.chartItem != e.chartItem)
        o.state = 3;
    }
  }
  // A subject noun of open gender takes the neuter when the predicate asks for it.
  for (int l = 0; l < link_count; ++l) {
    const link& ln = links[at(l)];
    if (static_cast<int>(ln.to) != a || ln.kind != 96) continue;
    for (int s = 0; s < 2; ++s) {
      if (slot_entry[at(s)] < 0 || static_cast<int>(ln.from) != slot_entry[at(s)]) continue;
      const std::uint8_t flags = valence_flags[at(s * slot_codes * argument_positions)];
      if ((flags & 0x0a) == 0 || e.owner == nullptr) continue;
      char* owner = const_cast<char*>(e.owner);
      // Only a "-" at place 7 is overwritten, so a letter already set there stays. The write goes
      // straight into the text owner points to and replaces one character by another, so no
      // position moves.
      if (std::strncmp(owner, "(-NOZ", 5) == 0 && analysis_string::at(owner, 7) == '-' &&
          analysis_string::at(owner, 6) != 'm' && analysis_string::at(owner, 6) != '\0' &&
          (current_ == nullptr || analysis_string::at(current_, 9) != 'v'))
        owner[7] = 's';
    }
  }
  // Pair propagation.
  std::vector<std::uint8_t> kinds_from_a;
  for (int l = 0; l < link_count; ++l) {
    const link& ln = links[at(l)];
    const bool from_a = static_cast<int>(ln.from) == a;
    if (!from_a && static_cast<int>(ln.to) != a) continue;
    const int b = static_cast<int>(from_a ? ln.to : ln.from);
    // A pair is passed on when the first of its two words is fixed. With the second one already
    // settled there is nothing left to steer.
    if (b < 0 || b >= entry_count || b == a || entries[at(b)].state != 0) continue;
    // Several links of one kind can leave this entry, for instance to alternatives of one set.
    // Each target gets the pair value, but the entry's own code is credited over the first such
    // link alone, so the number of alternatives does not multiply its score.
    bool first_of_kind = true;
    if (from_a) {
      first_of_kind =
          std::find(kinds_from_a.begin(), kinds_from_a.end(), ln.kind) == kinds_from_a.end();
      if (first_of_kind) kinds_from_a.push_back(ln.kind);
    }
    word_entry& other = entries[at(b)];
    for (const block_view& v : views_) {
      for (const block_view::pair& q : v.pairs) {
        if (q.kind != ln.kind || (from_a ? q.first : q.second) != e.chosen) continue;
        const std::uint32_t theirs = from_a ? q.second : q.first;
        for (int c = 0; c < other.codeCount; ++c) {
          if (codes[at(other.firstCode + c)] != theirs) continue;
          code_scores[at(other.firstCode + c)] += q.value;
          // The neighbour's scores have moved, so its list may need a new order even if its first
          // code is chosen in the end.
          other.changed = static_cast<std::uint8_t>(other.changed + 1);
        }
        // Losses are charged to the open neighbour alone; this entry's choice is already made.
        if (q.value > 0 && (!from_a || first_of_kind)) code_scores[at(e.firstCode + k)] += q.value;
      }
    }
  }
  // Group propagation.
  for (const block_view& v : views_) {
    for (const block_view::group& b : v.groups) {
      for (int g = 0; g < group_count; ++g) {
        const group& sg = groups[at(g)];
        if (sg.memberCount != static_cast<int>(b.members.size())) continue;
        // The group is credited when its first member is fixed: the others must be open or without
        // codes. Once a second member is fixed, the first is no longer open and the value is not
        // added again.
        int place = -1;
        bool others_open = true, values = true;
        for (int m = 0; m < sg.memberCount; ++m) {
          const int member = group_members[at(sg.firstMember + m)];
          const word_entry& w = entries[at(member)];
          if (member == a) {
            place = m;
          } else if (w.state != 0 && w.state != 2) {
            others_open = false;
          }
          if (w.codeCount > 0 && !HasCode(member, b.members[at(m)])) values = false;
        }
        if (place < 0 || !others_open || !values || e.chosen != b.members[at(place)]) continue;
        for (int m = 0; m < sg.memberCount; ++m) {
          const word_entry& w = entries[at(group_members[at(sg.firstMember + m)])];
          for (int c = 0; c < w.codeCount; ++c)
            if (codes[at(w.firstCode + c)] == b.members[at(m)])
              code_scores[at(w.firstCode + c)] += b.value;
        }
      }
    }
  }
}

// The chosen code comes first, the rest follow by falling score, and equal scores keep their list
// order. The closing "}" is part of the result, which is why callers measure the old list up to
// and including its brace. Codes 1a,2b,3c with scores 5,9,7 and 3c chosen give "3c,2b,1a}".
std::string PrAnalizaOcenjevalnik::RewrittenList(const word_entry& e) const {
  // Every code list a reference copies in is rewritten: short lists are ordered in place (as
  // the stable sort orders them) and the codes written without a formatting call.
  std::vector<int> order;
  order.reserve(at(std::max(e.codeCount, 0)));
  int chosen = -1;
  for (int k = 0; k < e.codeCount; ++k) {
    // Only the first match is pulled out; a repeated code stays among the rest, so the list keeps
    // its length. If the chosen code is not in the list, all codes are ordered by score.
    if (chosen < 0 && codes[at(e.firstCode + k)] == e.chosen)
      chosen = k;
    else
      order.push_back(k);
  }
  const auto better = [&](int x, int y) {
    return code_scores[at(e.firstCode + x)] > code_scores[at(e.firstCode + y)];
  };
  if (order.size() <= 32) {
    for (std::size_t i = 1; i < order.size(); ++i) {
      const int k = order[i];
      std::size_t j = i;
      for (; j > 0 && better(k, order[j - 1]); --j) order[j] = order[j - 1];
      order[j] = k;
    }
  } else {
    std::stable_sort(order.begin(), order.end(), better);
  }
  if (chosen >= 0) order.insert(order.begin(), chosen);
  std::string text;
  text.reserve(9 * order.size() + 1);
  // Eight digits hold any 32-bit code in hex. to_chars writes no terminator, so the end it returns
  // marks how much to append.
  char hex[8];
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i > 0) text += ',';
    const auto written = std::to_chars(hex, hex + sizeof hex, codes[at(e.firstCode + order[i])], 16);
    text.append(hex, written.ptr);
  }
  text += '}';
  return text;
}

// Scores the finished choice afresh: accumulator collects what the chosen codes earn, and
// code_scores is refilled to order the lists. After that the markers are settled and the lists
// rewritten in place, and ResolveReferences has the last word, with 0 for success and -1 for a
// refused string.
int PrAnalizaOcenjevalnik::ResolveCodes(char* s, int finish) {
  if (!ready_ || s == nullptr) return 0;
  if (views_.size() != blocks.size()) ReadBlocks();
  // The greedy steps left partial credits in these scores. The order of the lists has to rest on
  // the evidence that agrees with the final choices.
  std::fill_n(code_scores.begin(), code_count, 0);
  const auto has_codes = [this](const word_entry& e) { return e.codeCount > 0 && e.state != 3; };
  // Demand markers.
  for (int i = 0; i < entry_count; ++i) {
    const word_entry& e = entries[at(i)];
    if (e.demand == nullptr || e.demand[0] == '?' || e.demand[0] == '\0' || !has_codes(e)) continue;
    for (int k = 0; k < e.codeCount; ++k) {
      const std::uint32_t code = codes[at(e.firstCode + k)];
      // The mark goes to all codes that earn it, but the sum takes it for the chosen one. With
      // "x;" over two codes that both differ, both lose the same amount, so their order stands and
      // the penalty remains visible in the sum.
      const bool differs = DemandLetter(code, true) != e.demand[0];
      std::int64_t v = 0;
      if (e.demand[1] == '?' && !differs) v = demand_bonus;
      if (e.demand[1] == ';' && differs) v = demand_penalty;
      code_scores[at(e.firstCode + k)] += v;
      if (code == e.chosen) accumulator += v;
    }
  }
  // Block code scores, pairs and groups on the choices.
  for (const block_view& v : views_) {
    for (const block_view::score& sc : v.scores) {
      for (int i = 0; i < entry_count; ++i) {
        const word_entry& e = entries[at(i)];
        // A block's code score counts just for words that chose that code; a rejected candidate
        // gets nothing from it.
        if (!has_codes(e) || e.chosen != sc.code) continue;
        accumulator += sc.value;
        for (int k = 0; k < e.codeCount; ++k)
          if (codes[at(e.firstCode + k)] == sc.code) code_scores[at(e.firstCode + k)] += sc.value;
      }
    }
  }
  const auto credit_chosen = [this](const word_entry& e, std::int64_t value) {
    for (int k = 0; k < e.codeCount; ++k)
      if (codes[at(e.firstCode + k)] == e.chosen) {
        code_scores[at(e.firstCode + k)] += value;
        return;
      }
  };
  for (int l = 0; l < link_count; ++l) {
    const link& ln = links[at(l)];
    if (static_cast<int>(ln.from) >= entry_count || static_cast<int>(ln.to) >= entry_count)
      continue;
    const word_entry& from = entries[at(static_cast<int>(ln.from))];
    const word_entry& to = entries[at(static_cast<int>(ln.to))];
    const auto fixed = [](const word_entry& e) { return e.state == 1 || e.state == 2; };
    if (!fixed(from) || !fixed(to)) continue;
    for (const block_view& v : views_) {
      for (const block_view::pair& q : v.pairs) {
        if (q.kind != ln.kind || q.first != from.chosen || q.second != to.chosen) continue;
        // One value for each end of the link, the same weight the estimates in ScoreCodes use.
        accumulator += 2 * q.value;
        credit_chosen(from, q.value);
        credit_chosen(to, q.value);
      }
    }
  }
  for (const block_view& v : views_) {
    for (const block_view::group& b : v.groups) {
      for (int g = 0; g < group_count; ++g) {
        const group& sg = groups[at(g)];
        if (!GroupFits(sg, b, true, true)) continue;
        for (int m = 0; m < sg.memberCount; ++m) {
          const int member = group_members[at(sg.firstMember + m)];
          const word_entry& w = entries[at(member)];
          for (int c = 0; c < w.codeCount; ++c) {
            if (codes[at(w.firstCode + c)] != b.members[at(m)]) continue;
            // The value counts per matching member: a group of three words worth 10 adds 30 to the
            // sum and 10 to each chosen code. Members without codes add nothing.
            accumulator += b.value;
            code_scores[at(w.firstCode + c)] += b.value;
            break;
          }
        }
      }
    }
  }
  // Demand markers and property letters settled.
  for (int i = 0; i < entry_count; ++i) {
    word_entry& e = entries[at(i)];
    if (e.demand == nullptr || e.codeCount == 0 || e.chosen == 0 || analysis_ == nullptr) continue;
    char* marker = const_cast<char*>(e.demand);
    const char letter = analysis_->LexiconProperties(e.chosen).byte2;
    // These three are open markers and take the chosen code's own letter, not the one DemandLetter
    // folds to "n". A "n?" met by a code with the letter i therefore ends as "i:".
    if (marker[0] == '!' || marker[0] == '?' || marker[0] == 'n') marker[0] = letter;
    if (marker[0] == '?') continue;
    // A required letter stays as written even when the chosen code does not meet it, so "x;"
    // becomes "x:". A preferred one gives way to the real letter below.
    if (marker[1] == ';') {
      marker[1] = ':';
    } else if (marker[1] == '?') {
      marker[1] = ':';
      if (letter != marker[0]) {
        marker[0] = letter;
        // The nearest enclosing complement loses its demand.
        for (char* p = marker; p >= s; --p) {
          if (*p != '(') continue;
          const analysis_string::node n(p);
          if (n.is("STA") || n.is("STC")) break;
          if (n.is("PDO")) {
            p[1] = '-';
            if (FindTagInGroup(p, "PRF", nullptr, nullptr, nullptr) > 0) accumulator -= 1000000000;
            break;
          }
        }
      }
    }
  }
  // Code lists of the string's own words, best first.
  for (int i = 0; i < entry_count; ++i) {
    const word_entry& e = entries[at(i)];
    // Words that come from the chart are left out: their lists are rewritten in the copy when the
    // item is brought into the string.
    if (e.changed == 0 || e.position == nullptr || e.chartItem != 0 || e.codeCount == 0) continue;
    const char* close = std::strchr(e.position, '}');
    if (close == nullptr) continue;
    const std::string list = RewrittenList(e);
    // Written as the lists are ("%x"), the rewritten list has the old list's length.
    if (list.size() == static_cast<std::size_t>(close - e.position) + 1)
      std::memcpy(const_cast<char*>(e.position), list.data(), list.size());
  }
  return ResolveReferences(s, finish);
}

namespace {

// One chart reference of a string: "(" + marker + "#n#m...)".
struct reference {
  std::size_t open = 0;     // its "("
  std::size_t numbers = 0;  // its first "#"
  std::size_t close = 0;    // after its ")"
  char marker = 0;
  // In written order; the first non-zero number names the set of alternatives.
  std::vector<int> items;
};

// Finds the next reference at or after from. In "(-PDO-:(-#1#2))" it gives open 7, marker "-",
// numbers 9, close 14 and the items 1 and 2. A "#" that does not stand two places after a "(" or
// has no digit behind it is passed over.
bool find_reference(const std::string& s, std::size_t from, reference& r) {
  for (std::size_t h = s.find('#', from); h != std::string::npos; h = s.find('#', h + 1)) {
    if (h < 2 || s[h - 2] != '(' || h + 1 >= s.size() ||
        !std::isdigit(static_cast<unsigned char>(s[h + 1])))
      continue;
    r = {};
    r.open = h - 2;
    r.marker = s[h - 1];
    r.numbers = h;
    std::size_t q = h;
    while (q < s.size() && s[q] == '#') {
      ++q;
      long long n = 0;
      while (q < s.size() && std::isdigit(static_cast<unsigned char>(s[q]))) {
        // The cap keeps a long run of digits from overflowing; so large a number then fails the
        // range test on chart items.
        n = std::min<long long>(n * 10 + (s[q] - '0'), 1000000000);
        ++q;
      }
      r.items.push_back(static_cast<int>(n));
    }
    r.close = q < s.size() && s[q] == ')' ? q + 1 : q;
    return true;
  }
  return false;
}

}  // namespace

// All changes are made in a copy, and s is written at the end, so a refusal leaves its references
// as they were. Without finish, references stay unless a word in them needs a new code order; with
// finish all are replaced by their nodes. The buffer behind s must have room for the grown text,
// up to string_limit bytes.
int PrAnalizaOcenjevalnik::ResolveReferences(char* s, int finish) {
  if (std::strchr(s, '#') == nullptr) return 0;
  PrAnaliza1* a = analysis_;
  std::string work = s;
  const char* original_end = s + work.size();
  // Replacements move the text, so positions inside s are held as offsets and turned back into
  // pointers at the end. Positions that point elsewhere, such as into a chart node, keep -1 and
  // are left alone.
  std::vector<long> offsets(at(entry_count), -1);
  for (int i = 0; i < entry_count; ++i) {
    const char* p = entries[at(i)].position;
    if (p != nullptr && p >= s && p < original_end) offsets[at(i)] = p - s;
  }
  const auto valid = [a](int item) {
    return a != nullptr && item > 0 && item < a->chart_item_count;
  };
  const auto score_of = [a](int item) -> std::int64_t {
    if (a == nullptr || item < 0 || item >= a->chart_item_count) return 0;
    return a->chart_items[at(item)].score;
  };
  // The positions an item covers get its record choices.
  const auto refresh = [a](int item, std::int16_t* table) {
    // The cells of an item lie in a row from cellOffset, and last is exclusive. An item with start
    // 2, last 4 and cellOffset 10 sets positions 2 and 3 from cells 10 and 11.
    const analysis::ChartItem& it = a->chart_items[at(item)];
    for (int p = std::max(it.start, 0); p < it.last && p < analysis::segment_descriptor::positions;
         ++p) {
      const long cell = static_cast<long>(it.cellOffset) + p - it.start;
      if (cell >= 0 && cell < static_cast<long>(a->phrase_cells.size()))
        table[p] = a->phrase_cells[static_cast<std::size_t>(cell)];
    }
  };
  // Replaces reference r by the node of `item`; the list of entry `e` (or -1) inside the
  // copied node is written best first. false when the string would reach its limit.
  const auto replace = [&](const reference& r, int item, int e) {
    const std::string node = a->ChartNode(item);
    // Chart nodes may be stored without their last closing brackets; this is how many the copy has
    // to add.
    const int open_nodes = std::max<int>(a->chart_items[at(item)].openNodes, 0);
    std::string text;
    long shift = 0;  // the node's characters dropped before the kept ones; -1 unknown
    // With the marker "n" the node loses its two outer levels, 12 characters in all. If it starts
    // with a CLE node inside SFR, that node is kept in front and the six characters after it are
    // dropped.
    if (r.marker == 'n') {
      std::string body = node, front;
      if (body.starts_with("(-SFR:(-CLE:")) {
        const std::size_t cle = analysis_string::node(body.c_str() + 6).length();
        front = body.substr(6, cle);
        body = body.size() > 12 + cle ? body.substr(12 + cle) : "";
        shift = -1;
      } else {
        body = body.size() > 12 ? body.substr(12) : "";
        shift = 12;
      }
      // Two levels were dropped, so two fewer brackets are due. With 3 open nodes one ")" is
      // added; with 1 the stored text already has one too many, and it is cut from the end.
      int closers = open_nodes - 2;
      if (closers < 0) {
        body.erase(body.size() - std::min<std::size_t>(body.size(), at(-closers)));
        closers = 0;
      }
      text = front + body + std::string(at(closers), ')');
    } else {
      text = node;
      if (text.size() > 1) text[1] = r.marker;
      text += std::string(at(open_nodes), ')');
    }
    // Checked before work is touched, so a refusal leaves the copy whole.
    if (work.size() - (r.close - r.open) + text.size() >= string_limit) return false;
    if (e >= 0 && shift >= 0) {
      const word_entry& w = entries[at(e)];
      const char* start = a->ChartNode(item);
      const long offset = w.position != nullptr ? w.position - start : -1;
      // The word's position points into the stored node, so its distance from the node's start is
      // the place in the copy, less the dropped characters: offset 40 with shift 12 is place 28. A
      // list in the dropped part is skipped.
      if (w.codeCount > 1 && offset >= shift && offset < static_cast<long>(node.size())) {
        const std::size_t p = at(static_cast<int>(offset - shift));
        const std::size_t close = text.find('}', p);
        const std::string list = RewrittenList(w);
        if (close != std::string::npos && close + 1 - p == list.size())
          text.replace(p, list.size(), list);
      }
    }
    const long delta = static_cast<long>(text.size()) - static_cast<long>(r.close - r.open);
    work.replace(r.open, r.close - r.open, text);
    // Text after the reference moves by the change in length; text before it stays put.
    for (long& o : offsets)
      if (o >= static_cast<long>(r.close)) o += delta;
    return true;
  };

  if (finish == 0) {
    std::size_t from = 0;
    reference r;
    while (find_reference(work, from, r)) {
      int first = 0;
      for (int n : r.items)
        if (first == 0) first = n;
      // Looks for a word of this set whose list needs a new order. The reordered list goes into
      // the copy, and the chart's own node is not changed.
      int chosen = -1;
      for (int i = 0; i < entry_count && chosen < 0; ++i) {
        const word_entry& e = entries[at(i)];
        if (e.codeCount > 0 && e.changed != 0 && e.state != 3 && (e.state == 1 || e.chosen != 0) &&
            first != 0 && e.alternativeSet == first)
          chosen = i;
      }
      if (chosen >= 0) {
        const int item = entries[at(chosen)].chartItem;
        if (!valid(item)) return -1;
        const std::size_t before = work.size();
        if (!replace(r, item, entries[at(chosen)].position != nullptr ? chosen : -1)) return -1;
        // The sum moves by the difference of the two items: from a first item of 10 to a chosen
        // one of 30 it gains 20, and it stays the same when the first one itself is taken.
        accumulator += score_of(item) - score_of(first);
        refresh(item, a->segment_desc.choice.data());
        // The search goes on behind the copied text, so references inside it stay as they are in
        // this mode.
        from = r.close + (work.size() - before);
        continue;
      }
      if (r.items.size() >= 2) {
        // Reached when no word of the set asks for a copy. If the first alternative is out and a
        // later entry of the set is settled, just the order of the numbers changes.
        int excluded = -1, fixed = -1;
        for (int i = 0; i < entry_count; ++i) {
          const word_entry& e = entries[at(i)];
          if (excluded < 0) {
            if (e.chartItem == first && e.state == 3 && e.alternativeSet == first) excluded = i;
          } else if (e.alternativeSet == first && (e.state == 1 || e.state == 2)) {
            fixed = i;
            break;
          }
        }
        if (fixed >= 0) {
          const int item = entries[at(fixed)].chartItem;
          const auto found = std::find(r.items.begin(), r.items.end(), item);
          if (found != r.items.begin() && found != r.items.end() && valid(item)) {
            // Brings the settled item to the front and keeps the order of the others: "#1#2#3"
            // with 3 settled becomes "#3#1#2". The same numbers take the same room, so r.close and
            // the offsets still hold.
            std::rotate(r.items.begin(), found, found + 1);
            std::string numbers;
            for (int n : r.items) numbers += "#" + std::to_string(n);
            numbers += ')';
            work.replace(r.numbers, r.close - r.numbers, numbers);
            accumulator += score_of(item) - score_of(first);
            refresh(item, a->segment_desc.choice.data());
          }
        }
      }
      from = r.close;
    }
  } else {
    reference r;
    // The first reference is searched for again after each replacement, from where the
    // replaced one stood: the text before it holds none (and is not changed), and a "#" just
    // before it is tested again against the new text.
    for (int round = 0; find_reference(work, r.open > 0 ? r.open - 1 : 0, r); ++round) {
      // A node that consists of a reference to itself never makes the string longer, so the length
      // limit alone would not end the loop.
      if (round >= static_cast<int>(string_limit)) return -1;  // a node that names itself
      int item = 0, from_entry = -1;
      for (int i = 0; i < entry_count && from_entry < 0; ++i) {
        const word_entry& e = entries[at(i)];
        if (e.chartItem == 0 ||
            std::find(r.items.begin(), r.items.end(), e.chartItem) == r.items.end())
          continue;
        // An entry speaks for its item when it is not out and has a chosen code, or when it is
        // settled without one. If none does, the first non-zero number is used.
        if ((e.state != 3 && e.chosen != 0) || ((e.state == 1 || e.state == 2) && e.chosen == 0)) {
          from_entry = i;
          item = e.chartItem;
        }
      }
      if (from_entry < 0)
        for (int n : r.items)
          if (item == 0 && n != 0) item = n;
      if (!valid(item)) return -1;  // a reference to no item is refused
      if (!replace(
              r, item,
              from_entry >= 0 && entries[at(from_entry)].position != nullptr ? from_entry : -1))
        return -1;
      accumulator += score_of(item) - score_of(r.items.front());
      // The finished string records its choices in the path of the current clause result, not in
      // the segment's table as above, and only when an entry decided the item.
      if (from_entry >= 0 && a->clause_result_count >= 0 &&
          at(a->clause_result_count) < a->clause_results.size())
        refresh(item, a->clause_results[at(a->clause_result_count)].phrasePath.data());
    }
  }
  // The terminator is copied too. The positions follow, since the offsets are valid for the new
  // text alone.
  std::memcpy(s, work.c_str(), work.size() + 1);
  for (int i = 0; i < entry_count; ++i)
    if (offsets[at(i)] >= 0) entries[at(i)].position = s + offsets[at(i)];
  return 0;
}
