// The sub-clause passes of the segment analysis: clause combination once more over one
// segment alone, and the grouping that hands the clauses ending at a segment boundary to a
// rerun over the next segment, so that a clause going on past the boundary (a relative
// clause, a coordinated clause, a clause after an object clause) can be recognised there.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/strings/analysis_string.hpp"

namespace {

using analysis_string::has_at;

constexpr int last_position = 299;
constexpr int group_limit = 10;
constexpr std::size_t link_buffer_size = 50000;
// Combination budgets of a pass: a pass with a record always gets the short one; a plain
// pass gets less the more of the sentence's combination budget is spent.
constexpr int short_pass_steps = 190000;
constexpr int shorter_pass_steps = 160000;
constexpr int calls_for_short_pass = 1530000;
constexpr int calls_for_shorter_pass = 1450000;
constexpr std::int64_t link_only_score = -109800000;
constexpr std::int64_t same_predicate_bonus = 10010000;
// The first child node of a clause string, after "(-STA", sixteen letters and ":".
constexpr std::size_t first_child = 22;
// The pass's marks in the candidate's pending alternatives: continue the record's clause, try
// an elided subject after a comma, offer the record's link to the VEZ and LOC attachments.
constexpr std::uint8_t pending_context = 1, pending_comma_subject = 4, pending_link = 16;
constexpr int carried_subject_bit = 16;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

constexpr std::size_t none = std::string_view::npos;

// Whether the node at offset `n` of `s` has this label.
bool label_at(std::string_view s, std::size_t n, std::string_view label) {
  return n < s.size() && s[n] == '(' && has_at(s.data(), n + analysis_string::label_offset, label);
}

// The sibling after the node at `n` ("," then a node), or none.
std::size_t next_node(std::string_view s, std::size_t n) {
  if (n >= s.size() || s[n] != '(') return none;
  const std::size_t after = n + static_cast<std::size_t>(TagGroupLength(s.data() + n, 0));
  return after + 1 < s.size() && s[after] == ',' && s[after + 1] == '(' ? after + 1 : none;
}

// The first child node of a clause, passing over a node whose word references are only "/"
// lists and then over a "LOC" node.
std::size_t first_content_node(std::string_view s) {
  std::size_t n = s.size() > first_child && s[first_child] == '(' ? first_child : none;
  if (n != none && ParseTagNumbers(s.data() + n, nullptr, 0, 0, nullptr) == -1)
    n = next_node(s, n);
  if (n != none && label_at(s, n, "LOC")) n = next_node(s, n);
  return n;
}

// A "PDO" link counts only when it holds a "VPR" or a "PRZ" node and does not begin with an
// "IGR" node.
bool usable_object_link(std::string_view s, std::size_t n) {
  const char* node = s.data() + n;
  if (FindTagInGroup(node, "VPR", "ORI", nullptr, nullptr) == 0 &&
      FindTagInGroup(node, "PRZ", "ORI", nullptr, nullptr) == 0)
    return false;
  std::size_t p = n + analysis_string::letters_offset;
  while (p < s.size() && s[p] != ':' && s[p] != ';' && s[p] != '(' && s[p] != ')') ++p;
  return !(p < s.size() && s[p] != '(' && s[p] != ')' && label_at(s, p + 1, "IGR"));
}

enum class link_kind { none, plain, q, r };

struct link_node {
  std::size_t label = none;  // offset of the link node's label in the member's string
  link_kind kind = link_kind::none;
};

struct sub_clause_group {
  int end = 0;
  std::uint8_t kind = 0;
  std::uint8_t opening = 0;
  std::array<char, 12> agreement{};
  bool v = false;
  bool relative = false;
  int marker = 0;
  bool object_link = false;  // linked by a "PDO" node
  ClauseContext record;
};

bool holds(const char* text, const char* what) {
  return text != nullptr && std::strstr(text, what) != nullptr;
}

// Whether a member linked at `l` (its text from the label on) matches a group's link.
bool same_link(const sub_clause_group& g, const char* text) {
  const char* other = g.record.conjunction;
  if (text == nullptr || other == nullptr) return text == nullptr && other == nullptr;
  if (std::strncmp(text, other, 8) != 0) return false;
  if (!g.object_link) return true;
  return (holds(text, "VPR") && holds(other, "VPR")) || (holds(text, "PRZ") && holds(other, "PRZ"));
}

}  // namespace

