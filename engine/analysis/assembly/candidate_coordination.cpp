// Candidate coordination: clauses a sub-clause pass found in one segment that can stand side
// by side (object clauses, relative clauses, clauses in brackets ...) become coordination
// constituents whose node lists "@" references to the candidates, stored as chart items so
// that clause combination uses them like any phrase.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/strings/analysis_string.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"

namespace {

using analysis::Candidate;
using analysis::Constituent;
using analysis_string::at;

// A negative index turns into a very large one, so a single "< size()" test also refuses negative
// values.
std::size_t ix(int i) { return static_cast<std::size_t>(i); }

// One coordination kind: the constituent's state, the element limit (0 none), the node texts
// of the head and of the joined elements (after ":", "-" and "+" joints), the closing text,
// the joint scores and the flag the head's phrase record gets.
struct coordination_row {
  std::uint8_t state;
  // Counts the head too: 1 allows the head alone and 2 allows one joined element. With 0 only the
  // five places of the element list set the bound.
  int limit;
  const char* head;
  // Indexed by the value of joint, so the order must stay ":", "-", "+".
  std::array<const char*, 3> joined;
  // Closes the head's reference list but leaves the outermost node open for joined elements;
  // CompleteCoordination adds its last bracket. Kind 0 with candidates 3 and 7 gives
  // "(-ODVp:(@3),(-ODVp:(@7)))", kind 1 gives "(-GOV:(-ODVv:(@3)),(-ODVv:(@7)))".
  const char* closing;
  // v1 is added for a "-" joint, v2 or v3 for a "+" joint, v4 where a "+" joint is held back to
  // ":" because a list stands before it, and v5 when the list ends in an element without bit 11.
  std::int64_t v1, v2, v3, v4, v5;
  std::uint8_t flag;
};

// clang-format off
constexpr std::array<coordination_row, 10> rows = {{
    {'d', 0, "(-ODVp:(@%d",        {",(-ODVp:(@%d", ",(-ODVp-(@%d", ",(-ODVp+(@%d"}, ")",  -100000, -100000,   -1000000000, 1000, -5000000,  6},
    {'f', 0, "(-GOV:(-ODVv:(@%d",  {",(-ODVv:(@%d", ",(-ODVv-(@%d", ",(-ODVv+(@%d"}, "))", -100000, -10000000, -1000000000, 1000, -50000000, 6},
    {'e', 0, "(-PDOx:(-ODVd:(@%d", {",(-ODVd:(@%d", ",(-ODVd-(@%d", ",(-ODVd+(@%d"}, "))", -100000, -100000,   -1000000000, 1000, -50000000, 6},
    {24,  1, "(-PRP:(-ODVd:(@%d",  {",(-ODVd:(@%d", ",(-ODVd-(@%d", ",(-ODVd+(@%d"}, "))", -100000, -10000000, -1000000000, 1000, 0,         4},
    {'e', 0, "(-PDOg:(-ODVd:(@%d", {",(-ODVd:(@%d", ",(-ODVd-(@%d", ",(-ODVd+(@%d"}, "))", -100000, -90000000, -1000000000, 1000, 0,         4},
    {20,  0, "(-ODVr:(@%d",        {",(-ODVr:(@%d", ",(-ODVr-(@%d", ",(-ODVr+(@%d"}, ")",  -100000, -90000000, -1000000000, 1000, -5000000,  2},
    {'g', 2, "(-ODVo:(@%d",        {",(-ODVo:(@%d", ",(-ODVo-(@%d", ",(-ODVo+(@%d"}, ")",  -100000, -10000000, -1000000000, 1000, 0,         6},
    {'h', 1, "(-ODVo:(@%d",        {",(-ODVo:(@%d", ",(-ODVo-(@%d", ",(-ODVo+(@%d"}, ")",  -100000, -10000000, -1000000000, 1000, 0,         6},
    {'i', 0, "(-ODVp:(@%d",        {",(-ODVp:(@%d", ",(-ODVp-(@%d", ",(-ODVp+(@%d"}, ")",  -100000, -100000,   -1000000000, 1000, -5000000,  4},
    {30,  1, "(-KOM:(-ODVk:(@%d",  {",(-ODVk:(@%d", ",(-ODVk-(@%d", ",(-ODVk+(@%d"}, "))", -100000, -90000000, -1000000000, 1000, 0,         4},
}};
// clang-format on

enum class joint { colon = 0, dash = 1, plus = 2 };

constexpr int kind_object_list = 2;  // its head names the shared kind letter
// Bounds only what the head's node lists. Further alternatives are still marked as used.
constexpr int most_alternatives = 30;

bool has(const char* s, const char* part) { return std::strstr(s, part) != nullptr; }
// Positions count from the opening bracket: in "(-STAd" the S is at 2 and the type letter, which
// the kinds test, is at 5.
bool is_clause(const char* s) { return at(s, 2) == 'S' && at(s, 3) == 'T' && at(s, 4) == 'A'; }
bool same_key(const Candidate& a, const Candidate& b) {
  return a.type == b.type && a.flags == b.flags;
}
// Both 0 and '-' mean that a feature is open and agrees with everything.
bool set_letter(char c) { return c != 0 && c != '-'; }
bool bit11(const Candidate& c) { return (c.clause.presenceBits & (1u << 11)) != 0; }

// The index is a set of bits: m is 1, z is 2, s is 4, and the capitals are unions. 'A' at 3 shares
// a bit with m and with z but none with s, which is what the "&" tests on these sets rely on.
constexpr std::array<char, 8> gender_letters = {'-', 'm', 'z', 'A', 's', 'B', 'C', 'D'};

char gender_letter(char set) {
  const auto s = static_cast<unsigned char>(set);
  return s < gender_letters.size() ? gender_letters[s] : 0;
}
char gender_set(char letter) {
  // Starting at 1 makes '-' and unknown letters give 0, the open set.
  for (std::size_t k = 1; k < gender_letters.size(); ++k)
    if (gender_letters[k] == letter) return static_cast<char>(k);
  return 0;
}

// Appends to the node, cut at its limit (the overflow flag then set).
void append(Constituent& c, std::string_view s, int& overflow) {
  // One byte is kept for the closing zero. The inner min keeps the unsigned subtraction from
  // wrapping when the node is already full.
  const std::size_t room = analysis::node_capacity - 1 -
                           std::min<std::size_t>(c.nodeLength, analysis::node_capacity - 1);
  const std::size_t n = std::min(room, s.size());
  std::memcpy(c.node.data() + c.nodeLength, s.data(), n);
  c.nodeLength += static_cast<std::uint32_t>(n);
  c.node[c.nodeLength] = 0;
  if (n < s.size()) overflow = 1;
}

void append_format(Constituent& c, const char* format, int index, int& overflow) {
  // snprintf returns the length it wanted, not the length it wrote, so the buffer must hold the
  // longest result. The longest format has 16 letters before the number and an int takes at most
  // 11, which makes 27. A longer format needs a check here.
  char text[48];
  const int n = std::snprintf(text, sizeof text, format, index);
  append(c, std::string_view(text, static_cast<std::size_t>(std::max(n, 0))), overflow);
}

// Undoes appended text and score only. Features and state stay as they are, so a caller that
// changes those must put them back itself.
void restore(Constituent& c, std::uint32_t length, std::int64_t score) {
  c.nodeLength = length;
  c.node[length] = 0;
  c.score = score;
}

// The first "VEZod" node of a clause string, passing over "IGP" nodes; null when none.
const char* vezod_node(const char* t) {
  // The offset points two letters into the node, behind its "(-", so going back by 2 gives the
  // opening bracket. Anything below 2 counts as not found.
  const int offset = FindTagInGroup2(t, "VEZod", "IGP", nullptr, nullptr);
  return offset >= 2 ? t + offset - 2 : nullptr;
}

}  // namespace

