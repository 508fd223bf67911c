// Clause typing: decides what kind of clause a combined candidate is, writes its clause-type
// node and hands both to the evaluation. The sentence-level rules go first; what no rule
// here recognises falls to the fallback templates.
#include <array>
#include <cstring>

#include "engine/analysis/clauses/typing.hpp"
#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"

namespace clauses {

// Patterns of 22 characters are chosen by chains of tests on the candidate's fields, patched in a
// few letter positions and passed to EvaluateClause, whose return value becomes the answer. Both
// TypeClause versions first put a NUL on the text and then, unless an early rule settles the
// candidate, ask TypeSentenceClause. Its -1 means undecided and lets the local rules go on, with
// TypeClauseFallback last. The first rule that matches ends the search, so moving a test changes
// results. Score changes are made before EvaluateClause runs.
bool Contains(const char* s, const char* what) {
  return s != nullptr && HasText(s, what);
}

// Any other entryMode keeps the letter that the pattern already holds at position 11.
void SetSpeechLetter(type_node& node, const ClauseCandidate& c) {
  if (c.entryMode == 1) node[11] = 'd';
  if (c.entryMode == 2) node[11] = 'n';
}

// Position 13 is the "t" after the "v" in most patterns, so "(-STAg-npps-vt-------:" turns into
// "(-STAg-npps-vn-------:".
void SetNegationLetter(type_node& node, const ClauseCandidate& c) {
  if ((c.presenceBits & (1u << 16)) != 0) node[13] = 'n';
}

}  // namespace clauses

namespace {

using clauses::Contains;
using clauses::type_node;

bool Bit(std::uint32_t word, int bit) { return (word >> bit & 1u) != 0; }

// The text searches below stop at a NUL, so this must run before them, and the buffer needs room
// for one character past textLength.
void TerminateText(ClauseCandidate& c) {
  if (c.text != nullptr) c.text[c.textLength] = '\0';
}

// Whether the lowest word the "(-VEZodg" node refers to is "&ccaron;e".
bool OpensWithCe(const PrAnaliza1& a, const char* text) {
  const char* node = std::strstr(text, "VEZodg");
  if (node == nullptr) return false;
  node -= 2;  // the node's "(" and marker
  std::array<int, 10> words{};
  if (ParseTagNumbers(node, words.data(), 10, 0, nullptr) <= 0) return false;
  // The parsed numbers are offset by sentence_start while TokenIs wants a position inside the
  // sentence: with a start of 40, word 43 is token 3.
  return a.TokenIs(words[0] - a.sentence_start, "&ccaron;e");
}

}  // namespace

int PrAnaliza1::TypeClause(ClauseCandidate* c) {
  TerminateText(*c);
  // These categories are refused after the text has been terminated, so the NUL is written for
  // them too.
  if (c->category >= 24 && c->category <= 32) return 0;
  const int answer = TypeSentenceClause(c);
  // A 0 from the sentence rules is final; only -1 opens the fallback.
  return answer != -1 ? answer : TypeClauseFallback(c);
}

