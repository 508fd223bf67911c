// Tests on agreement codes, records and node strings shared by the node builders and the
// attachment rules: agreement letters, the neuter-subject narrowing, the last position with
// a frame slot, "(-IMPx" behind chart references, and the one-word bracket around an aside.
#include "engine/analysis/phrases/record_tests.hpp"

#include <algorithm>
#include <cstring>

#include "engine/analysis/core/analysis.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/frame/text_data.hpp"

namespace analysis {
namespace {

// Zero and '-' both mean an unset letter. Not for the bit sets: there '-' would be a value of its
// own, so letters 0 and 2 are compared with 0 instead.
bool is_set(char c) { return c != '\0' && c != '-'; }
unsigned char set_bits(char c) { return static_cast<unsigned char>(c); }

}  // namespace

// Gender 7 has all three gender bits on and rules nothing out, as 0 does. The case set is not
// consulted: {7, '-', 1, '-'} is unmarked although it names a case.
bool AgreementIsUnmarked(const char* code) {
  const unsigned gender = set_bits(code[0]);
  return (gender == 0 || gender == 7) && !is_set(code[1]) && !is_set(code[3]);
}

bool DualNumeralBeforePluralOnly(char number, const char* node, const char* msd) {
  // The length test must come before msd[8] is read: "Sozm" stops there, while "Sozmi---e" has 'm'
  // at index 3 and 'e' at index 8.
  return number == 'd' && node != nullptr && std::strstr(node, "(-STVg") != nullptr &&
         msd != nullptr && std::strlen(msd) >= 9 && msd[0] == 'S' && msd[3] == 'm' && msd[8] == 'e';
}

bool UnifyWithNeuterSubject(char* p) {
  // Adds 1 when letter 6 is 'e' and 2 when letter 7 is one of the listed letters. Refusals up to
  // the gender test leave the code untouched; later ones do not.
  int mode = 0;
  if (is_set(p[6])) {
    if (p[6] != 'e') return false;
    mode = 1;
  }
  if (is_set(p[7])) {
    if (std::strchr("ACDIJbiotz", p[7]) == nullptr) return false;
    mode += 2;
  }
  if (p[0] != 0 && (set_bits(p[0]) & 4) == 0) return false;
  p[0] = 4;
  // With letter 6 'e' the number is neither tested nor changed.
  if (mode != 1 && mode != 3) {
    if (is_set(p[1]) && p[1] != 'e') return false;
    p[1] = 'e';
  }
  // Letter 7 lifts the case test. A case of exactly 64 is passed over too, since 64 & 1 is 0 and
  // would refuse; a set of 3 is narrowed to 1.
  if (mode != 2 && mode != 3 && set_bits(p[2]) != 64) {
    if (p[2] != 0 && (set_bits(p[2]) & 1) == 0) return false;
    p[2] = 1;
  }
  if (is_set(p[3]) && p[3] != 't') return false;
  p[3] = 't';
  if (is_set(p[5]) && p[5] != 'e') return false;
  p[5] = 'e';
  return true;
}

bool AgreementLettersMatch(const char* a, const char* b) {
  // An unset side agrees with anything; two sets agree when they share a bit, so 5 and 4 match and
  // 1 and 4 do not.
  if (a[0] != 0 && b[0] != 0 && (set_bits(a[0]) & set_bits(b[0])) == 0) return false;
  if (is_set(a[1]) && is_set(b[1]) && a[1] != b[1]) return false;
  if (a[2] == 0 || b[2] == 0) return true;
  return (set_bits(a[2]) & set_bits(b[2])) != 0;
}

}  // namespace analysis

namespace {
// Chart references nested deeper than this are taken as malformed (a cycle).
constexpr int impx_reference_depth = 64;
}  // namespace

// Positions are walked upwards and a later hit overwrites an earlier one, so the last wins. 0
// stands for no hit and for a hit at position 0 alike.
void analysis::LastFramePositions(const PrAnaliza1& a, int first,
                                  std::span<const frame_question> questions, std::span<int> found) {
  std::fill(found.begin(), found.end(), 0);
  const int end = std::min(a.segment_desc.end, analysis::segment_descriptor::positions);
  for (int i = std::max(first, 0); i < end; ++i) {
    // The walk takes the run of records that start at i; a negative first index gives no round.
    for (int r = a.segment_desc.first_record[static_cast<std::size_t>(i)];
         r >= 0 && r < a.phrase_record_count &&
         a.phrase_records[static_cast<std::size_t>(r)].start == i;
         ++r) {
      const analysis::PhraseRecord& k = a.phrase_records[static_cast<std::size_t>(r)];
      if (k.hasFrame == 0) continue;
      const int slots = std::clamp<int>(k.frame.slotCount, 0, PrFrame::kSlots);
      // A position answers a question when one of its records of the question's categories
      // has a frame slot of its slot category.
      for (std::size_t q = 0; q < questions.size() && q < found.size(); ++q) {
        const frame_question& f = questions[q];
        if (k.category != f.c1 && (f.c2 == 0 || k.category != f.c2) &&
            (f.c3 == 0 || k.category != f.c3))
          continue;
        for (int s = 0; s < slots; ++s) {
          if (k.frame.slotCategory[static_cast<std::size_t>(s)] == f.slot_category) {
            found[q] = i;
            break;
          }
        }
      }
    }
  }
}