// Gives 1 when two agreement codes can go together. Place 0 is a gender set and needs a common
// bit: 3 and 2 agree, 3 and 4 do not. Places 1 and 3 must be equal where both are set, and place 2
// is not compared. Both arguments need at least four bytes.
int CompareCoordinationTexts(const char* a, const char* b) {
  const auto ga = static_cast<unsigned char>(a[0]), gb = static_cast<unsigned char>(b[0]);
  if (ga != 0 && gb != 0 && (ga & gb) == 0) return 0;
  if (set_letter(a[1]) && set_letter(b[1]) && a[1] != b[1]) return 0;
  if (set_letter(a[3]) && set_letter(b[3]) && a[3] != b[3]) return 0;
  return 1;
}

// Tells from a candidate's analysis string whether it fits a kind, whose number is also its row
// index. letter goes both ways: for kinds 2 and 3 a nonzero letter must be matched, and 0 accepts
// a permitted one and returns it. The other kinds set it to 0 when they pass. A failed test leaves
// it alone, so callers that go on testing pass a copy.
int PrAnaliza1::TestCoordinationKind(int candidate, int kind, char& letter, int continuation) {
  const Candidate& c = candidates[ix(candidate)];
  const char* s = CandidateString(c);
  const bool clause = is_clause(s);
  const bool st = at(s, 2) == 'S' && at(s, 3) == 'T';
  const char t = at(s, 6);
  const bool bound_n = at(s, 8) == 'b' && at(s, 12) == 't';  // "n" with these is refused
  bool pass = false;
  switch (kind) {
    case 0:
      pass = clause && at(s, 5) == 'd' && t == 'i';
      break;
    case 1:
      pass = st && (at(s, 4) == 'A' || at(s, 4) == 'C') &&
             (c.clause.conjunctionPresent != 0 || has(s, "(-VPR"));
      break;
    case 2:
      // For a joined element the letter must equal the head's and is not written. The test of
      // flags[2] is dropped, and an element with "(-LOCzo:" is refused.
      if (continuation != 0) {
        return !has(s, "(-LOCzo:") && clause && at(s, 5) == 'd' && !(t == 'n' && bound_n) &&
                       t == letter
                   ? 1
                   : 0;
      }
      // The letters q and y are left to kind 3, so no clause passes both kinds as a head.
      if (!clause || at(s, 5) != 'd' || c.flags[2] == 'j' || t == 'q' || t == 'y' ||
          (t == 'n' && bound_n) || (letter != 0 && t != letter)) {
        return 0;
      }
      letter = t;
      return 1;
    case 3:
      if (!clause || at(s, 5) != 'd' || c.flags[2] == 'j' || bound_n || (t != 'q' && t != 'y') ||
          (letter != 0 && t != letter)) {
        return 0;
      }
      letter = t;
      return 1;
    case 4:
      pass = clause && at(s, 5) == 'j';
      break;
    case 5:
      pass = clause && at(s, 5) == 'r';
      break;
    case 6:
    // Both kinds use the same test, so one clause yields a constituent for each. They differ in
    // state, element limit and features[2].
    case 7:
      pass = clause && at(s, 5) == 'o';
      break;
    case 8:
      pass = clause && at(s, 5) == 'g' && at(s, 7) == 'o';
      break;
    case 9:
      // end is one past the last token, so at least two tokens must stand between the brackets: "(
      // a b )" spans 4 and passes, "( a )" spans 3 and does not.
      pass =
          st && c.end - c.start > 3 && TokenIs(c.start, "(", true) && TokenIs(c.end - 1, ")", true);
      break;
    default:
      break;
  }
  if (pass) letter = 0;
  return pass ? 1 : 0;
}

