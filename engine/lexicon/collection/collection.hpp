// The lexicon collection: the interface every stage uses to reach the lexicon (`PrZbirka0`),
// its implementation over a compiled collection file or an in-memory image of one
// (`PrZbirka2`), and the Slovene-Slovene collection the engine creates per worker slot.
//
// Entry codes (word 0 of a reading): positive, an entry record of the file; 0x80000000 plus a
// row, a guess from the ending table; 0xe0000000 plus an index, a phrase entry of this
// collection object; 0xf0000000 plus a number, an additional word of the editable user
// dictionary. Results that are texts live in buffers of the collection and stay valid until
// its next call. No operation raises.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/frame/engine_settings.hpp"
#include "engine/lexicon/collection/collection_tables.hpp"
#include "engine/lexicon/collection/msd.hpp"
#include "engine/lexicon/collection/reading.hpp"

namespace vantil {
template <typename T>
class progress;
}
namespace vantil::stream {
class basic_file;
class page_cache;
}

class PrUporabniskiSlovar;
class PrPodatkiBesedila;
struct PrWordGroup;

// Valency frame of an entry or of a kind-3 lemma record.
struct PrFrame {
  static constexpr std::size_t kSlots = 10;
  std::uint32_t flags = 0;
  std::uint32_t lemmaCode = 0;
  std::int32_t slotCount = 0;
  std::array<std::uint8_t, kSlots> slotNumber{};
  std::array<std::uint8_t, kSlots> slotCategory{};
  std::array<std::uint32_t, kSlots> slotFlags{};
  std::array<std::uint32_t, kSlots> slotLexeme{};
  std::array<std::uint32_t, kSlots> slotMsd{};
};

// Item flag of a phase verb's infinitive (begin, stop, finish ...): the infinitive group it
// governs is written with ';', which the aspect check reads.
inline constexpr std::uint32_t kSlotPhaseInfinitive = 1u << 28;

// One way to split a fused form into its parts.
struct PrFusedForm {
  static constexpr std::size_t kTextSize = 100;
  std::int32_t part_count = 0;
  std::int32_t kind = 0;  // 1, 2, 3 for rows of class -1, -2, -3; else 0
  std::int32_t reserved = 0;
  lxt::msd_code msd = 0;
  std::array<char, kTextSize> lemma{};
  std::array<std::array<char, kTextSize>, 4> parts{};
  std::array<lxt::msd_code, 4> part_msds{};
};

// A multi-word expression recognised from its words by a phrase pattern.
struct PrPhraseEntry {
  static constexpr std::size_t kWords = 40;
  lxt::msd_code msd = 0;
  std::int32_t word_count = 0;
  std::array<std::int32_t, kWords> entries{};
  std::array<std::int32_t, kWords> capitalise{};
  std::array<lxt::msd_code, kWords> msds{};
  bool operator==(const PrPhraseEntry&) const = default;
};

// Readings of the most frequent words, looked up once at engine start-up and shared.
struct PrPreloadCache {
  static constexpr std::size_t kWords = 100;
  static constexpr std::size_t kReadings = 8000;
  std::array<std::int32_t, kWords> offsets{};
  std::array<std::int32_t, kWords> counts{};
  std::vector<PrReading> readings = std::vector<PrReading>(kReadings);
  bool ready = false;
};

// The token level of a block as the cross-token operations read it: per token its start and
// length in the entity text, its type (0 a word), and its readings.
struct PrTokenArrays {
  std::int32_t count = 0;
  const std::int32_t* start = nullptr;
  const std::int32_t* length = nullptr;
  const std::int32_t* type = nullptr;
  const std::int32_t* reading_count = nullptr;
  const std::int32_t* first_reading = nullptr;
  const PrReading* readings = nullptr;
};

