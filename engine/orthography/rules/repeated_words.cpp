// Repeated words: a word written twice in a row, or one of a few short words written again
// after one other word (kind 173 on the second occurrence, to be deleted).
#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/frame/index.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/orthography/checker/checker.hpp"
#include "engine/orthography/rules/repeated_words.hpp"

namespace {

using D = PrPodatkiBesedila;

// Compares bytes, so a word in another letter case is not found in the list.
template <std::size_t N>
bool listed(std::string_view word, const std::array<const char*, N>& words) {
  return std::ranges::any_of(words, [&](const char* w) { return word == w; });
}

}  // namespace

void RepeatedWords::CheckSegment(PassScope& pass) const {
  const PrPravopisnik1& c = pass.checker;
  // A collection of another language stops the rule; having no collection does not.
  if (c.collection != nullptr && c.collection->language() != 0) return;
  CheckRepeatedWords(pass, c.firstToken, c.tokenCount, ParsedOrSingle(pass) ? 1 : 0);
}

bool RepeatedWords::ParsedOrSingle(const PassScope& pass) {
  const PrPravopisnik1& c = pass.checker;
  const D& a = *pass.block.analysed;
  return pass.parsed || pass.listed ||
         (c.tokenCount == 1 && a.token(D::token_type)[at(c.firstToken)] != 0);
}

void RepeatedWords::CheckRepeatedWords(const PassScope& pass, int first, int count, int mode) {
  const CheckBlock& block = pass.block;
  const PrPravopisnik1& c = pass.checker;
  if (count < 2 || block.analysed == nullptr || block.text == nullptr) return;
  const D& a = *block.analysed;
  first = std::max(first, 0);
  // The end is clipped to the block's tokens, and the loops below compare p + 1 or p + 2 with it,
  // so they never read a token past it.
  const int end = std::min(first + count, a.token_count);
  const auto start = a.token(D::token_start);
  const auto length = a.token(D::token_length);
  const auto type = a.token(D::token_type);
  const auto text = [&](int t) {
    return std::string_view(block.text + start[at(t)], at(length[at(t)]));
  };
  // Same bytes at another place, and only letters.
  const auto same_word = [&](int p, int q) {
    // Tokens that share one start are the same stretch of text, not a repetition. The comparison
    // is by bytes, so "Da da" is not a repeat.
    return length[at(p)] == length[at(q)] && start[at(p)] != start[at(q)] &&
           CountIfAllLetters(block.text + start[at(p)], length[at(p)]) != 0 && text(p) == text(q);
  };
  const auto first_msd = [&](int t) {
    // Reads the token's first reading without a check, so has_readings must be asked first.
    return a.readings()[at(a.token(D::token_first_reading)[at(t)])].msd;
  };
  const auto has_readings = [&](int t) { return a.token(D::token_reading_count)[at(t)] > 0; };
  const auto report = [&](int t) {
    c.Record(block, {ErrorKind::ponovljena_beseda, 8, t, 1, ErrorChangeType::remove, nullptr});
  };

  for (int p = first; p + 1 < end; ++p) {
    if (type[at(p)] != 0 || !same_word(p, p + 1)) continue;
    // Two equal words whose first readings share one 'P' MSD are reported in both modes, even when
    // the word is among the exceptions.
    if (has_readings(p) && has_readings(p + 1) && first_msd(p) == first_msd(p + 1) &&
        c.MsdOf(a.readings()[at(a.token(D::token_first_reading)[at(p)])])[0] == 'P') {
      // The finding goes on the later word, so "zelo zelo zelo" in mode 0 reports the second and
      // the third, unless the word is an exception.
      report(p + 1);
    } else if (mode == 0 && !listed(text(p), c.repeatExceptions)) {
      report(p + 1);
    }
  }
  if (mode != 0 || end - first <= 2) return;
  for (int p = first; p + 2 < end; ++p) {
    // All three tokens must be of type 0, so a symbol between the two words prevents a match. In
    // "se je se" the third token is reported if "se" is among the gap words.
    if (type[at(p)] != 0 || type[at(p + 1)] != 0 || type[at(p + 2)] != 0) continue;
    if (same_word(p, p + 2) && listed(text(p), c.repeatGapWords)) report(p + 2);
  }
}