void PrAnaliza1::AnalyseSubClauses(int pass, int segment, int kind, int selector, bool flag,
                                   const ClauseContext* record, int origin) {
  if (CancelTest()) return;
  phrase_score_count = 0;
  // A segment without words of its own (or one the table does not hold) gets no pass.
  if (segment >= 0 &&
      (segment >= segment_count || segments[at(segment)].content != analysis::content_words))
    return;
  subclause_segment = segment;
  clause_result_count = stored_result_count = stored_clause_count = 0;

  ClauseCandidate c;
  c.text = segment_desc.clause_text.data();
  c.text[0] = '\0';
  c.governorFrame = &segment_desc.verb_forms[0];
  c.frame2 = &segment_desc.verb_forms[1];
  c.frame3 = &segment_desc.verb_forms[2];
  const bool has_text = record != nullptr && record->conjunction != nullptr;
  if (kind == 0) {
    combine_steps = combine_calls >= calls_for_short_pass     ? short_pass_steps
                    : combine_calls >= calls_for_shorter_pass ? shorter_pass_steps
                                                              : 0;
  } else {
    combine_steps = short_pass_steps;
    c.context = record;
    if (kind == 2) {
      c.pending = has_text ? pending_link : 0;
      c.score = link_only_score;
    } else {
      c.pending = has_text ? pending_link | pending_context : pending_context;
    }
  }
  if (selector > 1) c.pending |= pending_comma_subject;
  if (segment_desc.end > last_position) return;

  c.entryMode = static_cast<std::uint8_t>(pass);
  if (flag) c.conjunctionType = 'g';
  overflow = 0;
  clause_search.ResetForStart();
  PrepareClauseStart(segment_desc.start);
  CombineClauses(segment_desc.start, segment_desc.start, &c);
  if (clause_result_count != 0) {
    CollectClauseCandidates(origin);
    clause_result_count = 0;
  }
}

