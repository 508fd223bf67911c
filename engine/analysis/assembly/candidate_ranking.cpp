// Candidate ranking: the analysis of a sentence is a chain of candidates, each starting where
// the previous one ends, from the sentence's first position to its end. A few fixed chain
// shapes are tried first; then the candidates are sorted out (duplicates and sentence
// analyses of parts kept out) and every chain is searched depth first for the best total.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/strings/analysis_string.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace {

using D = PrPodatkiBesedila;
using analysis::Candidate;
using analysis::candidate_kind;
using analysis_string::at;

// Bounds the start index built in Sort. Extend still reaches a position at or beyond 2000, by
// scanning from candidate 0 instead of jumping.
constexpr int ranked_positions = 2000;
// Counts accepted candidates over the whole search, not per level. When it runs out, the best
// chain found so far stands.
constexpr int step_limit = 250000;
constexpr int depth_limit = 98;
// Charged for each element that is followed by another, so chains of fewer elements win unless
// their scores are much lower. An implied clause pays it twice.
constexpr std::int64_t chain_link = 100000000;

std::size_t ix(int i) { return static_cast<std::size_t>(i); }

bool has(const char* s, const char* part) { return std::strstr(s, part) != nullptr; }
bool begins(const char* s, std::string_view head) { return analysis_string::has_at(s, 0, head); }
bool is_clause(const char* s) { return at(s, 4) == 'A'; }
bool is_sentence(const char* s) { return begins(s, "(-STC"); }
// The type letters of a clause string: "A" (a clause) and its kind letter.
bool letters(const char* s, std::string_view two) { return analysis_string::has_at(s, 4, two); }
// A clause or sentence analysis marked "o" in its eighth letter: a clause whose predicate is
// only implied.
bool implied(const char* s) { return at(s, 4) == 'A' && at(s, 7) == 'o'; }
bool list_or_loc(int category) { return category == 12 || category == 9; }

bool same_key(const Candidate& a, const Candidate& b) {
  return a.type == b.type && a.flags == b.flags;
}

// The score candidates of one span are compared by.
std::int64_t weighted(const Candidate& c, const char* s) {
  // An implied clause scoring 50,000,000 weighs -50,000,000 here and loses to any other candidate
  // weighing 0.
  return c.score - (implied(s) ? chain_link : 0);
}

// The fixed chains: a head and up to four parts per pattern, up to five patterns per chain.
struct chain_pattern {
  const char* head;
  // Each part is a prefix of a node and may reach into its nested nodes. Unused places are null,
  // which ends the list in matches().
  std::array<const char*, 4> parts;
};
using fixed_chain = std::vector<chain_pattern>;

// The chains are tried in this order and the first that fits wins. The index is not checked, so k
// must stay below 3.
const fixed_chain& fixed_chain_at(std::size_t k) {
  static const std::array<fixed_chain, 3> chains = {
      fixed_chain{
          {"(-STC:", {"(-OSB:(-SFR:(-DSF:(-JED:(-SAMe:", "(-LOCkd"}},
          {"(-STC:", {"(-POD:(-PFR:(-DPF:(-PRVo"}},
          {"(-STC:", {"(-LOCzv", "(-OSB:(-SFR:(-DSF:(-PFR:(-DPF:(-STVga", "(-LOCkp"}},
      },
      fixed_chain{
          {"(-STC:", {"(-OSB:(-SFR:(-DSF:(-JED:(-SAMe:", "(-LOCkd"}},
          {"(-STC:", {"(-OSB:(-SFR:(-DSF:(-PFR:(-DPF:(-STVga", "(-LOCkp"}},
      },
      fixed_chain{
          {"(-STC:", {"(-OSB:(-SFR:(-DSF:(-JED:(-SAMe:", "(-LOCkd"}},
          {"(-STC:", {"(-PDOj:(-PZV:(-PRE:"}},
          {"(-STC:", {"(-LOCzv", "(-OSB:(-SFR:(-DSF:(-PFR:(-DPF:(-STVga", "(-LOCkp"}},
      },
  };
  return chains[k];
}

