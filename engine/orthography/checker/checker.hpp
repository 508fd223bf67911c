#pragma once
// The orthography checker of a worker slot and the lemma tables that all checkers of the
// process share. The block check walks every segment of every analysed sentence and runs the
// checker's rule families on it in the order of their list (CheckSentence; see
// rule_family.hpp). Findings go into the block's error list through Record.
#include <array>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "engine/frame/engine_settings.hpp"
#include "engine/frame/stage.hpp"
#include "engine/orthography/checker/rule_family.hpp"

class PrZbirka0;
class PrPodatkiBesedila;
class PrNapakeBesedila;
class PrRezalnik;
class PrOznacevalnik;
struct PrReading;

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

// The lemma code related to reading `reading` (offset from the token's first) of `token`,
// preferring a lemma among the token's readings in `other`: what a rule builds another form
// of a word from. Shared with the consistency checker.
std::int32_t FindRelatedLemma(PrZbirka0& collection, const PrPodatkiBesedila& data,
                              const PrPodatkiBesedila& other, int token, int reading);

// Whether token t belongs to an identifier written into the text: a run of tokens with no
// blank between them that holds "::", ":/" or a hyphen before digits ("com::sun::star",
// "http://", "iso-8859-1"). Its pieces are no words to correct.
bool InsideIdentifier(const PrPodatkiBesedila& data, const char* text, int t);

class PrPravopisnik : public RSgml {};

class PrPravopisnik1 : public PrPravopisnik {
 public:
  static constexpr int list_mark_segments = 100;
  // Room of the reference list of one analysis string.
  static constexpr int reference_capacity = 2000;

  // Over the collection of the same worker slot (borrowed), still being set up (status 99).
  explicit PrPravopisnik1(PrZbirka0* collection);
  PrPravopisnik1(const PrPravopisnik1&) = delete;
  PrPravopisnik1& operator=(const PrPravopisnik1&) = delete;
  ~PrPravopisnik1() override = default;

  // Checks one block: resets the error list for the collection's language with room for one
  // error range per segment, runs CheckSentence on every segment and appends the segment's
  // range. `ai_text`, `tokenizer` and `tagger` are all given or all null. 0,
  // stage_result::checker_cancelled, or negative.
  virtual PrStageResult Check(const char* text, PrPodatkiBesedila* analysed,
                              PrNapakeBesedila* errors, PrPodatkiBesedila* tagged,
                              const char* ai_text, PrRezalnik* tokenizer, PrOznacevalnik* tagger);
  // Check over `count` inputs, one element of each array per input; a null array gives null.
  virtual PrStageResult CheckBatch(std::int32_t count, const char* const* texts,
                                   PrPodatkiBesedila* const* analysed,
                                   PrNapakeBesedila* const* errors,
                                   PrPodatkiBesedila* const* tagged);
  // The error kinds the checker reports: groups separated by -2, ended by 0.
  virtual const std::int32_t* SupportedKinds() = 0;
  // Runs the families of `families` on segment `segment` (block-wide index) of the analysed
  // data. Always 0.
  virtual int CheckSentence(const char* text, PrPodatkiBesedila* analysed, PrNapakeBesedila* errors,
                            int segment, PrPodatkiBesedila* tagged);

  // Whether the text of word `index` (relative to `firstToken`, may be negative) is `word`.
  // A leading "!" asks for exact case, else the settings' locale folds case. With count 2
  // or more the bytes from word `index` to the end of word index + count - 1, spaces
  // included, are compared exactly.
  bool WordIs(int index, std::string_view word, const char* text, const PrPodatkiBesedila& data,
              int count = 1) const;
  // The rules ask with literals: inline, their lengths are known when compiling.
  [[gnu::always_inline]] bool WordIs(int index, const char* word, const char* text,
                                     const PrPodatkiBesedila& data, int count = 1) const {
    return word != nullptr && WordIs(index, std::string_view(word), text, data, count);
  }
  // FindRelatedLemma over this checker's collection; 0 without one.
  std::int32_t FindRelatedLemma(const PrPodatkiBesedila& data, const PrPodatkiBesedila& other,
                                int token, int reading) const;
  // Records a finding in the block's error list, under the request's settings.
  void Record(const CheckBlock& block, const Finding& finding) const;
  // The request's settings (kind switches, minimum level, locale).
  const lxt::engine_settings& Settings() const;
  // The MSD string of a reading (19 letters).
  const char* MsdOf(const PrReading& reading) const;

