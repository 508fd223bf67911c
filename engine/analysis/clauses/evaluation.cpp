// Clause evaluation: checks that a typed clause's agreement, conjunction, slot and frame data
// fit together, completes its type node, rewrites its string (markers, subject letters, an
// implicit subject, role digits), matches a verb frame when there is one, and files the
// clause as the current clause result through the scorer.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/clauses/evaluation.hpp"
#include "engine/analysis/clauses/typing.hpp"
#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/scorer/scorer.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"

namespace {

using clauses::Bit;
using clauses::Contains;
using clauses::Find;
using clauses::FindLast;

// Takes one candidate through steps that share one clauses::evaluation: gates on its flags, string
// rewriting, then RoleDigits when it has no verb frame or MatchVerbFrame when it has one. A step
// rejects by answering false or 0; otherwise it may gather costs in e.adjustment, which joins the
// candidate's score just before ScoreClause. The gates edit type_node in place and must run before
// e.result copies it, since later edits there would not reach the filed text. Edits to the type
// node and the slot state stay after a rejection; only the candidate's frame pointer is put back.
constexpr std::string_view gender_letters = "-mzAsBCD";
constexpr std::size_t buffer_size = 5000;

// The set is a three-bit mask used directly as an index: 1 gives "m", 2 "z", 4 "s", and 1 + 2 = 3
// gives "A". A negative char becomes a large unsigned value and so falls to "-".
char GenderLetter(char set) {
  const auto i = static_cast<unsigned char>(set);
  return i < gender_letters.size() ? gender_letters[i] : '-';
}
// Zero and "-" both mean that the letter is not set.
bool Open(char c) { return c == 0 || c == '-'; }
bool OneOf(char c, std::string_view set) { return c != 0 && set.find(c) != std::string_view::npos; }

// Steps of the gates (step 2); false rejects.
bool EntryGates(clauses::evaluation& e) {
  ClauseCandidate& c = e.candidate;
  char* node = e.type_node;
  const char* text = c.text;
  const std::uint32_t f = c.presenceBits;
  const char person = c.PersonLetter();
  if (c.GenderSet() == 4 && !Open(person) && person != 't' && person != 'v' &&
      c.coordinationMode == 2)
    return false;
  if (Bit(f, 0) && Bit(f, 13) && c.coordinationMode == 0) return false;
  if (!Bit(f, 1) && !Bit(f, 3) && Contains(text, "PDL")) return false;
  // Read before the conjunction rules below overwrite letter 5; the branch of EvaluateClause
  // without a frame needs the original letters.
  e.ls_clause = node[5] == 'l' && node[6] == 's';
  if (c.tenseLetter == 'x' || c.tenseLetter == 'y') {
    const bool perfect = Contains(text, "GPO:") || Contains(text, "POD:") || Contains(text, "NPD:");
    // Letters "x" and "y" are settled by the text: with one of the three labels present they
    // become "e" and "d", without them "g" and "f".
    node[19] = c.tenseLetter == 'x' ? (perfect ? 'e' : 'g') : (perfect ? 'd' : 'f');
  } else if (c.tenseLetter != 0) {
    node[19] = c.tenseLetter;
    if (c.tenseLetter == 'b' || c.tenseLetter == 'c') e.adjustment -= 100'000'000;
  }
  const char kind = static_cast<char>(c.conjunctionType);
  if (c.conjunctionPresent != 0) {
    if (OneOf(kind, "dkloprx")) return false;
    if (node[5] != 'a') node[5] = 'v';
  }
  if (Bit(f, 19) && !Bit(f, 16)) return false;
  if (c.listMarker != 0 && c.listMarker != '*') return false;
  if (c.conjunctionPresent == 0 && OneOf(kind, "dkloprx")) {
    if (node[5] == 'l') return false;
    // "x" and "l" both become "r" and "k" becomes "d"; the other listed kinds stand for
    // themselves.
    node[5] = kind == 'x' || kind == 'l' ? 'r' : kind == 'k' ? 'd' : kind;
    if (kind == 'k' || kind == 'd') {
      // The pattern is six bytes long, so offset 7 is the second byte after it; the length test
      // makes sure that byte exists.
      if (const char* vez = std::strstr(text, "(-VEZo"); vez != nullptr && std::strlen(vez) > 7)
        node[6] = vez[7];
    }
    if (node[9] == 'v') e.adjustment -= 1'000'000;
  }
  if (OneOf(node[5], "djopr") && node[8] == 'b' &&
      FindTagInGroup2(text, "[/]", nullptr, nullptr, nullptr) == 0)
    e.adjustment -= 30'000'000;
  if (Bit(f, 12) && (c.conjunctionFlags == 0 || (c.conjunctionFlags & 0x10) != 0)) return false;
  if (person == 'D' || person == 'P') return false;
  if (c.context != nullptr && c.context->gveMark != 0 &&
      c.groupLetterWanted != 0 && c.groupLetter == 0)
    return false;

  // Slot tests.
  const std::uint8_t P = c.subjectRestriction, O = c.objectRestriction[0],
                     X = c.objectRestriction[1];
  const std::uint8_t R = c.slotRequirement, S = c.slotState;
  const bool first = c.groupLetter != 0;
  bool g = false;
  if (P != 0 && c.coordinationMode != 1) return false;
  // Whichever branch is taken, g ends up true exactly when X is zero; the branches differ in what
  // they reject or charge.
  if (O != 0 && X != 0 && !Bit(f, 5)) {
    if (!Bit(f, 3) || !first) return false;
    g = false;
  } else {
    if (O != 0 && !Bit(f, 3)) {
      if (first && (S & 1) == 0) e.adjustment -= 10'000'000;
      if (!first && (S & 1) == 0) return false;
    }
    if (X == 0) {
      g = true;
    } else {
      g = false;
      if (!Bit(f, 3) && first && (S & 1) == 0) e.adjustment -= 10'000'000;
    }
  }
  // R is read as bit pairs, 0 and 1 for P, 2 and 3 for O, 4 and 5 for X: a nonzero value needs its
  // even bit set and its odd bit clear. With R = 0x05, P and O may be nonzero but a nonzero X
  // rejects, because bit 4 is clear. Under a nonzero coordination mode (for P) or presence bit 3
  // (for O and X), a set even bit also rejects a zero value.
  const auto r = [R](int bit) { return (R >> bit & 1) != 0; };
  if ((P != 0 && r(1)) || (O != 0 && r(3)) || (!g && r(5)) || (!Bit(f, 5) && !g && r(3)) ||
      (P == 0 && c.coordinationMode != 0 && r(0)) || (Bit(f, 3) && O == 0 && r(2)) ||
      (Bit(f, 3) && g && r(4)) || (P != 0 && !r(0)) || (O != 0 && !r(2)) || (!g && !r(4)))
    return false;
  // From here g is replaced by an answer about the second frame, so this must follow the slot
  // tests above, which need g to mean that X is zero.
  if (c.governorIndex2 != 0 && c.governorIndex3 == 0 && c.frame2 != nullptr) {
    const PrFrame& second = *c.frame2;
    bool object_item = false;
    for (int k = 0; k < second.slotCount && k < static_cast<int>(PrFrame::kSlots); ++k)
      if (second.slotCategory[static_cast<std::size_t>(k)] == 5 &&
          (second.slotFlags[static_cast<std::size_t>(k)] & 1) == 0)
        object_item = true;
    g = !Bit(second.flags, 3) && !Bit(second.flags, 13) && object_item && !Bit(f, 1) && !Bit(f, 3);
  }
  e.generic_flag = g;
  if (c.groupLetter != 0 && c.groupLetter != c.groupLetterWanted) return false;
  if (c.groupLetter2 != 0 && c.groupLetter2 != c.groupLetter2Wanted) return false;
  return true;
}

// Whether a clause whose verbs both carry frames takes the second one (type letter 12 "T"):
// only when both comparison letters are "r" and the slot tests left flag g set. false rejects.
bool ChooseSecondFrame(clauses::evaluation& e) {
  ClauseCandidate& c = e.candidate;
  char* node = e.type_node;
  if (c.governorIndex == 0 || c.frame2 == nullptr || node[12] != 't') return true;
  if (c.groupLetter != 'r' || c.groupLetterWanted != 'r' || !e.generic_flag) return true;
  node[12] = 'T';
  // The cost depends on bit 2 as it stood before the next line sets it: a state of 1 costs 1000
  // and becomes 4, while a state of 4 costs 20 and stays.
  e.adjustment -= (c.slotState & 4) != 0 ? 20 : 1000;
  if ((c.slotState & 1) != 0) c.slotState = static_cast<std::uint8_t>((c.slotState & ~1u) | 4u);
  if ((c.status[2] & 8) != 0) return false;
  if (node[5] == 'l' && (node[6] == 'd' || node[6] == 'r')) return false;
  return true;
}

// Step 3: the work string with its markers made plain.
// The "(" of the node that holds the node starting at `at`; npos at the top.
std::size_t ParentNode(const std::string& w, std::size_t at) {
  // Walking left, a ")" enters a finished sibling that has to be skipped up to its "(". In
  // "(a(b)(c))", starting from offset 5, the ")" at 4 and the "(" at 2 cancel out and the answer
  // is 0.
  int depth = 0;
  for (std::size_t i = at; i-- > 0;) {
    if (w[i] == ')') {
      ++depth;
    } else if (w[i] == '(') {
      if (depth == 0) return i;
      --depth;
    }
  }
  return std::string::npos;
}

// A node starts with "(", one marker byte and a three-letter label, so the label sits at offset 2
// and a subtype letter at 5. The node must have at least two bytes left in the string, or compare
// throws.
bool LabelAt(const std::string& w, std::size_t node, const char* label) {
  return w.compare(node + 2, 3, label) == 0;
}

// A lifted node directly inside "CLE" nodes (through "LOC" nodes of subtype "x") takes its
// head, up to its ":" or ";", in front of the outermost of them.
void LiftOutOfCle(std::string& w, std::size_t at) {
  std::size_t outermost = std::string::npos;
  // Climbing goes on through "LOCx", but only a "CLE" updates the target, so a "LOCx" outside the
  // last "CLE" is not crossed.
  for (std::size_t p = ParentNode(w, at); p != std::string::npos; p = ParentNode(w, p)) {
    if (LabelAt(w, p, "CLE")) {
      outermost = p;
    } else if (!(LabelAt(w, p, "LOC") && p + 5 < w.size() && w[p + 5] == 'x')) {
      break;
    }
  }
  if (outermost == std::string::npos) return;
  const std::size_t end = w.find_first_of(":;", at);
  if (end == std::string::npos || end - at > 8) return;
  const std::string head = w.substr(at, end - at + 1);
  // The target lies before the node, so erasing first leaves its offset valid. Only the head moves
  // and its ")" stays behind, yet the brackets still balance: "(*CLE:(-GPO:x))" becomes
  // "(-GPO:(*CLE:x))".
  w.erase(at, head.size());
  w.insert(outermost, head);
}

void PrepareWorkString(clauses::evaluation& e) {
  std::string& w = e.work;
  if (e.type_node[10] == 'R') {
    e.type_node[10] = 'r';
    // Offset 11 is the colon that ends the inner head "(*GPO:", so the "!" replaces that colon and
    // not the marker byte.
    if (const std::size_t at = Find(w, "(*PVD:(*GPO:"); at != std::string::npos) w[at + 11] = '!';
  }
  for (std::size_t at = Find(w, "(!"); at != std::string::npos; at = Find(w, "(!", at + 1)) {
    // The marker must be changed before the lift, which moves it elsewhere. The lift keeps the
    // string's length and shifts only text already scanned, so the search can go on from at + 1
    // without missing a marker.
    w[at + 1] = '-';
    LiftOutOfCle(w, at);
  }
}

// Step 4, items 1 to 4 and 6: string rules around the subject check.
bool StringRules(clauses::evaluation& e) {
  ClauseCandidate& c = e.candidate;
  std::string& w = e.work;
  const std::uint32_t f = c.presenceBits;
  if (c.elidedComplement != 0) {
    const std::size_t gne = FindLast(w, "(*PVD:(-GNE");
    // The cost concerns a node that closes the string; one followed by a sibling is left alone.
    if (gne != std::string::npos && gne + TagGroupLength(w.c_str() + gne, 0) >= w.size()) {
      const std::size_t ggl = FindLast(w, "(0PVD:(-GGL", gne);
      // The 1 added is the comma between siblings, so the earlier node has to end directly before
      // this one.
      const bool preceded =
          ggl != std::string::npos && ggl + TagGroupLength(w.c_str() + ggl, 0) + 1 == gne;
      if (!preceded) e.adjustment -= 600'000'000;
    }
  }
  if (c.NumberLetter() == 'd' && c.clauseOrder != 0 && Bit(f, 28)) {
    if (Find(w, "GPO") == std::string::npos) return false;
    e.adjustment -= c.openingCode == 4 ? 200'000'000 : 2000;
  }
  // Subject agreement letters.
  const char gender = GenderLetter(c.GenderSet());
  // After the 23-byte pattern comes one more byte, then number, gender and person at offsets 24,
  // 25 and 26 from head, the same layout as in the implicit subject built below.
  if (const std::size_t osb = Find(w, "(-OSB:"); osb != std::string::npos) {
    const std::size_t head = osb + 6;
    if (w.compare(head, 23, "(-SFR:(-DSF:(-JED:(-OSZ") == 0) {
      if (gender != '-' && head + 25 < w.size()) w[head + 25] = gender;
    } else if (w.compare(head, 23, "(-SFR:(-DSF:(-JED:(-STS") == 0) {
      const char n = c.NumberLetter(), p = c.PersonLetter();
      // A subject that already agrees with neutral values keeps its letters: gender set empty or
      // containing 4, number open or "e", person open or "t".
      const bool neutral = (c.GenderSet() == 0 || (c.GenderSet() & 4) != 0) &&
                           (Open(n) || n == 'e') && (Open(p) || p == 't');
      if (!neutral) {
        if (gender != '-' && head + 25 < w.size()) w[head + 25] = gender;
        if (!Open(p) && head + 26 < w.size()) w[head + 26] = p;
      }
    }
  }
  // Implicit subject.
  if (const std::size_t elided = Find(w, "(0"); elided != std::string::npos) {
    std::size_t from = elided;
    // A leading "(0PDO" node is not the place to read word numbers from when a "(*PVD:(-GPO" node
    // exists; reading then starts there.
    if (w.compare(elided, 5, "(0PDO") == 0)
      if (const std::size_t gpo = Find(w, "(*PVD:(-GPO"); gpo != std::string::npos) from = gpo;
    // Only the first count entries are ever read, and a negative answer counts as none, which
    // leaves an empty number list.
    std::array<int, 2000> words;  // filled up to the count: not cleared first
    const int count =
        std::max(0, ParseTagNumbers(w.c_str() + from, words.data(), 2000, 0, nullptr));
    std::string letters = "---";
    const char person = c.PersonLetter();
    if (person == 'v') {
      letters = "emv";
    } else {
      const char n = c.NumberLetter();
      if (!Open(n)) letters[0] = n;
      if (n == 'd') e.adjustment -= 1000;
      letters[1] = gender;
      if (!Open(person)) letters[2] = person;
    }
    // The letters follow as number, gender, person. Number "e", gender set 2, person "t" and words
    // 3 and 4 give "(-OSB:(-SFR:(-DSF:(-JED:(-NOZnezt:[3,4])))))"; the five closing brackets match
    // the five nodes opened here. Appended as a top-level node, it is later seen by OrderCosts and
    // RoleDigits like a written subject.
    std::string subject = "(-OSB:(-SFR:(-DSF:(-JED:(-NOZn" + letters + ":[";
    for (int i = 0; i < count; ++i) {
      if (i > 0) subject += ',';
      subject += std::to_string(static_cast<unsigned>(words[static_cast<std::size_t>(i)]));
    }
    subject += "])))))";
    if (!w.empty()) w += ',';
    w += subject;
  }
  return true;
}

// Step 4 item 6: costs of unusual orders of the top-level nodes.
void OrderCosts(clauses::evaluation& e) {
  // Both orders end in a "LOCk" or "LOCy" node: without one there is nothing to cost.
  if (Find(e.work, "LOCk") == std::string::npos && Find(e.work, "LOCy") == std::string::npos)
    return;
  // The first seven bytes of each top-level node.
  std::vector<std::string_view> labels;
  labels.reserve(64);
  // The labels are views into e.work, so the string must not change while they are in use.
  const std::string_view work(e.work);
  clauses::ForEachTopNode(e.work, [&](std::size_t p, std::size_t) {
    labels.push_back(work.substr(p, 7));
    return true;
  });
  const auto is = [](std::string_view n, const char* label) {
    return n.compare(2, 3, label) == 0;
  };
  const auto letter = [](std::string_view n) { return n.size() > 5 ? n[5] : '\0'; };
  const auto argument = [&](std::string_view n) {
    return is(n, "OSB") || is(n, "PR1") || is(n, "PR2") || is(n, "PR3") || is(n, "PR4");
  };
  // Adding to i instead of subtracting from the unsigned size keeps short lists from wrapping
  // round. Each match is charged, so two cost twice.
  for (std::size_t i = 0; i + 3 < labels.size(); ++i) {
    if (labels[i].compare(0, 5, "(0PVD") == 0 && is(labels[i + 1], "PDO") &&
        argument(labels[i + 2]) && is(labels[i + 3], "LOC") && letter(labels[i + 3]) == 'k')
      e.adjustment -= 80'000;
  }
  for (std::size_t i = 0; i + 2 < labels.size(); ++i) {
    if ((is(labels[i], "OSB") || is(labels[i], "PR2") || is(labels[i], "PR3") ||
         is(labels[i], "PR4")) &&
        is(labels[i + 1], "LOC") && letter(labels[i + 1]) == 'y' && argument(labels[i + 2]))
      e.adjustment -= 80'000'000;
  }
}

// Step 6: role digits of a clause without a verb frame. false rejects.
bool RoleDigits(clauses::evaluation& e) {
  ClauseCandidate& c = e.candidate;
  // Letter 12 "t" or "T" shifts the subject to digit 2, which is why several nodes that would take
  // digit 2 themselves are rejected under it.
  const bool t12 = e.type_node[12] == 't' || e.type_node[12] == 'T';
  const std::uint32_t f = c.presenceBits;
  const bool status3 = (c.status[2] & 8) != 0;
  const char kind = static_cast<char>(c.conjunctionType);
  std::string& w = e.work;
  char& role = e.result[6];
  bool ok = true;
  // The callback writes into the string being walked while node is a view of it, so edits here may
  // replace bytes but must not change its length.
  clauses::ForEachTopNode(w, [&](std::size_t p, std::size_t end) {
    const std::string_view node(w.c_str() + p, end - p);
    const auto label = [&](const char* l) { return node.compare(2, std::strlen(l), l) == 0; };
    char digit = 0;
    if (label("OSB")) {
      digit = t12 ? '2' : '1';
    } else if (label("PR2")) {
      // Returning the assignment does two things: it records the rejection in ok and stops the
      // walk.
      if (!Bit(f, 16) || status3 || t12) return ok = false;
      digit = '2';
    } else if (label("PR3")) {
      digit = '3';
    } else if (label("PR4")) {
      if (Bit(f, 16)) {
        if (!Bit(f, 6) && node.size() > 5) w[p + 5] = ';';
      } else if (status3 || t12) {
        return ok = false;
      }
      digit = '2';
    } else if (label("VPRpd")) {
      digit = '3';
    } else if (label("VPRpr")) {
      // "VPRpr" needs presence bit 16 and "VPRpt" needs it clear, so no clause can pass with both.
      if (status3 || !Bit(f, 16) || t12) return ok = false;
      digit = '2';
    } else if (label("VPRpt")) {
      if (status3 || Bit(f, 16) || t12) return ok = false;
      digit = '2';
    } else if (label("PRI")) {
      if (t12) return ok = false;
      digit = '3';
    } else if (label("PRD")) {
      if (t12) return ok = false;
      digit = '2';
    } else if (label("GOV") || label("PDOl") || label("POK")) {
      return ok = false;
    } else if (label("PDOy")) {
      // The test reads type_node because EvaluateClause has already turned letters "d" "g" into
      // "j" "-" in e.result.
      if (std::strncmp(e.type_node, "(-STAdg", 7) != 0) return ok = false;
    } else if (node.compare(3, 2, "DO") == 0 && node.compare(7, 5, "(+PZV") == 0 &&
               node.compare(15, 3, "PRE") == 0 && t12 && c.kindHint != 0) {
      w[p + 1] = '+';
      // Marks the following sibling before the walk reaches it; the "1" stays unless that node's
      // own label then gives it another digit.
      if (end + 1 < w.size() && w[end] == ',' && w[end + 1] == '(') w[end + 2] = '1';
      return true;
    }
    if (digit == 0) return true;
    w[p + 1] = digit;
    const bool pronoun_holder = label("PR2") || label("PR3") || label("PR4") || label("OSB");
    // Offset 29 is the byte right after the 23-byte pattern that starts at 6.
    const bool relative = clauses::RelativePronounRole(c) && pronoun_holder &&
                          node.compare(6, 23, "(-SFR:(-DSF:(-JED:(-OSZ") == 0 && node.size() > 29 &&
                          node[29] != 'p';
    const bool linking =
        kind == 'l' && pronoun_holder && node.compare(6, 23, "(-SFR:(-DSF:(-JED:(-PRZ") == 0;
    if (relative || linking) {
      // Letter 6 can hold one role, so a second matching node, or a letter the type node already
      // brought, rejects the clause.
      if (role != '-') return ok = false;
      role = digit;
    }
    return true;
  });
  if (!ok) return false;
  if (kind == 'l' && role == '-') {
    // With no top-level node in the role, the first "(-PRZ" at any depth takes it, marked "q" on
    // the node and in the result alike.
    if (const std::size_t prz = w.find("(-PRZ"); prz != std::string::npos) {
      w[prz + 1] = 'q';
      role = 'q';
    }
  }
  if ((kind == 'l' || kind == 'r') && c.coordinationMode != 3 && role == '-') return false;
  return true;
}

// Path A and B: result letter 5 "g" with a digit-marked node and a listed code.
void MarkOpenClause(clauses::evaluation& e) {
  // Needs the digits that RoleDigits or the frame walk put on the nodes, so it has to run after
  // them. The first top-level digit from 1 to 9 is used.
  if (e.result[5] != 'g') return;
  char digit = 0;
  clauses::ForEachTopNode(e.work, [&](std::size_t p, std::size_t) {
    const char m = e.work[p + 1];
    if (m >= '1' && m <= '9') {
      digit = m;
      return false;
    }
    return true;
  });
  if (digit == 0) return;
  const std::uint32_t c25 = static_cast<std::uint32_t>(e.analysis.collection->FixedCode(25));
  const std::uint32_t c26 = static_cast<std::uint32_t>(e.analysis.collection->FixedCode(26));
  // A code counts when it equals one of the two fixed codes itself or when its value1 does; the
  // first hit ends the search.
  for (std::size_t at = e.work.find('{'); at != std::string::npos; at = e.work.find('{', at + 1)) {
    const std::uint32_t code = clauses::HexCode(e.work.c_str() + at + 1);
    if (code == 0) continue;
    if (code == c25 || code == c26 || e.analysis.LexiconProperties(code).value1 == c25 ||
        e.analysis.LexiconProperties(code).value1 == c26) {
      e.result[5] = 'o';
      e.result[6] = digit;
      return;
    }
  }
}

// The clause without its nominal predicates: a negative pronoun there ("če je vrednost nič") is
// what the subject is, and asks for no negated verb.
std::string WithoutNominalPredicates(const std::string& work) {
  std::string out;
  // Cutting leaves the commas on both sides: "(-OSB:x),(-PR1:y),(*PVD:z)" becomes
  // "(-OSB:x),,(*PVD:z)". That suits a text search, but ForEachTopNode would stop at the double
  // comma.
  std::size_t from = 0;
  for (std::size_t at = Find(work, "PR1:"); at != std::string::npos;
       at = Find(work, "PR1:", at + 1)) {
    // The label has to follow "(" and a marker byte, and a match inside a stretch already removed
    // is passed over.
    if (at < 2 || at - 2 < from || work[at - 2] != '(') continue;
    const int length = TagGroupLength(work.c_str() + at - 2, 0);
    if (length <= 0) break;
    out.append(work, from, at - 2 - from);
    from = at - 2 + static_cast<std::size_t>(length);
    // The loop adds one, so the search resumes exactly at the end of the removed node.
    at = from - 1;
  }
  out.append(work, std::min(from, work.size()));
  return out;
}

}  // namespace