// The string begins with the head and, after its first ":", each part begins the next node
// in turn (one "," passed between them), the last node being followed by ")".
bool matches(const char* s, const chain_pattern& p) {
  if (!begins(s, p.head)) return false;
  const char* colon = std::strchr(s, ':');
  if (colon == nullptr) return false;
  const char* q = colon + 1;
  bool first = true;
  for (const char* part : p.parts) {
    if (part == nullptr) break;
    if (!first && *q == ',') ++q;
    first = false;
    if (!begins(q, part)) return false;
    // Skips the whole node, nested ones included, so the next part is compared with its sibling.
    // Any node left after the last part makes the closing test fail.
    q += TagGroupLength(q, 0);
  }
  return *q == ')';
}

}  // namespace

// Later starts come first, and Extend relies on that order to stop early. Creation order settles
// equal starts, because std::sort by itself keeps no order among equals.
bool CompareCandidates(const Candidate& a, const Candidate& b) {
  if (a.start != b.start) return a.start > b.start;
  return a.creation < b.creation;
}

namespace {

// The ranking of one sentence over the candidate area of the analysis object.
class chain_search {
 public:
  // Reads the first and last segment, so the sentence must have at least one. RankCandidates
  // checks this before it builds the object.
  chain_search(PrAnaliza1& a, analysis::candidate_chain& chain)
      : a_(a),
        chain_(chain),
        count_(a.candidate_count),
        first_(a.segments[0].start),
        end_(a.segments[ix(a.segment_count - 1)].end) {}

  // Sorting must come first, because kinds, path and chain elements are indices into the sorted
  // area. A cancel during marking leaves the chain empty, without the segment fallback.
  void Run() {
    chain_.best = analysis::no_chain;
    chain_.elements.clear();
    chain_.alternatives.fill(-1);
    Sort();
    chain_.kinds.assign(ix(count_), candidate_kind::unmarked);
    // A fixed chain bypasses marking, search and the list of alternatives, which therefore stays
    // at -1.
    if (FixedChain()) {
      Finish();
      return;
    }
    MarkSentenceAnalyses();
    if (a_.CancelTest()) return;
    MarkRepresentatives();
    if (a_.CancelTest()) return;
    Search();
    if (chain_.Found()) {
      Alternatives();
      Finish();
    } else {
      LongestBySegment();
    }
  }

 private:
  Candidate& C(int i) { return a_.candidates[ix(i)]; }
  const char* S(int i) { return a_.CandidateString(C(i)); }
  candidate_kind& Kind(int i) { return chain_.kinds[ix(i)]; }
  // Turns a position in the sentence into a token index of the whole input. Positions outside the
  // input, such as the one before its first token, count as not joined.
  bool Joined(int position) {
    const int t = a_.sentence_start + position;
    return a_.input != nullptr && t >= 0 && t < a_.input->token_count &&
           a_.input->token(D::token_type)[ix(t)] == 2;
  }
  bool Dash(int position) { return a_.TokenIs(position, "!-") || a_.TokenIs(position, "!&ndash;"); }

  void Sort() {
    std::sort(a_.candidates.begin(), a_.candidates.begin() + count_, CompareCandidates);
    for (int j = 0; j < count_; ++j) {
      const int created = C(j).creation;
      // Builds an inverse table: slot n tells where the candidate created as number n went, not
      // where the one now in slot n stands. If creation 0 lands at index 3, slot 0 gets order 3.
      if (created < count_) C(created).order = static_cast<std::uint16_t>(j);
    }
    const int positions =
        std::min(ranked_positions, a_.input != nullptr ? a_.input->token_count : ranked_positions);
    // The value count_ means that no candidate starts there, which ends Extend's loop at once.
    a_.ranking.assign(ix(ranked_positions), count_);
    for (int j = 0; j < count_; ++j) {
      const int s = C(j).start;
      // Keeps the first index for each start. Sorted starts 5, 5, 3, 0 give ranking[5] = 0,
      // ranking[3] = 2, ranking[0] = 3, and 4 for the other positions.
      if (s >= 0 && s < positions && a_.ranking[ix(s)] == count_) a_.ranking[ix(s)] = j;
    }
  }