  // Resolves the process-wide tables over this checker's collection unless they already
  // belong to collection load `generation`. The caller holds CheckerMutex().
  void ResolveSharedTables(unsigned generation);
  // Sets every kind that is on in `settings` but not in SupportedKinds() to unsupported.
  void ApplySupportedKinds(lxt::engine_settings& settings);

  PrZbirka0* collection;
  std::int32_t status = stage_setting_up;
  // The families CheckSentence runs, in order.
  RuleFamilyList families = CheckerRuleFamilies();

  // The current sentence (output sentence of the analysed data) and segment.
  int sentenceFirstSegment = 0, sentenceSegmentCount = 0, sentenceIndex = 0;
  int foreignSentence = 0;
  int firstToken = 0, tokenCount = 0;
  // 1: the segment continues an enumeration of an earlier segment of the same sentence.
  std::array<std::uint8_t, list_mark_segments> listSegmentMarks{};

  std::int32_t lemmaBiti = 0;
  // Nouns that name a command or function, whose name may follow in lower case.
  static constexpr std::array<const char*, 5> commandNouns = {"ukaz", "funkcija", "mo&zcaron;nost",
                                                              "gumb", "ikona"};
  std::array<std::int32_t, commandNouns.size()> lemmasCommandNoun{};
  std::int32_t entryBiti = 0, entryTa = 0;
  std::int32_t entryVm = 0, entryVt = 0, entryIzR = 0, entryNaM = 0, entryNaT = 0, entryZR = 0,
               entryNebo = 0, entryPodT = 0, entryZaT = 0, entryPredT = 0, entryObT = 0,
               entryCezT = 0, entryMedT = 0, entryMedDT = 0, entryMedMT = 0, entryNadT = 0,
               entryPoT = 0, entrySkoziT = 0, entryKot = 0, entryKakor = 0, entryOziroma = 0,
               entryOz = 0, entryOdstavek = 0;
  // Words that may stand twice in a row, and words reported when they recur after one other.
  static constexpr std::array<const char*, 6> repeatExceptions = {"bla", "cop", "ha",
                                                                  "ho",  "hi",  "he"};
  static constexpr std::array<const char*, 7> repeatGapWords = {"se",  "je",  "so", "si",
                                                                "sta", "ste", "ima"};
  const std::vector<ConfusableRecord>* confusables = nullptr;

  // One state per reading of the analysed data, plus one: 0 active, -1 set aside, -3 the
  // place-preposition mark, a positive value a pending error kind. Sized by Check.
  std::vector<std::int32_t> readingStates;
  int readingStateCount = 0;

 private:
  // Whether the current sentence is not checkable Slovenian text.
  int ForeignSentence(const PrPodatkiBesedila& analysed, int sentence) const;
  // Marks the later segments of the sentence that continue the enumeration of segment g.
  void MarkListSegments(const PrPodatkiBesedila& analysed, int g);
};

// The Slovenian checker, the one the front builds.
class PrPravopisnikSL : public PrPravopisnik1 {
 public:
  using PrPravopisnik1::PrPravopisnik1;

  const std::int32_t* SupportedKinds() override;
  // The Slovenian set-up: the checker switches and the checker's own lemma and entry codes.
  void SetUpSlovenian(lxt::engine_settings& settings);
};