void PrAnaliza1::GroupSubClauses(int first, int end, int flag) {
  if (first >= end || cancelled != 0) return;
  std::vector<sub_clause_group> groups;
  groups.reserve(group_limit);
  std::vector<char> link_buffer;  // made once a twin needs it, never grown after
  std::size_t link_buffer_used = 0;
  int q_group = -1, r_group = -1;
  int cycle_first = first;

  const auto link_of = [&](const analysis::Candidate& c, std::string_view s) -> link_node {
    const auto found = [&](const char* what) { return s.find(what); };
    if (const std::size_t d = found("VEZod"); d != none) return {d, link_kind::plain};
    if (const std::size_t g = found("VEZog"); g != none) return {g, link_kind::plain};
    std::size_t node = none;
    if (s.starts_with("(-STAr") && found("(-PRZ") != none) {
      node = s.size() > first_child && s[first_child] == '(' ? first_child : none;
      if (node != none && label_at(s, node, "LOC")) node = next_node(s, node);
      if (node != none && !label_at(s, node, "PDO")) node = none;
    } else if (found("(-VPR") != none) {
      node = first_content_node(s);
      if (node != none && !label_at(s, node, "PDO")) node = none;
    } else if (found("(*VPRv") != none) {
      node = first_content_node(s);
      const bool vpr = node != none && label_at(s, node, "VPR");
      const int t = c.start;
      const bool comma = TokenIs(t, ",");
      const bool taken = vpr && !TokenIs(t, "a") && !(comma && TokenIs(t + 1, "a"));
      if (!taken) node = none;
    } else if (const std::size_t q = found("VEZoq"); q != none) {
      return {q, link_kind::q};
    } else if (const std::size_t r = found("VEZor"); r != none) {
      return {r, link_kind::r};
    } else {
      return {};
    }
    if (node == none) return {};
    if (label_at(s, node, "PDO") && !usable_object_link(s, node)) return {};
    return {node + analysis_string::label_offset, link_kind::plain};
  };

  // Marks a member with the group's marker: in its origin value, or in the second one when
  // the origin is taken.
  const auto mark = [](analysis::Candidate& c, int marker) {
    (c.origin == 0 ? c.origin : c.secondOrigin) = -marker;
  };

  // A copy of a "VEZoq"/"VEZor" group linked by the other of the two.
  const auto add_twin = [&](const sub_clause_group& g, const char* swapped) {
    // The label is copied with the node opening before it ("(" and the marker): readers of
    // the conjunction step back to the node's start.
    const char* text = g.record.conjunction;
    const std::size_t length = text != nullptr ? std::strlen(text) + 2 : 0;
    if (length < 7 || link_buffer_used + length + 1 > link_buffer_size) return false;
    if (link_buffer.empty()) link_buffer.resize(link_buffer_size);
    char* copy = link_buffer.data() + link_buffer_used;
    std::memcpy(copy, text - 2, length + 1);
    std::memcpy(copy + 2, swapped, 5);
    link_buffer_used += length + 1;
    sub_clause_group twin = g;
    twin.record.conjunction = copy + 2;
    groups.push_back(twin);
    return true;
  };

  for (int n = end;;) {
    const std::size_t cycle_groups = groups.size();
    // 1. to 3. Grouping.
    for (int i = cycle_first; i < n && groups.size() < group_limit; ++i) {
      analysis::Candidate& c = candidates[at(i)];
      if (c.end >= segment_desc.end) continue;
      const std::string_view s = CandidateString(c);
      if (!has_at(s.data(), 4, "A")) continue;
      const link_node l = link_of(c, s);
      const char* text = l.label != none ? s.data() + l.label : nullptr;
      const bool v = has_at(s.data(), 9, "v"), relative = has_at(s.data(), 10, "r");
      const ClauseCandidate& k = c.clause;
      const auto joins = [&](const sub_clause_group& g) {
        return g.end == c.end && g.kind == k.conjunctionRecordKind &&
               g.opening == k.openingCode && g.v == v && g.agreement == k.agreement &&
               same_link(g, text);
      };
      if (const auto g = std::find_if(groups.begin(), groups.end(), joins); g != groups.end()) {
        mark(c, g->marker);
        continue;
      }
      sub_clause_group g;
      g.marker = ++grouping_counter;
      mark(c, g.marker);
      g.end = c.end;
      g.kind = k.conjunctionRecordKind;
      g.opening = k.openingCode;
      g.agreement = k.agreement;
      g.v = v;
      g.relative = relative;
      g.object_link = text != nullptr && std::string_view(text).starts_with("PDO");
      ClauseContext& r = g.record;
      r.gpoKind = k.conjunctionRecordKind;
      r.gdbMark = k.coordination;
      r.gseBits = k.gseBits;
      r.predicateKind = k.openingCode;
      r.conjunction = text;
      if (const std::size_t o = s.find("OSB:(-SFR"); o != none) {
        const char* subject = s.data() + o + 4;
        if (std::strncmp(subject, "(-SFR:(-DSF:(-JED:(-NOZ", 23) != 0) r.subjectText = subject;
      }
      r.subjectMark = ((k.presenceBits >> carried_subject_bit) & 1u) != 0 ? 1 : 0;
      // An elided predicate is carried only when the member has one to hand on.
      if (k.groupLetterWanted != 0 && k.groupLetterWanted != 'r' && k.groupLetter != 0 &&
          (k.groupLetter2 == 0 || k.groupLetter2Wanted == 0)) {
        r.groupLetterWanted = k.groupLetterWanted;
        r.predicateMark = k.elidedComplement;
        r.igKind = k.clauseOrder;
        r.gveMark = k.conjunctionFlags;
        r.governorIndex = k.governorIndex;
        r.markFlag = (k.status[0] & 0x80) != 0 ? 1 : 0;
        if (const std::size_t e = s.find("(0"); e != none) r.predicateText = s.data() + e;
      }
      groups.push_back(g);
      if (l.kind == link_kind::q && q_group < 0) q_group = static_cast<int>(groups.size()) - 1;
      if (l.kind == link_kind::r && r_group < 0) r_group = static_cast<int>(groups.size()) - 1;
    }
    // 4. A clause linked by "VEZoq" may as well be read with "VEZor", and the other way round.
    if (groups.size() < group_limit) {
      if (q_group >= 0 && r_group < 0) {
        if (add_twin(groups[at(q_group)], "VEZor")) r_group = static_cast<int>(groups.size()) - 1;
      } else if (r_group >= 0 && q_group < 0) {
        if (add_twin(groups[at(r_group)], "VEZoq")) q_group = static_cast<int>(groups.size()) - 1;
      }
    }
    if (groups.size() == cycle_groups) break;

    // 5. Reruns on the segment that follows each new group.
    const int before = candidate_count;
    for (std::size_t gi = cycle_groups; gi < groups.size(); ++gi) {
      const sub_clause_group& g = groups[gi];
      if (g.v || g.end < 0 || g.end >= analysis::segment_descriptor::positions) continue;
      const int S = segment_desc.segment_starts[at(g.end)] - 1;
      if (S < 0 || S >= segment_count) continue;
      const analysis::segment_record& seg = segments[at(S)];
      segment_desc.start = clause_start = seg.start;
      segment_desc.clause_flag = seg.clause_flag;
      segment_desc.group_agreement = g.agreement;
      segment_desc.group_conjunction_kind = g.kind;
      segment_desc.group_opening_code = g.opening;
      ClauseContext r = g.record;
      const int o = g.marker;
      const auto run = [&](int pass, int kind, const ClauseContext& record, int origin) {
        AnalyseSubClauses(pass, S, kind, 0, false, &record, origin);
      };
      const auto without_text = [](ClauseContext x) {
        x.conjunction = nullptr;
        return x;
      };
      ClauseContext no_letter = r;
      no_letter.groupLetterWanted = 0;
      if (flag != 0) {
        if (r.groupLetterWanted != 0) run(1, 1, no_letter, o);
        run(1, 1, r, o);
        if (std::string_view t = r.conjunction != nullptr ? r.conjunction : "";
            t.starts_with("VEZod") && !t.starts_with("VEZodn")) {
          ClauseContext link_only;
          link_only.conjunction = r.conjunction;
          run(1, 2, link_only, 0);
        }
      } else {
        if (r.groupLetterWanted != 0) {
          run(1, 1, no_letter, o);
          run(2, 1, without_text(no_letter), o);
        }
        run(1, 1, r, o);
        run(2, 1, without_text(r), o);
        if (r.subjectMark != 0 && r.gpoKind != 0) {
          ClauseContext unmarked = r;
          unmarked.subjectMark = 0;
          run(1, 1, unmarked, o);
          run(2, 1, without_text(unmarked), o);
        }
      }
      if (CancelTest()) return;
    }
    // 6. The next cycle looks at what the reruns added.
    if (candidate_count == before) break;
    cycle_first = before;
    n = candidate_count;
  }

  // 7. Clauses that start where a group ends: a relative clause read as one, and the clause
  // that shares the predicate of a "v" group.
  for (const sub_clause_group& g : groups) {
    for (int i = 0; i < cycle_first; ++i) {
      analysis::Candidate& c = candidates[at(i)];
      if (c.start != g.end) continue;
      char* s = CandidateString(c);
      if (g.relative && has_at(s, 10, "p") && has_at(s, 8, "b") &&
          std::strstr(s, "OSB:(-SFR:(-DSF:(-JED:(-NOZ") == nullptr) {
        s[10] = 'r';
        s[8] = '-';
      }
      if (g.v && has_at(s, 9, "v") && c.clause.agreement == g.agreement)
        c.score += same_predicate_bonus;
    }
  }
}
