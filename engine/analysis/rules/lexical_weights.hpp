#pragma once
// The lexical weight list: lexicon entries the phrase parser favours or penalises, each row
// an entry with a signed weight and flags that restrict it to some readings. The rows are
// data (data/slovenian/lexical_weights.txt, compiled in); an analysis object resolves them
// to entry codes once, so that a look-up compares integers.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class PrZbirka0;

namespace analysis {

// One row as written: flags, weight and the entry pattern. A malformed row keeps the
// flags read before the fault, weight 0 and no pattern.
struct lexical_weight_text {
  std::uint8_t flags = 0;
  std::int32_t weight = 0;
  std::string entry;  // "lemma+MSD*"; empty for a malformed row
};
lexical_weight_text ParseLexicalWeight(std::string_view row);

class lexical_weight_list {
 public:
  static constexpr std::size_t capacity = 1500;

  // Flag bits: the number letters allowed, a noun's genders allowed, the nominative.
  static constexpr std::uint8_t singular = 1, dual = 2, plural = 4;
  static constexpr std::uint8_t masculine = 8, feminine = 16, neuter = 32;
  static constexpr std::uint8_t nominative = 64;

  // The rows of `text` (one per line, "#" comments) resolved with the collection; rows
  // beyond the capacity are not read. An unknown lemma gets entry code 0, which no reading
  // carries.
  void Read(std::string_view text, PrZbirka0* collection);
  // The compiled list.
  void Read(PrZbirka0* collection);

  // The weight of the first row of the entry whose flags admit a reading with this MSD
  // string; 0 when none does.
  std::int64_t Weight(std::int32_t entry, const char* msd) const;
  // Whether a row names the entry (a weight is asked for every reading: most entries have
  // none, and need no MSD string).
  bool Lists(std::int32_t entry) const;

  std::size_t size() const { return entries_.size(); }
  std::uint32_t entry(std::size_t row) const { return entries_[row]; }
  std::int32_t weight(std::size_t row) const { return weights_[row]; }
  std::uint8_t flags(std::size_t row) const { return flags_[row]; }

 private:
  std::vector<std::uint32_t> entries_;
  std::vector<std::int32_t> weights_;
  std::vector<std::uint8_t> flags_;
  // (entry code, row) of the rows with a known entry, by code and then row.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> by_entry_;
};

}  // namespace analysis