analysis::subject_letters PrAnaliza1::ReadSubjectLetters(int candidate) const {
  analysis::subject_letters out;
  const Candidate& c = candidates[ix(candidate)];
  const char* s = CandidateString(c);
  // An explicit "(-PRZ" node decides before all else: "(-PRZem" gives number 'e' and gender 'm',
  // and the person stays open.
  if (const char* prz = std::strstr(s, "(-PRZ"); prz != nullptr) {
    out.number = at(prz, 5);
    out.gender = at(prz, 6);
    return out;
  }
  const auto from_code = [&](const std::array<char, 12>& code) {
    out.gender = gender_letter(code[0]);
    out.number = code[1];
    out.person = code[3];
  };
  // "ki" with no word in its place stands for the subject: the antecedent must agree with the
  // clause's subject, or a masculine clause hangs on a feminine noun ("garažo, ki je bil nov").
  // Only a subject whose gender the clause shows (a participle) gives its number too: a present
  // verb's number may point past a modifier to the head ("polja z besedilom, ki sledijo"). The
  // person is left open: "si" read as the reflexive gives a third person to "ti, ki si prišel".
  if (at(s, 5) == 'r' && at(s, 6) == '-') {
    const int offset = FindTagInGroup(s, "OSB", nullptr, nullptr, nullptr);
    if (offset < 2 || at(s + offset - 2, 1) != '1') return out;
    out.gender = gender_letter(c.clause.agreement[0]);
    if (set_letter(out.gender)) out.number = c.clause.agreement[1];
    return out;
  }
  // The letter at place 6 of the clause string also opens the node to read, so '1' there looks for
  // "(1". A first hit labelled "DST" is passed over for the next one, while another label in D
  // leaves everything open.
  const char key[3] = {'(', at(s, 6), 0};
  const char* node = std::strstr(s, key);
  if (node != nullptr && at(node, 2) == 'D') {
    if (!analysis_string::node(node).is("DST")) return out;
    node = std::strstr(node + 1, key);
  }
  if (node == nullptr) return out;
  const analysis_string::node n(node);
  const std::string_view label = n.label();
  if (label == "PRD" || label == "PR4") {
    from_code(c.clause.agreement3);
  } else if (label == "OSB") {
    from_code(c.clause.agreement);
  } else if (label.starts_with("PR")) {
    // A label that starts with PR, other than the two above, has no agreement code of its own
    // here, so the letters come from the "OSZ" node inside it.
    const int offset = FindTagInGroup(node, "OSZ", nullptr, nullptr, nullptr);
    if (offset >= 2) {
      const analysis_string::node osz(node + offset - 2);
      out.number = osz.letter(2);
      out.gender = osz.letter(3);
      out.person = osz.letter(4);
    }
  }
  return out;
}

