/*
 * Gives a category builder its working view of one phrase record and one constituent: it reads the
 * record's letters, readings and tokens, and edits the constituent's node text. Text that does not
 * fit raises the analysis's overflow flag and returns false, so builders must check each write.
 * Reopening and closing brackets keeps openNodes in step with the text; plain appends and inserts
 * leave that count to the caller. Lookups with nothing to find answer null, zero, empty or -1.
 */
#include "engine/analysis/phrases/node_building.hpp"

#include <algorithm>
#include <cstring>

#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace analysis {
namespace {

using D = PrPodatkiBesedila;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// When the last of several words has no reading (a negative index), the word before it is used;
// that one may be negative too.
int LastReadingOf(const PhraseRecord& p) {
  const int words = std::clamp<int>(p.wordCount, 0, max_phrase_words);
  if (words == 0) return -1;
  const int last = p.readings[at(words - 1)];
  if (last >= 0 || words == 1) return last;
  return p.readings[at(words - 2)];
}

}  // namespace

// strchr also finds the closing zero of the set, so a missing letter must be ruled out first.
bool in(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

char GenderLetter(char set) {
  // The index is a set of bits: 1 is m, 2 is z, 4 is s. Mixtures have letters of their own, so m
  // with z (3) gives A and all three (7) give D.
  static constexpr char letters[] = "-mzAsBCD";
  return letters[bits(set) & 7];
}

// The index is used unchecked here; BuildPhraseNode tests its range before making the context.
node_context::node_context(PrAnaliza1& analysis, int phrase_index, Constituent& constituent)
    : a(analysis),
      phrase(phrase_index),
      p(analysis.phrase_records[at(phrase_index)]),
      c(constituent),
      last_reading(LastReadingOf(p)) {}

// Letters are counted from 1, and a number out of range gives '\0'.
char node_context::d(int n) const {
  return n >= 1 && n <= descriptor_letters ? p.features[at(agreement_letters + n - 1)] : '\0';
}
char node_context::f(int n) const {
  return n >= 1 && n <= agreement_letters ? p.features[at(n - 1)] : '\0';
}
char node_context::written(int n) const {
  const char l = f(n);
  return l != '\0' ? l : '-';
}

bool node_context::append(std::string_view s) {
  if (c.Append(s.data(), static_cast<std::uint32_t>(s.size()))) return true;
  a.overflow = 1;
  return false;
}

bool node_context::insert(std::string_view s) {
  const auto n = static_cast<std::uint32_t>(s.size());
  const std::uint32_t where = std::min(c.insertion, c.nodeLength);
  if (c.nodeLength + n > node_capacity - 1) {
    a.overflow = 1;
    return false;
  }
  // The tail moves first, and the extra byte carries its closing zero along. The insertion offset
  // stays put, so a second insert lands in front of the first.
  std::memmove(c.node.data() + where + n, c.node.data() + where, c.nodeLength - where + 1);
  std::memcpy(c.node.data() + where, s.data(), n);
  c.nodeLength += n;
  return true;
}

bool node_context::prefix(std::string_view s) {
  const std::uint32_t saved = c.insertion;
  c.insertion = 0;
  const bool ok = insert(s);
  // The caller's insertion offset comes back even when the insert failed.
  c.insertion = saved;
  return ok;
}

bool node_context::holds(const char* s) const { return std::strstr(c.node.data(), s) != nullptr; }

std::string_view node_context::node() const {
  return {c.node.data(), std::min<std::uint32_t>(c.nodeLength, node_capacity - 1)};
}

void node_context::cut(std::uint32_t length) {
  c.nodeLength = std::min(length, c.nodeLength);
  c.node[c.nodeLength] = '\0';
}

// Takes off at most `most` closing brackets from the end and returns how many there were to take,
// which can be fewer.
int node_context::reopen(int most) {
  int n = 0;
  while (n < most && c.nodeLength > 0 && c.node[c.nodeLength - 1] == ')') {
    cut(c.nodeLength - 1);
    ++c.openNodes;
    ++n;
  }
  return n;
}

bool node_context::close_down_to(int keep) {
  while (c.openNodes > keep) {
    if (!append(")")) return false;
    // Counted only after the bracket is written, so on a full buffer openNodes still matches the
    // text.
    --c.openNodes;
  }
  return true;
}

bool node_context::words(int mode, int word, int list_kind, int end_record, std::uint8_t* facts) {
  int position = static_cast<int>(c.nodeLength);
  const int written = a.WriteWords(phrase, c.node.data(), &c.score, &position, node_capacity, mode,
                                   word, end_record, list_kind, -1, facts);
  // WriteWords writes straight into the buffer, so the length and the closing zero are set again
  // here, also after a failure. It returns 0 for success.
  c.nodeLength = static_cast<std::uint32_t>(std::clamp(position, 0, node_capacity - 1));
  c.node[c.nodeLength] = '\0';
  if (written == 0) return true;
  a.overflow = 1;
  return false;
}

bool node_context::words_with_flags(int mode, int word) {
  // The flags travel as two bytes, low byte first: 0x0201 becomes 01 and 02, and is joined again
  // below.
  std::uint8_t facts[2] = {static_cast<std::uint8_t>(c.variantFlags & 0xff),
                           static_cast<std::uint8_t>(c.variantFlags >> 8)};
  const bool ok = words(mode, word, 0, -1, facts);
  c.variantFlags = static_cast<std::uint16_t>(facts[0] | (facts[1] << 8));
  return ok;
}

bool node_context::unify() {
  return PrAnaliza1::UnifyFeatures(c.features.data(), p.features.data(), agreement_letters);
}

const PrReading* node_context::reading(int index) const {
  if (a.input == nullptr || index < 0) return nullptr;
  const auto all = a.input->readings();
  return at(index) < all.size() ? &all[at(index)] : nullptr;
}

const PrReading* node_context::word_reading(int k) const {
  if (k < 0 || k >= std::clamp<int>(p.wordCount, 0, max_phrase_words)) return nullptr;
  return reading(p.readings[at(k)]);
}

char node_context::msd_letter(int index, int n) const {
  const PrReading* r = reading(index);
  if (r == nullptr || a.collection == nullptr || n < 1) return '\0';
  const char* m = a.collection->MsdString(r->msd & lxt::msd_offset_mask);
  if (m == nullptr) return '\0';
  // Walks up to the wanted letter so that a short tag is not read past its end: letter 5 of "Rc"
  // gives '\0'.
  for (int i = 0; i < n - 1; ++i)
    if (m[i] == '\0') return '\0';
  return m[n - 1];
}

std::string node_context::lemma(int index) const {
  const PrReading* r = reading(index);
  if (r == nullptr || r->entry == 0 || a.collection == nullptr) return {};
  const char* l = a.collection->LemmaOf(r->entry, nullptr, 0, 0);
  return l != nullptr ? l : "";
}

// Reads the digits after the first apostrophe of the lemma, so "x'12b" gives 12; no digit there
// gives -1. Reading stops once the value reaches 100000000000.
long node_context::lemma_number(int index) const {
  const std::string l = lemma(index);
  const std::size_t q = l.find('\'');
  if (q == std::string::npos || q + 1 >= l.size() || l[q + 1] < '0' || l[q + 1] > '9') return -1;
  long v = 0;
  for (std::size_t i = q + 1; i < l.size() && l[i] >= '0' && l[i] <= '9' && v < 100000000000L; ++i)
    v = v * 10 + (l[i] - '0');
  return v;
}

std::string_view node_context::token(int position) const {
  if (position < 0 || position >= a.sentence_length || a.input == nullptr || a.text == nullptr)
    return {};
  const int t = a.sentence_start + position;
  if (t >= a.input->token_count) return {};
  // The view points into the text itself, and a negative token length counts as 0.
  return {a.text + a.input->token(D::token_start)[at(t)],
          static_cast<std::size_t>(std::max(a.input->token(D::token_length)[at(t)], 0))};
}

bool node_context::token_is(int position, const char* word) const {
  return a.TokenIs(position, word);
}

bool node_context::has_reading(int position, char pos) const {
  for (const PrReading& r : a.ReadingsAt(position)) {
    if (r.switched_off() || a.collection == nullptr) continue;
    const char* m = a.collection->MsdString(r.msd & lxt::msd_offset_mask);
    if (m != nullptr && m[0] == pos) return true;
  }
  return false;
}

std::vector<std::uint32_t> node_context::codes(int index) const {
  const PrReading* r = reading(index);
  return r != nullptr ? r->code_list() : std::vector<std::uint32_t>{};
}

char node_context::lexeme_letter(std::uint32_t code) const {
  // A dash means the lexeme has no letter, so callers get '\0' for it.
  const char l = a.LexiconProperties(code).byte2;
  return l == '-' ? '\0' : l;
}

std::uint8_t node_context::lexeme_type(std::uint32_t code) const {
  return a.LexiconProperties(code).byte1;
}

}  // namespace analysis
