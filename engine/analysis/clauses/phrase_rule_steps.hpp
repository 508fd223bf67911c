#pragma once
// The steps the phrase rules share: the phrase's letters, appending to the shared clause text
// with the overflow test, writing the phrase's content, unification, the state step, the
// subjectless clause test and the context-conjunction penalty.
#include <cstdint>
#include <string_view>

#include "engine/analysis/clauses/phrase_rules.hpp"

namespace analysis {

class phrase_rule {
 public:
  phrase_rule(PrAnaliza1& an, int record, ClauseCandidate& candidate, const phrase_seams& seams);

  PrAnaliza1& an;
  const int index;
  const PhraseRecord& p;
  ClauseCandidate& c;
  const phrase_seams& seams;
  const int T;  // the expectation at entry

  // Descriptor letter k (1..8) and the agreement letters.
  char Letter(int k) const { return k >= 1 && k <= 8 ? p.features[11 + k] : 0; }
  const char* Agreement() const { return p.features.data(); }
  std::uint8_t Genders() const { return static_cast<std::uint8_t>(p.features[0]); }
  char Number() const { return p.features[1]; }
  std::uint8_t Cases() const { return static_cast<std::uint8_t>(p.features[2]); }
  char Person() const { return p.features[3]; }
  int End() const { return p.start + p.tokenCount; }
  // The head reading of word k (-1 when none) and its MSD string ("" when none).
  int Reading(int k) const;
  const char* Msd(int k) const;
  char MsdAt(int k, int position) const;
  // The lexeme code of word k's head reading (0 when none), its kind letter and its letter
  // (0 when none).
  std::uint32_t Lexeme(int k) const;
  char LexemeKind(int k) const;
  char LexemeLetter(int k) const;

  bool Put(char ch);
  bool Put(std::string_view s);
  bool Separator() { return c.textLength == 0 || Put(','); }
  // The phrase's content in `mode` from word `word` (-1: the mode's own start).
  bool Content(int mode, int word = -1);
  void Terminate();
  std::string_view Text() const;
  bool TextHas(std::string_view s) const { return Text().find(s) != std::string_view::npos; }
  void Clear() {
    c.expectFlags = 0;
    c.expectKind = 0;
  }
  bool Unify(std::array<char, 12>& code) const;
  int StateColumn(int column) const;
  bool StateStep(int column);
  // False when the clause's code does not fit a clause without a subject.
  bool SubjectlessFits(bool masculine_too) const;
  void ContextPenalty();
  const char* ContextConjunction() const;
  int BindFrame(int word, int flag);
  bool OpenExpectation() const { return c.expectFlags == 0 || c.expectFlags == 'A'; }
  bool TokenAfterIs(const char* word) const;
  bool TokenBeforeIs(const char* word) const;
};

// Whether `record` names a phrase record and the candidate has its text buffer.
bool RecordUsable(const PrAnaliza1& an, int record, const ClauseCandidate& candidate);

// Whether the clause's first subject node is a coordination an agreeing piece must not join:
// a chart reference whose item has properties flag 32, or a group holding "VEZni". `text`
// is terminated at `length`.
bool SubjectIsCoordination(const PrAnaliza1& an, const char* text, std::size_t length);

inline bool Linking(int t) { return t >= 4 && t <= 7; }
inline bool Waiting(int t) { return t == 24 || t == 25 || t == 26 || t == 31 || t == 32; }

}  // namespace analysis