namespace {

// Whether candidate j's subject agrees with the features of constituent C.
bool agrees_with(const analysis::subject_letters& j, const Constituent& c) {
  const auto set = static_cast<unsigned char>(c.features[0]);
  // The sets need only overlap: 'A' (3) agrees with a constituent whose set is 2. An open side
  // agrees with anything.
  const bool gender = !set_letter(j.gender) || set == 0 ||
                      (set & static_cast<unsigned char>(gender_set(j.gender))) != 0;
  return gender &&
         !(set_letter(j.number) && set_letter(c.features[1]) && j.number != c.features[1]) &&
         !(set_letter(j.person) && set_letter(c.features[3]) && j.person != c.features[3]);
}

// Whether two candidates' subjects fix the same letters. A relative clause joins another's
// list only then: the list's features are the first one's, and an open reading listed under a
// narrower one could never attach where it agrees ("okno, ki vam ponuja": "ki" as the subject
// besides "vam" in the relative's place).
bool same_subject(const analysis::subject_letters& a, const analysis::subject_letters& b) {
  // 0 and '-' are made equal first, since both mean open.
  const auto letter = [](char c) { return set_letter(c) ? c : '-'; };
  return letter(a.gender) == letter(b.gender) && letter(a.number) == letter(b.number) &&
         letter(a.person) == letter(b.person);
}

}  // namespace