  // Takes the first matching candidate for each pattern and never goes back to try another. Scores
  // are simply added, without the link costs and adjustments of the search.
  bool FixedChain() {
    for (std::size_t k = 0; k < 3; ++k) {
      std::vector<int> elements;
      std::int64_t score = 0;
      int position = first_;
      bool failed = false;
      for (const chain_pattern& p : fixed_chain_at(k)) {
        int found = -1;
        for (int j = 0; j < count_ && found < 0; ++j)
          if (C(j).start == position && matches(S(j), p)) found = j;
        if (found < 0) {
          failed = true;
          break;
        }
        elements.push_back(found);
        score += C(found).score;
        position = C(found).end;
      }
      // Matching every pattern is not enough: the last candidate must also end exactly at the end
      // of the sentence.
      if (!failed && position == end_) {
        chain_.elements = std::move(elements);
        chain_.best = score;
        return true;
      }
    }
    return false;
  }

  // The end of a sentence analysis that opens the sentence with a subject and a "kd" clause
  // link; such an opening lets the rest stand as a sentence analysis of its own.
  int OpeningEnd() {
    for (int j = 0; j < count_; ++j) {
      const char* s = S(j);
      // The offset 6 steps over "(-STC:", so the tests see only the nodes inside the sentence
      // analysis.
      if (C(j).start == first_ && is_sentence(s) && has(s + 6, "OSB") && has(s + 6, "LOCkd"))
        return C(j).end;
    }
    return -1;
  }

  // Decides which sentence analyses may enter the search. Those left unmarked go on to
  // MarkRepresentatives; the marked ones are skipped there, and of them only the conditional ones
  // can still be accepted.
  void MarkSentenceAnalyses() {
    opening_ = OpeningEnd();
    for (int j = 0; j < count_; ++j) {
      const Candidate& c = C(j);
      const char* s = S(j);
      if (c.start < 0 || !is_sentence(s)) continue;
      const char* n = s + 6;
      int place = 0;
      if (begins(n, "(-LOCxn") || begins(n, "(-LOCxl") || begins(n, "(-LOCzv") ||
          begins(n, "(-LOCzo")) {
        // Remembers whether a leading link node has "z" as its sixth character, as "(-LOCzv" does.
        // Only then can the "PDO" case below apply.
        place = at(n, 5) == 'z' ? 1 : 0;
        // Moves on to the node after the link: in "(-STC:(-LOCzv:x),(-PDO:y))" n ends at "(-PDO".
        // The later tests see only the text from n onwards.
        if (const char* close = std::strchr(s + 13, ')'); close != nullptr) {
          n = close;
          if (close[1] == ',' && close[2] == '(') n = close + 2;
        }
      }
      if (begins(n, "(-VEZ") || begins(n, "(-KVE")) {
        // A "VEZ" or "KVE" node in between cancels the link's effect on the "PDO" case. It is
        // skipped together with the one character after it.
        place = 0;
        n += TagGroupLength(n, 0);
        if (*n != 0) ++n;
      }
      const std::string head(analysis_string::node(n).label());
      const bool at_first = c.start == first_;
      const bool whole = at_first && c.end == end_;
      // These exceptions leave the candidate unmarked even when it covers only part of the
      // sentence: a dash right after an opening "OSB" or "PR4", a joined last token, a "zm" link,
      // or the rest after a recognised opening.
      if (((head == "OSB" || head == "PR4") && at_first && c.end < end_ && Dash(c.end)) ||
          Joined(c.end - 1) || has(n, "(-LOCzm") ||
          (opening_ > 0 && c.start == opening_ && c.end == end_)) {
        continue;
      }
      // A sentence analysis that reaches the end of the sentence always passes this test. One that
      // stops earlier needs one of the listed nodes, and mostly must also open the sentence.
      const bool worth = has(n, "MED") || (has(n, "ZVA") && at_first) || c.end == end_ ||
                         (has(n, "OSB") && has(n, "LOCkd") && at_first) ||
                         (head == "PDO" && at(n, 5) == 'c' && at_first);
      if (!worth) {
        Kind(j) = candidate_kind::part_kept_out;
      } else if (head == "PR4") {
        // Passing the test above is not enough for "PR4": it must also cover the whole sentence.
        if (!whole) Kind(j) = candidate_kind::kept_out;
      } else if (place == 1 && head == "PDO" && !whole) {
        Kind(j) = has(n, "OSB") && has(n, "LOCk") ? candidate_kind::conditional
                                                  : candidate_kind::part_kept_out;
      }
    }
  }