int PrAnaliza1::TypeClauseFallback(ClauseCandidate* c) {
  // Empties the result slot at the current count, so that a return without evaluation leaves no
  // earlier text in it. The index is checked at both ends because a negative or full count would
  // fall outside the array.
  if (clause_result_count >= 0 &&
      static_cast<std::size_t>(clause_result_count) < clause_results.size())
    clause_results[static_cast<std::size_t>(clause_result_count)].text[0] = '\0';
  const char* text = c->text != nullptr ? c->text : "";
  const std::uint8_t opening = c->openingCode;
  // Each call builds a fresh node from its pattern. Passing false for speech keeps position 11 as
  // the pattern spells it, which preserves the "s" of "(-STAg-npprsvt-------:".
  const auto evaluate = [&](std::string_view pattern, bool speech = true) {
    type_node node(pattern);
    if (speech) clauses::SetSpeechLetter(node, *c);
    clauses::SetNegationLetter(node, *c);
    return EvaluateClause(c, node.data(), 0);
  };
  // The last rule, reached when the status-bit-7 rules pass a candidate on.
  const auto last_rule = [&]() {
    // Only a governor that has a frame with flag bit 15 set blocks the last rule; a missing
    // governor or frame lets it through.
    const bool frame_allows =
        c->governorIndex == 0 || c->governorFrame == nullptr || !Bit(c->governorFrame->flags, 15);
    if (c->conjunctionFlags == 2 &&
        (c->coordinationMode == 0 || c->coordinationMode == 4 || c->coordinationMode == 5) &&
        c->coordination == 0 && c->clauseOrder == 0 && opening != 4 && frame_allows)
      return evaluate("(-STAg-npv--vt-------:", false);
    return 0;
  };

  // Every path in this block returns, so the rules after it see only candidates with status bit 7
  // clear.
  if ((c->status[0] & 0x80) != 0) {
    if (c->conjunctionRecordKind == 1) {
      // Opening 4 gets past this line only when coordinated, which is why the uncoordinated choice
      // below has no template for it.
      if (c->clauseOrder != 0 || (opening == 4 && c->coordination == 0)) return last_rule();
      if (c->coordination == 0)
        return evaluate(opening == 2   ? "(-STAg-nppp-vt-------:"
                        : opening == 3 ? "(-STAg-nppr-vt-------:"
                                       : "(-STAg-npps-vt-------:");
      if (opening == 3) {
        c->score -= 100'000;
        return evaluate("(-STAg-nppR-vt-------:");
      }
      return evaluate(opening == 4 ? "(-STAg-npgp-vt-------:" : "(-STAg-nppp-vt-------:");
    }
    if (c->conjunctionRecordKind == 5) {
      if (c->clauseOrder != 0 || c->coordination != 5 || opening == 4) return last_rule();
      return evaluate("(-STAg-npprsvt-------:", false);
    }
    if (c->conjunctionRecordKind == 0 && c->clauseOrder == 0 && opening != 4 &&
        c->conjunctionFlags == 0) {
      // In mode 1 a "(0POD" node that stands before "(-OSB" refuses the clause. If either is
      // absent, or they come the other way round, the clause is kept at a cost of 68,010,000. Mode
      // 0 gets the same template free of charge.
      if (c->coordinationMode == 1) {
        const char* pod = std::strstr(text, "(0POD");
        const char* osb = std::strstr(text, "(-OSB");
        if (pod != nullptr && osb != nullptr && pod < osb) return 0;
        c->score -= 68'010'000;
        return evaluate("(-STAg-nbps-vt-------:", false);
      }
      if (c->coordinationMode == 0) return evaluate("(-STAg-nbps-vt-------:", false);
    }
    return last_rule();
  }

  if (c->elidedComplement != 0 && c->coordination == 0 && c->conjunctionFlags == 0) {
    // The low seven bits of the opening code choose the template and the high bit is a separate
    // mark. Opening 0x83 gives code 3, "(-STAg-n-pr-vt-------:", and the mark then turns position
    // 12 into "t", giving "(-STAg-n-pr-tt-------:".
    type_node node(clauses::ElidedComplementTemplate(opening & 0x7f));
    if ((opening & 0x80) != 0) node[12] = 't';
    const int code = opening & 0x7f;
    // Codes 2 and 8 share one template, so this letter tells them apart. Code 8 gives "d" even in
    // entry mode 2, and entry mode 1 gives "d" even for code 2.
    if (c->entryMode == 1 || code == 8)
      node[11] = 'd';
    else if (c->entryMode == 2 || code == 2)
      node[11] = 'n';
    clauses::SetNegationLetter(node, *c);
    return EvaluateClause(c, node.data(), 0);
  }
  if (c->conjunctionFlags == 17) {
    if ((c->coordinationMode != 0 && c->coordinationMode != 4) || c->coordination != 0) return 0;
    // No conjunction gives the "l" pattern, "a" and "v" are refused, and any other value gives the
    // "a" pattern.
    if (c->conjunctionPresent == 0) return evaluate("(-STAlnn-p--vt-------:");
    if (c->conjunctionPresent == 'a' || c->conjunctionPresent == 'v') return 0;
    return evaluate("(-STAann-p--vt-------:");
  }
  if (c->conjunctionFlags == 1) {
    if ((c->coordinationMode != 0 && c->coordinationMode != 4 && c->coordinationMode != 5) ||
        c->coordination != 0 || c->conjunctionPresent != 0)
      return 0;
    type_node node("(-STAg-n-v--vt-------:");
    if ((opening & 0x80) != 0) node[12] = 't';
    clauses::SetSpeechLetter(node, *c);
    clauses::SetNegationLetter(node, *c);
    return EvaluateClause(c, node.data(), 0);
  }
  return 0;
}