namespace lxt::collection {

inline constexpr std::uint32_t kGuessCode = 0x80000000u;
inline constexpr std::uint32_t kPhraseCode = 0xe0000000u;
inline constexpr std::uint32_t kAdditionalWordCode = 0xf0000000u;

// Language codes by index; the engine opens the collection with 0 and 0.
inline constexpr std::array<const char*, 11> kLanguageCodes = {"SL", "DE", "EN", "IT", "FR", "LA",
                                                               "HR", "ES", "PT", "CS", "SQ"};

// The 100 words whose readings the preload cache holds, in order.
extern const std::array<const char*, PrPreloadCache::kWords> kPreloadedWords;

// Reads section 0 of an open collection file into an MSD table. Returns 0, -3 for a wrong
// magic, -4 for a wrong format number, -7 when section 0 is absent, cut off or longer than
// the table holds; the table is left as it was on every failure.
int LoadMsdSection(vantil::stream::basic_file& file, lxt::msd_table& table);

}  // namespace lxt::collection

// Abstract root of the collection classes.
class PrZbirka {
 public:
  virtual ~PrZbirka() = default;
};

class PrZbirka0 : public PrZbirka {
 public:
  PrZbirka0(const lxt::engine_settings* settings, PrEndingEntry* ending_table);
  ~PrZbirka0() override;
  PrZbirka0(const PrZbirka0&) = delete;
  PrZbirka0& operator=(const PrZbirka0&) = delete;

