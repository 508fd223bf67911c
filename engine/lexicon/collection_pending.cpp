// Neutral answers of the operations whose readers land in the following changes.
#include "engine/lexicon/collection.hpp"

// Gives each lookup a fixed answer that does not depend on its arguments: zero for counts and
// numbers, "*" for a meaning name, and -1 for LexemeInfo. No output pointer or buffer is written,
// so a caller must go by the return value before reading its own variables.
const char* PrZbirka2::MeaningName(std::uint32_t) { return "*"; }
int PrZbirka2::LexemeCodes(std::uint32_t, std::uint32_t*, int) { return 0; }
int PrZbirka2::LexemeInfo(std::uint32_t, std::uint32_t*, std::uint8_t*, char*, std::uint32_t*,
                          std::uint32_t*, std::uint32_t*) {
  // The list lookups report an empty result with 0; this one reports -1.
  return -1;
}
int PrZbirka2::LexemeCodeLists(std::uint32_t, std::uint32_t*, std::uint32_t*, int) { return 0; }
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