int PrAnaliza1::CoordinateCandidates(int first, int end) {
  end = std::min(end, candidate_count);
  // Bit 0 of group marks a candidate already taken as an alternative of an earlier head. It must
  // be cleared before the heads are walked, or marks from a previous pass would suppress heads.
  for (int c = std::max(first, 0); c < end; ++c) candidates[ix(c)].group = 0;
  auto constituent = std::make_unique<Constituent>();
  for (int c = std::max(first, 0); c < end; ++c) {
    // The kinds are tried one after another without stopping at the first match, so one candidate
    // can head several constituents.
    for (int k = 0; k < static_cast<int>(rows.size()); ++k) {
      const Candidate& head = candidates[ix(c)];
      const char* s = CandidateString(head);
      // An alternative of an earlier head starts nothing of its own, whichever kind it was listed
      // under. A candidate with bit 11 can be joined to a list but heads one only if its fourth
      // letter is 'C'.
      if ((head.group & 1) != 0 || (bit11(head) && at(s, 4) != 'C')) break;
      char letter = 0;
      if (TestCoordinationKind(c, k, letter, 0) == 0) continue;
      const coordination_row& row = rows[ix(k)];
      Constituent& C = *constituent;
      C = Constituent{};
      C.state = row.state;
      C.score = head.score;
      switch (k) {
        case 0:
        case 8:
          if (head.flags[2] == 'j') C.score += 1000;
          break;
        case 1:
          if (head.flags[2] == 'j') C.score += 1000;
          // CompleteCoordination gives these 500000000 back when an element is joined behind a 'C'
          // clause, so such a clause is held down only while it stands alone.
          if (at(s, 4) == 'C') C.score -= 500000000;
          break;
        case 2:
          if (at(s, 6) == 'i') C.score -= 10000000;
          break;
        case 3:
          if (at(s, 8) == 'b') C.score -= 1000000000;
          if (at(s, 6) == 'i') C.score -= 10000000;
          C.score += 1000000000;
          break;
        case 5:
          C.score += 80000000;
          break;
        case 9:
          C.score -= at(s, 4) == 'C' ? 10000000 : 50000000;
          break;
        default:
          break;
      }
      // Without "(-LOCzv:" the inner node gets "-" for ":", at a cost. Both forms open the same
      // number of brackets, so row.closing fits either.
      if (k == 3 && !has(s, "(-LOCzv:")) {
        append_format(C, "(-PRP:(-ODVd-(@%d", c, overflow);
        C.score -= 10000000;
      } else {
        append_format(C, row.head, c, overflow);
        // Place 5 is the 'x' of "(-PDOx:". With letter 'n' the node begins "(-PDOn:(-ODVd:(@".
        if (k == kind_object_list && C.nodeLength > 5) C.node[5] = letter;
      }
      const std::array<char, 12>& agreement = head.clause.agreement;
      if (k == 2 || k == 3) {
        const char t = at(s, 6);
        if (k == 2 && (t == 'a' || t == 'c' || t == 'j')) {
          std::fill_n(C.features.begin(), 4, 0);
        } else {
          C.features[0] = agreement[0];
          C.features[1] = agreement[1];
          C.features[2] = 0;
          C.features[3] = agreement[3];
        }
        if (k == 3) C.features[15] = t;
      } else if (k == 5) {
        // These features are the measure for the rest of the list: CompleteCoordination joins a
        // kind 5 element only if its subject agrees with them.
        const analysis::subject_letters subject = ReadSubjectLetters(c);
        C.features[0] = gender_set(subject.gender);
        C.features[1] = subject.number;
        C.features[3] = subject.person;
      } else if (k == 6 || k == 7) {
        C.alternativeSwitch = 0;
        std::copy(agreement.begin(), agreement.end(), C.features.begin());
        C.features[2] = k == 6 ? 1 : 8;
        // Unless the clause has '1' at place 6, the agreement just copied is replaced by fixed
        // values: set 4, which is 's' in gender_letters, with 'e' and 't'.
        if (at(s, 6) != '1') {
          C.features[0] = 4;
          C.features[1] = 'e';
          C.features[3] = 't';
        }
        if (const char* saz = std::strstr(s, "SAZe"); k == 7 && saz != nullptr && at(saz, 5) == 'm')
          C.state = 'j';
      }
      if ((head.clause.expectFlags & 4) != 0) C.kind = 4;
      if (has(s, "(-JED:(-VPRp")) C.frameWord |= 1 << 5;

      int listed = 0;
      // Readings over the same span share one node as alternatives, so candidates 3, 5 and 9 give
      // "(@3,5,9" and not three constituents.
      for (int j = c + 1; j < end; ++j) {
        Candidate& o = candidates[ix(j)];
        char l = letter;
        if (o.start != head.start || o.end != head.end || TestCoordinationKind(j, k, l, 0) == 0)
          continue;
        if (k != 4 && k != 5 && k != 9 && !same_key(o, head)) continue;
        if ((k == 2 || k == 3) &&
            CompareCoordinationTexts(head.clause.agreement.data(), o.clause.agreement.data()) == 0)
          continue;
        if (k == 5 && !same_subject(ReadSubjectLetters(j), ReadSubjectLetters(c))) continue;
        // Marked even if it is not written, as for kind 9 or after 30 alternatives, so it will not
        // become a head later.
        o.group |= 1;
        if (listed < most_alternatives && k != 9) {
          append_format(C, ",%d", j, overflow);
          ++listed;
        }
      }
      append(C, row.closing, overflow);
      if (k == 2 && has(s, "(-LOCzo")) C.resultCategory = 1;
      // Five places are enough because CompleteCoordination adds an element only while n is at
      // most 4.
      std::array<int, 5> list{c, -1, -1, -1, -1};
      CompleteCoordination(end, k, letter, C, list, 1, 0, 0);
    }
  }
  return 0;
}