  // One candidate per span and key enters the search: the best weighted of them.
  void MarkRepresentatives() {
    for (int j = 0; j < count_; ++j) {
      if (C(j).start < 0 || Kind(j) != candidate_kind::unmarked) continue;
      Kind(j) = candidate_kind::representative;
      int best = j;
      std::int64_t best_weight = weighted(C(j), S(j));
      for (int t = j + 1; t < count_; ++t) {
        const Candidate& c = C(j);
        const Candidate& o = C(t);
        if (Kind(t) != candidate_kind::unmarked || o.start != c.start || o.end != c.end ||
            o.origin != c.origin || o.secondOrigin != c.secondOrigin || o.locKind != c.locKind ||
            o.clause.category != c.clause.category || !same_key(o, c)) {
          continue;
        }
        // Only a strictly better weight takes over, so the earlier created candidate wins a tie.
        // With weights 5, 7, 7 the second becomes the representative and the other two are kept
        // out.
        if (const std::int64_t w = weighted(o, S(t)); w > best_weight) {
          Kind(best) = candidate_kind::kept_out;
          Kind(t) = candidate_kind::representative;
          best = t;
          best_weight = w;
        } else {
          Kind(t) = candidate_kind::kept_out;
        }
      }
    }
  }

  // Whether a positive origin (a clause found by a rerun for a group) has its group in the
  // chain so far.
  bool GroupInChain(int origin) {
    // An origin of 3 needs an element with origin or second origin -3 already on the path.
    for (const int e : path_)
      if (C(e).origin == -origin || C(e).secondOrigin == -origin) return true;
    return false;
  }

  // Adjusts the score of a candidate that others will follow. It must run before the candidate is
  // pushed, since path_.back() is read as its predecessor.
  std::int64_t Extension(int c, int depth) {
    const char* s = S(c);
    std::int64_t d = 0;
    const int p = depth >= 2 ? path_.back() : -1;
    const char* t = p >= 0 ? S(p) : "";
    if (is_sentence(s) && at(s, 8) != 'M' && !Dash(C(c).end))
      d -= has(s, "(-VEZnu") ? 9000000000 : 400000000;
    if (at(s, 4) == 'A' && at(s, 5) == 'r') d -= 800000000;
    // The opening element has no predecessor, so it returns before p is used as an index. It pays
    // the same flat 10,000,000 that later elements pay below; with the link cost, a plain opening
    // element costs 110,000,000.
    if (depth == 1) return d - 10000000;
    if (letters(t, "Ag") && letters(s, "Av") && has(s, "(-JED:(-VPRp")) d -= 50000000;
    if (has(s, "(-LOCxl")) d -= 500000000;
    if ((letters(t, "Ao") && letters(s, "Av")) || (letters(s, "Ag") && has(s, "(-VEZpl"))) {
      d -= 500000000;
    }
    d -= 10000000;
    // After a candidate of category 9 or 12, one without a link of its own costs extra: 11,000,000
    // with "VEZpp-", 210,000,000 as a sentence analysis, otherwise 119,900,000.
    if (list_or_loc(C(p).clause.category)) {
      if (C(c).locKind == 0 && !has(s, "(-LOCz")) {
        d -= has(s, "(-VEZpp-") ? 11000000 : is_sentence(s) ? 210000000 : 119900000;
      } else if (C(c).locKind == 2) {
        d -= 5000000;
      }
    }
    return d;
  }

