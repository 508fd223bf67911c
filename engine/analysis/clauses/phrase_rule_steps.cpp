// The shared steps of the phrase rules.
#include "engine/analysis/clauses/phrase_rule_steps.hpp"

#include <algorithm>
#include <cstring>

#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/msd.hpp"

namespace analysis {

namespace {

// One byte of the buffer is held back, so Terminate has room for its zero even when the text is
// full.
constexpr int max_text = clause_text_size - 1;

bool IsSetLetter(char x) { return x != 0 && x != '-'; }

}  // namespace

// The record is looked up without a range check, so the caller must have had a true result from
// RecordUsable for the same record and candidate.
phrase_rule::phrase_rule(PrAnaliza1& analyser, int record, ClauseCandidate& candidate,
                         const phrase_seams& s)
    : an(analyser),
      index(record),
      p(analyser.phrase_records[static_cast<std::size_t>(record)]),
      c(candidate),
      seams(s),
      T(candidate.expectKind) {}

// Checks the word against both the array and the phrase's word count, then the stored index
// against the input. All failures give -1, so Msd and Lexeme need only test for a negative result.
int phrase_rule::Reading(int k) const {
  if (k < 0 || k >= static_cast<int>(p.readings.size()) || k >= p.wordCount) return -1;
  const int r = p.readings[static_cast<std::size_t>(k)];
  if (r < 0 || an.input == nullptr || static_cast<std::size_t>(r) >= an.input->readings().size())
    return -1;
  return r;
}

// Never returns null. The mask strips the flag bits from the msd value, leaving the offset that
// the collection expects.
const char* phrase_rule::Msd(int k) const {
  const int r = Reading(k);
  if (r < 0 || an.collection == nullptr) return "";
  const char* m = an.collection->MsdString(an.input->readings()[static_cast<std::size_t>(r)].msd &
                                           lxt::msd_offset_mask);
  return m != nullptr ? m : "";
}

char phrase_rule::MsdAt(int k, int position) const {
  const char* m = Msd(k);
  // Only the first 19 characters count, so positions 0 to 18 can give a letter; anything past the
  // end gives 0.
  return position >= 0 && static_cast<int>(strnlen(m, 19)) > position ? m[position] : 0;
}

std::uint32_t phrase_rule::Lexeme(int k) const {
  const int r = Reading(k);
  return r < 0 ? 0 : an.input->readings()[static_cast<std::size_t>(r)].codes[0];
}

// Zero stands for no lexeme, no collection and a failed lookup alike, so callers cannot tell these
// apart. LexemeLetter follows the same rule.
char phrase_rule::LexemeKind(int k) const {
  const std::uint32_t code = Lexeme(k);
  if (code == 0 || an.collection == nullptr) return 0;
  std::uint8_t kind = 0;
  if (an.collection->LexemeInfo(code, nullptr, &kind, nullptr, nullptr, nullptr, nullptr) < 0)
    return 0;
  return static_cast<char>(kind);
}

char phrase_rule::LexemeLetter(int k) const {
  const std::uint32_t code = Lexeme(k);
  if (code == 0 || an.collection == nullptr) return 0;
  char letter = 0;
  if (an.collection->LexemeInfo(code, nullptr, nullptr, &letter, nullptr, nullptr, nullptr) < 0)
    return 0;
  return letter;
}

bool RecordUsable(const PrAnaliza1& an, int record, const ClauseCandidate& candidate) {
  return record >= 0 && record < an.phrase_record_count &&
         static_cast<std::size_t>(record) < an.phrase_records.size() && candidate.text != nullptr;
}

bool SubjectIsCoordination(const PrAnaliza1& an, const char* text, std::size_t length) {
  if (text == nullptr) return false;
  const std::string_view t(text, length);
  const std::size_t at = t.find("OSB");
  if (at == std::string_view::npos) return false;
  // A '#' here means that the subject is given by its chart item number. Up to six digits are
  // read, so the number cannot overflow: "#42" asks item 42 for flag 32. Item 0 and numbers
  // outside the chart give false.
  if (at + 6 < t.size() && t[at + 6] == '#') {
    int n = 0;
    std::size_t k = at + 7;
    for (; k < t.size() && k < at + 13 && t[k] >= '0' && t[k] <= '9'; ++k)
      n = n * 10 + (t[k] - '0');
    if (k == at + 7 || n <= 0 || n >= an.chart_item_count ||
        static_cast<std::size_t>(n) >= an.chart_items.size())
      return false;
    return (an.chart_items[static_cast<std::size_t>(n)].flagWord & 32) != 0;
  }
  // Otherwise the subject is written out, and the search starts two characters earlier, at the
  // bracket and sign before the tag.
  return at >= 2 && FindTagInGroup(text + at - 2, "VEZni", nullptr, nullptr, nullptr) != 0;
}

bool phrase_rule::Put(char ch) {
  if (c.text == nullptr || c.textLength >= static_cast<std::uint32_t>(max_text)) {
    // The flag stays on the analysis, so callers can learn of a full buffer later, even if they
    // ignore the result.
    an.overflow = 1;
    return false;
  }
  c.text[c.textLength++] = ch;
  return true;
}

bool phrase_rule::Put(std::string_view s) {
  // Stops at the first character that does not fit; those before it stay in the text.
  for (const char ch : s)
    if (!Put(ch)) return false;
  return true;
}

bool phrase_rule::Content(int mode, int word) {
  if (c.text == nullptr) return false;
  int position = static_cast<int>(c.textLength);
  // The score is passed by address, so a failed write may already have changed it, while the
  // length is stored only on success.
  if (an.WriteWords(index, c.text, &c.score, &position, clause_text_size, mode, word, -1, 0, -1,
                    nullptr) != 0)
    return false;
  c.textLength = static_cast<std::uint32_t>(std::clamp(position, 0, max_text));
  return true;
}

void phrase_rule::Terminate() {
  if (c.text != nullptr && c.textLength <= static_cast<std::uint32_t>(max_text))
    c.text[c.textLength] = 0;
}

std::string_view phrase_rule::Text() const {
  if (c.text == nullptr) return {};
  return {c.text, std::min<std::size_t>(c.textLength, max_text)};
}

bool phrase_rule::Unify(std::array<char, 12>& code) const {
  return PrAnaliza1::UnifyFeatures(code.data(), Agreement(), 12);
}

int phrase_rule::StateColumn(int column) const {
  if (!seams.state_step || c.clauseState == 0 || c.clauseState >= 200) return 0;
  // Only asks and leaves the state alone. Negative answers become 0, so callers have one value for
  // no step.
  return std::max(seams.state_step(c.clauseState, column), 0);
}

bool phrase_rule::StateStep(int column) {
  // State 0 and states from 200 up are outside the table: the step succeeds and changes nothing.
  if (c.clauseState == 0 || c.clauseState >= 200) return true;
  const int next = seams.state_step ? seams.state_step(c.clauseState, column) : -1;
  // A missing seam counts as -1 and is refused like an answer of 0. The state keeps its old value,
  // so from state 12 a refused step leaves 12.
  if (next <= 0) return false;
  c.clauseState = static_cast<std::uint8_t>(next);
  return true;
}

bool phrase_rule::SubjectlessFits(bool masculine_too) const {
  const auto g = static_cast<std::uint8_t>(c.agreement[0]);
  // The same test as SubjectlessAgrees: gender mask 4 passes, and mask 1 passes only when the
  // caller allows it and presence bit 13 is set.
  const bool masculine_ok = masculine_too && (c.presenceBits & (1u << 13)) != 0 && (g & 1) != 0;
  if (g != 0 && (g & 4) == 0 && !masculine_ok) return false;
  if (IsSetLetter(c.agreement[1]) && c.agreement[1] != 'e') return false;
  return !IsSetLetter(c.agreement[3]) || c.agreement[3] == 't';
}

const char* phrase_rule::ContextConjunction() const {
  if (c.context == nullptr || !seams.context_conjunction) return nullptr;
  return seams.context_conjunction(*c.context);
}

void phrase_rule::ContextPenalty() {
  const bool flag64 = (c.expectFlags & 64) != 0;
  // Has the same conditions and amount as ContextConjunctionPenalty, but gets the conjunction
  // through the seam. The two should be changed together.
  if ((c.verbCount != 0 || flag64) && c.conjunctionType == 'd' && ContextConjunction() != nullptr &&
      ((c.predicateKind & ~4u) != 0 || c.coordinationMode == 1 || c.coordinationMode == 4 ||
       c.coordinationMode == 5 || c.igKind != 0 || c.nominalCount != 0 || flag64))
    c.score -= 150'000'000;
}

int phrase_rule::BindFrame(int word, int flag) {
  // Without a seam the result is 1 and the candidate is untouched. With one, a word that has no
  // reading is passed on as -1.
  if (!seams.bind_frame) return 1;
  return seams.bind_frame(c, Reading(word), flag);
}

bool phrase_rule::TokenAfterIs(const char* word) const {
  return End() < an.sentence_length && an.TokenIs(End(), word);
}

bool phrase_rule::TokenBeforeIs(const char* word) const {
  // The test counts from the start of the whole text. With sentence_start 12 and p.start 0 it
  // passes, and TokenIs is asked for position -1.
  return an.sentence_start + p.start > 0 && an.TokenIs(p.start - 1, word);
}

}  // namespace analysis
