// Sentence-level clause typing: candidates the combination forced through its state table,
// candidates that can stand as a whole sentence (scored directly as a "(-STC:" analysis) and
// a few dependent clauses opened by "&ccaron;e" or "da". -1 when no rule applies.
#include <array>
#include <cstring>
#include <string>

#include "engine/analysis/clauses/typing.hpp"
#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/scorer/scorer.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/frame/text_data.hpp"

namespace clauses {

// Whether "(-STC:" + clause + ")" fits the 5000-byte sentence buffer.
bool SentenceFits(const char* clause, std::size_t at_most) {
  // The wrapper takes 7 characters and the NUL one more, so a clause of up to 4992 characters
  // fits. at_most is an upper bound on the length: when it is within that limit the text need not
  // be measured.
  constexpr std::size_t buffer_size = 5000;
  constexpr std::size_t added = std::string_view("(-STC:)").size() + 1;  // and the NUL
  if (at_most <= buffer_size - added) return true;
  return std::strlen(clause) + added <= buffer_size;
}

// "(-STC:" + clause + ")", with every subject pronoun of a verbless predicate marked "n".
// Empty when it would not fit the sentence buffer: the clause is refused whole.
std::string SentenceString(const char* clause) {
  if (!SentenceFits(clause)) return {};
  std::string s = "(-STC:";
  s += clause;
  s += ')';
  // Few clauses hold the pronoun: one library search over the text rules most of them out.
  static constexpr std::string_view pronoun = "(-SVPo:(-SFR:(-DSF:(-JED:(-OSZ-";
  char* text = s.data();
  for (char* at = std::strstr(text, pronoun.data()); at != nullptr;
       at = std::strstr(at + 1, pronoun.data()))
    at[pronoun.size() - 1] = 'n';
  return s;
}

}  // namespace clauses

namespace {

using clauses::Contains;
using clauses::type_node;

// This lets a rule say "try the next letter". It has to differ from 0, which is a firm refusal
// that ends the search.
constexpr int not_applied = -100;

bool Bit(std::uint32_t word, int bit) { return (word >> bit & 1u) != 0; }
bool IsDp(char c) { return c == 'D' || c == 'P'; }
bool Link145(int l) { return l == 1 || l == 4 || l == 5; }

}  // namespace

