#pragma once
// The orthography checker of a worker slot and the lemma tables that all checkers of the
// process share. For now the block check records nothing: it only prepares the block's
// error list, so the pipeline runs end to end before the checker's passes exist.
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/frame/engine_settings.hpp"
#include "engine/frame/stage.hpp"

class PrZbirka0;
class PrPodatkiBesedila;
class PrNapakeBesedila;
class PrRezalnik;
class PrOznacevalnik;

// A word that may have been typed in place of another one, or (without `wrongSpec`) a word
// sequence in which the word at `targetOffset` is replaced. The codes are resolved from the
// entry patterns when checkers are made.
struct ConfusableRecord {
  std::int32_t targetOffset = -1;
  std::uint8_t wholeSegment = 0;
  const char* wrongSpec = nullptr;
  const char* rightSpec = nullptr;
  std::vector<const char*> beforeSpecs;
  std::vector<const char*> afterSpecs;
  std::int32_t wrongEntry = 0;
  std::int32_t rightCode = 0;
  std::vector<std::int32_t> contextBefore;
  std::vector<std::int32_t> contextAfter;
};

// A compound with "koli" written together and apart.
struct KoliCompound {
  const char* joined;
  const char* split;
  std::int32_t entry = 0;  // entry code of the joined form
  std::int32_t lemma = 0;  // lemma code of the split form's entry
};

// The checkers' process-wide lemma tables. They are resolved once per loaded collection
// under the checker mutex, before any checker of that collection can read them, and are
// only read afterwards.
struct PrCheckerTables {
  static constexpr int small_initial_capacity = 120;
  static constexpr int organisation_capacity = 40;

  std::array<std::int32_t, small_initial_capacity> smallInitialLemmas{};
  std::array<std::uint8_t, small_initial_capacity> smallInitialIsAdjective{};
  int smallInitialCount = 0;
  std::array<std::int32_t, organisation_capacity> organisationLemmas{};
  int organisationCount = 0;
  std::array<KoliCompound, 16> koliCompoundEntries;
  // Ended by a record without `wrongSpec` and with a negative `targetOffset`.
  std::vector<ConfusableRecord> confusables;
  // The collection load the codes belong to; 0 before the first resolution.
  unsigned resolved_for = 0;
};

PrCheckerTables& CheckerTables();
std::mutex& CheckerMutex();

class PrPravopisnik : public RSgml {};

class PrPravopisnik1 : public PrPravopisnik {
 public:
  // Over the collection of the same worker slot (borrowed), still being set up (status 99).
  explicit PrPravopisnik1(PrZbirka0* collection);
  PrPravopisnik1(const PrPravopisnik1&) = delete;
  PrPravopisnik1& operator=(const PrPravopisnik1&) = delete;
  ~PrPravopisnik1() override = default;

  // Checks one block: resets the error list for the collection's language with room for the
  // analysed sentences and writes the per-sentence error ranges. `ai_text`, `tokenizer`
  // and `tagger` are all given or all null. 0, stage_result::checker_cancelled, or negative.
  virtual PrStageResult Check(const char* text, PrPodatkiBesedila* analysed, PrNapakeBesedila* errors,
                              PrPodatkiBesedila* tagged, const char* ai_text, PrRezalnik* tokenizer,
                              PrOznacevalnik* tagger);
  // Check over `count` inputs, one element of each array per input; a null array gives null.
  virtual PrStageResult CheckBatch(std::int32_t count, const char* const* texts, PrPodatkiBesedila* const* analysed,
                                   PrNapakeBesedila* const* errors, PrPodatkiBesedila* const* tagged);
  // The error kinds the checker reports: groups separated by -2, ended by 0.
  virtual const std::int32_t* SupportedKinds() = 0;

  // Resolves the process-wide tables over this checker's collection unless they already
  // belong to collection load `generation`. The caller holds CheckerMutex().
  void ResolveSharedTables(unsigned generation);
  // Sets every kind that is on in `settings` but not in SupportedKinds() to unsupported.
  void ApplySupportedKinds(lxt::engine_settings& settings);

  PrZbirka0* collection;
  std::int32_t status = stage_setting_up;
  std::int32_t lemmaBiti = 0;
  std::int32_t entryBiti = 0, entryTa = 0;
  std::int32_t entryVm = 0, entryVt = 0, entryIzR = 0, entryNaM = 0, entryNaT = 0, entryZR = 0, entryNebo = 0,
               entryPodT = 0, entryZaT = 0, entryPredT = 0, entryObT = 0, entryCezT = 0, entryMedT = 0,
               entryMedDT = 0, entryMedMT = 0, entryNadT = 0, entryPoT = 0, entrySkoziT = 0, entryKot = 0,
               entryKakor = 0, entryOziroma = 0, entryOz = 0, entryOdstavek = 0;
  const std::vector<ConfusableRecord>* confusables = nullptr;
};

// The Slovenian checker, the one the front builds.
class PrPravopisnikSL : public PrPravopisnik1 {
 public:
  using PrPravopisnik1::PrPravopisnik1;

  const std::int32_t* SupportedKinds() override;
  // The Slovenian set-up: the checker switches and the checker's own lemma and entry codes.
  void SetUpSlovenian(lxt::engine_settings& settings);
};
