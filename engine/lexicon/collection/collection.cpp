/*
 * Holds the base behaviour of a lexicon collection: the data and helpers that implementations
 * share, and neutral answers for operations that need a collection file. The constructor binds an
 * object to the shared MSD table and the shipped place-name tables, and the attach and set calls
 * can swap these or add dictionaries later. Interning, reading and matching MSD codes go through
 * one table pointer, so codes obtained before a swap would be looked up in the new table
 * afterwards. FrameLemma uses the virtual interface, so it gets its answer from whichever
 * implementation it is given.
 */
#include "engine/lexicon/collection/collection.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace lxt::collection {

// Letters with a caron are spelled as character entities. The array size is fixed by kWords, so a
// shorter list would still compile and end in null pointers.
const std::array<const char*, PrPreloadCache::kWords> kPreloadedWords = {
    "je",     "in",    "v",           "se",    "da",        "na",        "so",    "ki",
    "ne",     "za",    "pa",          "bi",    "z",         "ni",        "s",     "po",
    "ga",     "to",    "&scaron;e",   "sem",   "kot",       "&ccaron;e", "ko",    "ali",
    "tako",   "tudi",  "si",          "od",    "iz",        "bo",        "bil",   "pri",
    "mu",     "bilo",  "lahko",       "o",     "&zcaron;e", "kaj",       "bila",  "jo",
    "vse",    "jih",   "rekel",       "do",    "sta",       "kar",       "tem",   "med",
    "mi",     "naj",   "samo",        "nekaj", "kako",      "tega",      "ker",   "ve&ccaron;",
    "ob",     "pred",  "ta",          "k",     "prav",      "le",        "ti",    "zdaj",
    "vendar", "me",    "potem",       "te",    "zaradi",    "ji",        "a",     "kakor",
    "zato",   "smo",   "saj",         "bom",   "zelo",      "bili",      "toda",  "ni&ccaron;",
    "vedno",  "brez",  "svoje",       "bolj",  "bodo",      "proti",     "niso",  "ste",
    "jim",    "spet",  "vam",         "ima",   "ampak",     "pod",       "dobro", "ter",
    "sam",    "zakaj", "&ccaron;len", "vsi"};

}  // namespace lxt::collection

// Counts the rows of the ending table up to the terminating row, whose ending is null; a null
// table gives 0 rows. The table is kept by pointer, so it must outlive the collection. state_
// stays at -1 here.
PrZbirka0::PrZbirka0(const lxt::engine_settings* settings, PrEndingEntry* ending_table)
    : settings_(settings),
      msd_table_(&lxt::shared_msd_table()),
      ending_table_(ending_table),
      settlements_(lxt::collection::SettlementTable()),
      municipalities_(lxt::collection::MunicipalityNames()) {
  while (ending_table_ != nullptr && ending_table_[ending_rows_].ending != nullptr) ++ending_rows_;
}

PrZbirka0::~PrZbirka0() = default;

// Replaces all three slots at once, so a call that omits the third dictionary clears that slot.
void PrZbirka0::AttachDictionaries(PrUporabniskiSlovar* first, PrUporabniskiSlovar* second,
                                   PrUporabniskiSlovar* third) {
  dictionaries_ = {first, second, third};
}

// Stores views only; the arrays behind both spans must outlive their use here.
void PrZbirka0::SetSettlementTables(std::span<const PrSettlement> settlements,
                                    std::span<const char* const> municipalities) {
  settlements_ = settlements;
  municipalities_ = municipalities;
}

const char* PrZbirka0::Keep(std::span<char> buffer, std::string_view text) {
  // One byte is reserved for the NUL: a 600-byte text in a 512-byte buffer keeps 511. The buffer
  // must not be empty, or the subtraction would wrap around.
  const std::size_t n = std::min(text.size(), buffer.size() - 1);
  std::memcpy(buffer.data(), text.data(), n);
  buffer[n] = 0;
  return buffer.data();
}