  // Adjusts the score of the candidate that closes the chain. Some adjustments are rewards, so a
  // low partial score can still win and Extend cuts no branch by score.
  std::int64_t Completion(int c, int depth) {
    const Candidate& k = C(c);
    const char* s = S(c);
    std::int64_t d = 0;
    const bool clause = is_clause(s);
    if (clause && depth >= 2 && at(s, 5) == 'o') {
      if (has(s, "(-SAZees")) d += 100000000;
      if (at(s, 7) == 'o') d -= 100000000;
    } else if (clause) {
      if (at(s, 7) == 'o') d -= 100000000;
      if (at(s, 5) == 'r') d -= 400000000;
    }
    if (depth == 1) return d;
    const Candidate& p = C(path_.back());
    const char* t = S(path_.back());
    const bool same = same_key(k, p);
    const bool linked = has(s, "(-LOCz") || has(s, "(-VEZpp-") || has(s, "(-VEZpv-");
    // One point is enough to decide between otherwise equal totals in favour of a linked clause
    // that shares its predecessor's key.
    if (same && linked) d += 1;
    if (!linked) d -= 100000000;
    const bool both_clauses = clause && is_clause(t);
    if (both_clauses && !same &&
        ((k.flags[1] == 'v' && p.flags[2] == 's' && p.flags[1] != 'v') ||
         (k.flags[2] == 's' && p.flags[1] == 'v')) &&
        (has(s, "(-VEZpp-") || has(s, "(-VEZpv-") || (has(s, "(-LOCzv") && !has(s, "(-VEZp")))) {
      d -= 20000000;
    }
    if (both_clauses && at(t, 5) == 'g' && at(s, 5) == 'v' && has(s, "(-JED:(-VPRp")) d -= 50000000;
    if (k.type == 'v' && p.type != 'v' && p.type != 'c' && !same) d -= 10000000;
    if (begins(s, "(-STA") && begins(t, "(-STA") && at(t, 10) == 's' && at(s, 8) == 'b' &&
        at(s, 10) != 's') {
      d -= 500000000;
    }
    const bool sentence = is_sentence(s);
    // Only the first fitting case counts. A sentence analysis with neither "MED" nor "ZVA"
    // normally costs 400,000,000, but just 4,000 where it starts at the end of the recognised
    // opening.
    if (sentence && is_sentence(t) && has(t, "MED") && has(s, "ZVA")) {
      d += 4000000;
    } else if (depth == 2 && sentence && begins(t, "(-STAv") && has(s, "OSB") && has(s, "LOCzv") &&
               has(s, "LOCkr")) {
      d += 40000000;
    } else if (sentence && !has(s, "MED") && !has(s, "ZVA")) {
      d -= opening_ > 0 && k.start == opening_ ? 4000 : 400000000;
      if (begins(s, "(-STC:(-VEZpv") || begins(s, "(-STC:(-VEZpa")) d -= 671000000;
      if (has(s, "(-VEZnu")) d -= 100000000;
    }
    if (clause && is_sentence(t) && has(t, "ZVA") && !has(t, "LOCkd") &&
        !has(t, "(-ZVA:(-SFR:(-DSF:(-JED:(-SAMm") && !has(t, "(-ZVA:(-SFR:(-DSF:(-JED:(-SAMd") &&
        !has(s, "ZVA") &&
        (has(s, "OSB:(-SFR:(-DSF:(-JED:(-NOZnezd") || has(s, "OSB:(-SFR:(-DSF:(-JED:(-NOZnemd"))) {
      // Outweighs the 100,000,000 charged above for a missing link, so such a clause may follow
      // without one.
      d += 500000000;
    }
    if (clause && at(s, 5) == 'l' && at(s, 8) == '-') d -= 50000000;
    if (has(s, "(-LOCxl")) d -= 500000000;
    if (has(s, "(-LOCzm")) d += 40000000;
    // The "locKind" 2 candidate gains 10,000,000 after category 9 or 12 and loses 100,000,000
    // after others. Extension instead charges it 5,000,000 and only in the first case.
    if (list_or_loc(p.clause.category)) {
      if (k.locKind == 0 && !has(s, "(-LOCz")) {
        d -= has(s, "(-VEZpp-") || has(s, "(-VEZpr-") ? 1000000 : sentence ? 200000000 : 190000000;
      } else if (k.locKind == 2) {
        d += 10000000;
      }
    } else if (k.locKind == 2) {
      d -= 100000000;
    }
    return d;
  }

