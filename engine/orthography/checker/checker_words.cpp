// What nearly every rule uses: word comparisons, related lemmas, recording a finding.
#include <array>
#include <cstring>
#include <locale>

#include "engine/frame/error_list.hpp"
#include "engine/frame/index.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/orthography/checker/checker.hpp"

namespace {

using D = PrPodatkiBesedila;

}  // namespace

// Callers can use the result without a null check: with no collection, or a collection without
// settings, they get one default object that is built on first use and shared by all checkers.
const lxt::engine_settings& PrPravopisnik1::Settings() const {
  static const lxt::engine_settings defaults{};
  return collection != nullptr && collection->settings() != nullptr ? *collection->settings()
                                                                    : defaults;
}

// `index` counts from the segment's first token, not from the block's. A leading '!' in `word`
// asks for a byte-exact match; it is cut off before the lengths are compared, so "!Da" looks for
// the two bytes "Da".
bool PrPravopisnik1::WordIs(int index, std::string_view word, const char* text,
                            const PrPodatkiBesedila& data, int count) const {
  const int t = firstToken + index;
  if (text == nullptr || t < 0) return false;
  const bool exact = !word.empty() && word[0] == '!';
  if (exact) word.remove_prefix(1);
  const std::size_t length = word.size();
  const auto start = data.token(D::token_start);
  const auto bytes = data.token(D::token_length);
  if (count < 2) {
    // Equal length is required first, so a token that merely begins with `word` does not match and
    // neither comparison reads beyond the token.
    if (t >= data.token_count || static_cast<std::size_t>(bytes[at(t)]) != length) return false;
    const char* p = text + start[at(t)];
    if (exact) return std::memcmp(p, word.data(), length) == 0;
    return StrNICmpLocale(p, word.data(), length, Settings().locale) == 0;
  }
  // The range runs over the raw text from the first token to the end of the last, so `word` must
  // also contain whatever stands between the tokens. With t = 4 and count = 3 the last token is 6.
  // This branch compares bytes exactly, with or without '!'.
  const int last = t + count - 1;
  if (last >= data.token_count) return false;
  const int begin = start[at(t)];
  const int end = start[at(last)] + bytes[at(last)];
  if (end < begin || static_cast<std::size_t>(end - begin) != length) return false;
  return std::memcmp(text + begin, word.data(), length) == 0;
}

// Looks for a lemma that is paired with the word's own lemma and that also occurs among the
// readings of the same token in `other`. Both blocks must therefore number their tokens alike. The
// result is 0 only for lack of a usable reading or lemma; a failed search gives the word's own
// lemma.
std::int32_t FindRelatedLemma(PrZbirka0& collection, const PrPodatkiBesedila& data,
                              const PrPodatkiBesedila& other, int token, int reading) {
  if (token < 0 || token >= data.token_count) return 0;
  // `reading` is an offset from the token's first reading. Callers keep it below the token's own
  // reading count, because the next test knows only the block's total.
  const int index = data.token(D::token_first_reading)[at(token)] + reading;
  if (index < 0 || index >= data.reading_count) return 0;
  const std::int32_t entry = data.readings()[at(index)].entry;
  PrFrame frame;
  if (collection.FormFrames(entry, &frame) < 0) return collection.LemmaCode(entry);
  const auto related_code = static_cast<std::int32_t>(frame.lemmaCode);
  const std::int32_t record = collection.LemmaCode(related_code);
  // Without a match the word's own lemma (an aspect pair record lists it first).
  const std::int32_t lemma = FrameLemma(collection, frame);
  if (record == 0 || token >= other.token_count) return lemma;
  std::array<std::uint32_t, 10> related{};
  std::array<std::uint32_t, 10> types{};
  // The count is capped at 10, the size of both arrays, so the search below stays inside them
  // whatever number comes back.
  const int n = std::min(collection.LemmaPairs(record, related.data(), types.data()), 10);
  const int count = other.token(D::token_reading_count)[at(token)];
  if (n <= 0 || count <= 0) return lemma;
  const int first = other.token(D::token_first_reading)[at(token)];
  // The readings of `other` form the outer loop, so their order decides: the first reading with
  // any paired lemma wins, not the first pair of the record.
  for (int j = 0; j < count && first + j < other.reading_count; ++j) {
    const std::int32_t candidate = collection.LemmaCode(other.readings()[at(first + j)].entry);
    for (int i = 0; i < n; ++i) {
      if (static_cast<std::uint32_t>(candidate) == related[at(i)]) return candidate;
    }
  }
  return lemma;
}

std::int32_t PrPravopisnik1::FindRelatedLemma(const PrPodatkiBesedila& data,
                                              const PrPodatkiBesedila& other, int token,
                                              int reading) const {
  // The leading `::` selects the free function; the plain name would find this member.
  return collection != nullptr ? ::FindRelatedLemma(*collection, data, other, token, reading) : 0;
}

// Widens token `t` to the whole run of tokens that touch without a gap, then searches that run for
// "::", ":/" or a hyphen before a digit. A finding on any part of such a run is thus held back,
// not just one on the token with the sign.
bool InsideIdentifier(const PrPodatkiBesedila& a, const char* text, int t) {
  if (text == nullptr || t < 0 || t >= a.token_count) return false;
  const auto start = [&](int u) { return a.token(D::token_start)[at(u)]; };
  const auto end = [&](int u) { return start(u) + a.token(D::token_length)[at(u)]; };
  const auto glued = [&](int u) { return u + 1 < a.token_count && end(u) == start(u + 1); };
  int first = t, last = t;
  while (first > 0 && glued(first - 1)) --first;
  while (glued(last)) ++last;
  const std::string_view run(text + start(first),
                             static_cast<std::size_t>(end(last) - start(first)));
  // Writing the bound as i + 1 keeps `next` inside the run and also holds for an empty run, where
  // size() - 1 would wrap around.
  for (std::size_t i = 0; i + 1 < run.size(); ++i) {
    const char c = run[i], next = run[i + 1];
    if (c == ':' && (next == ':' || next == '/')) return true;
    // A hyphen at the very start does not count: "-5" stays an ordinary number, while "x-5" is an
    // identifier.
    if (c == '-' && i > 0 && next >= '0' && next <= '9') return true;
  }
  return false;
}

void PrPravopisnik1::Record(const CheckBlock& block, const Finding& f) const {
  if (block.errors == nullptr || block.analysed == nullptr) return;
  // Identifiers are written as they are: no finding stands on one.
  if (InsideIdentifier(*block.analysed, block.text, f.first_token)) return;
  block.errors->AddError(KindNumber(f.kind), f.level, f.first_token, f.count,
                         ChangeNumber(f.change_type), f.suggestion, Settings(), block.text,
                         *block.analysed);
}

// The switched-off bits are masked out before the lookup. Without a collection the result is a row
// of dashes, so callers can still read letters by position.
const char* PrPravopisnik1::MsdOf(const PrReading& reading) const {
  static constexpr const char* unset = "-------------------";
  return collection != nullptr ? collection->MsdString(reading.msd & ~lxt::msd_switched_off)
                               : unset;
}
