// Neutral answers of the operations whose readers land in the following changes.
#include "engine/lexicon/collection.hpp"

int PrZbirka2::MultiWordUnits(int, const PrReading*, const std::int32_t*, const std::int32_t*,
                              PrReading*, int, int, const PrTokenArrays&, const char*) {
  return 0;
}
const char* PrZbirka2::MeaningName(std::uint32_t) { return "*"; }
const char* PrZbirka2::LemmaForm(std::int32_t, const char*, lxt::msd_code*, int) { return nullptr; }
int PrZbirka2::LemmaForms(std::int32_t, const char*, char*, int, lxt::msd_code*, int) { return -1; }
int PrZbirka2::LemmaPairs(std::int32_t, std::uint32_t*, std::uint32_t*) { return 0; }
std::int32_t PrZbirka2::FindLemma(const char*, char) { return 0; }
int PrZbirka2::LexemeCodes(std::uint32_t, std::uint32_t*, int) { return 0; }
int PrZbirka2::LemmaClosingList(std::int32_t, std::uint32_t*, std::uint32_t*, int) { return 0; }
int PrZbirka2::LemmaComponents(std::int32_t, lxt::msd_code*, std::int32_t*, lxt::msd_code*, int) {
  return 0;
}
int PrZbirka2::FormFrames(std::int32_t, PrFrame*) { return -1; }
int PrZbirka2::LemmaFrames(std::int32_t, PrFrame*) { return -1; }
int PrZbirka2::LexemeInfo(std::uint32_t, std::uint32_t*, std::uint8_t*, char*, std::uint32_t*,
                          std::uint32_t*, std::uint32_t*) {
  return -1;
}
int PrZbirka2::LexemeCodeLists(std::uint32_t, std::uint32_t*, std::uint32_t*, int) { return 0; }
int PrZbirka2::SplitFusedForm(const char*, PrFusedForm*, const PrReading*, int) { return 0; }
const char* PrZbirka2::FindFusedForm(const char*, const char*) { return nullptr; }
const char* PrZbirka2::FusedFormAt(const PrTokenArrays&, const char*, int, int, int*) {
  return nullptr;
}
int PrZbirka2::LexemeExtraCodes(std::uint32_t, std::uint32_t*, int) { return 0; }
int PrZbirka2::LexemePairCodes(std::uint32_t, std::uint32_t*, std::uint32_t*, int) { return 0; }
std::uint32_t PrZbirka2::FindMeaning(const char*) { return 0; }
int PrZbirka0::PhraseEntries(const char*, std::int32_t*, int, std::int32_t*, std::int32_t*,
                             std::uint32_t*, int) {
  return 0;
}
int PrZbirka0::MeaningDescriptions(std::uint32_t, std::int32_t*, std::int32_t*, int, char*, int) {
  return 0;
}
int PrZbirka0::LemmaDescriptions(std::int32_t, std::int32_t*, std::int32_t*, int, char*, int) {
  return 0;
}