  bool Accepted(int c, int depth) {
    switch (Kind(c)) {
      case candidate_kind::representative:
        return true;
      // May open a chain, but later on it can only follow a candidate that is not a clause and
      // holds no "ZVA" node.
      case candidate_kind::conditional: {
        if (depth == 1) return true;
        const char* t = S(path_.back());
        return !has(t, "(-ZVA") && !is_clause(t);
      }
      default:
        return false;
    }
  }

  // Tries every chain that goes on from `position` at this depth.
  void Extend(int position, std::int64_t score, int depth) {
    int i = 0;
    if (position >= 0 && position < ranked_positions) i = std::max(i, a_.ranking[ix(position)]);
    for (; i < count_ && !stop_; ++i) {
      const Candidate& c = C(i);
      // Starts are sorted downwards, so once one lies before the position no later candidate can
      // match.
      if (c.start < position) break;
      if (c.start != position || !Accepted(i, depth)) continue;
      if (++steps_ > step_limit) {
        stop_ = true;
        return;
      }
      // A candidate found for a group cannot open a chain, as its group has to come before it.
      if (c.origin > 0 && (depth == 1 || !GroupInChain(c.origin))) continue;
      if (c.end < end_) {
        // Ends the whole search, not just this branch, and keeps the best chain found until then.
        if (depth >= depth_limit) {
          stop_ = true;
          return;
        }
        const char* s = S(i);
        const std::int64_t next =
            score + c.score - (implied(s) ? 2 * chain_link : chain_link) + Extension(i, depth);
        // Push and pop must stay paired: on entry the path holds exactly depth - 1 elements, and
        // both scoring methods rely on its last one.
        path_.push_back(i);
        Extend(c.end, next, depth + 1);
        path_.pop_back();
      } else {
        const std::int64_t total = score + c.score + Completion(i, depth);
        // The strict comparison keeps the chain found first when totals are equal.
        if (total > chain_.best) {
          chain_.best = total;
          chain_.elements = path_;
          chain_.elements.push_back(i);
        }
      }
    }
    if (a_.CancelTest()) stop_ = true;
  }

  void Search() {
    path_.clear();
    Extend(first_, 0, 1);
  }

  // Only a chain of one element has alternatives. Place 0 holds the chosen candidate, then others
  // of the same span follow by falling weight, including those that marking kept out of the
  // search.
  void Alternatives() {
    if (chain_.elements.size() != 1) return;
    const int only = chain_.elements[0];
    chain_.alternatives[0] = only;
    const lxt::engine_settings* settings =
        a_.collection != nullptr ? a_.collection->settings() : nullptr;
    const int setting =
        settings != nullptr ? settings->stage_options[lxt::stage_option_alternatives] : 0;
    if (setting == 1) return;
    std::array<std::int64_t, analysis::alternatives_kept> weights{};
    int listed = 0;
    for (int j = 0; j < count_; ++j) {
      if (j == only || C(j).start != C(only).start || C(j).end != C(only).end) continue;
      const std::int64_t w = weighted(C(j), S(j));
      int slot = listed;
      while (slot > 0 && weights[ix(slot - 1)] < w) --slot;
      if (slot >= analysis::alternatives_kept) continue;
      // Shifts lighter entries down, dropping the last when the list is full. weights[k] belongs
      // to alternatives[k + 1]: with 9 and 5 listed, a 7 takes slot 1, so it lands in
      // alternatives[2] and the 5 moves to alternatives[3].
      const int last = std::min(listed, analysis::alternatives_kept - 1);
      for (int k = last; k > slot; --k) {
        weights[ix(k)] = weights[ix(k - 1)];
        chain_.alternatives[ix(k + 1)] = chain_.alternatives[ix(k)];
      }
      weights[ix(slot)] = w;
      chain_.alternatives[ix(slot + 1)] = j;
      listed = std::min(listed + 1, analysis::alternatives_kept);
    }
  }