  // Operations, in the order of the interface.
  virtual int GetCachedReadings(const char* word, PrReading* readings, int capacity);
  virtual int LookupWord(const char* word, PrReading* readings, int capacity, int without_codes,
                         int skip_digit_msds) = 0;
  virtual int FindSimilarWords(const char* word, PrReading* readings, int capacity, int budget,
                               int kind, int existing);
  virtual int MultiWordUnits(int tokens_left, const PrReading* readings,
                             const std::int32_t* first_readings, const std::int32_t* reading_counts,
                             PrReading* output, int capacity, int token_index,
                             const PrTokenArrays& tokens, const char* text) = 0;
  virtual lxt::msd_code MsdCode(const char* text);
  virtual int GuessReadingsByEnding(const char* word, PrReading* readings, int capacity);
  virtual const char* MsdString(lxt::msd_code code);
  virtual const char* LemmaOf(std::int32_t code, const char* word, int word_length, int mode) = 0;
  virtual const char* MeaningName(std::uint32_t code) = 0;
  virtual const char* LemmaForm(std::int32_t lemma_code, const char* pattern,
                                lxt::msd_code* msd_out, int lenient) = 0;
  virtual int LemmaForms(std::int32_t code, const char* pattern, char* buffer, int size,
                         lxt::msd_code* msds, int capacity) = 0;
  // Arrays of at least 10.
  virtual int LemmaPairs(std::int32_t code, std::uint32_t* first, std::uint32_t* second) = 0;
  virtual int MsdMatches(lxt::msd_code a, lxt::msd_code b);
  // Also known as EntryFlags and EntryCaseFlags.
  virtual int EntryClass(std::int32_t code) = 0;
  // Also known as EntryWarningClass and EntrySuspicion.
  virtual int EntrySubclass(std::int32_t code) = 0;
  virtual std::int32_t FindLemma(const char* text, char letter) = 0;
  // Also known as ReplacementCodes.
  virtual int LexemeCodes(std::uint32_t code, std::uint32_t* codes, int capacity) = 0;
  // Also known as RelatedEntry.
  virtual int EntryExtra(std::int32_t code, std::uint32_t* value) = 0;
  virtual int LemmaClosingList(std::int32_t code, std::uint32_t* codes, std::uint32_t* bytes,
                               int capacity);
  virtual const char* UserReplacement(const char* word);
  virtual int AddReplacement(const char* word, const char* replacement);
  virtual const char* WordTexts(const char* word);
  virtual int AddWordText(const char* word, const char* text);
  virtual const char* EntryTexts(std::int32_t entry, lxt::msd_code msd);
  virtual int AddEntryText(std::int32_t entry, const char* text);
  virtual int MatchUnit(const PrPodatkiBesedila* data, int sentence, int position,
                        const char** lemma_out, const char** msd_out, PrZbirka0* collection);
  virtual int MatchPattern(const char* text, const PrPodatkiBesedila* data, int sentence,
                           int position, const std::int32_t** kinds, const std::int32_t** digits,
                           const std::uint32_t** codes, PrZbirka0* collection, int* item_count);
  virtual int WordGroups(const PrWordGroup** groups);
  virtual std::uint32_t MapCode(std::uint32_t key);
  virtual int AdditionalReadings(int token, PrPodatkiBesedila* data, const char* text);
  virtual int WordEntries(const char* word, std::int32_t* entries, int capacity,
                          std::int32_t* offsets, std::int32_t* counts, std::uint32_t* codes,
                          int code_capacity);
  virtual int EntryText(std::int32_t code, char* buffer, int size, const char* word,
                        int word_length) = 0;
  virtual int FindEntry(const char* entry_pattern, std::int32_t* entry_out, std::int32_t* msd_out);
  // At most `capacity` components are stored; the result is the record's component count.
  virtual int LemmaComponents(std::int32_t code, lxt::msd_code* template_out, std::int32_t* lemmas,
                              lxt::msd_code* templates, int capacity);
  virtual int FormFrames(std::int32_t entry, PrFrame* frame);
  virtual int LemmaFrames(std::int32_t lemma, PrFrame* frame);
  virtual int LexemeInfo(std::uint32_t code, std::uint32_t* first, std::uint8_t* type, char* letter,
                         std::uint32_t* second, std::uint32_t* third, std::uint32_t* last);
  virtual int LexemeCodeLists(std::uint32_t code, std::uint32_t* types, std::uint32_t* codes,
                              int capacity);
  virtual std::int32_t LemmaCode(std::int32_t entry);
  virtual std::int32_t FixedCode(int i);
  // At most 12 records are written; `records` may be null.
  virtual int SplitFusedForm(const char* word, PrFusedForm* records, const PrReading* readings,
                             int reading_count);
  virtual const char* FindFusedForm(const char* first, const char* second);
  virtual const char* FusedFormAt(const PrTokenArrays& tokens, const char* text, int token,
                                  int mode, int* count_out);
  virtual std::uint32_t CollectionDate();
  // Also known as LemmasByForm.
  virtual int PhraseEntries(const char* text, std::int32_t* entries, int capacity,
                            std::int32_t* offsets, std::int32_t* counts, std::uint32_t* codes,
                            int code_capacity);
  virtual int LexemeExtraCodes(std::uint32_t code, std::uint32_t* codes, int capacity) = 0;
  virtual int LexemePairCodes(std::uint32_t code, std::uint32_t* first, std::uint32_t* second,
                              int capacity) = 0;
  virtual std::uint32_t FindMeaning(const char* name) = 0;
  virtual int MeaningDescriptions(std::uint32_t code, std::int32_t* types, std::int32_t* offsets,
                                  int capacity, char* buffer, int size);
  virtual int LemmaDescriptions(std::int32_t entry, std::int32_t* types, std::int32_t* offsets,
                                int capacity, char* buffer, int size);
  virtual int MayBeWord(const char* word);
  virtual int PreloadWords(PrPreloadCache* cache);
  virtual int SaveMsdTable(int mode);
  virtual int UnifyMsd(const char* msd, const char* pattern, lxt::msd_variables& variables);
  virtual int PrepareEndingTable(PrEndingEntry* table);
  virtual int ResolveEndingMsds();

  // Construction state: 0 ready, negative after a failed open.
  int state() const { return state_; }
  // Index of the first language in the language-code table (0 for Slovene).
  int language() const { return language1_; }

  // Shared objects the engine hands every collection; none is owned.
  void AttachDictionaries(PrUporabniskiSlovar* first, PrUporabniskiSlovar* second,
                          PrUporabniskiSlovar* third = nullptr);
  void AttachMsdTable(lxt::msd_table* table) { msd_table_ = table; }
  void AttachPreloadCache(const PrPreloadCache* cache) { preload_ = cache; }
  void SetLoadState(int load_state) { load_state_ = load_state; }
  void SetProgress(vantil::progress<unsigned long>* progress) { progress_ = progress; }
  vantil::progress<unsigned long>* progress() const { return progress_; }
  const lxt::engine_settings* settings() const { return settings_; }
  // The settlement data of place-name descriptions; the shipped tables unless replaced.
  void SetSettlementTables(std::span<const PrSettlement> settlements,
                           std::span<const char* const> municipalities);

