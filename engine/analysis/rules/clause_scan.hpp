#pragma once
// What the clause-boundary finder and the clause-start rules read of one sentence: token
// texts, joined flags, the bytes before a token and the active readings, with the word
// lists of the clause-start word data.
#include <string_view>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/rules/clause_words.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace analysis {

// The boundary before a token: strength 0 none, 1 weak, 2 strong (the segment must open
// with a conjunction or relative word); kind 0 firm, 1 to 10 a possible clause start that
// later steps may join again.
struct boundary {
  int strength = 1;
  int kind = 0;
};

// A named list or table of the compiled clause-start word data.
inline const word_list& words(std::string_view name) {
  return clause_word_data::Compiled().List(name);
}
inline const std::vector<word_row>& word_table(std::string_view name) {
  return clause_word_data::Compiled().Table(name);
}

class clause_scan {
 public:
  explicit clause_scan(PrAnaliza1& a);

  int size() const { return n_; }
  // The token's joined flag (0 after white space).
  int Joined(int p) const;
  std::string_view Text(int p) const;
  // Whether the token exists and is the word / one of the words.
  bool Is(int p, const char* word) const { return p >= 0 && p < n_ && a_.TokenIs(p, word); }
  bool In(int p, const word_list& list) const;
  // In the list, or in its ".tolerant" companion when look-ups accept letters without caron.
  bool InTolerant(int p, const word_list& list, const word_list& tolerant) const {
    return In(p, list) || (tolerant_ && In(p, tolerant));
  }
  // The first token of the whole block.
  bool BlockStart(int p) const { return a_.sentence_start + p == 0; }
  // Whether the token has no word glued before it: first in the sentence, after a word, or
  // after a closing quote (with `paren`, also ")") written apart from the word before.
  bool StartsFree(int p, bool paren = false) const;
  // The block's next token starts more than one byte after this one; false at the block end.
  bool NextStartsApart(int p) const;

  // Active readings with their MSD strings.
  template <class Visit>
  void Active(int p, Visit&& visit) const {
    for (const PrReading& r : a_.ReadingsAt(p))
      if (!r.switched_off()) visit(a_.collection->MsdString(r.msd), r);
  }
  template <class Test>
  bool AnyActive(int p, Test&& test) const {
    bool any = false;
    Active(p, [&](const char* m, const PrReading& r) { any = any || test(m, r); });
    return any;
  }
  // Every active reading passes, at least one being active.
  template <class Test>
  bool AllActive(int p, Test&& test) const {
    int active = 0;
    bool all = true;
    Active(p, [&](const char* m, const PrReading& r) {
      ++active;
      all = all && test(m, r);
    });
    return active > 0 && all;
  }
  static bool FiniteVerb(const char* m) {
    return m[0] == 'G' && m[1] == 'p' && (m[2] == 'p' || m[2] == 'v');
  }

  // The verb look-ahead: a finite verb follows before the next "," or ";".
  bool lookahead = false;

 private:
  PrAnaliza1& a_;
  int n_;
  bool tolerant_;
};

// The clause-start and clitic rules for token p (p > 0) whose relative-word value is 0:
// they may change the boundary the conjunction steps left.
void ApplyClauseStartRules(const clause_scan& s, int p, boundary& b);

}  // namespace analysis
