/*
 * Gives code that takes a collection fixed not-found answers, so it can run with no image behind
 * it. Counts, codes and classes come back as 0, lemma texts as null, the calls that fill a text
 * buffer as -1, and a meaning name as "*". The class adds no state, so the order of calls does not
 * matter and a test overrides just the queries whose answers it needs.
 */
#pragma once
// Test helper: a collection without a file whose every lexicon query finds nothing. Tests
// derive from it and answer the few queries they are about.
#include <cstdint>

#include "engine/frame/engine_settings.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace collection_test {

class stub_collection : public PrZbirka0 {
 public:
  explicit stub_collection(const lxt::engine_settings* settings = nullptr)
      : PrZbirka0(settings, nullptr) {}

  int LookupWord(const char*, PrReading*, int, int, int) override { return 0; }
  int MultiWordUnits(int, const PrReading*, const std::int32_t*, const std::int32_t*, PrReading*,
                     int, int, const PrTokenArrays&, const char*) override {
    return 0;
  }
  const char* LemmaOf(std::int32_t, const char*, int, int) override { return nullptr; }
  const char* MeaningName(std::uint32_t) override { return "*"; }
  const char* LemmaForm(std::int32_t, const char*, lxt::msd_code*, int) override { return nullptr; }
  // Not 0, because PrZbirka2::LemmaForms answers 0 for a filled list and a negative number when
  // there is none.
  int LemmaForms(std::int32_t, const char*, char*, int, lxt::msd_code*, int) override { return -1; }
  int LemmaPairs(std::int32_t, std::uint32_t*, std::uint32_t*) override { return 0; }
  int EntryClass(std::int32_t) override { return 0; }
  int EntrySubclass(std::int32_t) override { return 0; }
  std::int32_t FindLemma(const char*, char) override { return 0; }
  int LexemeCodes(std::uint32_t, std::uint32_t*, int) override { return 0; }
  int EntryExtra(std::int32_t, std::uint32_t*) override { return 0; }
  int EntryText(std::int32_t, char*, int, const char*, int) override { return -1; }
  int LexemeExtraCodes(std::uint32_t, std::uint32_t*, int) override { return 0; }
  int LexemePairCodes(std::uint32_t, std::uint32_t*, std::uint32_t*, int) override { return 0; }
  std::uint32_t FindMeaning(const char*) override { return 0; }
};

}  // namespace collection_test
