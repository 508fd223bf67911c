/*
 * Checks the group index against a small fixed set of groups, one or more for each way a first
 * word can be filed. The fixture files the groups on demand and queries them through one helper,
 * so the index carries over between queries within a test. One test runs a table of readings and
 * expected group numbers; the other shrinks the group array and expects a new filing.
 */
#include "engine/analysis/phrases/group_index.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/lexicon/collection/collection_stub_test_support.hpp"
#include "engine/lexicon/collection/reading.hpp"
#include "engine/lexicon/dictionaries/user_dictionary.hpp"

namespace {

// A group of two words whose first word is given by entry, MSD and text.
PrWordGroup group(std::int32_t entry, std::int32_t msd, const char* text, std::int32_t flags = 0) {
  PrWordGroup g;
  g.count = 2;
  g.entries[0] = entry;
  g.msds[0] = msd;
  std::strncpy(g.texts[0].data(), text, g.texts[0].size() - 1);
  g.flags[0] = flags;
  return g;
}

PrReading reading(std::int32_t entry, lxt::msd_code msd, bool off = false) {
  PrReading r;
  r.entry = entry;
  // The flag shares the word with the MSD code, so the query has to mask it off before comparing
  // codes.
  r.msd = msd | (off ? lxt::msd_switched_off : 0);
  r.span = 1;
  return r;
}

class GroupIndex : public ::testing::Test {
 protected:
  collection_test::stub_collection collection;
  // These initializers call the collection, which therefore must stay declared above them.
  const lxt::msd_code noun = collection.MsdCode("Somei");
  const lxt::msd_code verb = collection.MsdCode("Ggnste");
  // Indexes 0..7: by entry 40, by the noun's MSD, by the letter S, by the letter G, by text,
  // any reading ('?', a binding digit, flags without a pattern), and one that takes nothing.
  std::vector<PrWordGroup> groups = {
      group(40, -1, ""),   group(0, static_cast<std::int32_t>(noun), ""),
      group(0, -1, "S?m"), group(0, -1, "G"),
      group(-1, -1, ","),  group(0, -1, "?o"),
      group(0, -1, "1"),   group(0, -1, "", 1),
      group(0, -1, ""),
  };
  analysis::word_group_index index;

  std::vector<int> candidates(const std::vector<PrReading>& readings, bool symbol) {
    // Files only when the array or its size has changed, so the rows of a table share one filing.
    if (!index.holds(groups.data(), static_cast<int>(groups.size())))
      index.file(groups.data(), static_cast<int>(groups.size()));
    std::vector<int> out = {99};  // left over from an earlier position
    index.candidates(readings, symbol, collection, out);
    return out;
  }
};

TEST_F(GroupIndex, OffersTheGroupsAReadingCanStart) {
  struct row {
    const char* what;
    std::vector<PrReading> readings;
    bool symbol;
    std::vector<int> expected;
  };
  // In the first row, entry 40 brings group 0, the noun's MSD group 1, its letter S group 2, and
  // the active reading 5, 6 and 7. Group 4 needs a symbol, and group 8 is expected nowhere.
  const std::vector<row> rows = {
      {"noun of entry 40", {reading(40, noun)}, false, {0, 1, 2, 5, 6, 7}},
      {"verb of another entry", {reading(41, verb)}, false, {3, 5, 6, 7}},
      {"both, each group once and ascending",
       {reading(41, verb), reading(40, noun)},
       false,
       {0, 1, 2, 3, 5, 6, 7}},
      {"switched-off readings start nothing", {reading(40, noun, true)}, false, {}},
      {"an active noun after a switched-off one still starts the letter's group",
       {reading(40, noun, true), reading(41, collection.MsdCode("Sozet"))},
       false,
       {2, 5, 6, 7}},
      {"a symbol without readings", {}, true, {4}},
      {"a symbol with a verb reading", {reading(41, verb)}, true, {3, 4, 5, 6, 7}},
  };
  for (const row& r : rows) EXPECT_EQ(candidates(r.readings, r.symbol), r.expected) << r.what;
}

TEST_F(GroupIndex, FilesOtherGroupsAnew) {
  EXPECT_EQ(candidates({reading(40, noun)}, false), (std::vector<int>{0, 1, 2, 5, 6, 7}));
  // Shrinking a vector keeps its storage, so the address is unchanged and the count alone must
  // reveal the difference.
  groups.resize(1);
  EXPECT_FALSE(index.holds(groups.data(), 1));
  // Groups 1, 2, 5, 6 and 7 would still show up here if filing did not empty the old buckets.
  EXPECT_EQ(candidates({reading(40, noun)}, false), (std::vector<int>{0}));
}

}  // namespace
