// The collection's searches over the user dictionaries. The dictionaries are attached by
// engine start-up; a collection without them answers as if every list were empty, and its
// writers have nothing to write to.
#include "engine/lexicon/collection.hpp"

const char* PrZbirka0::UserReplacement(const char*) { return nullptr; }
int PrZbirka0::AddReplacement(const char*, const char*) { return -1; }
const char* PrZbirka0::WordTexts(const char*) { return nullptr; }
int PrZbirka0::AddWordText(const char*, const char*) { return -1; }
const char* PrZbirka0::EntryTexts(std::int32_t, lxt::msd_code) { return nullptr; }
int PrZbirka0::AddEntryText(std::int32_t, const char*) { return -1; }

int PrZbirka0::MatchUnit(const PrPodatkiBesedila*, int, int, const char**, const char**,
                         PrZbirka0*) {
  return 0;
}

int PrZbirka0::MatchPattern(const char*, const PrPodatkiBesedila*, int, int,
                            const std::int32_t**, const std::int32_t**, const std::uint32_t**,
                            PrZbirka0*, int* item_count) {
  if (item_count) *item_count = 0;
  return 0;
}

int PrZbirka0::WordGroups(const PrWordGroup** groups) {
  if (groups) *groups = nullptr;
  return 0;
}

std::uint32_t PrZbirka0::MapCode(std::uint32_t) { return 0; }
int PrZbirka0::AdditionalReadings(int, PrPodatkiBesedila*, const char*) { return 0; }

std::uint32_t PrZbirka0::WriteDictionarySection(vantil::stream::basic_file&) { return 0; }