  void Finish() {
    WriteChainString();
    AdjustLetters();
  }

  // Elements 4, 2, 0 with a joined token just before the last give "(4,2)/(0)". The numbers are
  // places in the sorted area, so they hold only while that order is kept.
  void WriteChainString() {
    std::string s = "(";
    for (std::size_t k = 0; k < chain_.elements.size(); ++k) {
      const int e = chain_.elements[k];
      if (k > 0) s += Joined(C(e).start - 1) ? ")/(" : ",";
      s += std::to_string(e);
    }
    s += ")";
    PrPodatkiBesedila* out = a_.output;
    if (out == nullptr || a_.output_sentence < 0 || a_.output_sentence >= out->paragraph_capacity())
      return;
    const int offset = out->AddString(s.c_str());
    // Without a stored string the paragraph entries stay as they were.
    if (offset <= 0) return;
    out->paragraph(D::paragraph_analysis)[ix(a_.output_sentence)] = offset;
    out->paragraph(D::paragraph_truncated)[ix(a_.output_sentence)] = a_.phrase_overflow;
  }

  // The first token a clause's "VEZpv-" link (else its "VEZpa-" link) refers to, outside
  // "IGR" nodes; -1 without one.
  static int LinkToken(const char* s) {
    int offset = FindTagInGroup(s, "(-VEZpv-", "IGR", nullptr, nullptr);
    if (offset == 0) offset = FindTagInGroup(s, "(-VEZpa-", "IGR", nullptr, nullptr);
    if (offset == 0) return -1;
    int token = -1;
    return ParseTagNumbers(s + offset, &token, 1, 0, nullptr) > 0 ? token : -1;
  }

  // Clauses joined by a coordinating conjunction: the last letter of the second clause's type
  // node tells the assembly how it continues the first.
  void AdjustLetters() {
    for (std::size_t j = 1; j < chain_.elements.size(); ++j) {
      const Candidate& a = C(chain_.elements[j - 1]);
      const Candidate& b = C(chain_.elements[j]);
      const char* sa = S(chain_.elements[j - 1]);
      char* sb = a_.CandidateString(C(chain_.elements[j]));
      // Comes before the conjunction tests, so it applies without any link. The letters "m" and
      // "o" are written only over "-", so they cannot replace this "s".
      if (is_clause(sb) && at(sb, 5) == 'r' && at(sb, 20) == '-') sb[20] = 's';
      if (Joined(a.start - 1) || (b.clause.presenceBits & (1u << 11)) == 0) continue;
      const int k = LinkToken(sb);
      if (k < 0) continue;
      const auto token = [&](int t, const char* w) { return a_.BlockTokenIs(t, w); };
      if (!token(k, "in") && !token(k, "ter") && !token(k, "niti") && !token(k, "oziroma") &&
          !token(k, "oz.")) {
        continue;
      }
      const bool clauses_g = is_clause(sa) && is_clause(sb) && a.type == 'g' && b.type == 'g';
      const int category = a.clause.category;
      // After these categories the clause can get "m" but never "o", because the branch always
      // moves on to the next pair.
      if (category == 9 || category == 12 || category == 22) {
        if (k > 0 && token(k - 1, "!)")) continue;
        if (clauses_g && at(sb, 20) == '-' &&
            FindTagInGroup(sb, "(-LOCz", "IGR", nullptr, nullptr) == 0 && has(sb, "VEZpv-"))
          sb[20] = 'm';
        continue;
      }
      if (!clauses_g || category == 11 || at(sb, 20) != '-') continue;
      // Mode 2 waives the demand that both clauses have "v" as their tenth letter.
      if (b.clause.coordinationMode != 2 && (at(sa, 9) != 'v' || at(sb, 9) != 'v')) continue;
      if (at(sb, 13) == 'n' && at(sa, 13) == 't' && token(k, "in") &&
          (a.clause.presenceBits & (1u << 16)) == 0)
        continue;
      if (token(k, "in") && token(k + 1, "tako")) continue;
      if (j >= 2 && has(sa, "VEZpp")) continue;
      if (!has(sb, "LOCzv") || has(sa, "LOCkz")) continue;
      if (!has(sb, "VEZpv-") && !has(sb, "VEZpa-")) continue;
      const char* link = std::strstr(sb, "(-VEZp");
      if (link == nullptr) continue;
      const char* after = link + TagGroupLength(link, 0);
      // Writes "o" only if another node follows the link and it is not "ODV". In
      // "(-VEZpv-3),(-PDO:x)" the next node is "PDO", so the letter is set.
      if (after[0] == ',' && after[1] == '(' && !analysis_string::node(after + 1).is("ODV"))
        sb[20] = 'o';
    }
  }

