#pragma once
// The morphological tagger: gives every token of a block all of its possible readings from
// the lexicon collection of the same worker slot. Choosing among them is left to the
// analysis. One tagger per worker slot, used by one thread at a time.
//
// Readings the tagger derives from other forms are marked in the 19th MSD letter (see
// engine/lexicon/collection/msd.hpp); the MSD tables below are interned in the collection's table.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/frame/stage.hpp"
#include "engine/lexicon/collection/msd.hpp"
#include "engine/lexicon/collection/reading.hpp"
#include "engine/lexicon/tagger/tagger_tables.hpp"

class PrZbirka0;
class PrPodatkiBesedila;
namespace lxt {
struct block_span;
}

namespace lxt::tagging {

// The fixed MSD strings every tagger resolves at set-up, in this order (the order matters
// for a fresh MSD table).
inline constexpr std::array<std::string_view, 56> fixed_msd_strings = {"Kg---a",
                                                                       "Kg-e-a",
                                                                       "Kg-d-a",
                                                                       "Kg-m-a",
                                                                       "Kv---a",
                                                                       "Ku---a",
                                                                       "Kv---r",
                                                                       "Rro",
                                                                       "Ox",
                                                                       "Oi",
                                                                       "Om",
                                                                       "Od",
                                                                       "Ov",
                                                                       "Or",
                                                                       "Oqa",
                                                                       "Oqb",
                                                                       "Oqc",
                                                                       "Oha",
                                                                       "Ohb",
                                                                       "Ohc",
                                                                       "Ohd",
                                                                       "Oz",
                                                                       "Ob",
                                                                       "Someo---e",
                                                                       "Sommd---m",
                                                                       "Someo---e---------l",
                                                                       "Sommd---m---------l",
                                                                       "Someo---e---------s",
                                                                       "Sommd---m---------s",
                                                                       "Sommr---m",
                                                                       "Somdr---d",
                                                                       "Sommr---m---------l",
                                                                       "Somdr---d---------l",
                                                                       "Sommr---m---------s",
                                                                       "Somdr---d---------s",
                                                                       "Somdd---d",
                                                                       "Somdo---d",
                                                                       "Somdd---d---------l",
                                                                       "Somdo---d---------l",
                                                                       "Somdd---d---------s",
                                                                       "Somdo---d---------s",
                                                                       "Sozdd---d",
                                                                       "Sozdo---d",
                                                                       "Sozdd---d---------n",
                                                                       "Sozdo---d---------n",
                                                                       "Somei---e",
                                                                       "Somei---e---------n",
                                                                       "Sozmr---m",
                                                                       "Sozmr---m---------n",
                                                                       "Sozdr---d",
                                                                       "Sozdr---d---------n",
                                                                       "Sozeo---e",
                                                                       "Sozeo---e---------n",
                                                                       "Sozmo---m",
                                                                       "Sozmo---m---------n",
                                                                       "Ko---a"};

// Index of a fixed MSD string; a string that is not in the list does not compile.
consteval std::size_t fixed(std::string_view msd) {
  for (std::size_t i = 0; i < fixed_msd_strings.size(); ++i) {
    if (fixed_msd_strings[i] == msd) return i;
  }
  throw "not a fixed MSD string";
}

// Readings of special tokens by their kind, interned when first used.
inline constexpr std::array<std::string_view, 16> kind_msd_strings = {"Onu", "Oni",
                                                                      "One", "Os",
                                                                      "Or",  "Ot",
                                                                      "Of",  "Oz",
                                                                      "Oar", "Oar---------------p",
                                                                      "Oas", "Oas---------------p",
                                                                      "Oad", "Oab",
                                                                      "Onr", "Onx"};

consteval std::size_t kind(std::string_view msd) {
  for (std::size_t i = 0; i < kind_msd_strings.size(); ++i) {
    if (kind_msd_strings[i] == msd) return i;
  }
  throw "not a token-kind MSD string";
}

// The numeral tables, in the order set-up resolves them.
enum numeral_table : std::size_t {
  cardinal_singular,
  cardinal_singular_g,
  cardinal_dual,
  cardinal_dual_g,
  cardinal_plural,
  cardinal_plural_g,
  cardinal_other,
  cardinal_other_g,
  decimal,
  decimal_singular_d,
  decimal_dual_d,
  decimal_plural_d,
  ordinal,
  ordinal_g,
  unknown_noun,
  numeral_table_count
};

// The MSD strings of a numeral table, each padded to 19 letters.
std::span<const std::string> NumeralStrings(numeral_table table);

// The codes of every numeral table for one MSD table. Shared by all taggers over the same
// MSD table and never changed once made.
struct numeral_codes {
  std::array<std::vector<lxt::msd_code>, numeral_table_count> codes;
};

// The numeral codes for the MSD table behind `collection`: the shared set made by an
// earlier tagger when its codes still name the same strings, else a new set (interned in
// table order). Thread-safe.
std::shared_ptr<const numeral_codes> SharedNumeralCodes(PrZbirka0& collection);

// Appends one reading per code {entry 0, code, span} at readings[count], advancing count,
// while count is below capacity. 1 when the buffer was full at the start or became full.
int AppendReadings(std::span<const lxt::msd_code> table, PrReading* readings, int capacity,
                   int& count, int span);

}  // namespace lxt::tagging