int PrAnalizaSL::TypeClause(ClauseCandidate* c) {
  TerminateText(*c);
  const char* text = c->text != nullptr ? c->text : "";
  const std::uint32_t flags = c->presenceBits;
  // This copy is taken on entry. The opening code may be replaced further down, after which the
  // rules read the later copy, code.
  const std::uint8_t opening = c->openingCode;
  const std::uint8_t link = c->coordinationMode;
  const std::uint8_t order = c->clauseOrder;
  const bool slot0 = (c->slotState & 1) != 0;
  // Flag bit 3 counts against the clause only while no group letter is set; several order 2 rules
  // refuse on it.
  const bool comparison_missing = Bit(flags, 3) && c->groupLetter == 0;
  const ClauseContext* record = c->context;
  const bool record_is_31 = record != nullptr && record->gpoKind == 1 && record->predicateKind == 3;
  const auto evaluate = [&](type_node& node) {
    clauses::SetSpeechLetter(node, *c);
    clauses::SetNegationLetter(node, *c);
    return EvaluateClause(c, node.data(), 0);
  };
  const auto evaluate_template = [&](std::string_view pattern) {
    type_node node(pattern);
    return evaluate(node);
  };

  if ((c->status[0] & 1) != 0 && link == 0) {
    // The exemption from agreement accepts an entry that is zero or has the wanted bit. For
    // agreement2[0] that is bit 1, so 6 passes and 5 fails; for agreement2[2] it is bit 0, so 3
    // passes and 2 fails.
    const bool exempt = c->category == 8 && c->partCount == 1 && Contains(text, "(-STVga") &&
                        (c->agreement2[0] == 0 || (c->agreement2[0] & 2) != 0) &&
                        (c->agreement2[2] == 0 || (c->agreement2[2] & 1) != 0);
    if (!exempt && !UnifyFeatures(c->agreement.data(), c->agreement2.data(), 12)) return 0;
  }
  if (c->category == 23) return 0;
  // The bonus stays in the score for whichever later rule evaluates the clause, the sentence rules
  // included.
  if (c->conjunctionType == 'k') {
    if (opening == 0 && order == 0) return 0;
    c->score += 600'000;
  }

  // Every path here returns, so candidates with this bit never reach the sentence rules or the
  // fallback.
  if ((c->slotState & 0x80) != 0) {
    if (c->elidedComplement != 0 && c->coordination == 0 && c->conjunctionFlags == 0 &&
        (opening == 1 || opening == 3) && order == 0)
      return evaluate_template(opening == 3 ? "(-STAg-n-zr-vt-------:" : "(-STAg-n-zs-vt-------:");
    if (c->conjunctionRecordKind == 0 || order != 2 || opening == 4 || slot0 ||
        c->coordination != 0 || comparison_missing)
      return 0;
    return evaluate_template(opening == 3 ? "(-STAg-npzr-tt-------:" : "(-STAg-npzs-tt-------:");
  }

  const int sentence = TypeSentenceClause(c);
  if (sentence != -1) return sentence;

  // A clause with a conjunction but no record kind borrows kind and opening code from its context.
  // They are written into the candidate because TypeClauseFallback reads them there. A context of
  // kind 1 and predicate 3, for an uncoordinated clause of order 1, leads to
  // "(-STAg-nppr-vt-------:".
  if (order != 0 && c->conjunctionRecordKind == 0 && c->conjunctionPresent != 0 &&
      record != nullptr && record->conjunction != nullptr && record->gpoKind != 0) {
    c->conjunctionRecordKind = record->gpoKind;
    c->openingCode = record->predicateKind;
  }
  const std::uint8_t code = c->openingCode;
  const bool coordinated = c->coordination != 0;

  // Code 4 passes only with record kind 1; with other kinds it moves on to the later rules.
  if (c->conjunctionRecordKind != 0 && order == 1 &&
      !(code == 4 && c->conjunctionRecordKind != 1)) {
    if (code == 4)
      return evaluate_template(coordinated ? "(-STAg-npgp-vt-------:" : "(-STAg-npgs-vt-------:");
    if (code == 3 && coordinated) {
      c->score -= 100'000'000;
      return evaluate_template("(-STAg-nppR-vt-------:");
    }
    if (!coordinated)
      return evaluate_template(code == 3 ? "(-STAg-nppr-vt-------:" : "(-STAg-nppp-vt-------:");
    c->score -= 100'000'000;
    return evaluate_template("(-STAg-nppe-vt-------:");
  }
  if (c->conjunctionRecordKind != 0 && order == 2) {
    // Coordination with code 3 is refused here, while order 1 above accepts it with the "R"
    // pattern at a cost of 100,000,000.
    if (slot0 || (code != 4 && coordinated && code == 3) || comparison_missing) return 0;
    if (code == 4)
      return evaluate_template(coordinated ? "(-STAg-npgp-tt-------:" : "(-STAg-npgs-tt-------:");
    return evaluate_template(coordinated ? "(-STAg-nppp-tt-------:"
                             : code == 3 ? "(-STAg-nppr-tt-------:"
                                         : "(-STAg-npps-tt-------:");
  }
  if (c->conjunctionRecordKind == 0) {
    if (order == 2 && code == 0 && !coordinated && link != 0) {
      // This tests bit 3 itself, so a group letter does not rescue the clause as it does in the
      // next rule.
      if (slot0 || Bit(flags, 3)) return 0;
      type_node node("(-STAg-nbpp-tt-------:");
      if (record_is_31) node[10] = 'r';
      c->score -= 68'000'000;
      return evaluate(node);
    }
    // The pattern is the same as for the linked clause above, but the cost is 168,000,000 instead
    // of 68,000,000.
    if (order == 2 && !coordinated && c->conjunctionFlags == 0 &&
        ((code == 0 && link == 0) || (code != 0 && code != 4))) {
      if (slot0 || comparison_missing) return 0;
      c->score -= 168'000'000;
      return evaluate_template("(-STAg-nbpp-tt-------:");
    }
    if (order == 1 && code == 0 && !coordinated) {
      if (c->conjunctionPresent != 0) return 0;
      if (c->conjunctionType != 0 && c->conjunctionType != 'k') c->score -= 10'000;
      type_node node("(-STAg-nbpp-vt-------:");
      // With link 1 or 4 both letters change, so "(-STAg-nbpp-vt-------:" becomes
      // "(-STAg-n-pr-vt-------:".
      if (record_is_31) {
        node[10] = 'r';
        if (link == 4 || link == 1) node[8] = '-';
      }
      if (Contains(text, "(*LOCyv")) c->score -= 4'000'000;
      return evaluate(node);
    }
  }

  // Tail rules.
  const bool a = order == 2 && c->conjunctionRecordKind == 0;
  const bool status7 = (c->status[0] & 0x80) != 0;
  // Order 2 without a conjunction record gives the "tt" form, even if status bit 7 is also set;
  // status bit 7 alone gives "vt".
  if (c->conjunctionFlags == 18 && (link == 0 || link == 4) && !coordinated && (a || status7)) {
    if (slot0 || Bit(flags, 3) || c->conjunctionPresent != 0) return 0;
    return evaluate_template(a ? "(-STAlnnpp--tt-------:" : "(-STAlnnpp--vt-------:");
  }
  if (c->conjunctionFlags == 2 && (link == 0 || link == 4 || link == 5) && !coordinated &&
      (a || status7)) {
    if (slot0 || Bit(flags, 3)) return 0;
    return evaluate_template(a ? "(-STAg-npv--tt-------:" : "(-STAg-npv--vt-------:");
  }
  // A second part is tolerated only when there is one complement and the text holds "PDOy".
  const bool one_part =
      c->partCount == 1 || (c->partCount == 2 && c->complementCount == 1 && Contains(text, "PDOy"));
  if (c->conjunctionRecordKind == 1) {
    if (order != 0) return TypeClauseFallback(c);
    if (code == 4 && c->conjunctionType == 'd' && one_part && Contains(text, "VEZodg")) {
      if (!OpensWithCe(*this, text)) return 0;
      c->score -= 1'000'000'000;
      return evaluate_template("(-STAg-npgs-vt-------:");
    }
  }
  if (order == 0 && c->conjunctionRecordKind == 0 && code == 0) {
    if (c->slotState == 0 && Bit(flags, 16) && !Bit(flags, 6) && c->conjunctionType == '-' &&
        c->partCount == 1 && Contains(text, "VEZpl") && Contains(text, "VPRv") &&
        record != nullptr && record->conjunction != nullptr &&
        std::strncmp(record->conjunction, "VPR", 3) == 0) {
      const char* vpr = std::strstr(text, "VPRv");
      std::array<int, 10> words{};
      // Only a "VPRv" node without word numbers may go on; one parsed number is enough to refuse.
      if (ParseTagNumbers(vpr - 2, words.data(), 10, 0, nullptr) > 0) return 0;
      c->score -= 100'000;
      return evaluate_template("(-STAg-n-ps-vt-------:");
    }
    // The slot state must be exactly 1 here, so any further bit sends the clause to the fallback.
    if (c->slotState == 1 && c->conjunctionType == 'd' && one_part && Contains(text, "VEZodg")) {
      if (!OpensWithCe(*this, text)) return 0;
      c->score -= 1'425'000'000;
      return evaluate_template("(-STAg-npps-vt-------:");
    }
  }
  return TypeClauseFallback(c);
}
