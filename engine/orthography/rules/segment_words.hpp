#pragma once
// What the no-parse rules read of the words of the current segment: the block's view, where
// word k is token `firstToken` + k and a reading is addressed by its offset among the token's
// readings; it is active while its state in `readingStates` is 0.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

#include "engine/frame/index.hpp"
#include "engine/lexicon/collection/msd.hpp"
#include "engine/lexicon/collection/msd_view.hpp"
#include "engine/orthography/checker/rule_family.hpp"
#include "engine/orthography/rules/block_view.hpp"

// Whether the MSD letter c is one of `letters` (a missing letter, 0, never is).
inline bool one_of(char c, const char* letters) {
  return c != 0 && std::strchr(letters, c) != nullptr;
}

// A 19-letter work copy of an MSD string, '-' where it is short.
inline std::string WorkMsdOf(const char* msd) {
  std::string m(19, '-');
  for (std::size_t k = 0; k < m.size() && msd != nullptr && msd[k] != '\0'; ++k) m[k] = msd[k];
  return m;
}

class SegmentWords : public BlockView {
 public:
  using BlockView::BlockView;

  int token(int k) const { return checker().firstToken + k; }
  int index(int t, int i) const { return first_reading(t) + i; }
  const PrReading& reading(int t, int i) const { return BlockView::reading(index(t, i)); }
  const char* msd(int t, int i) const { return BlockView::msd(index(t, i)); }
  bool switched_off(int t, int i) const { return lxt::msd_is_switched_off(reading(t, i).msd); }
  int state(int t, int i) const {
    return state_known(index(t, i)) ? BlockView::state(index(t, i)) : 0;
  }
  void mark(int t, int i, ErrorKind kind) const { restore(t, i, KindNumber(kind)); }
  void set_aside(int t, int i) const { restore(t, i, -1); }
  // Puts back a state read before.
  void restore(int t, int i, int state) const {
    if (state_known(index(t, i))) BlockView::state(index(t, i)) = state;
  }
  bool has_state(int t, int i, ErrorKind kind) const { return state(t, i) == KindNumber(kind); }
  bool active(int t, int i) const { return state(t, i) == 0; }
  bool is(int k, const char* word) const { return checker().WordIs(k, word, block_text(), data()); }
  // Whether token t has at least one active reading and all its active readings pass `test`
  // (called with the reading's MSD string).
  template <class Test>
  bool all_active(int t, Test test) const {
    bool any = false;
    for (int i = 0; i < reading_count(t); ++i) {
      if (!active(t, i)) continue;
      if (!test(msd(t, i))) return false;
      any = true;
    }
    return any;
  }
  template <class Test>
  bool any_active(int t, Test test) const {
    for (int i = 0; i < reading_count(t); ++i) {
      if (active(t, i) && test(msd(t, i))) return true;
    }
    return false;
  }

  // The pending reading of word `index` (offset `reading` among its readings), null when there
  // is no such reading; `span` gets the tokens it covers, clipped to the segment.
  const PrReading* pending(int index, int reading, int& span) const {
    const int t = token(index);
    if (reading < 0 || reading >= reading_count(t)) return nullptr;
    const PrReading& r = this->reading(t, reading);
    span = std::clamp(r.span, 1, std::max(checker().tokenCount - index, 1));
    return &r;
  }

  // Whether token t is "kar" before a word that cannot open its clause (an adjective,
  // adverb, noun, numeral, preposition or "nekaj"): a particle, as in "je kar nekaj", "še kar
  // sprejemljivo", "kar Voda", "spreminjate kar na ravnilih", with no comma before it.
  bool degree_kar(int t) const {
    if (!exists(t + 1) || symbol(t + 1) || !is(t - checker().firstToken, "kar")) return false;
    return all_active(t + 1, [](MsdView m) {
      using P = PartOfSpeech;
      return m.is(P::adjective) || m.is(P::adverb) || m.is(P::noun) || m.is(P::numeral) ||
             m.is(P::preposition) || m.is(P::pronoun, 'n');
    });
  }
};

// The word a pending finding stands on, as the family that reports the finding reads it.
struct ReportedWord {
  SegmentWords w;
  PrZbirka0& lexicon;
  int token;  // block-wide
  int span;   // tokens the pending reading covers, clipped to the segment
  const PrReading& reading;
  ErrorKind kind;
  std::string msd;  // the pending reading's MSD, 19 letters
};

// The pending word of `word`; none when the checker has no lexicon or the reading is gone.
inline std::optional<ReportedWord> ReadReportedWord(const PassScope& pass,
                                                    const PendingWord& word) {
  PrPravopisnik1& c = pass.checker;
  if (c.collection == nullptr) return std::nullopt;
  SegmentWords w(c, pass.block);
  int span = 1;
  const PrReading* pending = w.pending(word.index, word.reading, span);
  if (pending == nullptr) return std::nullopt;
  const int t = w.token(word.index);
  std::string msd = WorkMsdOf(w.msd(t, word.reading));
  return ReportedWord{w, *c.collection, t, span, *pending, word.error_kind(), std::move(msd)};
}

// Whether word k ends a compound conjunction that takes its comma before its first word
// ("medtem ko", "razen če"), or is a relative pronoun made indefinite by "koli" before a word
// that is no finite verb ("uvozite katero koli datoteko"): no comma goes before it.
bool InsideCompoundConjunction(const SegmentWords& w, int k);
