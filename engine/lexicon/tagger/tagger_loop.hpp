// The tagger's walk over one block (engine/lexicon/tagger/tagger_loop.cpp) and its rules across
// tokens (engine/lexicon/tagger/tagger_units.cpp): what the two share.
#pragma once

#include <array>
#include <cstring>
#include <locale>
#include <string_view>
#include <utility>

#include "engine/frame/block_data.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/tagger/tagger.hpp"

namespace lxt::tagging {

// Writes `a`, `b` and `c` one after the other into `out` (of `size` bytes), NUL-terminated;
// false when they do not fit.
inline bool JoinForm(char* out, std::size_t size, std::string_view a, std::string_view b,
                     std::string_view c = {}) {
  if (a.size() + b.size() + c.size() + 1 > size) return false;
  char* o = out;
  for (std::string_view part : {a, b, c}) {
    if (!part.empty()) std::memcpy(o, part.data(), part.size());
    o += part.size();
  }
  *o = 0;
  return true;
}

}  // namespace lxt::tagging

struct PrOznacevalnik1::text_loop {
  // Forms of one token or of a few joined tokens; a word of more than this gets no readings.
  static constexpr int longest_form = 1023;
  using form_buffer = std::array<char, longest_form + 8>;

  text_loop(PrOznacevalnik1& tagger, PrPodatkiBesedila& data, const char* text,
            const lxt::block_span* spans);

  PrOznacevalnik1& tagger;
  PrZbirka0& c;
  PrPodatkiBesedila& d;
  const char* text;
  const lxt::block_span* spans;
  int span_count = 0;
  const std::locale& locale;
  int no_additional = 0;
  bool no_similar = false;

  // The token being tagged.
  int tok = 0;
  bool sentence_initial = false;
  form_buffer form{};
  int direct = 0;

  // Per-token fields.
  int Start(int u) const { return d.token(PrPodatkiBesedila::token_start)[u]; }
  int Length(int u) const { return d.token(PrPodatkiBesedila::token_length)[u]; }
  int Type(int u) const { return d.token(PrPodatkiBesedila::token_type)[u]; }
  int Kind(int u) const { return d.token(PrPodatkiBesedila::token_kind)[u]; }
  int& First(int u) { return d.token(PrPodatkiBesedila::token_first_reading)[u]; }
  int& Count(int u) { return d.token(PrPodatkiBesedila::token_reading_count)[u]; }
  bool Exists(int u) const { return u >= 0 && u < d.token_count; }
  bool IsWord(int u) const { return Exists(u) && Type(u) == 0; }
  std::string_view Text(int u) const {
    return {text + Start(u), static_cast<std::size_t>(Length(u))};
  }
  char NextChar(int u) const { return text[Start(u) + Length(u)]; }
  char PreviousChar(int u) const { return Start(u) > 0 ? text[Start(u) - 1] : 0; }
  // The second token starts where the first ends.
  bool Adjacent(int u, int v) const { return Start(u) + Length(u) == Start(v); }

  PrReading* Readings() { return d.readings().data(); }
  PrReading& Reading(int i) { return d.readings()[static_cast<std::size_t>(i)]; }
  int Room() const { return d.reading_capacity() - d.reading_count; }
  const char* Msd(const PrReading& r) { return c.MsdString(r.msd); }
  void Mark(PrReading& r, char marker) { r.msd = tagger.Marked(r.msd, marker); }

  // Analyses `word` and appends its readings to the current token. Returns the index of
  // the first new reading and their number.
  std::pair<int, int> Analyse(const char* word, int mode, char next, char previous,
                              int* direct_count = nullptr);
  // Counts the n readings written after the array's last one and gives them to the
  // current token, after its readings.
  void Append(int n) { Give(tok, n, false); }
  // Counts the n readings written after the array's last one and gives them to token u,
  // before or after its readings; every later token whose readings start at or after the
  // place follows.
  void Give(int u, int n, bool before);
  // Compacts the n readings at `at` to those `keep` accepts, in order; returns how many.
  template <class Keep>
  int Filter(int at, int n, Keep&& keep) {
    int kept = 0;
    for (int i = 0; i < n; ++i) {
      PrReading& r = Reading(at + i);
      if (!keep(r)) {
        r.more_codes.reset();
        continue;
      }
      if (i != kept) Reading(at + kept) = std::move(r);
      ++kept;
    }
    return kept;
  }
  // Analyses `word` after the array's last reading without counting the readings, and
  // keeps those `keep` accepts; returns the index of the first and how many were kept.
  template <class Keep>
  std::pair<int, int> AnalyseAndFilter(const char* word, int mode, char next, char previous,
                                       Keep&& keep) {
    const int at = d.reading_count;
    const int n = Room() > 0 ? tagger.AnalyseWord(word, Readings() + at, Room(), mode, next,
                                                  previous, 0, 0, 0, nullptr)
                             : 0;
    return {at, Filter(at, n, keep)};
  }

  // Steps of one token (text loop).
  void Process(int& inserted);
  void Punctuation();
  void Normalise();
  void KnownWordRules();
  void VariantEndings(const char* word);
  // An abbreviation in capitals with a case ending after its hyphen ("URL-ja", "PDF-ju"):
  // the abbreviation's noun readings in the ending's cases. False when it gives none.
  bool CapitalsEnding(std::string_view ending, std::string_view capitals);
  void TokenKind();
  void DigitSequence();
  void SimilarWords();
  bool Fused(const char* word);

  // Rules across tokens and token splitting (tagger_units.cpp).
  void HyphenatedWord();
  void NumeralAndUnit();
  // Splits an unknown word after a prefix; the number of tokens inserted (0 or 1).
  int CompoundSplit();
  // Splits a fused form; the number of tokens inserted.
  int FusedFormSplit();
  void HyphenCompound();
  void SeparatedPrefixes();
};