  // Phrase entries made by this object so far.
  const std::vector<PrPhraseEntry>& phrase_entries() const { return phrase_entries_; }

 protected:
  bool slovene() const { return language1_ == 0; }
  // Copies `text` into a result buffer, cut to its size.
  static const char* Keep(std::span<char> buffer, std::string_view text);
  const PrPhraseEntry* PhraseEntry(std::int32_t code) const;
  // Writes the first user dictionary as section 1 at the stream's position; returns the
  // section's offset, or 0 when no dictionary was written.
  std::uint32_t WriteDictionarySection(vantil::stream::basic_file& file);
  // The word of additional word `number` of the second user dictionary, "*" when there is
  // none.
  std::string AdditionalWordText(std::uint32_t number) const;

  int state_ = -1;
  int language1_ = 0;
  int language2_ = 0;
  const lxt::engine_settings* settings_;
  vantil::progress<unsigned long>* progress_ = nullptr;
  std::array<PrUporabniskiSlovar*, 3> dictionaries_{};
  lxt::msd_table* msd_table_;
  lxt::msd_search_hints msd_hints_;
  int load_state_ = 0;

  std::array<char, 512> lemma_text_{};
  std::array<char, 512> meaning_name_{};
  std::array<char, 512> form_{};
  std::array<char, 512> fused_form_{};
  std::array<char, 1024> word_texts_{};
  std::array<char, 1024> entry_texts_{};
  std::string replacement_;
  std::string unit_lemma_;
  std::array<char, 20> unit_msd_{};

  const PrPreloadCache* preload_ = nullptr;
  std::array<std::int32_t, 99> fixed_codes_{};

  PrEndingEntry* ending_table_;
  std::size_t ending_rows_ = 0;
  std::vector<lxt::msd_code> ending_msds_;
  // Rows by their ending written backwards, sorted, so that a guess follows the word from its
  // last byte instead of trying every row.
  struct reversed_ending {
    std::string text;
    std::uint32_t row;
  };
  std::vector<reversed_ending> ending_index_;

  std::vector<PrPhraseEntry> phrase_entries_;

  std::span<const PrSettlement> settlements_;
  std::span<const char* const> municipalities_;
};

class PrZbirka2 : public PrZbirka0 {
 public:
  // Opens the collection over `image` when one is given, else over the file named after the
  // languages in the settings' collection folder. The result is in state().
  PrZbirka2(const lxt::engine_settings* settings, const void* image, std::uint64_t image_size,
            PrEndingEntry* ending_table, const PrFusedFormEntry* fused_table);
  ~PrZbirka2() override;