  // Without a chain: the longest candidate of every segment in turn, candidates at a
  // continued boundary set aside.
  void LongestBySegment() {
    const auto& continuation = a_.segment_desc.continuation;
    const auto continued = [&](int p) {
      return p >= 0 && p < static_cast<int>(continuation.size()) && continuation[ix(p)] != 0;
    };
    for (int j = 0; j < count_; ++j) {
      Candidate& c = C(j);
      if (c.start >= 0 && c.clause.clauseState == 0 && (continued(c.start) || continued(c.end))) {
        // Saves the start before overwriting it with -1, which keeps the candidate from matching
        // any segment below.
        c.savedStart = c.start;
        c.start = -1;
      }
    }
    for (int k = 0; k < a_.segment_count;) {
      const int start = a_.segments[ix(k)].start;
      int best = -1;
      for (int j = 0; j < count_; ++j) {
        const Candidate& c = C(j);
        const char* s = S(j);
        if (c.start != start || s[0] == 0 || c.score < -1900000000 ||
            (c.score < -600000000 && has(s, ":(-PDOg:(-ODVd"))) {
          continue;
        }
        // Length decides first and score only between equal ends; on a full tie the earlier
        // candidate stays.
        if (best < 0 || c.end > C(best).end || (c.end == C(best).end && c.score > C(best).score))
          best = j;
      }
      if (best < 0) {
        ++k;
        continue;
      }
      // Segments that start inside the chosen candidate are passed over next: with starts 0, 4, 9
      // and a candidate from 0 to 9, the search resumes at 9.
      chain_.elements.push_back(best);
      const int end = C(best).end;
      while (k < a_.segment_count && a_.segments[ix(k)].start < end) ++k;
    }
  }

  PrAnaliza1& a_;
  analysis::candidate_chain& chain_;
  const int count_;
  const int first_;
  const int end_;
  int opening_ = -1;
  std::vector<int> path_;
  int steps_ = 0;
  // Once set, every level of Extend leaves its loop, so the whole recursion unwinds.
  bool stop_ = false;
};

}  // namespace

// Resets the result first, so a sentence without segments returns no elements and alternatives of
// -1. The count is then limited to the stored candidates, which keeps later indexing within the
// area.
void PrAnaliza1::RankCandidates(analysis::candidate_chain& chain) {
  chain = analysis::candidate_chain{};
  chain.alternatives.fill(-1);
  if (segment_count <= 0) return;
  candidate_count = std::min(candidate_count, static_cast<int>(candidates.size()));
  chain_search(*this, chain).Run();
}
