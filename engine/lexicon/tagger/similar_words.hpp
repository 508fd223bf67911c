#pragma once
// Similar-word search: spellings one or two small edits away from a word, generated on a
// one-byte-per-character (windows-1250) copy of the word by the language's confusion rules
// and by generic single edits, kept distinct and screened by the collection's trigram
// filter. PrZbirka0::FindSimilarWords looks them up.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class PrZbirka0;

class PrSeznamPodobnihBesed {
 public:
  static constexpr std::size_t text_capacity = 80000;
  static constexpr std::size_t candidate_capacity = 50000;
  // Words of this many bytes or more get no candidates.
  static constexpr std::size_t longest_word = 254;

  // `filter`: the collection whose trigram filter screens candidates; null for none.
  explicit PrSeznamPodobnihBesed(PrZbirka0* filter);
  PrSeznamPodobnihBesed(const PrSeznamPodobnihBesed&) = delete;
  PrSeznamPodobnihBesed& operator=(const PrSeznamPodobnihBesed&) = delete;
  virtual ~PrSeznamPodobnihBesed() = default;

  // Empties the list and makes `word` its first entry.
  void Reset(std::string_view word);
  void SetFilter(PrZbirka0* filter) { filter_ = filter; }

  // 0 when the candidate was added or rejected (by the filter, or as one already listed),
  // -1 when the list is full.
  int Add(std::string_view candidate);

  // Appends the candidates of `word` for a language (only index 0 has rules); stops at the
  // first -1 of Add. `entry_count` (may be null) gets the number of entries, the word
  // included, before the optional passes.
  void Generate(std::string_view word, int language, bool optional_passes, int* entry_count);

  // The entries, the word first.
  const std::vector<std::string_view>& entries() const { return entries_; }

 private:
  std::vector<char> candidates_;
  std::size_t used_ = 0;
  std::vector<std::string_view> entries_;
  std::unordered_set<std::string_view> listed_;
  PrZbirka0* filter_;
};

namespace lxt::similar {

// Entity text of a one-byte candidate: ASCII stays, except the characters the entity form
// writes as references; other bytes of the code page become their reference.
std::string ToEntityText(std::string_view one_byte);

}  // namespace lxt::similar
