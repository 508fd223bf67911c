#pragma once
// What the pre-pass rules share: the letters of a reading's MSD string and the texts and
// joined flags of the block's tokens. Positions count from the sentence's first token and
// may lie outside the sentence (a rule that looks at the next sentence's first token).
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "engine/analysis/core/analysis.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace analysis::rules {

// Letter k of an MSD string, counted from 1; "-" past its end.
inline char letter(const char* msd, int k) {
  for (int i = 0; i < k - 1; ++i)
    if (msd[i] == '\0') return '-';
  return msd[k - 1] == '\0' ? '-' : msd[k - 1];
}

// Whether an entry's lemma (perhaps followed by a note) is a verb of motion, the verbs after
// which an infinitive stands for the supine ("grem spati").
inline bool motion_verb_lemma(const char* lemma) {
  if (lemma == nullptr) return false;
  const std::string_view l(lemma);
  for (const std::string_view w : {"iti", "priti", "oditi", "hoditi", "te&ccaron;i", "hiteti",
                                   "stopiti", "sko&ccaron;iti"}) {
    if (l.starts_with(w) &&
        (l.size() == w.size() || std::string_view(" ;'").find(l[w.size()]) != std::string_view::npos))
      return true;
  }
  return false;
}

class tokens {
 public:
  explicit tokens(PrAnaliza1& a) : a_(a) {}

  int length() const { return a_.sentence_length; }
  int block_index(int p) const { return a_.sentence_start + p; }
  bool in_sentence(int p) const { return p >= 0 && p < a_.sentence_length; }
  bool in_block(int p) const {
    return a_.input != nullptr && block_index(p) >= 0 && block_index(p) < a_.input->token_count;
  }

  // The length in bytes of a token of the block.
  std::size_t token_length(int p) const {
    return static_cast<std::size_t>(
        a_.input->token(PrPodatkiBesedila::token_length)[static_cast<std::size_t>(block_index(p))]);
  }
  // The token's entity text; empty outside the block.
  std::string_view text(int p) const {
    if (!in_block(p) || a_.text == nullptr) return {};
    const auto t = static_cast<std::size_t>(block_index(p));
    return {a_.text + a_.input->token(PrPodatkiBesedila::token_start)[t],
            static_cast<std::size_t>(a_.input->token(PrPodatkiBesedila::token_length)[t])};
  }
  // 0 when white space comes before the token, 1 or 2 when it is written onto the previous
  // one; 0 outside the block.
  int joined(int p) const {
    return in_block(p)
               ? a_.input->token(
                     PrPodatkiBesedila::token_type)[static_cast<std::size_t>(block_index(p))]
               : 0;
  }
  // The word test of the analysis, on any token of the block. The rules test each token
  // against many words, most of another length: that is settled here before the call.
  bool is(int p, std::string_view word, bool literal = false) const {
    if (!in_block(p) || a_.text == nullptr) return false;
    std::string_view bare = word;
    if (!literal && !bare.empty() && bare[0] == '!') bare.remove_prefix(1);
    const bool digit_test = !bare.empty() && bare[0] == '#';
    if (!digit_test && bare.size() != token_length(p)) return false;
    return a_.BlockTokenIs(block_index(p), word, literal);
  }
  [[gnu::always_inline]] bool is(int p, const char* word, bool literal = false) const {
    return word != nullptr && is(p, std::string_view(word), literal);
  }
  bool is_any(int p, std::initializer_list<std::string_view> words) const {
    for (const std::string_view w : words)
      if (is(p, w)) return true;
    return false;
  }
  std::span<PrReading> readings(int p) const { return a_.BlockReadings(block_index(p)); }
  bool has_readings(int p) const { return !readings(p).empty(); }

  const char* msd(const PrReading& r) const {
    return a_.collection->MsdString(r.msd & lxt::msd_offset_mask);
  }

  // Switches reading b of token p off through the keep-one guard.
  void disable(int p, std::size_t b) const {
    a_.DisableBlockReading(block_index(p), static_cast<int>(b));
  }
  // Switches a reading off without the guard.
  void disable_directly(PrReading& r) const {
    r.msd |= lxt::msd_switched_off;
    ++a_.disabled_readings;
  }

  // Switches off, through the guard, the active readings of token p that `test` (MSD
  // string, reading) accepts, from the first to the last.
  template <class Test>
  void disable_where(int p, Test&& test) const {
    const auto rs = readings(p);
    for (std::size_t b = 0; b < rs.size(); ++b) {
      if (!rs[b].switched_off() && test(msd(rs[b]), rs[b])) disable(p, b);
    }
  }
  // Whether some active reading of token p passes `test`.
  template <class Test>
  bool any_active(int p, Test&& test) const {
    for (const PrReading& r : readings(p))
      if (!r.switched_off() && test(msd(r), r)) return true;
    return false;
  }

  PrAnaliza1& analysis() const { return a_; }

 private:
  PrAnaliza1& a_;
};

// A token that begins with a capital "A" to "Z", or with an entity whose name does.
inline bool begins_with_capital(std::string_view t) {
  if (t.empty()) return false;
  const char c = t[0] == '&' && t.size() > 1 ? t[1] : t[0];
  return c >= 'A' && c <= 'Z';
}

}  // namespace analysis::rules