// Forced clause states are typed first. For the rest, partCount and a few fields choose a list of
// rule letters, and the first rule that applies decides. The answer is 0 for a refusal, 2 for a
// sentence handed to the scorer, or whatever EvaluateClause returns. Some rules lower c->score or
// clear group letters, and those changes stay in the candidate.
int PrAnaliza1::TypeSentenceClause(ClauseCandidate* c) {
  const std::uint32_t flags = c->presenceBits;
  // A linked clause is refused, and so is one with presence bit 19 but not bit 16. This comes
  // before the result slot is touched, so such a candidate leaves the slot's text alone.
  if (c->linkCode != 0 || (Bit(flags, 19) && !Bit(flags, 16))) return 0;
  // Only the text of the current result slot is emptied. Its start and end must survive, because
  // rule F reads them to see how much of the sentence the clause covers.
  if (clause_result_count >= 0 &&
      static_cast<std::size_t>(clause_result_count) < clause_results.size())
    clause_results[static_cast<std::size_t>(clause_result_count)].text[0] = '\0';
  const char* text = c->text != nullptr ? c->text : "";
  // With 0 here, complement_base takes -1,000,000 for a "(-XLE" node and rule O starts from
  // 39,900,000 for "(-PDOa:(-PRF".
  const int typing_option = 0;  // the engine settings never set it (see the report)

  const auto evaluate = [&](type_node& node, int force) {
    return EvaluateClause(c, node.data(), force);
  };
  const auto letters = [&](type_node& node) {
    clauses::SetSpeechLetter(node, *c);
    clauses::SetNegationLetter(node, *c);
  };

  const int force_byte = c->clauseState;
  // Kinds are looked up for states below 100 alone. States 100 to 199, state 200 and those above
  // 201 match no forced branch and go on to the main rules, as do lower states without a matching
  // kind.
  if (force_byte < 200) {
    const clauses::typing_kind kind =
        force_byte < 100 ? clauses::TypingKind(force_byte) : clauses::typing_kind::none;
    using clauses::typing_kind;
    if (kind == typing_kind::relative) {
      // Indexes into a node count from its bracket: "(-STA" fills 0 to 4, so node[6] is the second
      // letter after the name and node[12] the eighth. Templates must keep their length, or these
      // positions shift.
      type_node node("(-STAlrnbp--tt-------:");
      letters(node);
      return evaluate(node, 1);
    }
    if (kind == typing_kind::fixed_local || (force_byte >= 22 && force_byte <= 27)) {
      // State 3 carries a condition the other states of this branch do not: without both "(-LOCzv"
      // and "(-PDO" in the clause it is refused outright and does not reach the main rules.
      if (force_byte == 3 && !(Contains(text, "(-LOCzv") && Contains(text, "(-PDO"))) return 0;
      type_node node("(-STAldnbp--tt-------:");
      letters(node);
      return evaluate(node, 1);
    }
    if (kind == typing_kind::dependent_set || kind == typing_kind::dependent) {
      type_node node("(-STAldnbp-nvt-------:");
      // Clause order 'd' turns the second letter from 'd' into 'p'. Of the two helper calls only
      // the negation one is made here, so the speech letter is not set from the candidate.
      if (c->clauseOrder == 'd') node[6] = 'p';
      clauses::SetNegationLetter(node, *c);
      return evaluate(node, 1);
    }
    if (kind == typing_kind::modal) {
      type_node node("(-STAlsnbp-nvt-------:");
      if (c->clauseOrder == 'e') node[6] = 'm';
      return evaluate(node, 1);
    }
    if (kind == typing_kind::predicative || force_byte == 98) {
      type_node node("(-STAlnnbp--vt-------:");
      letters(node);
      // A "(*PVD:(-GNP" node changes the eighth letter from 'v' to 't'. Mode letter 'd' is the one
      // case in the forced branches that evaluates with force 0.
      if (Contains(text, "(*PVD:(-GNP")) node[12] = 't';
      return evaluate(node, c->modeLetter == 'd' ? 0 : 1);
    }
  } else if (force_byte == 201) {
    // Clause order is tested before the opening code, so order 'd' with opening code 'd' gives the
    // second letter 'l', not 'r'. A "GNTp" in the text later replaces that letter with 'b',
    // whichever template was taken.
    type_node node(c->clauseOrder == 'd'   ? "(-STAllnbp--vt-------:"
                   : c->clauseOrder == 'e' ? "(-STAlmnbp--vt-------:"
                   : c->openingCode == 'd' ? "(-STAlrnbp--tt-------:"
                                           : "(-STAlrnbp--vt-------:");
    letters(node);
    if (Contains(text, "GNTp")) node[6] = 'b';
    return evaluate(node, 1);
  }

  // Main rules.
  // Most calls end before a rule reads the sentence string: it is made on first use.
  // The typing ended the text at its length.
  if (!clauses::SentenceFits(text, c->text != nullptr ? c->textLength : 0)) return 0;
  std::string sentence;
  // An empty string means "not built yet". The size test above rules out the empty result for an
  // oversized clause, so the string is built once at most. Rules that compare the start of the
  // clause must remember that this version begins with "(-STC:" and text does not.
  const auto st = [&]() -> const char* {
    if (sentence.empty()) sentence = clauses::SentenceString(text);
    return sentence.c_str();
  };
  const int P = c->partCount, L = c->coordinationMode, C = c->complementCount;
  const char K = static_cast<char>(c->conjunctionType);
  const int S = c->status[0];
  const bool F16 = Bit(flags, 16), F6 = Bit(flags, 6);
  // F6 is already part of this test, so the rules that use it need no separate check for presence
  // bit 6.
  const bool k_d_or_0 = (K == 'd' || K == 0) && !F6;
  const bool g3 = F16 && c->conjunctionRecordKind == 0 && c->openingCode == 0;
  // True when presence bit 16 is set but the sentence string has no "(-VPR" node. Testing the bit
  // first avoids building the string for the other clauses.
  const auto no_vpr = [&] { return F16 && !Contains(st(), "(-VPR"); };
  const auto loc_bonus = [&] { return Contains(st(), "(-LOCkk") || Contains(st(), "(-LOCsv"); };

  // The adjustment goes into a 64-bit copy, so c->score is unchanged on this path. The
  // dependent-clause path differs: it lowers c->score itself. Without a scorer the clause is
  // refused.
  const auto score_sentence = [&](std::int64_t adjustment) {
    if (scorer == nullptr) return 0;
    std::int64_t base = c->score + adjustment;
    scorer->ScoreClause(st(), &base, c, 1, 0, 0, 0);
    return 2;
  };
  // A clause with no "(-VEZod" node passes. Otherwise the node's first word number, which counts
  // through the whole text, is made relative to the sentence: word 12 in a sentence starting at 10
  // is position 2. A node without a number fails.
  const auto opening_word = [&]() {
    const char* vez = std::strstr(text, "(-VEZod");
    if (vez == nullptr) return true;
    int word = 0;
    if (ParseTagNumbers(vez, &word, 1, 0, nullptr) <= 0) return false;
    const int position = word - sentence_start;
    return TokenIs(position, "&ccaron;e") || TokenIs(position, "da");
  };
  const auto has_vezod = [&]() { return Contains(text, "VEZodg") || Contains(text, "VEZodi"); };
  const auto lowered = [&](std::int64_t step, std::int64_t negative_step) {
    c->score -= c->score < 0 ? negative_step : step;
  };
  // Index 13 holds 't' until it is changed. Callers either let the negation helper run on the node
  // or pass false, and then rules C and E may write 'n' there themselves.
  const auto dependent = [&](bool letter13) {
    type_node node("(-STAg-nbp---t-------:");
    if (letter13) clauses::SetNegationLetter(node, *c);
    return node;
  };
  // The penalties rules O, P and Q share.
  const auto complement_base = [&](std::int64_t& base) {
    // The deductions add up. A clause with "(-IGP" and presence bit 16 but no "(-XLE" loses
    // 18,000,000 + 100,000,000 + 100,000,000 = 218,000,000. The last two tests exclude each other,
    // so at most one of the billion-sized amounts is taken.
    if (Contains(text, "(-XLE"))
      base += (typing_option & 1) != 0 ? 9'000'000 : -1'000'000;
    else
      base -= 18'000'000;
    if (Contains(text, "(-IGP")) base -= 100'000'000;
    if (Contains(text, "(-PLO")) base -= 100'000'000;
    if (Contains(text, "(-IGR")) base -= 150'000'000;
    if (Contains(text, "(-ODVd")) base -= 300'000'000;
    if (F16) base -= 100'000'000;
    if (Contains(st(), "(-VPRr") && Contains(st(), "(-PDOn"))
      base -= 1'000'000'000;
    else if (Contains(st(), ",(-PDOn:(-PZV:(-PRE"))
      base -= 1'100'000'000;
  };

  // Each rule first tests whether it applies and answers not_applied if it does not, which leaves
  // the clause to later letters. Once it applies, a failed condition answers 0 and no later letter
  // is tried, so moving a condition between the two tests changes which rules get a chance.
  const auto rule = [&](char r) -> int {
    switch (r) {
      case 'A': {
        if (!Link145(L) || K != 0 || F6) return not_applied;
        if (IsDp(c->agreement2[3]) || c->subjectRestriction != 0 || (c->slotRequirement & 1) != 0 ||
            Contains(text, "OSB:(-ODVo"))
          return 0;
        std::int64_t base = 0;
        // This deduction needs the absence of "(-VPR", so it cannot combine with the two for
        // "(-VPRp" and "(-VPRr" below it.
        if (no_vpr()) base -= 100'000'000;
        if (Contains(st(), "(-VPRp") && !Contains(st(), "LOCzv")) base -= 30'000'000;
        if (Contains(st(), "(-VPRr")) base -= 1'000'000'000;
        if (Contains(st(), "LOCz-")) base += 500'000;
        // The bonus is for a clause that begins with this node, hence the comparison with text:
        // the sentence string would begin with its wrapper.
        if (Bit(flags, 26) && std::strncmp(text, "(-LOCzv", 7) == 0) base += 400'000'000;
        return score_sentence(base);
      }
      case 'B': {
        if (!Link145(L) || F6 || K != 'd') return not_applied;
        if (!has_vezod() || c->subjectRestriction != 0 || (c->slotRequirement & 1) != 0 ||
            !opening_word())
          return 0;
        // What costs points in rule A is a refusal here: no "(-VPR" despite bit 16, "(-VPRp"
        // without "LOCzv", or "(-VPRr".
        if (no_vpr() || (Contains(text, "(-VPRp") && !Contains(text, "LOCzv")) ||
            Contains(text, "(-VPRr"))
          return 0;
        type_node node = dependent(true);
        lowered(10'000'000, 800'000'000);
        return evaluate(node, 0);
      }
      case 'C': {
        // g3 requires presence bit 16, and its other two parts require that no conjunction record
        // and no opening code are set.
        if (!g3 || L != 0 || F6 || K != 'd') return not_applied;
        if (!Contains(text, "VEZodg")) return 0;
        type_node node = dependent(false);
        node[13] = 'n';
        c->score -= 10'000'000;
        return evaluate(node, 0);
      }
      case 'D': {
        if (C != 0 || F16 || c->conjunctionRecordKind != 0 || L != 0 || c->openingCode != 0 || F6 ||
            K != 'd' || c->groupLetter != 'r' || c->groupLetterWanted != 'r' ||
            !Contains(text, "(0PVD:(-GPR"))
          return not_applied;
        type_node node("(-STAg-n-p---t-------:");
        // Both letters are cleared before the evaluation and are not restored, so they stay
        // cleared even if the clause is then refused.
        c->groupLetter = 0;
        c->groupLetterWanted = 0;
        c->score -= 10'000'000;
        return evaluate(node, 0);
      }
      case 'E': {
        if (!Bit(flags, 3) || L != 0 || c->clauseOrder != 0 || !k_d_or_0) return not_applied;
        // The mask 0x15 tests slot bits 0, 2 and 4, where the other rules look at bit 0 alone.
        if (Contains(text, "PR4:(-ODV") || Contains(text, "PR4;(-ODV") ||
            Contains(text, "PRD:(-ODV") || Contains(text, "(-GOV") || Contains(text, "(!GOV") ||
            c->objectRestriction[0] != 0 || c->objectRestriction[1] != 0 ||
            (c->slotRequirement & 0x15) != 0 || c->subjectRestriction != 0)
          return 0;
        std::int64_t base = loc_bonus() ? 10'000 : 0;
        base -= 1'000'000;
        if (no_vpr()) base -= 100'000'000;
        if (Contains(st(), "(-VPRr")) base -= 1'000'000'000;
        // The adjustment built so far counts only for a clause without a conjunction. The 'd' path
        // below ignores it and lowers c->score instead: from 0, with bit 16 and no "(-VPR", it
        // ends at -1,100,000,000.
        if (K == 0) return score_sentence(base);
        if (!has_vezod() || !opening_word()) return 0;
        type_node node = dependent(false);
        if (F16) {
          node[13] = 'n';
          lowered(100'000'000, 800'000'000);
          if (!Contains(st(), "(-VPR")) c->score -= 1'000'000'000;
        } else {
          lowered(100'000'000, 800'000'000);
        }
        return evaluate(node, 0);
      }
      case 'F': {
        if (!Bit(flags, 2) || L != 0 || !k_d_or_0) return not_applied;
        if (clause_result_count < 0 ||
            static_cast<std::size_t>(clause_result_count) >= clause_results.size())
          return not_applied;
        const auto& result = clause_results[static_cast<std::size_t>(clause_result_count)];
        // The clause must reach the end of the sentence and, unless a 'd' conjunction opens it,
        // also start at 0. A partial span is left to later rules instead of being refused.
        if (result.end != sentence_length || (K != 'd' && result.start != 0)) return not_applied;
        if (Contains(text, "PR3:(-ODVo") || Contains(text, "PRI:(-ODVo") ||
            c->score < -10'000'000 || c->subjectRestriction != 0 || (c->slotRequirement & 1) != 0 ||
            (K == 0 && (TokenIs(0, "meni") || TokenIs(0, "grozi"))))
          return 0;
        std::int64_t base = loc_bonus() ? 10'000 : 0;
        if (no_vpr()) base -= 100'000'000;
        base -= 200'000;
        if (K == 0) return score_sentence(base);
        if (!has_vezod() || !opening_word()) return 0;
        type_node node = dependent(true);
        lowered(100'000'000, 800'000'000);
        return evaluate(node, 0);
      }
      case 'G': {
        // Without a conjunction and within a segment spanning at most 4, the clause is still
        // scored far down: with the 10,000 bonus and no other deduction the adjustment is
        // -200,210,000.
        if (!Bit(flags, 1) || L != 0 || F6 || K != 0) return not_applied;
        if (Contains(text, "PR2:(-ODVo") || Contains(text, "(-IGP") || Contains(text, "(-ODVr") ||
            Contains(text, "(-LOCw") || c->score < -10'000'000 ||
            segment_desc.end - segment_desc.start > 4)
          return 0;
        std::int64_t base = loc_bonus() ? 10'000 : 0;
        if (no_vpr()) base -= 100'000'000;
        return score_sentence(base - 200'220'000);
      }
      case 'H': {
        // Rule H has no fixed deduction, so a plain clause keeps its score, or gains 10,000
        // through loc_bonus. A "(-VEZp" node outweighs that by 1,000,000,000.
        if (!Bit(flags, 12) || L != 0 || F6 || K != 0) return not_applied;
        if (Contains(text, "ZVA:(-ODVo") || Contains(st(), "(-LOCkd")) return 0;
        std::int64_t base = loc_bonus() ? 10'000 : 0;
        if (Contains(st(), "(-VEZp")) base -= 1'000'000'000;
        return score_sentence(base);
      }
      case 'I': {
        if (C != 1 || L != 0 || !k_d_or_0) return not_applied;
        if (std::strncmp(text, "(-PDOy", 6) == 0 || std::strncmp(text, "(0PDO", 5) == 0 ||
            c->kindHint != 0)
          return 0;
        // A clause with an "(-ODV" node needs one of four things to pass: such a node after a
        // comma, "(-ODVr", "(-IGR", or the "(-ODVv" phrase after a comma. Clauses without the node
        // are not held to this.
        if (Contains(text, "(-ODV") && !Contains(text, ",(-ODV") && !Contains(text, "(-ODVr") &&
            !Contains(text, "(-IGR") && !Contains(text, ",(-PFR:(-DPF:(-ODVv"))
          return 0;
        std::int64_t base = no_vpr() ? -100'000'000 : 0;
        // This bonus exactly cancels the 100,000,000 taken for a missing "(-VPR", so a clause with
        // both ends at 0.
        if (Contains(text, "(-XLE") && Contains(text, "(-VEZn")) base += 100'000'000;
        if (K == 0) return score_sentence(base);
        if (!has_vezod() || !opening_word()) return 0;
        type_node node = dependent(true);
        lowered(1'000'000'000, 8'000'000'000);
        return evaluate(node, 0);
      }
      case 'J': {
        // The test is for bit 7, so an expectation of 'A' (0x41) does not qualify. A conjunction
        // other than 'd' or none passes to the next letter.
        if ((c->expectFlags & 0x80) == 0 || L != 0 || F6) return not_applied;
        if (K == 'd') {
          if (!Contains(text, "VEZodg")) return 0;
          type_node node = dependent(true);
          c->score -= 10'000'000;
          return evaluate(node, 0);
        }
        if (K == 0) return score_sentence(0);
        return not_applied;
      }
      case 'K': {
        if (S != 1 || L != 0 || K != 0 || F6 ||
            !(c->agreement2[2] == 0 || (c->agreement2[2] & 1) != 0))
          return not_applied;
        if ((c->category == 7 && Contains(text, "(-STVga")) ||
            (c->score <= -10'000'001 && Contains(text, "LOCv")))
          return 0;
        // The pattern is exactly 32 characters, so the comparison asks whether the whole sentence
        // begins with this chain of nodes.
        std::int64_t base = std::strncmp(st(), "(-STC:(-POD:(-PFR:(-DPF:(-STVga:", 32) == 0
                                ? 50'000'000
                                : -1'000'000;
        if (no_vpr()) base -= 100'000'000;
        if (Contains(st(), "VEZn") && Contains(st(), "IGP")) return 0;
        const char g = c->agreement[0], n = c->agreement[1], third = c->agreement[2];
        // A zero letter counts as unknown and passes. Otherwise the gender mask needs bit 4, the
        // number must be 'e' or '-', and the third mask needs bit 1.
        if ((g == 0 || (g & 4) != 0) && (n == 0 || n == 'e' || n == '-') &&
            (third == 0 || (third & 1) != 0) && !Contains(text, "VEZ") &&
            !Contains(text, "(-LOCxl") && !Contains(text, "(-LOCz")) {
          if (const char* prv = std::strstr(text, "PRVo"); prv != nullptr) {
            std::array<int, 10> words{};
            // Stepping back two characters reaches the opening of a node written as "(-PRVo", so
            // parsing starts at its bracket. The last number found is the word whose ending is
            // tested.
            const int n_words = ParseTagNumbers(prv - 2, words.data(), 10, 0, nullptr);
            // this->text is the engine's source text, while the plain name text in this method is
            // the clause string. Mixing them up would read letters from the wrong buffer.
            if (n_words > 0 && input != nullptr && this->text != nullptr) {
              const int last = words[static_cast<std::size_t>(n_words - 1)];
              if (last >= 0 && last < input->token_count) {
                using D = PrPodatkiBesedila;
                const int start = input->token(D::token_start)[static_cast<std::size_t>(last)];
                const int length = input->token(D::token_length)[static_cast<std::size_t>(last)];
                const char end = length > 0 ? this->text[start + length - 1] : '\0';
                // The bonus outweighs the -1,000,000 start by 48,000, so with no other deduction a
                // word ending in 'o' gives a slightly positive adjustment.
                if (end == 'o' || end == 'O') base += 1'048'000;
              }
            }
          }
        }
        return score_sentence(base);
      }
      case 'L': {
        if (L != 0 || K != 0 || F6 || c->category != 8 || S != 0) return not_applied;
        // Once category 8 and the other tests match, the sentence must begin with exactly these 32
        // characters. Anything else is refused, and the rules after L are not tried.
        if (std::strncmp(st(), "(-STC:(-POK:(-PFR:(-DPF:(-STVgb:", 32) != 0) return 0;
        return score_sentence(50'000'000);
      }
      case 'M': {
        if (!Link145(L) || S != 1 || K != 0 || F6) return not_applied;
        if (IsDp(c->agreement2[3]) || Contains(text, "OSB:(-ODVo") || Contains(text, "(-VPR") ||
            Contains(text, "(-LOCz") || Contains(text, "(-POD:(-PFR:(-DPF:(-STVg") ||
            Contains(text, "(-POD:(-PFR:(-DPF:(-PZA"))
          return 0;
        // The order of the nodes matters: "POD" has to occur after the first "OSB". The reverse
        // order is refused.
        const char* osb = std::strstr(st(), "OSB");
        if (osb == nullptr || std::strstr(osb, "POD") == nullptr) return 0;
        std::int64_t base = -1'000'000;
        if (Contains(text, "(-LOCk")) base -= 1'000'000'000;
        return score_sentence(base);
      }
      case 'N': {
        if (L != 0 || S != 1 || K != 'd' || F6 || c->agreement2[2] == 2) return not_applied;
        if (!Contains(text, "VEZodg") || Contains(text, "(-VPR")) return 0;
        type_node node = dependent(true);
        // The deduction is flat, without the harsher amount that lowered applies to negative
        // scores. The "(-STVga:" predicate costs 5,000 instead of 10,000,000.
        c->score -= Contains(text, "(-POD:(-PFR:(-DPF:(-STVga:") ? 5'000 : 10'000'000;
        return evaluate(node, 0);
      }
      case 'O': {
        if (C != 1 || S != 1 || L != 0 || K != 0 || F6 || c->agreement2[2] == 2) return not_applied;
        if (Contains(text, "(-PDOy") || Contains(text, "(0PDO") || Contains(text, "(!PDO") ||
            c->kindHint != 0 || c->score < -100'000'000 ||
            !Contains(st(), "(-POD:(-PFR:(-DPF:(-STVg"))
          return 0;
        // The longer pattern has to be tested first, since any clause with "(-PDOa:(-PRF" also
        // contains "(-PDOa". For the longer one without "(-XLE" or further deductions the
        // adjustment is 39,900,000 - 18,000,000 - 100,000 = 21,800,000.
        std::int64_t base = Contains(text, "(-PDOa:(-PRF")
                                ? (typing_option == 2 ? 99'900'000 : 39'900'000)
                            : Contains(text, "(-PDOa") ? 9'900'000
                                                       : -100'000;
        if (no_vpr()) base -= 100'000'000;
        complement_base(base);
        return score_sentence(base - 100'000);
      }
      case 'P': {
        if (C != 1 || !Link145(L) || K != 0 || F6) return not_applied;
        // The person letter is read from agreement here and in rule Q, whereas rules A and M read
        // it from agreement2.
        if (IsDp(c->agreement[3]) || Contains(text, "(-PDOy") || Contains(text, "(0PDO") ||
            Contains(text, "(!PDO") || c->kindHint != 0)
          return 0;
        std::int64_t base = 0;
        complement_base(base);
        if (Bit(flags, 26) && std::strncmp(text, "(-LOCzv", 7) == 0) base += 1'000'000'000;
        return score_sentence(base);
      }
      case 'Q': {
        if (C != 2 || !Link145(L) || K != 0 || F6) return not_applied;
        if (IsDp(c->agreement[3]) || c->agreement[1] == 'd' || Contains(text, "(-PDO-") ||
            Contains(text, "(-PDOy") || Contains(text, "(0PDO") || Contains(text, "(!PDO") ||
            c->kindHint != 0)
          return 0;
        std::int64_t base = 0;
        complement_base(base);
        // The two-complement rule adds a fixed 2,000,000 to the shared deductions, so a clause
        // with no "(-XLE" and nothing else to pay gets -20,000,000.
        return score_sentence(base - 2'000'000);
      }
      case 'R': {
        if (L != 0 || K != 0 || F6) return not_applied;
        if (Contains(text, "(-PDOy") || Contains(text, "(0PDO") || Contains(text, "(-GOV") ||
            c->kindHint != 0)
          return 0;
        std::int64_t base = 0;
        if (const char* first = std::strstr(text, "(-ODV"); first != nullptr) {
          if (const char* second = std::strstr(first + 1, "(-ODV"); second != nullptr) {
            // One "(-ODV" node costs nothing extra. A second must follow a comma, have 'd' as its
            // first letter and a real second letter, and appear without "(-PDOn" or a third such
            // node. It then costs 500,000,000, or 605,000,000 in all with presence bit 16.
            if (second == text || second[-1] != ',' || second[5] != 'd' || second[6] == '-' ||
                second[6] == '\0' || Contains(text, "(-PDOn") ||
                std::strstr(second + 1, "(-ODV") != nullptr)
              return 0;
            base -= 500'000'000;
          }
        }
        base -= 5'000'000;
        if (F16) base -= 100'000'000;
        return score_sentence(base);
      }
      default:
        return not_applied;
    }
  };

  // The order of letters is the priority, since the first rule that applies ends the search. With
  // two parts, g3, clause order 0 and one complement the list is "ABEGIKMNOP". With three parts,
  // one complement and no g3 it stays empty, so the loop does nothing and -1 is returned.
  std::string order;
  if (P == 1) {
    order = "ABCDEFGHIJKLN";
  } else if (P == 2 && g3) {
    order = "ABEGIKM";
    if (c->clauseOrder == 0) order += 'N';
    order += 'O';
    if (C == 1) order += 'P';
    if (C == 2) order += 'R';
  } else if (P == 2) {
    order = "MO";
    if (C == 1) order += 'P';
    if (C == 2) order += 'R';
  } else if (P == 3) {
    if (g3) order += 'O';
    if (C == 1 && g3) order += 'P';
    if (C == 2) order += g3 ? "QR" : "Q";
    if (C == 3) order += 'R';
  } else if (P == 4 && g3) {
    if (C == 2) order += 'Q';
    if (C == 3) order += 'R';
  }
  for (const char r : order) {
    const int answer = rule(r);
    if (answer != not_applied) return answer;
  }
  return -1;
}