  int LookupWord(const char* word, PrReading* readings, int capacity, int without_codes,
                 int skip_digit_msds) override;
  int MultiWordUnits(int tokens_left, const PrReading* readings, const std::int32_t* first_readings,
                     const std::int32_t* reading_counts, PrReading* output, int capacity,
                     int token_index, const PrTokenArrays& tokens, const char* text) override;
  const char* LemmaOf(std::int32_t code, const char* word, int word_length, int mode) override;
  const char* MeaningName(std::uint32_t code) override;
  const char* LemmaForm(std::int32_t lemma_code, const char* pattern, lxt::msd_code* msd_out,
                        int lenient) override;
  int LemmaForms(std::int32_t code, const char* pattern, char* buffer, int size,
                 lxt::msd_code* msds, int capacity) override;
  int LemmaPairs(std::int32_t code, std::uint32_t* first, std::uint32_t* second) override;
  int EntryClass(std::int32_t code) override;
  int EntrySubclass(std::int32_t code) override;
  std::int32_t FindLemma(const char* text, char letter) override;
  int LexemeCodes(std::uint32_t code, std::uint32_t* codes, int capacity) override;
  int EntryExtra(std::int32_t code, std::uint32_t* value) override;
  int LemmaClosingList(std::int32_t code, std::uint32_t* codes, std::uint32_t* bytes,
                       int capacity) override;
  int EntryText(std::int32_t code, char* buffer, int size, const char* word,
                int word_length) override;
  int LemmaComponents(std::int32_t code, lxt::msd_code* template_out, std::int32_t* lemmas,
                      lxt::msd_code* templates, int capacity) override;
  int FormFrames(std::int32_t entry, PrFrame* frame) override;
  int LemmaFrames(std::int32_t lemma, PrFrame* frame) override;
  int LexemeInfo(std::uint32_t code, std::uint32_t* first, std::uint8_t* type, char* letter,
                 std::uint32_t* second, std::uint32_t* third, std::uint32_t* last) override;
  int LexemeCodeLists(std::uint32_t code, std::uint32_t* types, std::uint32_t* codes,
                      int capacity) override;
  std::int32_t LemmaCode(std::int32_t entry) override;
  int SplitFusedForm(const char* word, PrFusedForm* records, const PrReading* readings,
                     int reading_count) override;
  const char* FindFusedForm(const char* first, const char* second) override;
  const char* FusedFormAt(const PrTokenArrays& tokens, const char* text, int token, int mode,
                          int* count_out) override;
  std::uint32_t CollectionDate() override;
  int LexemeExtraCodes(std::uint32_t code, std::uint32_t* codes, int capacity) override;
  int LexemePairCodes(std::uint32_t code, std::uint32_t* first, std::uint32_t* second,
                      int capacity) override;
  std::uint32_t FindMeaning(const char* name) override;
  int MayBeWord(const char* word) override;

  std::uint64_t size() const { return size_; }
  std::uint32_t flags() const { return flags_; }

 protected:
  class cursor;
  friend class cursor;

  // Start of a record of a section, or 0 when the section is absent or the code lies
  // beyond the collection.
  std::uint64_t RecordAt(std::size_t section, std::uint64_t code) const;
  bool ReadAt(std::uint64_t offset, void* out, std::size_t length);

 private:
  // Checks the header and reads the section table, section 8 and the trigram filter.
  int Open();

 private:
  struct lemma_head;
  struct generated;
  struct lexeme_record;
  bool ReadLexeme(std::uint32_t code, lexeme_record& record);
  struct lexeme_extras;
  bool LexemeExtras(std::uint32_t code, lexeme_extras& extras);
  bool ReadLemmaHead(std::int32_t code, lemma_head& head);
  bool GenerateForm(const lemma_head& head, const char* pattern, bool lenient, std::string& form,
                    lxt::msd_code* msd_out);
  int CollectForms(std::int32_t code, const char* pattern, std::vector<generated>& out, int depth,
                   std::size_t limit);
  // Position after the head and label of an entry record, 0 when there is none.
  std::uint64_t EntryBody(std::int32_t code, std::uint8_t* flag_byte,
                          std::uint16_t* units = nullptr);

  std::unique_ptr<vantil::stream::basic_file> stream_;
  // Over the file (not an image): a lookup reads small records from several sections.
  std::unique_ptr<vantil::stream::page_cache> pages_;
  const std::uint8_t* image_ = nullptr;
  std::array<std::uint32_t, 20> sections_{};
  std::uint64_t size_ = 0;
  std::uint32_t flags_ = 0;
  std::uint32_t date_ = 0;
  const PrFusedFormEntry* fused_table_;
  const std::uint8_t* trigrams_ = nullptr;
  std::vector<std::uint8_t> trigram_buffer_;
};

class PrZbirka2SLSL : public PrZbirka2 {
 public:
  using PrZbirka2::PrZbirka2;
};

// The lemma whose forms a frame's word has: the lemma of the entry the frame names, or, when
// that entry is an aspect pair record, the verb the record lists first (the word itself).
std::int32_t FrameLemma(PrZbirka0& collection, const PrFrame& frame);
