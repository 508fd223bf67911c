// Conjunctions (VEZ), relative words (VPR), adverbials and adverbial particles (LOC) and
// bracketed asides (POU) as phrase records of a clause. Conjunctions set the clause's link
// and may move an embedded clause to its special state; a comparative conjunction or a LOC
// 'z' phrase continuing an earlier clause copies that clause's conjunction node.
#include <array>
#include <cstring>
#include <string>

#include "engine/analysis/clauses/phrase_rule_steps.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/frame/text_data.hpp"

namespace analysis {

namespace {

using D = PrPodatkiBesedila;

// Tries to attach one link, adverbial or aside record to a clause candidate, answering 1 for
// accepted and 0 for refused. The dispatcher at the end picks a rule by category; the rule tests
// what earlier phrases left in the candidate (flags, counts, marks, clause state), then updates
// these and the score and, except for asides, appends a bracketed node to the text. Rules also
// search that text, so the spelling of a node label and the moment it is written both matter.
// Changes are made step by step and a refusal does not undo them, so after a 0 the candidate may
// be half changed.
constexpr int cat_vez = 8;
constexpr int cat_loc = 9;
constexpr int cat_pou = 12;
constexpr int cat_vpr = 13;

// The cap of 4000 characters bounds the scan for the terminator; a longer text is cut there, and
// null reads as empty.
std::string_view Bounded(const char* s) {
  return s == nullptr ? std::string_view{} : std::string_view(s, strnlen(s, 4000));
}

// Reading past the end gives 0, which equals none of the letters compared, so callers can probe
// fixed offsets without testing the length first.
char At(std::string_view s, std::size_t k) { return k < s.size() ? s[k] : 0; }

// The token of the text data at sentence position q: its text, "" outside the data.
std::string_view TokenText(const PrAnaliza1& an, int q) {
  // Only the token count of the whole data limits q, not the end of the sentence, so a position
  // behind the last word reads the next sentence's token. Callers that must stay inside the
  // sentence check that themselves. A negative stored length is read as 0.
  if (an.input == nullptr || an.text == nullptr) return {};
  const int t = an.sentence_start + q;
  if (q < 0 || t < 0 || t >= an.input->token_count) return {};
  const auto i = static_cast<std::size_t>(t);
  return {an.text + an.input->token(D::token_start)[i],
          static_cast<std::size_t>(std::max(an.input->token(D::token_length)[i], 0))};
}

// A position before the sentence counts as no symbol even if the data has a token there, because q
// is tested as well as t.
bool IsSymbol(const PrAnaliza1& an, int q) {
  const int t = an.sentence_start + q;
  if (an.input == nullptr || q < 0 || t < 0 || t >= an.input->token_count) return false;
  return an.input->token(D::token_type)[static_cast<std::size_t>(t)] != 0;
}

// Copies the context clause's conjunction node: word references become "[/]"; in the VEZ
// variant a "(" with a marker other than "-" is written "(-".
bool CopyContextNode(phrase_rule& r, const char* s, bool vez) {
  // s points just behind the "(-" of the node, so the group is measured from s - 2 and those two
  // characters must exist before s. The loop copies n - 3 characters, since "(-" and the closing
  // ")" are written separately. With n = 12 for "(-VEZod:[3])" it reads indexes 0 to 8,
  // "VEZod:[3]", and the result is "(-VEZod:[/])".
  const int n = TagGroupLength(s - 2, 0);
  const std::string_view text = Bounded(s);
  if (!r.Separator() || !r.Put("(-")) return false;
  for (int i = 0; i <= n - 4 && static_cast<std::size_t>(i) < text.size(); ++i) {
    const char ch = text[static_cast<std::size_t>(i)];
    if (ch == '[') {
      if (!r.Put("[/]")) return false;
      // Jumping to the "]" drops the old reference, which is replaced by "[/]". If no "]" follows,
      // copying stops there and only the final ")" is added.
      const std::size_t close = text.find(']', static_cast<std::size_t>(i));
      if (close == std::string_view::npos) break;
      i = static_cast<int>(close);
    } else if (vez && ch == '(' && At(text, static_cast<std::size_t>(i) + 1) != '-') {
      if (!r.Put("(-")) return false;
      // Steps over the old marker, so "(*" becomes "(-" and not "(-*".
      ++i;
    } else if (!r.Put(ch)) {
      return false;
    }
  }
  return r.Put(')');
}

// A 'q' conjunction continuing a clause: coordination 3 and the special state.
bool ComparativeLink(ClauseCandidate& c) {
  // Mode 0 becomes 3 and mode 2 is kept, while another mode refuses. In the same way state 1
  // becomes 200 and state 0 is kept. When the state refuses, the mode and the conjunction type
  // have already been changed.
  if (c.coordinationMode == 0)
    c.coordinationMode = 3;
  else if (c.coordinationMode != 2)
    return false;
  c.conjunctionType = 'r';
  if (c.clauseState == 1)
    c.clauseState = 200;
  else if (c.clauseState != 0)
    return false;
  return true;
}

// What the context clause's conjunction node is: a relative clause, a "PDO" node, a "VPRv"
// word, a conjunction or a noun phrase; the common settings are made here.
enum class context_node { relative, object, relative_word, conjunction, other };

context_node TakeContext(ClauseCandidate& c, std::string_view s) {
  // Clearing bit 16 uses up the waiting context, so a later phrase of this candidate does not copy
  // it again. The search for "(-VPR" comes first and returns before the conjunction type is
  // touched. It finds nested nodes only, as s starts behind the node's own "(-".
  c.pending &= static_cast<std::uint8_t>(~16u);
  if (s.find("(-VPR") != std::string_view::npos) {
    c.roleMark = 'd';
    return context_node::relative;
  }
  // Index 4 is the second letter after the three-letter name: for "VEZod:" it is 'd', the same
  // letter Vez stores as conjunction type for its own node.
  c.conjunctionType = static_cast<std::uint8_t>(At(s, 4));
  if (s.starts_with("PDO")) {
    c.conjunctionType = 'l';
    return context_node::object;
  }
  if (s.starts_with("VPRv")) return context_node::relative_word;
  if (s.starts_with("VEZ")) return context_node::conjunction;
  // The offset is clamped to the size because substr throws when it starts beyond the end.
  if (s.substr(std::min<std::size_t>(3, s.size()), 5) == "(-SFR") c.conjunctionType = 'l';
  return context_node::other;
}

// Letter 2 splits the rule. A 'p' conjunction is accepted once per clause, guarded by bit 11, and
// only while no conjunction type is set; an 'o' conjunction stores letter 3 as the type. The label
// is written after the state checks, and a waiting context clause, if there is one, is copied
// behind it.
int Vez(phrase_rule& r) {
  ClauseCandidate& c = r.c;
  const char l1 = r.Letter(1), l2 = r.Letter(2), l3 = r.Letter(3), l4 = r.Letter(4);
  const int t = r.T;
  // As a flag value 'A' is 65, bits 1 and 64 together, the pair that Clk raises for a long clitic
  // form.
  if ((t == 18 && !(l2 == 'o' && l3 == 'd')) || (t == 19 && l2 == 'p') || !r.OpenExpectation() ||
      Linking(t) || t == 17 || (l1 == 'z' && c.verbCount != 0) ||
      (c.expectFlags == 'A' && (t == 3 || t == 14)))
    return 0;
  if (l2 == 'p') {
    if ((c.presenceBits & (1u << 11)) != 0 || c.conjunctionType != 0) return 0;
    c.presenceBits |= 1u << 11;
  } else if (l2 == 'o') {
    c.conjunctionType = static_cast<std::uint8_t>(l3);
    if (l3 == 'd') {
      if (l4 == 'a') c.presenceBits |= 1u << 7;
      if (l4 == 'n' && (r.MsdAt(0, 5) == 'o' || r.MsdAt(0, 18) == 'v')) c.conjunctionType = 'k';
    }
    if (t == 18) c.expectKind = 0;
  }
  if (!r.Separator()) return 0;
  // 'q' is turned into 'r' here, with mode 3 as the trace that it was a 'q'. The 'r' branch below
  // therefore sees only conjunctions that had this letter from the start, and it leaves the mode
  // at 0.
  if (c.conjunctionType == 'q') {
    if (c.coordinationMode != 0) return 0;
    c.coordinationMode = 3;
    c.conjunctionType = 'r';
    // The conjunction is the subject here, and a subject "ki" is in the third person: "ki sem
    // ga prebral" can only be read with the clitic in the relative's place.
    const std::array<char, 12> third{0, 0, 0, 't'};
    if (!PrAnaliza1::UnifyFeatures(c.agreement.data(), third.data(), 12)) return 0;
    if (c.clauseState == 1)
      c.clauseState = 200;
    else if (c.clauseState != 0)
      return 0;
  } else if (c.conjunctionType == 'r') {
    if (c.coordinationMode != 0) return 0;
    if (c.clauseState == 1)
      c.clauseState = 200;
    else if (c.clauseState != 0)
      return 0;
  } else if (c.clauseState != 0) {
    return 0;
  }
  if (l2 == 'p' && (c.expectFlags & 64) != 0) return 0;
  const char* context = r.ContextConjunction();
  // A second "od" conjunction with no context waiting costs 600'000'000. The search must run
  // before the new label is written, otherwise the node would find itself.
  if (l2 == 'o' && l3 == 'd' && (r.TextHas("(-VEZod") || r.TextHas("(-VEZog")) &&
      !r.TextHas("(-VEZodn") && ((c.pending & 16) != 0 || context == nullptr))
    c.score -= 600'000'000;
  // The length 9 is given explicitly, so a letter that is 0 would not cut the label short.
  const char label[] = {'(', '-', 'V', 'E', 'Z', l2, l3, l4, ':', 0};
  if (!r.Put(std::string_view(label, 9)) || !r.Content(2) || !r.Put(')')) return 0;
  r.Clear();
  // Without a waiting context the work ends here, and letter 8 'x' is refused because such a
  // record is accepted only as a continuation.
  if (l2 == 'p' || (c.pending & 16) == 0 || context == nullptr) return r.Letter(8) == 'x' ? 0 : 1;
  // Continuing a comparative context.
  if (l3 == 'k' || l3 == 'o' || l3 == 's') return 0;
  if (l3 == 'p') c.score -= 200'000'000;
  const std::string_view s = Bounded(context);
  switch (TakeContext(c, s)) {
    case context_node::relative_word:
      c.roleMark = 'v';
      break;
    case context_node::conjunction: {
      const char s4 = At(s, 4), s5 = At(s, 5);
      if (l3 == 'r' && (s4 == 'q' || s4 == 'r' || (s4 == 'd' && (s5 == 'i' || s5 == 'v'))))
        return 0;
      // A 'q' context passes its link on to the new conjunction. If the new one is itself a 'q',
      // mode is already 3 and ComparativeLink refuses, so "q" after "q" gives 0; with letter 3 'd'
      // the mode is still 0 and becomes 3.
      if (l3 != 'r' && s4 == 'q' && !ComparativeLink(c)) return 0;
      if (s4 == 'd' && s5 == 'a') c.presenceBits |= 1u << 7;
      break;
    }
    default:
      break;
  }
  return CopyContextNode(r, context, true) ? 1 : 0;
}

// A relative word must come before any verb count, role mark or "(-VEZo" conjunction. Letter 1
// then decides: 'o' makes the word a coordinated subject, other letters make it a role of the
// relative clause.
int Vpr(phrase_rule& r) {
  ClauseCandidate& c = r.c;
  if (c.expectFlags != 0 || Linking(r.T) || r.T == 17 || c.verbCount != 0 || c.roleMark != 0)
    return 0;
  r.Terminate();
  if (r.TextHas("(-VEZo")) return 0;
  const char l1 = r.Letter(1);
  c.roleMark = static_cast<std::uint8_t>(l1);
  if (l1 != 'o') {
    ++c.verbCount;
    char second = r.Letter(2);
    if (l1 == 'p') {
      // The case mask must hold exactly one of the four cases, since a mixed mask such as 3 falls
      // to the default and refuses. The case also names the second label letter and sets a
      // presence bit: Cases() 4 gives "(-VPRpd:" and bit 4.
      switch (r.Cases()) {
        case 1:
          c.presenceBits |= 0x1;
          second = 'i';
          break;
        case 2:
          c.presenceBits |= 0x2;
          second = 'r';
          break;
        case 4:
          c.presenceBits |= 0x4;
          second = 'd';
          break;
        case 8:
          c.presenceBits |= 0x48;
          second = 't';
          break;
        default:
          return 0;
      }
    }
    if (!r.Separator() || !r.Put(l1 == 'v' || l1 == 'a' ? "(*VPR" : "(-VPR") || !r.Put(l1) ||
        !r.Put(second) || !r.Put(':') || !r.Content(2) || !r.Put(')'))
      return 0;
    r.Clear();
    return 1;
  }
  // The role mark set above is taken back, as this form is recorded by mode 1 instead. Its gender,
  // number and third person are unified with the clause agreement, so a clause that already has an
  // incompatible subject refuses.
  if (c.coordinationMode != 0) return 0;
  c.roleMark = 0;
  ++c.verbCount;
  c.coordinationMode = 1;
  std::array<char, 12> subject{};
  subject[0] = static_cast<char>(r.Genders());
  subject[1] = r.Number();
  subject[3] = 't';
  if (!PrAnaliza1::UnifyFeatures(c.agreement.data(), subject.data(), 12)) return 0;
  if (!r.Separator()) return 0;
  std::string_view label = "(-OSB:(-VPRop:";
  // The last label letter is 'p' unless the gender mask is exactly 1; then number 'm' gives 'm',
  // 'd' gives 'd' and other numbers give 'o'. The label opens two groups, hence the "))" at the
  // end.
  if (r.Genders() == 1)
    label = r.Number() == 'm'   ? "(-OSB:(-VPRom:"
            : r.Number() == 'd' ? "(-OSB:(-VPRod:"
                                : "(-OSB:(-VPRoo:";
  return r.Put(label) && r.Content(1) && r.Put("))") ? 1 : 0;
}

int Pou(phrase_rule& r) {
  // An aside needs text before it to lean on. It adds no node and no count, only a cost of
  // 100'000'000 for letter 8 'z' or 'l' and 1'000'000 otherwise.
  if (r.c.textLength == 0 || r.an.CheckBracketAside(r.index) == 0) return 0;
  const char l8 = r.Letter(8);
  r.c.score -= l8 == 'z' || l8 == 'l' ? 100'000'000 : 1'000'000;
  return 1;
}

// A comma right after a coordinating conjunction that opens the clause: "in" or "ali" first in
// the clause text, or any coordinator ("ampak" too) that is all the clause holds so far, perhaps
// after the comma that opens its segment.
bool CommaAfterOpeningConjunction(std::string_view text) {
  const auto coordinator = [](std::string_view t, std::string_view letters) {
    return t.starts_with("(-VEZp") && t.size() > 6 && letters.find(t[6]) != std::string_view::npos;
  };
  // For 'v' and 'o' the first node decides alone, whatever follows. The 'p' coordinator has to
  // pass the stricter test below.
  if (coordinator(text, "vo")) return true;
  if (text.starts_with("(-LOCz")) {
    const std::size_t end = text.find(')');
    if (end == std::string_view::npos || text.substr(end + 1, 1) != ",") return false;
    text.remove_prefix(end + 2);
  }
  if (!coordinator(text, "vop")) return false;
  if (text.ends_with(',')) text.remove_suffix(1);  // the separator put before the comma's node
  // The first node to close at depth 0 must also end the text. "(-LOCzv:[]),(-VEZpp:[])," loses
  // its LOC node with the comma, then the last comma, and "(-VEZpp:[])" passes; one more node
  // after it gives false, and so does a group that never closes.
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return i + 1 == text.size();
  }
  return false;
}

// A one-node LOC form: separator, label, letter 8, separator letter, content, ")".
bool PutLoc(phrase_rule& r, std::string_view label, char separator = ':') {
  // The label is passed without letter 8, so "(*LOCv" with letter 8 'm' is written as "(*LOCvm:".
  // If a step fails, the earlier pieces stay in the text.
  return r.Separator() && r.Put(label) && r.Put(r.Letter(8)) && r.Put(separator) && r.Content(0) &&
         r.Put(')');
}

int LocQuestion(phrase_rule& r) {
  ClauseCandidate& c = r.c;
  const int t = r.T;
  if (t == 21 || t == 11) {
    if (c.expectFlags != 0 || c.clauseState != 0 || !PutLoc(r, "(*LOCv")) return 0;
    c.expectKind = 0;
    c.score -= 90'000'000;
    return 1;
  }
  if (c.expectFlags != 0 || Linking(t) || t == 9 || t == 12 || t == 17 || c.clauseState >= 200 ||
      c.verbCount == 0)
    return 0;
  // q stands for a clause that already has a predicate and is in state 0. It selects the "(*LOCq"
  // label and kind 10 instead of "(*LOCv" and kind 20, and it is required for the forms with a
  // semicolon below.
  const bool q = c.predicateKind != 0 && c.clauseState == 0;
  bool colon = true;
  if (c.textLength > 0) {
    r.Terminate();
    const int last = static_cast<int>(c.textLength) - 1;
    // TagGroupStart is used as a distance back from the last character: with last = 19 and a
    // result of 8, the group starts at 12. A negative start is read as an empty group, which keeps
    // the colon.
    const int from = last - TagGroupStart(c.text, last) + 1;
    const std::string_view g = from >= 0 ? r.Text().substr(static_cast<std::size_t>(from)) : "";
    if (At(g, 0) == '(' && g.substr(std::min<std::size_t>(2, g.size()), 3) == "PDO") {
      const char sub = At(g, 5);
      if (sub == 'u' || sub == 'v' || sub == '!') {
        colon = false;
        if (!q) return 0;
      } else if (sub == 'n') {
        colon = At(g, 11) == 'F';
        if (!colon && !q) return 0;
      }
    }
  }
  if (!PutLoc(r, q ? "(*LOCq" : "(*LOCv", colon ? ':' : ';')) return 0;
  c.expectKind = q ? 10 : 20;
  c.score -= 10'000'000;
  return 1;
}

int LocClauseAdverb(phrase_rule& r) {
  ClauseCandidate& c = r.c;
  PrAnaliza1& an = r.an;
  const int t = r.T;
  if (c.expectFlags != 0 || Linking(t) || t == 17 || c.clauseState != 0) return 0;
  // These two values of T take a short path with a bonus instead of a cost. Only 12 also raises
  // the verb count.
  if (t == 12 || t == 9) {
    if (!PutLoc(r, "(*LOCr")) return 0;
    c.expectKind = 0;
    if (t == 12) {
      ++c.verbCount;
      c.score += 500'000'000;
    } else {
      c.score += 100'000;
    }
    return 1;
  }
  const int vc = c.verbCount;
  const int part = an.segment_desc.start;
  const int start = r.p.start;
  // With one verb count, or two after a 'd' conjunction, something must already be in the clause:
  // a nominal, one of the four case bits, or a linked subject with room before the phrase. With
  // part = 4, start = 7 has room in any case, while start = 5 has it only if token 4 is no symbol.
  if (vc == 1 || (vc == 2 && c.conjunctionType == 'd')) {
    const bool linked =
        c.coordinationMode == 1 || c.coordinationMode == 5 ||
        (c.coordinationMode == 4 && c.agreement2[3] == 'p' && c.agreement2[1] == 'm');
    const bool room = part < start - 2 || (part < start && !IsSymbol(an, part));
    if (!(c.nominalCount != 0 || (c.presenceBits & 15) != 0 || (linked && room))) return 0;
  } else if (vc == 2) {
    if (c.nominalCount != 2) return 0;
  } else {
    return 0;
  }
  if ((c.conjunctionType != 0 && !(c.conjunctionType == 'd' && vc == 2)) ||
      r.Text().starts_with("(-PDOk"))
    return 0;
  if (!PutLoc(r, "(*LOCy")) return 0;
  c.expectKind = 0;
  ++c.verbCount;
  if (c.coordinationMode == 1 || c.coordinationMode == 5) {
    if (r.TextHas("(-LOCza") || r.TextHas("(-VEZpl")) return 0;
    if (r.TextHas("(-VEZna")) c.score -= 100'000'000;
  }
  if ((c.nominalCount != 0 &&
       (r.TextHas("(-LOCwv") || r.TextHas("(-LOCvv") || r.TextHas("(*LOCr"))) ||
      (c.nominalCount == 2 && (r.TextHas("(-XLE") || r.TextHas("(-VEZpv"))) ||
      r.TextHas("(-VEZodg"))
    return 0;
  // The case bits are tested in the order 4, 8, 1 and only the first match counts. The cost of
  // 4'400'000'000 is beyond 32 bits, so the score field needs a wider range.
  if ((c.presenceBits & 4) != 0) {
    c.score -= (c.presenceBits & (1u << 20)) != 0 ? 400'000'000 : 4'400'000'000;
    for (const char* w : {"mislim", "!Adam", "prsti", "letom", "!)"})
      if (r.TokenBeforeIs(w)) return 0;
  } else if ((c.presenceBits & 8) != 0) {
    if (r.TokenBeforeIs("!Mah") || r.TokenBeforeIs("!Ajde"))
      c.score -= 1'000'000'000;
    else if (!r.TextHas("(-PR4:(-ODV"))
      c.score -= 450'000'000;
  } else if ((c.presenceBits & 1) != 0) {
    if (r.TokenAfterIs("pravijo") || (c.presenceBits & (1u << 23)) != 0 ||
        r.Text().starts_with("(-LOCzv"))
      return 0;
    c.score -= 800'000'000;
  }
  for (const char* w : {"dodajmo", "izraz", "kaj"})
    if (r.TokenAfterIs(w)) return 0;
  if (c.conjunctionType == 'd' && r.TokenAfterIs("da")) return 0;
  // This cost adds to the one above. With two verb counts and two nominals, bit 8 can cost
  // 450'000'000, a later segment 400'000'000 and the third verb count 400'000'000, together
  // 1'250'000'000.
  if (start == part + 1 &&
      (c.coordinationMode == 1 || c.coordinationMode == 4 || c.coordinationMode == 5)) {
    c.score -= r.TextHas("(-LOCwv:[]),") ? 600'000'000 : 400'000'000;
  } else if (r.TextHas("-SAZzd")) {
    c.score -= 600'000'000;
  } else {
    c.score -= part == r.seams.sentence_first_part_token ? 28'000'000 : 400'000'000;
  }
  if (c.verbCount == 3) {
    if (start > r.seams.part_first_token + 10) return 0;
    c.score -= 400'000'000;
  }
  return 1;
}

// The capital test of a LOC phrase opening the sentence; false rejects.
bool CapitalTest(phrase_rule& r) {
  // Only letter 3 'o' is tied to the start of the sentence; other phrases pass with their score
  // untouched.
  if (r.Letter(3) != 'o') return true;
  if (r.p.start != 0) return false;
  const std::string_view after = TokenText(r.an, r.End());
  if (r.End() < r.an.sentence_length && !after.empty()) {
    // A capital written as an entity is judged by the letter after '&', so "&Ccaron;" counts as
    // 'C'.
    const char first = after[0] == '&' && after.size() > 1 ? after[1] : after[0];
    if (first >= 'A' && first <= 'Z') r.c.score += 2'000'000;
  }
  switch (r.Letter(7)) {
    case 'A':
      r.c.score += 600'001;
      break;
    case 'c':
      r.c.score -= 3'000'000;
      break;
    case 'b': {
      r.c.score -= 3'000'000;
      // The token is a view into the running text with no terminator of its own, so it is copied
      // before it is passed as a C string. An all-capitals word followed by a capital ends at
      // -3'000'000 + 2'000'000 = -1'000'000.
      const std::string word(TokenText(r.an, r.p.start));
      if (word.empty() || CountIfAllCapitals(word.c_str(), static_cast<int>(word.size())) == 0)
        return false;
      break;
    }
    default:
      break;
  }
  return true;
}

// The paragraph after the current one starts right behind the phrase with flag 2.
bool ParagraphFollows(const phrase_rule& r) {
  const PrPodatkiBesedila* in = r.an.input;
  // Both indexes are checked before use, as the last paragraph has no successor. The comparison is
  // made in token positions of the whole data, hence the added sentence start.
  const int next = r.seams.paragraph_index + 1;
  if (in == nullptr || next <= 0 || next >= in->paragraph_count) return false;
  const int sentence = in->paragraph(D::paragraph_first_sentence)[static_cast<std::size_t>(next)];
  if (sentence < 0 || sentence >= in->sentence_count) return false;
  return in->sentence(D::sentence_first_token)[static_cast<std::size_t>(sentence)] ==
             r.an.sentence_start + r.End() &&
         (in->paragraph_flags()[static_cast<std::size_t>(next)] & 2) != 0;
}

// First the flags and the clause state decide whether letter 1 may continue the clause, then
// letter 1 sets what is expected next, and only then is the node written. The context copy, the
// paragraph node and the state step follow the node.
int LocGeneral(phrase_rule& r) {
  ClauseCandidate& c = r.c;
  const char l1 = r.Letter(1), l2 = r.Letter(2), l7 = r.Letter(7), l8 = r.Letter(8);
  const int t = r.T;
  bool z = false;
  if (c.expectFlags == 0 || c.expectFlags == 128) {
    z = l1 == 'z';
    if (z && (c.verbCount != 0 || c.conjunctionType != 0)) return 0;
  } else if (c.expectFlags == 'A') {
    if (l1 != 'v') {
      if (l1 != 'k') return 0;
      c.score -= 10'000'000;
      c.expectFlags = 0;
    } else if (l2 != 'x') {
      return 0;
    }
  } else {
    return 0;
  }
  if (c.clauseState >= 200) return 0;
  if (c.clauseState != 0) {
    if (z && c.clauseState == 1) {
      if (l2 != 'v' || !CapitalTest(r)) return 0;
    } else if (l1 != 'k' || r.StateColumn(14) == 0) {
      return 0;
    }
  } else if (z && !CapitalTest(r)) {
    return 0;
  }
  // An 's' phrase is the one kind whose expectation survives the reset near the end, besides the
  // value 16. If the clause has no verb mark yet, exactly one verb count and an open link, case or
  // nominal are needed.
  if (l1 == 's') {
    if (t == 5 || t == 6 || t == 7 || t == 17) return 0;
    if (t == 4) {
      c.expectKind = 5;
    } else if (c.gveMark == 0 && c.predicateMark == 0 && c.igKind == 0) {
      const bool open = c.coordinationMode == 1 || c.coordinationMode == 4 ||
                        c.coordinationMode == 5 || (c.presenceBits & 8) != 0 ||
                        c.nominalCount == 1 ||
                        (c.markBits == 1 && (c.presenceBits & 64) == 0 && c.conjunctionType == 0 &&
                         c.agreement2[2] != 2);
      if (c.verbCount != 1 || !open) return 0;
      c.expectKind = 17;
    } else {
      c.expectKind = 6;
    }
  } else if (l1 == 'k') {
    r.Terminate();
    if (t == 5 || t == 6 || t == 17) return 0;
    if ((r.TextHas("(-VEZoq") || r.TextHas("(-VEZor")) && l8 != 'v') c.score += 60'000'000;
    if (t == 9) {
      c.score += 10'000'000;
      c.expectKind = 0;
    }
    if (l8 == 't') c.score -= 10'000'000;
    const bool sentence_flag = (r.an.sentence_flags & 4) != 0;
    if (l2 == 'x') {
      if (!sentence_flag) return 0;
      c.expectKind = 16;
    } else if (sentence_flag || r.TokenAfterIs("!)")) {
      c.expectKind = 16;
    } else {
      c.expectFlags |= 4;
    }
    if (c.leadVerbMark != 0 && c.roleMark == 0 && (l8 == 'p' || l8 == 'k')) c.leadVerbMark = 0;
  } else {
    if (Linking(t) || t == 17) return 0;
    if (t == 16) {
      c.expectKind = 0;
      c.expectFlags |= 4;
    }
  }
  if (l1 == 'v' && l2 == 'x' && l8 == 'l' && c.textLength != 0) return 0;
  if (!r.Separator()) return 0;
  if (l1 == 'v' && l2 == 'x') {
    if (!r.Put("(-LOCx") || !r.Put(l8) || !r.Put(':')) return 0;
  } else {
    char separator = ':';
    // Runs after Separator(), so the text may already end in the comma that the helper strips
    // before it looks at the last node.
    if (l1 == 'z' && CommaAfterOpeningConjunction(r.Text())) {
      separator = ';';
      c.score -= 10'000;
    } else if (l1 == 'k' && l7 == 'v') {
      separator = ';';
      c.score -= 10'000;
    } else if (l1 == 'k' && l8 == 't' && r.p.start != 0 && IsSymbol(r.an, r.p.start - 1) &&
               TokenText(r.an, r.p.start - 1).starts_with(",")) {
      separator = ';';
      c.score -= 100'000;
    }
    if (!r.Put("(-LOC") || !r.Put(l1) || !r.Put(l8) || !r.Put(separator)) return 0;
  }
  if (!r.Content(0) || !r.Put(')')) return 0;
  const char* context = r.ContextConjunction();
  // A context that is itself a VPR node is left waiting, because TakeContext is not reached. In
  // other cases the node is copied with its markers unchanged, unlike in Vez.
  if (l1 == 'z' && l8 == 'v' && (c.pending & 16) != 0 && context != nullptr &&
      !Bounded(context).starts_with("VPR")) {
    const std::string_view s = Bounded(context);
    if (TakeContext(c, s) == context_node::conjunction) {
      if (At(s, 4) == 'q') {
        if (!ComparativeLink(c)) return 0;
        c.score -= 180'000'000;
      } else if (At(s, 4) == 'd' && At(s, 5) == 'a') {
        c.presenceBits |= 1u << 7;
      }
    }
    if (!CopyContextNode(r, context, false)) return 0;
  }
  if (l1 != 's' && c.expectKind != 16) c.expectKind = 0;
  // An empty "ZBR" node fills the open object place when the object itself is the next paragraph.
  // Bit 8 is set the first time and bit 32 if 8 was taken; once 32 is set, no further node is
  // added.
  if (l1 == 'k' && l8 == 'd' && (c.extraBits & 4) == 0 && (c.presenceBits & 32) == 0 &&
      !((c.extraBits & 256) != 0 && (c.presenceBits & 8) != 0) && c.predicateKind < 128 &&
      ParagraphFollows(r)) {
    if (!r.Separator() || !r.Put("(-GOV:(-ZBR:()))")) return 0;
    c.presenceBits |= (c.presenceBits & 8) != 0 ? 32 : 8;
  }
  if (l1 == 'v' && l2 == 'x' && l8 == 'z') c.expectFlags |= 4;
  // A comparative link may have moved state 1 to 200 a few lines above; such a clause takes no
  // further step here.
  if (c.clauseState != 0 && c.clauseState < 200 && !r.StateStep(l1 == 'k' ? 14 : 1)) return 0;
  return 1;
}

int Loc(phrase_rule& r) {
  const char l1 = r.Letter(1), l2 = r.Letter(2), l8 = r.Letter(8);
  ClauseCandidate& c = r.c;
  // With T at 16 only a "vx" phrase with letter 8 'n' or 'z' can follow. Otherwise letter 2 of a
  // 'v' phrase selects a special form, and letters without one use the general rule.
  if (r.T == 16) {
    if (l1 != 'v' || l2 != 'x' || (l8 != 'n' && l8 != 'z')) return 0;
    return LocGeneral(r);
  }
  if (l1 == 'v') {
    switch (l2) {
      case 'q':
        return LocQuestion(r);
      case 'z':
        return 0;
      case 'y':
        return LocClauseAdverb(r);
      case 'a':
        if (!((r.T == 30 && l8 == 'm') || (r.T == 29 && l8 != 'm')) || c.verbCount == 0) return 0;
        if (!PutLoc(r, "(*LOCv")) return 0;
        c.expectKind = 0;
        return 1;
      case 'e':
        if (c.expectFlags != 0 || r.T != 0 || c.clauseState != 0 ||
            (c.verbCount == 0 && c.conjunctionType == 0))
          return 0;
        if (!PutLoc(r, "(*LOCx")) return 0;
        c.expectKind = l8 == 'm' ? 28 : 27;
        c.score -= 100'000'000;
        return 1;
      default:
        break;
    }
  }
  return LocGeneral(r);
}

}  // namespace

int AttachLinkPhrase(PrAnaliza1& an, int record, ClauseCandidate& candidate,
                     const phrase_seams& seams) {
  // The record is checked before the rule object is built from it. The four categories do not
  // overlap with those of AttachNominalPhrase, and an unknown category is refused.
  if (!RecordUsable(an, record, candidate)) return 0;
  phrase_rule r(an, record, candidate, seams);
  switch (r.p.category) {
    case cat_vez:
      return Vez(r);
    case cat_vpr:
      return Vpr(r);
    case cat_loc:
      return Loc(r);
    case cat_pou:
      return Pou(r);
    default:
      return 0;
  }
}

}  // namespace analysis
