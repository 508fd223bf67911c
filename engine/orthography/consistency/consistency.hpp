#pragma once
// The consistency checker of a worker slot: lists the places where a block writes a word in
// one of competing variant forms (names, the person and polite address of verbs, "koli"
// words together or apart, masculine nouns in -a in either pattern, "rasel" or "rastel"),
// one difference record per place. It records no errors; the consistency report compares
// the records of a whole document.
#include <array>
#include <cstdint>
#include <mutex>

#include "engine/frame/stage.hpp"

class PrZbirka0;
class PrPodatkiBesedila;
class PrRazlikeBesedila;

class PrUsklajevalnik : public RSgml {
 public:
  // Adds one record per place found to `differences`. Negative on failure.
  virtual int Check(std::uint32_t paragraph, const char* text, PrPodatkiBesedila* analysed,
                    PrRazlikeBesedila* differences, PrPodatkiBesedila* tagged) = 0;
  // Check over `count` inputs, one element of each array per input; a null array gives 0 or
  // null. Stops after the first negative or cancelled result and returns the last one.
  virtual PrStageResult CheckBatch(std::int32_t count, const std::uint32_t* paragraphs,
                                   const char* const* texts, PrPodatkiBesedila* const* analysed,
                                   PrRazlikeBesedila* const* differences,
                                   PrPodatkiBesedila* const* tagged) = 0;
  virtual int GetStatus() = 0;
};

class PrUsklajevalnik0 : public PrUsklajevalnik {
 public:
  // Over the collection of the same worker slot (borrowed).
  explicit PrUsklajevalnik0(PrZbirka0* c) : collection(c) {}
  PrUsklajevalnik0(const PrUsklajevalnik0&) = delete;
  PrUsklajevalnik0& operator=(const PrUsklajevalnik0&) = delete;

  // The language-independent checker knows no variants.
  int Check(std::uint32_t, const char*, PrPodatkiBesedila*, PrRazlikeBesedila*,
            PrPodatkiBesedila*) override {
    return 0;
  }
  PrStageResult CheckBatch(std::int32_t count, const std::uint32_t* paragraphs,
                           const char* const* texts, PrPodatkiBesedila* const* analysed,
                           PrRazlikeBesedila* const* differences,
                           PrPodatkiBesedila* const* tagged) override;
  int GetStatus() override { return status; }

  PrZbirka0* collection;
  std::int32_t status = stage_ready;
};

// A word with "koli" in its two spellings, as entry patterns and as the entry codes the
// loaded collection gives them (0 when it lacks one).
struct KoliPair {
  const char* together = nullptr;
  const char* apart = nullptr;
  std::int32_t togetherEntry = 0;
  std::int32_t apartEntry = 0;
};

// The Slovenian consistency checker, the one the front builds.
class PrUsklajevalnikSL : public PrUsklajevalnik0 {
 public:
  // Resolves the process-wide koli pairs over `c` unless they already belong to collection
  // load `generation` (0: resolve again, for collections made outside the engine's loader).
  explicit PrUsklajevalnikSL(PrZbirka0* c, unsigned generation = 0);

  // Names first (kind 1), then CollectVariants. Always 0.
  int Check(std::uint32_t paragraph, const char* text, PrPodatkiBesedila* analysed,
            PrRazlikeBesedila* differences, PrPodatkiBesedila* tagged) override;
  // The variant kinds 2 to 12 of every token with readings. Always 0.
  virtual int CollectVariants(std::uint32_t paragraph, const char* text,
                              PrPodatkiBesedila* analysed, PrRazlikeBesedila* differences,
                              PrPodatkiBesedila* tagged);

  // Whether `token` is a one-character "-" symbol or its first reading is a hyphen or
  // interjection mark ("Ie").
  bool IsHyphenOrInterjection(const PrPodatkiBesedila& data, const char* text, int token) const;

  // The pairs as last resolved; read without a lock once the first checker of a load exists.
  static const std::array<KoliPair, 16>& KoliPairs();
  // Resolves the pairs' entry codes over `c` for collection load `generation`.
  static void InitLexemePairs(PrZbirka0& c, unsigned generation);

 private:
  struct SharedPairs {
    std::array<KoliPair, 16> pairs;
    unsigned resolvedFor = 0;  // the load whose codes the pairs hold; 0 before the first
    std::mutex mutex;
  };
  static SharedPairs& Shared();
};

// Whether the text of `token` ends in `suffix`, ASCII letters compared without case.
bool EndsWithNoCase(int token, const char* suffix, const char* text, const PrPodatkiBesedila& data);
// Whether MSD `m` is a singular surname form that can follow a first name of MSD `s`: the same
// case for a man's name; for a woman's, the same case of a feminine surname or the nominative
// of a masculine one.
bool SameMasculineNounForm(const char* m, const char* s);