class PrOznacevalnik : public RSgml {
 public:
  // Gives every token of a block all its readings (the tokenizer has filled `data`; `text`
  // is the block's entity text, `spans` its marked spans or null). Non-zero `no_additional`
  // skips the additional dictionary, non-zero `no_similar` the similar-word readings.
  // 0, or stage_result::tagger_cancelled.
  virtual PrStageResult Tag(PrPodatkiBesedila* data, const char* text, const lxt::block_span* spans,
                            std::int32_t no_additional, std::uint8_t no_similar) = 0;
  // Tag over `count` inputs, one element of each array per input; a null array gives 0 or
  // null.
  virtual PrStageResult TagBatch(std::int32_t count, PrPodatkiBesedila* const* data,
                                 const char* const* texts, const lxt::block_span* const* spans,
                                 const std::int32_t* no_additional,
                                 const std::uint8_t* no_similar) = 0;
  // 0 once the tagger is usable.
  virtual int GetStatus() = 0;
};

// The language-independent tagger.
class PrOznacevalnik1 : public PrOznacevalnik {
 public:
  // Set-up over the collection of a worker slot (borrowed). A null collection leaves the
  // tagger unusable (status -1).
  explicit PrOznacevalnik1(PrZbirka0* collection);
  PrOznacevalnik1(const PrOznacevalnik1&) = delete;
  PrOznacevalnik1& operator=(const PrOznacevalnik1&) = delete;
  ~PrOznacevalnik1() override = default;

  PrStageResult Tag(PrPodatkiBesedila* data, const char* text, const lxt::block_span* spans,
                    std::int32_t no_additional, std::uint8_t no_similar) override;
  PrStageResult TagBatch(std::int32_t count, PrPodatkiBesedila* const* data,
                         const char* const* texts, const lxt::block_span* const* spans,
                         const std::int32_t* no_additional,
                         const std::uint8_t* no_similar) override;
  int GetStatus() override { return status; }

  // Readings of units of several tokens that start at token t: the collection's
  // multi-word units, three-token dates, "ni" + a form of "biti", digits + a letter.
  // Written after the array's last reading; returns their number.
  virtual int TagMultiTokenUnits(int t, PrPodatkiBesedila* data, const char* text);

  // Modes of AnalyseWord.
  static constexpr int analyse_full = 0;
  static constexpr int analyse_lexicon = 1;  // the lexicon (or similar words) only
  static constexpr int analyse_part = 2;     // parts of words: lexicon, period, plain digits

  // All readings of one word form (entity text) into readings[0..capacity): the lexicon's,
  // numbers and other digit forms, initials and nonstandard spellings (marked in the 19th
  // MSD letter). `next` and `previous` are the text bytes around the token (0 for none).
  // Non-zero `edits` asks for similar words instead of the lexicon (written after the
  // `existing` readings, which they are compared with). `direct_count` (may be null) gets
  // the number of readings of the direct look-up. Returns the number of readings written.
  virtual int AnalyseWord(const char* word, PrReading* readings, int capacity, int mode, char next,
                          char previous, int edits, int edit_kind, int existing, int* direct_count);