const PrPhraseEntry* PrZbirka0::PhraseEntry(std::int32_t code) const {
  // Codes from 0x80000000 up are negative as signed values, so the range test needs the unsigned
  // form.
  const auto c = static_cast<std::uint32_t>(code);
  if (c < lxt::collection::kPhraseCode || c >= lxt::collection::kAdditionalWordCode) return nullptr;
  // Clears the three top bits, so 0xe0000005 gives index 5. The returned pointer lasts only until
  // phrase_entries_ grows.
  const std::size_t i = c & 0x1fffffffu;
  return i < phrase_entries_.size() ? &phrase_entries_[i] : nullptr;
}

// MSD codes and templates.

lxt::msd_code PrZbirka0::MsdCode(const char* text) {
  // Null text is interned as an empty string, and 0 is returned when the table yields no code.
  return msd_table_->intern(text ? text : "", msd_hints_).value_or(0);
}

const char* PrZbirka0::MsdString(lxt::msd_code code) { return msd_table_->string(code); }

int PrZbirka0::MsdMatches(lxt::msd_code a, lxt::msd_code b) { return msd_table_->matches(a, b); }

int PrZbirka0::UnifyMsd(const char* msd, const char* pattern, lxt::msd_variables& variables) {
  return lxt::unify_msd(msd, pattern, variables);
}

// Defaults of the operations that need the collection file.

int PrZbirka0::LemmaClosingList(std::int32_t, std::uint32_t*, std::uint32_t*, int) { return 0; }
int PrZbirka0::LemmaComponents(std::int32_t, lxt::msd_code*, std::int32_t*, lxt::msd_code*, int) {
  return 0;
}
// This default and those around it leave their output arguments unwritten, so callers must test
// the result before reading them.
int PrZbirka0::FormFrames(std::int32_t, PrFrame*) { return -1; }
int PrZbirka0::LemmaFrames(std::int32_t, PrFrame*) { return -1; }
int PrZbirka0::LexemeInfo(std::uint32_t, std::uint32_t*, std::uint8_t*, char*, std::uint32_t*,
                          std::uint32_t*, std::uint32_t*) {
  return -1;
}
int PrZbirka0::LexemeCodeLists(std::uint32_t, std::uint32_t*, std::uint32_t*, int) { return 0; }
std::int32_t PrZbirka0::LemmaCode(std::int32_t) { return 0; }
int PrZbirka0::SplitFusedForm(const char*, PrFusedForm*, const PrReading*, int) { return 0; }
const char* PrZbirka0::FindFusedForm(const char*, const char*) { return nullptr; }
const char* PrZbirka0::FusedFormAt(const PrTokenArrays&, const char*, int, int, int*) {
  return nullptr;
}
std::uint32_t PrZbirka0::CollectionDate() { return 0; }
// Answers yes for every word, since there is no data here to rule one out.
int PrZbirka0::MayBeWord(const char*) { return 1; }

// The list starts out as zeros, so 0 can also mean a slot that was not filled.
std::int32_t PrZbirka0::FixedCode(int i) {
  // Callers use 0 to 98; anything else would read beyond the list.
  if (i < 0 || static_cast<std::size_t>(i) >= fixed_codes_.size()) return 0;
  return fixed_codes_[static_cast<std::size_t>(i)];
}

// FindSimilarWords: engine/lexicon/tagger/similar_words.cpp.

std::int32_t FrameLemma(PrZbirka0& collection, const PrFrame& frame) {
  const std::int32_t lemma = collection.LemmaCode(static_cast<std::int32_t>(frame.lemmaCode));
  std::array<std::uint32_t, PrFrame::kSlots> pairs{};
  // LemmaPairs needs room for 10 values, which kSlots provides; the second list is not wanted. If
  // lemma 40 has the pair list 52, 60, the result is 52.
  if (lemma > 0 && collection.LemmaPairs(lemma, pairs.data(), nullptr) > 0)
    return static_cast<std::int32_t>(pairs[0]);
  // Reached with no pairs, and also for a zero or negative lemma code, which is passed on
  // unchanged.
  return lemma;
}