int PrAnaliza1::LastFramePosition(int first, int slot_category, int c1, int c2, int c3) const {
  int found = 0;
  const analysis::frame_question question{slot_category, c1, c2, c3};
  analysis::LastFramePositions(*this, first, {&question, 1}, {&found, 1});
  return found;
}

int PrAnaliza1::ContainsImpx(const char* text) const { return ContainsImpxAt(text, 0); }

// Gives 1 for found, 0 for not found, -1 for a malformed reference in the text itself. The plain
// search runs first, so a literal "(-IMPx" wins over a bad reference beside it.
int PrAnaliza1::ContainsImpxAt(const char* text, int depth) const {
  if (text == nullptr) return 0;
  if (std::strstr(text, "(-IMPx") != nullptr) return 1;
  if (depth >= impx_reference_depth) return -1;
  for (const char* s = text; *s != '\0'; ++s) {
    if (s[0] != '(' || s[1] == '\0' || s[2] != '#') continue;
    const char* digits = s + 3;
    if (chart_items.empty() || node_pool.empty() || *digits < '0' || *digits > '9') return -1;
    long n = 0;
    while (*digits >= '0' && *digits <= '9' && n < 100000000) n = n * 10 + (*digits++ - '0');
    if (n == 0) return -1;
    // A nested -1 counts as found too, so a cycle, which ends in -1 at the depth limit, comes out
    // as 1 here.
    if (ContainsImpxAt(ChartNode(static_cast<int>(n)), depth + 1) != 0) return 1;
  }
  return 0;
}

int PrAnaliza1::CheckBracketAside(int phrase) {
  if (phrase < 0 || phrase >= phrase_record_count) return 0;
  const analysis::PhraseRecord& p = phrase_records[static_cast<std::size_t>(phrase)];
  const char letter = p.features[analysis::agreement_letters + 7];
  // Records with neither bracket letter pass untested.
  if (letter != 'l' && letter != 'z') return 1;
  if (p.tokenCount > 1) return 0;
  const int start = p.start;
  const int a = sentence_start + start;
  const auto token = [this](int position) -> const char* {
    if (position < 0 || position >= sentence_length || input == nullptr || text == nullptr)
      return nullptr;
    const int t = sentence_start + position;
    if (t >= input->token_count) return nullptr;
    return text + input->token(PrPodatkiBesedila::token_start)[static_cast<std::size_t>(t)];
  };
  const auto length = [this](int position) {
    const int t = sentence_start + position;
    return position >= 0 && position < sentence_length && input != nullptr && t < input->token_count
               ? input->token(PrPodatkiBesedila::token_length)[static_cast<std::size_t>(t)]
               : 0;
  };
  // The character right after a token (its end within the block text).
  const auto space_after = [&](int position) {
    const char* s = token(position);
    return s != nullptr && s[length(position)] == ' ';
  };
  const auto lower_word = [&](int position) {
    const char* s = token(position);
    return s != nullptr && IsLowerLetter(s) != 0 && length(position) > 1;
  };
  const auto alternative = [&](int position, bool with_brez) {
    return TokenIs(position, "ali") || TokenIs(position, "in") || TokenIs(position, "oziroma") ||
           (with_brez && TokenIs(position, "brez"));
  };
  // Opening side: one lower-case word before ")", or a connecting word and one more token. In "(
  // ali vila )" with start 1, the ")" is looked for at 4.
  if (letter == 'l') {
    if (a + 2 >= input->token_count || start + 2 >= sentence_length || !lower_word(start + 1))
      return 0;
    if (TokenIs(start + 2, "!)")) return space_after(start + 2) ? 1 : 0;
    if (!alternative(start + 1, false) || a + 3 >= input->token_count ||
        start + 3 >= sentence_length)
      return 0;
    return TokenIs(start + 3, "!)") && space_after(start + 3) ? 1 : 0;
  }
  // Closing side, looking backwards: for "( brez vrta )" closed at 4, "brez" is at 2 and "(" at 1.
  // "brez" connects only on this side.
  if (a < 2 || !space_after(start) || length(start) != 1) return 0;
  if (TokenIs(start - 2, "!(")) return lower_word(start - 1) ? 1 : 0;
  if (a < 3) return 0;
  const char* word = token(start - 2);
  return alternative(start - 2, true) && word != nullptr && IsLowerLetter(word) != 0 &&
                 TokenIs(start - 3, "!(")
             ? 1
             : 0;
}