// Answers 0 when the clause is rejected or cannot be filed, 1 when it was filed without a verb
// frame, and 2 when it passed the frame walk, whatever ScoreClause then returns. The type node
// must hold clauses::type_node::length letters.
int PrAnaliza1::EvaluateClause(ClauseCandidate* candidate, char* type_node, int force) {
  if (candidate == nullptr || type_node == nullptr || candidate->text == nullptr) return 0;
  ClauseCandidate& c = *candidate;
  c.text[c.textLength] = '\0';
  if (c.clauseState == 200) force = 1;
  if (clause_result_count < 0 ||
      static_cast<std::size_t>(clause_result_count) >= clause_results.size())
    return 0;
  // The private frame copy lives in the evaluation; the candidate's pointer is restored on
  // every exit so that it never outlives the call.
  PrFrame* const first_frame = c.governorFrame;
  struct restore {
    ClauseCandidate& c;
    PrFrame* frame;
    ~restore() { c.governorFrame = frame; }
  } restore_frame{c, first_frame};

  clauses::evaluation e{*this, c, type_node, {}, {}};
  if (!EntryGates(e)) return 0;

  if (!ChooseSecondFrame(e)) return 0;

  e.work = c.text;
  if (e.work.size() + 1 > buffer_size) return 0;
  // This is the first free slot. Its text is written before the scorer is called, and this
  // function never advances the count itself.
  analysis::ClauseResult& result = clause_results[static_cast<std::size_t>(clause_result_count)];
  result.trailingNumber = 0;
  PrepareWorkString(e);
  if (!StringRules(e)) return 0;
  if (scorer != nullptr) {
    std::vector<char>& buffer = evaluation_buffer;
    // The scorer gets a fixed-size buffer it can edit in place; the zero fill keeps the copy
    // terminated, and the text is read back up to the first zero.
    buffer.assign(buffer_size, '\0');
    std::memcpy(buffer.data(), e.work.c_str(), std::min(e.work.size(), buffer_size - 1));
    scorer->CheckSubject(buffer.data(), &c, type_node, &e.adjustment, 0);
    e.work = buffer.data();
  }
  OrderCosts(e);

  e.result.assign(type_node, clauses::type_node::length);
  if (e.result[5] == 'd' && e.result[6] == 'g') {
    e.result[5] = 'j';
    e.result[6] = '-';
  }
  const char kind = static_cast<char>(c.conjunctionType);
  if (kind == 'g') {
    e.result[7] = 'o';
    if (c.clauseOrder == 2) return 0;
  } else if (c.clauseOrder == 2 && static_cast<std::int8_t>(c.status[1]) >= 0) {
    e.result[7] = 'o';
  }
  if (e.result[5] == 'v') {
    if (Find(e.work, "(*VPRa") != std::string::npos) {
      e.result[7] = 'o';
      e.adjustment -= 2'001'000;
      // The brackets make this match only a list holding that single number: a start of 7 finds
      // "[7]" but neither "[7,8]" nor "[17]". The cost exceeds 32 bits, hence the 64-bit
      // adjustment.
      if (e.work.find("[" + std::to_string(sentence_start) + "]") != std::string::npos)
        e.adjustment -= 5'000'000'000;
    } else if ((c.status[1] & 8) != 0) {
      if (Find(e.work, "(*VPRv") != std::string::npos) {
        e.adjustment -= 10'000'000;
      } else {
        e.result[7] = 'o';
        e.adjustment += 11'000'000;
      }
    }
  }

  const bool has_frame = c.governorIndex != 0 && c.governorFrame != nullptr;
  const std::uint32_t f = c.presenceBits;
  const std::uint8_t s = c.slotState;
  if (!has_frame) {
    // What calls for a frame rejects here. Of the slot state only 0, 1 and 2 can pass, 1 with
    // presence bit 3 clear and 2 with presence bit 2 clear.
    if (Bit(f, 0) || Bit(f, 5) || (Bit(f, 1) && Bit(f, 3)) || c.status[0] != 0 ||
        (Bit(f, 3) && (s & 1) != 0) || (Bit(f, 2) && (s & 2) != 0) || (s & 3) == 3 ||
        (s & 0xc) != 0 || (Bit(f, 7) && static_cast<std::int8_t>(c.status[2]) < 0) ||
        type_node[12] == 'T' || c.groupLetter != 0 || e.ls_clause ||
        (c.coordinationMode == 4 && Bit(f, 2)) || Bit(f, 22) || c.kindHint >= 2)
      return 0;
  } else {
    const std::uint32_t ff = c.governorFrame->flags;
    if (type_node[13] == 't' && HasLexiconReference(e.work.c_str(), collection) != 0) return 0;
    if (type_node[13] == 'n' && Bit(ff, 2)) return 0;
    if (type_node[13] == 't' && Bit(ff, 25) && HasListedEntry(e.work.c_str()) != 1) return 0;
  }
  if (e.result[13] == 't' || e.result[13] == 'n') {
    // The temporary string lives until the end of this full expression, so its pointer is valid
    // during the call but must not be kept.
    const int listed = HasListedEntry(
        e.result[13] == 't' ? WithoutNominalPredicates(e.work).c_str() : e.work.c_str());
    if (e.result[13] == 't' && listed > 0) {
      if (Find(e.work, "(*LOCy") != std::string::npos) return 0;
      if (!has_frame) {
        if (e.result[8] != '-' && Find(e.work, "(0") != std::string::npos)
          e.adjustment -= 500'000'000;
      } else {
        e.adjustment -= e.result[8] == '-' ? 100'000'000 : 500'000'000;
      }
      e.result[20] = 'n';
    } else if (e.result[13] == 'n' && listed == 1) {
      // Only the result's letter changes; type_node keeps its "n".
      e.result[13] = 't';
    }
  }

  std::int64_t base = 0;
  if (!has_frame) {
    if (!RoleDigits(e)) return 0;
    MarkOpenClause(e);
    if (c.linkBytes[0] != 0 || c.linkBytes[1] != 0 || c.linkBytes[2] != 0) e.result[1] = '=';
    e.result += e.work;
    e.result += ')';
    if (e.result.size() + 1 > buffer_size) return 0;
    std::memcpy(result.text.data(), e.result.c_str(), e.result.size() + 1);
    if (scorer == nullptr) return 0;
    base = c.score + e.adjustment;
    return scorer->ScoreClause(e.result.c_str(), &base, &c, 0, 0, force, 0) == 0 ? 1 : 0;
  }

  e.frame = *c.governorFrame;
  // The frame walk then works on the copy, so changes it makes do not reach the shared frame.
  c.governorFrame = &e.frame;
  if (clauses::MatchVerbFrame(e) == 0) return 0;
  MarkOpenClause(e);
  if (e.result[5] == 'v' && e.result[7] == 'o' && e.result[8] == 'b' && e.result[12] == 't')
    return 0;
  e.result += e.work;
  e.result += ')';
  // The bracket above closes the type node; these close the nodes that the frame walk split and
  // left open.
  e.result.append(static_cast<std::size_t>(e.split_nodes), ')');
  if (e.result.size() + 1 > buffer_size) return 0;
  std::memcpy(result.text.data(), e.result.c_str(), e.result.size() + 1);
  if (scorer == nullptr) return 0;
  base = c.score + e.adjustment;
  const int before = clause_result_count;
  scorer->ScoreClause(e.result.c_str(), &base, &c, 1, 0, force, 0);
  // The second reading is added only if the scorer has just filed the first one and another slot
  // is free. It is the same clause with the variant number as letter 6, so variant 2 writes "2".
  if (e.variant >= 1 && clause_result_count > before && clause_result_count < 1500) {
    const auto& stored = clause_results[static_cast<std::size_t>(clause_result_count - 1)];
    auto& next = clause_results[static_cast<std::size_t>(clause_result_count)];
    next = stored;
    const char digit = static_cast<char>('0' + e.variant);
    next.text[6] = digit;
    e.result[6] = digit;
    // The base is computed afresh because the first call received it by pointer and may have
    // changed it.
    base = c.score + e.adjustment;
    scorer->ScoreClause(e.result.c_str(), &base, &c, 1, 0, force, 0);
  }
  return 2;
}
