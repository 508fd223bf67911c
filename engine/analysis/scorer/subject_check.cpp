// The subject check of a clause: its subject-agreement nodes against the features of the
// clause's verb. Nodes that agree are marked once, nodes that take the verb's features over
// receive them, and a few mismatches lower the score; under the Slovenian rules no clause is
// refused here.
#include <cstring>
#include <string_view>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/scorer/scorer.hpp"
#include "engine/analysis/strings/analysis_string.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"

namespace {

using analysis_string::at;

// The index of a letter is a bit set: m is 1, z is 2, s is 4, and the capitals are unions, such as
// A = 3 for m or z and D = 7 for all three.
constexpr std::string_view gender_letters = "-mzAsBCD";

// Answers 0, the empty set, for "-" and for letters outside the table.
int gender_set(char letter) {
  const std::size_t i = gender_letters.find(letter);
  return letter != '\0' && i != std::string_view::npos ? static_cast<int>(i) : 0;
}

// An unset feature, which places no demand on the other side.
bool open(char c) { return c == '\0' || c == '-'; }

// The node that holds `found` at its label, from its "(" to its closing parenthesis.
struct extent {
  // The range is half open, and a default extent holds no position.
  const char* from = nullptr;
  const char* to = nullptr;
  bool holds(const char* p) const { return from != nullptr && p >= from && p < to; }
};

// `found` points at the label behind "(-", so the node opens two characters earlier; a match
// nearer the start of the string has no such opening and gives an empty extent.
extent node_at_label(const char* s, const char* found) {
  if (found == nullptr || found - s < 2) return {};
  const char* open_at = found - 2;
  return {open_at, open_at + analysis_string::node(open_at).length()};
}

// Letters 5 to 8 of an agreement node are letters (a damaged node is left alone).
bool has_letters(const char* z) {
  for (std::size_t k = 5; k <= 8; ++k) {
    const char c = at(z, k);
    if (c == '\0' || std::strchr(":;(),[]{}", c) != nullptr) return false;
  }
  return true;
}

}  // namespace

// The result is always 0; what the check finds shows in `s` and `score`. Letters are overwritten
// one for one, so the string keeps its length and the extents taken before the loop stay valid
// during it.
int PrAnalizaOcenjevalnik::CheckSubject(char* s, ClauseCandidate* candidate, const char* type_text,
                                        std::int64_t* score, int /*strict*/) {
  if (s == nullptr || FindText(s, "(-OSZ") == nullptr) return 0;
  const ClauseCandidate none;
  const ClauseCandidate& c = candidate != nullptr ? *candidate : none;
  const char P = c.PersonLetter(), N = c.NumberLetter();
  const int G = static_cast<unsigned char>(c.GenderSet()) & 7;

  // A subject found to be nominative, by its label chain or by its features, keeps every "n" node
  // below from being marked.
  const char* osb = FindText(s, "OSB:(");
  bool nominative = false;
  extent subject;
  if (osb != nullptr) {
    char code[kPositionalCodeSize] = {};
    if (std::strncmp(osb, "OSB:(-SFR:(-DSF:(-JED:(-SAZk", 27) == 0) {
      nominative = true;
    } else if (analysis_ != nullptr &&
               analysis_->GetNodeFeatures(osb + 4, code, analysis_->collection, 0, 0, 0) >= 0 &&
               code[6] == 'n') {
      nominative = true;
    }
    subject = node_at_label(s, osb);
  }
  const char* object = FindText(s, "POD:(");
  if (object == nullptr) object = FindText(s, "NPD:(");
  const extent object_clause = node_at_label(s, object);
  const extent plo = node_at_label(s, FindText(s, "PLO"));
  const bool noz_subject = FindText(s, "OSB:(-SFR:(-DSF:(-JED:(-NOZ") != nullptr &&
                           type_text != nullptr && at(type_text, 9) == 'g';

  for (char* z = FindText(s, "(-OSZ"); z != nullptr; z = FindText(z + 1, "(-OSZ")) {
    if (!has_letters(z)) continue;
    const char l5 = z[5], l6 = z[6], l7 = z[7], l8 = z[8];
    if (l5 == 'n') {
      const bool number = open(N) || open(l6) || N == l6 || (P == 'v' && l6 == 'e');
      const int set = gender_set(l7);
      // The node's genders must be a subset of the verb's: A (3) fits G = 3, but against G = 1 the
      // bit 2 is left over. With G at 0 or 7 just "-" passes, or "m" when P is "v".
      const bool gender = (G != 0 && G != 7 && (open(l7) || (set != 0 && (set & ~G) == 0))) ||
                          l7 == '-' || (P == 'v' && l7 == 'm');
      if (!number || !gender || l8 != P || nominative || noz_subject) continue;
      // Agreement nodes inside the subject, the object clause or the PLO node do not belong to
      // this verb's agreement and stay unmarked.
      if (subject.holds(z) || object_clause.holds(z) || plo.holds(z)) continue;
      // The ";" is the mark itself; skipping marked nodes keeps a second run from lowering the
      // score again.
      if (z[9] == ';') continue;
      if (z[9] == '\0') continue;
      z[9] = ';';
      if (score != nullptr) {
        if (l6 == 'e' && l8 == 'd') *score -= 10;
        if (l6 == 'm' && l8 == 'p') *score -= 200000;
      }
    } else if (l5 == 'p') {
      // Lowers the score by 600000000 for each such node when the clause has an opening code, no
      // coordination mode and no "OSB" anywhere.
      if (c.coordinationMode == 0 && c.openingCode != 0 && FindText(s, "OSB") == nullptr &&
          score != nullptr)
        *score -= 600000000;
      // Features the verb leaves open do not overwrite the node's own letters. The gender set is
      // turned back into its letter, so G = 3 writes "A".
      if (P == 'v')
        z[6] = 'e';
      else if (!open(N))
        z[6] = N;
      if (G != 0 && G != 7) z[7] = gender_letters[static_cast<std::size_t>(G)];
      if (!open(P)) z[8] = P;
    }
  }
  return 0;
}

// Looks at the first slot of the governor's frame alone: it must have category 1 and a number
// other than 0. A null candidate, governor index 0 or a missing frame gives false.
bool PrAnalizaOcenjevalnik::SubjectFromSecondPart(const ClauseCandidate* candidate) const {
  if (candidate == nullptr || candidate->governorIndex == 0) return false;
  const PrFrame* frame = candidate->governorFrame;
  return frame != nullptr && frame->slotCount >= 1 && frame->slotCategory[0] == 1 &&
         frame->slotNumber[0] != 0;
}
