#pragma once
// What the no-parse rules read of the words of the current segment: word k is token
// `firstToken` + k; a reading is addressed by its offset among the token's readings and is
// active while its state in `readingStates` is 0.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/msd.hpp"
#include "engine/lexicon/collection/reading.hpp"
#include "engine/orthography/checker/checker.hpp"

// Whether the MSD letter c is one of `letters` (a missing letter, 0, never is).
inline bool one_of(char c, const char* letters) { return c != 0 && std::strchr(letters, c) != nullptr; }

class SegmentWords {
 public:
  SegmentWords(PrPravopisnik1& checker, const CheckBlock& block)
      : c_(checker), a_(*block.analysed), tagged_(block.tagged), text_(block.text) {}

  const PrPodatkiBesedila& data() const { return a_; }
  PrPravopisnik1& checker() const { return c_; }
  const char* text() const { return text_; }
  int token(int k) const { return c_.firstToken + k; }
  bool exists(int t) const { return t >= 0 && t < a_.token_count; }
  bool symbol(int t) const { return a_.token(PrPodatkiBesedila::token_type)[at(t)] != 0; }
  int length(int t) const { return a_.token(PrPodatkiBesedila::token_length)[at(t)]; }
  int start(int t) const { return a_.token(PrPodatkiBesedila::token_start)[at(t)]; }
  // Readings of token t that lie inside the data.
  int count(int t) const {
    const int first = a_.token(PrPodatkiBesedila::token_first_reading)[at(t)];
    const int n = a_.token(PrPodatkiBesedila::token_reading_count)[at(t)];
    if (first < 0 || n <= 0) return 0;
    return first + n <= a_.reading_count ? n : (first < a_.reading_count ? a_.reading_count - first : 0);
  }
  int index(int t, int i) const { return a_.token(PrPodatkiBesedila::token_first_reading)[at(t)] + i; }
  const PrReading& reading(int t, int i) const { return a_.readings()[at(index(t, i))]; }
  const char* msd(int t, int i) const { return c_.MsdOf(reading(t, i)); }
  bool switched_off(int t, int i) const { return lxt::msd_is_switched_off(reading(t, i).msd); }
  int state(int t, int i) const {
    const int x = index(t, i);
    return x < static_cast<int>(c_.readingStates.size()) ? c_.readingStates[at(x)] : 0;
  }
  void mark(int t, int i, int kind) const {
    const int x = index(t, i);
    if (x < static_cast<int>(c_.readingStates.size())) c_.readingStates[at(x)] = kind;
  }
  bool active(int t, int i) const { return state(t, i) == 0; }
  bool is(int k, const char* word) const { return c_.WordIs(k, word, text_, a_); }
  // Whether token t has at least one active reading and all its active readings pass `test`
  // (called with the reading's MSD string).
  template <class Test>
  bool all_active(int t, Test test) const {
    bool any = false;
    for (int i = 0; i < count(t); ++i) {
      if (!active(t, i)) continue;
      if (!test(msd(t, i))) return false;
      any = true;
    }
    return any;
  }
  template <class Test>
  bool any_active(int t, Test test) const {
    for (int i = 0; i < count(t); ++i) {
      if (active(t, i) && test(msd(t, i))) return true;
    }
    return false;
  }

  // Whether token t is "kar" before a word that cannot open its clause (an adjective,
  // adverb, noun, numeral or "nekaj"): a particle of degree, as in "je kar nekaj", "še kar
  // sprejemljivo", "kar Voda", with no comma before it.
  bool degree_kar(int t) const {
    if (!exists(t + 1) || symbol(t + 1) || !is(t - c_.firstToken, "kar")) return false;
    return all_active(t + 1, [](const char* m) {
      return m[0] == 'P' || m[0] == 'R' || m[0] == 'S' || m[0] == 'K' || (m[0] == 'Z' && m[1] == 'n');
    });
  }

  // The tagger's readings of token t, all of them: without a full parse the analysis keeps
  // only the readings of its best partial chart. Empty when the block has no tagged copy
  // with the same tokens.
  std::span<const PrReading> tagged_readings(int t) const {
    using D = PrPodatkiBesedila;
    const PrPodatkiBesedila* d = tagged_;
    if (d == nullptr || d->token_count != a_.token_count || !exists(t) || d->token(D::token_start)[at(t)] != start(t)) {
      return {};
    }
    const int first = d->token(D::token_first_reading)[at(t)];
    const int n = d->token(D::token_reading_count)[at(t)];
    if (first < 0 || n <= 0 || first >= d->reading_count) return {};
    return d->readings().subspan(at(first), at(std::min(n, d->reading_count - first)));
  }

 private:
  static std::size_t at(int i) { return static_cast<std::size_t>(i); }
  PrPravopisnik1& c_;
  const PrPodatkiBesedila& a_;
  const PrPodatkiBesedila* tagged_;
  const char* text_;
};