  // Characters of a word of capitals (A-Z, capital entity references), digits and "-";
  // 0 for any other word, for a word without capitals and for 9 or more capitals without a
  // digit or "-". `limit` -1 reads to the NUL, else at most that many bytes.
  virtual int CapitalWordLength(const char* word, int limit);

  // Numeral readings of a number written in entity text: n digits (the last at n-1; for
  // decimals the separator at p). Readings go to readings[count..capacity), count advances;
  // the result is 1 when the buffer is full.
  virtual int AddCardinalReadings(const char* digits, PrReading* readings, int capacity, int n,
                                  int& count, char next);
  virtual int AddOrdinalReadings(const char* digits, PrReading* readings, int capacity, int n,
                                 int& count, int span);
  virtual int AddDecimalReadings(const char* number, PrReading* readings, int capacity, int p,
                                 int& count);
  // The marked cardinal readings of an ordinal the lexicon lists ("5."): taken only where the
  // noun after it shows the dot is wrong.
  virtual int AddMarkedCardinalReadings(const char* digits, PrReading* readings, int capacity,
                                        int n, int& count);
  virtual int AddUnknownNounReadings(const char* word, PrReading* readings, int capacity,
                                     int& count);

  // The fixed code of a string of lxt::tagging::fixed_msd_strings.
  lxt::msd_code fixed_code(std::size_t index) const { return fixed_codes[index]; }

  PrZbirka0* collection;
  std::int32_t status = 0;
  std::array<lxt::msd_code, lxt::tagging::fixed_msd_strings.size()> fixed_codes{};
  char decimal_separator = 0;
  char group_separator = 0;
  const PrNonstandardEnding* nonstandard_endings;
  const PrVariantEnding* variant_endings;

 protected:
  // The code of a string of lxt::tagging::kind_msd_strings.
  lxt::msd_code KindCode(std::size_t index);

  // The code of `code`'s MSD with 19th letter `marker`.
  lxt::msd_code Marked(lxt::msd_code code, char marker);
  // The code of `code`'s MSD with the letters changed: pairs of a 1-based position and a
  // letter.
  lxt::msd_code Relettered(lxt::msd_code code, std::initializer_list<std::pair<int, char>> letters);

 private:
  struct analysis;
  friend struct analysis;
  struct text_loop;
  friend struct text_loop;

  // The rows of `nonstandard_endings` by the last byte of their ending, each list in table
  // order: [0] the late rows, [1] the early ones. Made when first needed for the table.
  struct ending_index {
    const PrNonstandardEnding* table = nullptr;
    std::array<std::array<std::vector<std::uint32_t>, 256>, 2> rows;
  };
  const ending_index& EndingIndex();

  std::array<std::optional<lxt::msd_code>, lxt::tagging::kind_msd_strings.size()> kind_codes_;
  std::unique_ptr<ending_index> ending_index_;
  // Marked variants found so far: (code, marker) -> code. Codes never change once handed
  // out, so this only saves walks through the shared table.
  std::unordered_map<std::uint32_t, lxt::msd_code> marked_;
};

// The Slovenian tagger; the only one the front builds.
class PrOznacevalnikSL : public PrOznacevalnik1 {
 public:
  explicit PrOznacevalnikSL(PrZbirka0* collection);

  int AddCardinalReadings(const char* digits, PrReading* readings, int capacity, int n, int& count,
                          char next) override;
  int AddOrdinalReadings(const char* digits, PrReading* readings, int capacity, int n, int& count,
                         int span) override;
  int AddDecimalReadings(const char* number, PrReading* readings, int capacity, int p,
                         int& count) override;
  int AddMarkedCardinalReadings(const char* digits, PrReading* readings, int capacity, int n,
                                int& count) override;
  int AddUnknownNounReadings(const char* word, PrReading* readings, int capacity,
                             int& count) override;

  // The codes of a numeral table.
  std::span<const lxt::msd_code> numeral_table(lxt::tagging::numeral_table t) const {
    return numerals_->codes[t];
  }

 private:
  // The table of cardinal readings chosen by the last digits of a number.
  lxt::tagging::numeral_table CardinalTable(const char* digits, int n, bool g) const;

  std::shared_ptr<const lxt::tagging::numeral_codes> numerals_;
};