// Extends the list in C by each candidate that starts where the last element ends, calls itself
// for the longer list, and then stores the list as it stands. Every permitted prefix thus becomes
// a phrase of its own, the longer ones first. n is the number of elements so far; joint_mode and
// joint_value describe how the last one was joined, and both are 0 for the head.
void PrAnaliza1::CompleteCoordination(int count, int kind, char letter, Constituent& C,
                                      std::array<int, 5>& list, int n, int joint_mode,
                                      int joint_value) {
  const coordination_row& row = rows[ix(kind)];
  const Candidate& p = candidates[ix(list[ix(n - 1)])];
  const char* ps = CandidateString(p);
  const int E = p.end;
  count = std::min(count, candidate_count);
  if (n <= 4 && count > 0 && (row.limit == 0 || row.limit > n)) {
    // Each depth has its own bit, 2 to 16 for n from 1 to 4, beside bit 0 for the head's
    // alternatives. Marks at one depth therefore do not disturb the loops of the callers. They are
    // cleared on entry because another branch may have set them at the same depth.
    const int b = 1 << n;
    for (int j = 0; j < count; ++j)
      if (candidates[ix(j)].start == E) candidates[ix(j)].group &= ~b;
    const std::uint32_t saved_length = C.nodeLength;
    const std::int64_t saved_score = C.score;
    int made = 0;
    for (int j = 0; j < count; ++j) {
      const Candidate& e = candidates[ix(j)];
      const char* t = CandidateString(e);
      char l = letter;
      if ((e.group & b) != 0 || e.start != E || (!bit11(e) && !has(t, "(-LOCzv:")) ||
          TestCoordinationKind(j, kind, l, 1) == 0) {
        continue;
      }
      if (kind == 1 &&
          !(e.type == p.type && e.flags[0] == p.flags[0] && e.flags[1] == p.flags[1]) &&
          at(ps, 4) != 'C' && at(t, 4) != 'C') {
        continue;
      }
      if (kind == 5 && !agrees_with(ReadSubjectLetters(j), C)) continue;
      if (kind == 8 && !same_key(e, p)) continue;

      const bool b11 = bit11(e);
      // Every choice starts again from the saved score. The first one keeps it whole and later
      // ones pay 100000000, so the order of the candidates affects the result.
      C.score = (made == 0 ? saved_score : saved_score - 100000000) + e.score;
      // Passed on as joint_mode: 0 for an element with bit 11, otherwise 1, or 2 for the "[/]"
      // case below. It decides whether and at what cost the list may end here.
      int m = b11 ? 0 : 1;
      if (kind == kind_object_list && !b11) {
        m = (letter == 'n' || letter == 'c') && has(t, "[/]") ? 2 : 1;
      } else if (kind == 1) {
        if (at(ps, 4) == 'C') C.score += 500000000;
        if (b11 && at(t, 4) == 'C' && has(t, "(-GNE")) C.score += 100000000;
        if (const char* vpra = std::strstr(t, "(*VPRa-");
            vpra != nullptr && FindTagInGroup2(vpra, "LOCzv:", "IGP", nullptr, nullptr) != 0) {
          const bool acceptable = TokenIs(e.start + 1, "&ccaron;e") ||
                                  (TokenIs(e.start + 1, "in") && TokenIs(e.start + 2, "&ccaron;e"));
          const int s0 = candidates[ix(list[0])].start;
          if (acceptable && !TokenIs(s0 + 1, "&ccaron;e") && !TokenIs(s0, "&ccaron;e"))
            C.score -= 500000000;
        }
      } else if (kind == 6) {
        C.score -= 1000000;
      } else if (kind == 5) {
        C.score += 81000000;
      } else if (kind == 0) {
        if (p.flags[1] == 'g' && e.flags[1] == 'p') C.score -= 10000000;
        if (at(t, 4) == 'A' && analysis_string::has_at(t, 8, "bpp") && at(ps, 4) == 'A' &&
            analysis_string::has_at(ps, 9, "ps")) {
          C.score -= 100000000;
        }
        if (const char* vez = vezod_node(t); b11 && vez != nullptr &&
                                             ParseTagNumbers(vez, nullptr, 100, 0, nullptr) > 0 &&
                                             TokenIs(e.start, "pa")) {
          // The constant does not fit in 32 bits, so the score must stay a 64-bit number.
          C.score += 3150000000;
        }
      }

      const char* vez = vezod_node(t);
      // Ranges from 1 to 4. The value 2 stands for an element without bit 11 whose "VEZod" node is
      // absent or gives no positive number; a "+" joint right after it costs 300000000 more.
      const int v =
          vez != nullptr
              ? 1 + (b11 ? 2 : 0) + (ParseTagNumbers(vez, nullptr, 100, 0, nullptr) <= 0 ? 1 : 0)
              : (b11 ? 4 : 2);

      joint j_kind = joint::colon;
      if (b11) {
        bool w = false;
        if (kind == kind_object_list && vez != nullptr) {
          // Looks at the node right behind the "VEZod" group. If it contains "ODV", the
          // conjunction is taken to follow a list, so a "+" joint stays ":" and gets v4.
          const char* after = vez + TagGroupLength(vez, 0);
          if (after[0] == ',' && after[1] == '(') {
            const std::string_view next(after + 1,
                                        static_cast<std::size_t>(TagGroupLength(after + 1, 0)));
            w = next.find("ODV") != std::string_view::npos;
          }
        }
        const bool placed = FindTagInGroup2(t, "LOCzv:", "IGP", nullptr, nullptr) != 0;
        const bool list_before = w || p.clause.category == 9 || p.clause.category == 12;
        if (placed && (has(t, "(-VEZpv-") || has(t, "(-VEZpl-"))) {
          if (list_before) {
            C.score += row.v4;
          } else {
            const int vpr_bits = kind == 1 ? 3 : 1;
            C.score += (e.vprKind & vpr_bits) != 0 ? row.v3 : row.v2;
            if (joint_value == 2) C.score -= 300000000;
            j_kind = joint::plus;
          }
        } else if (!placed && list_before) {
          C.score += row.v1;
          j_kind = joint::dash;
        }
      }
      // Changes only the joint that is written. The score added for "-" or "+" above remains.
      if (kind == 5 && (e.vprKind & 1) != 0) j_kind = joint::colon;
      append_format(C, row.joined[static_cast<std::size_t>(j_kind)], j, overflow);
      list[ix(n)] = j;

      // Other readings of the same stretch that would act alike here are marked for this depth, so
      // the outer loop makes one branch and not one for each. They are not written into the node,
      // unlike the head's alternatives.
      for (int o = j + 1; o < count; ++o) {
        Candidate& other = candidates[ix(o)];
        char ol = letter;
        if (other.start != e.start || other.end != e.end ||
            TestCoordinationKind(o, kind, ol, 0) == 0)
          continue;
        bool aside = false;
        if (kind == 4) {
          aside = true;
        } else if (kind == 5) {
          aside = agrees_with(ReadSubjectLetters(o), C);
        } else {
          aside =
              same_key(other, e) && ((kind != 2 && kind != 3) ||
                                     CompareCoordinationTexts(e.clause.agreement.data(),
                                                              other.clause.agreement.data()) != 0);
        }
        if (aside) other.group |= b;
      }
      // Closes the reference and the element's own node; the outermost node stays open for the
      // next element.
      append(C, "))", overflow);
      CompleteCoordination(count, kind, letter, C, list, n + 1, m, v);
      // Needed before the next candidate and before the closing below, which must work on this
      // list without the text of the longer ones.
      restore(C, saved_length, saved_score);
      ++made;
    }
  }

  // Kinds 3, 4, 6, 7 and 9 take no element joined without the joined bit as their last: their
  // node would stay open.
  const bool closes = kind != 3 && kind != 4 && kind != 6 && kind != 7 && kind != 9;
  if (joint_mode == 0 || closes) {
    append(C, ")", overflow);
    if (joint_mode == 2) {
      // Mode 2 costs a fixed amount and mode 1 the row's v5, which is 0 for some kinds. Mode 0
      // ends free of charge.
      C.score -= 500000000;
    } else if (joint_mode != 0) {
      C.score += row.v5;
    }
    const int start = candidates[ix(list[0])].start;
    const std::span<const int> elements(list.data(), ix(n));
    CompletePhrase(start, E, C, 0, elements, -1, n);
    // The first call used features[2] = 8 as set by CoordinateCandidates. The values 4 and 2
    // follow, and 8 is put back because the callers go on using the same C.
    if (C.state == 'j') {
      C.features[2] = 4;
      CompletePhrase(start, E, C, 0, elements, -1, n);
      C.features[2] = 2;
      CompletePhrase(start, E, C, 0, elements, -1, n);
      C.features[2] = 8;
    }
  }
  // Done once per head, at the outermost level. The flag is set even if no element could be
  // joined, and it is skipped when the head has no valid cell or phrase record.
  if (n == 1) {
    const Candidate& h = candidates[ix(list[0])];
    if (ix(h.cellOffset) < candidate_cells.size()) {
      const int cell = candidate_cells[ix(h.cellOffset)];
      if (cell >= 0 && cell < phrase_record_count) phrase_records[ix(cell)].flags |= row.flag;
    }
  }
}
