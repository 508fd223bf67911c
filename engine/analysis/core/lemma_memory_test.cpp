/*
 * Tests a table of phrase frames whose scores build up, fade and rank the answers to a search.
 * Adding a phrase raises its pending score, Commit turns pending scores into the totals that Find
 * ranks by, and the two decay calls shrink totals until an entry is freed. Find itself changes
 * pending scores, so the order of searches within a test matters. The fixture binds the memory to
 * a stub collection before a test body runs.
 */
#include "engine/analysis/core/lemma_memory.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/lexicon/collection/collection_stub_test_support.hpp"

namespace {

constexpr const char* car = "(-SFR:(-DSF:(-JED:(-SAMo:[2]))))";
constexpr const char* house = "(-SFR:(-DSF:(-JED:(-SAMo:[5]))))";

struct LemmaMemoryTest : testing::Test {
  collection_test::stub_collection collection;
  LemmaMemory memory;
  void SetUp() override { memory.Init(&collection, nullptr); }
  void Add(const char* phrase, int kind = 1) { memory.Add(kind, phrase); }
  // Searches with '-' in all four letter places and no name, so only rank and kind vary between
  // calls.
  const char* Any(int rank, int kind = 1) {
    return memory.Find(rank, kind, '-', '-', '-', '-', nullptr);
  }
};

TEST_F(LemmaMemoryTest, AddingAPhraseAgainRaisesItsPendingScore) {
  Add(car);
  Add(car, 4);
  ASSERT_EQ(memory.count(), 1);
  // Each of the two adds gives 100, and the second also replaces kind 1 by 4.
  EXPECT_EQ(memory.at(0).pending, 200);
  EXPECT_EQ(memory.at(0).kind, 4);
  EXPECT_STREQ(memory.text(0), car);
}

TEST_F(LemmaMemoryTest, MarkersAreStoredAsDashesAndOnlyTheFirstNodeIsKept) {
  const char* marked = "(1SFR:(*DSF:(-JED:(-SAMo:[2])))),(-PR4:[3])";
  Add(marked);
  Add(marked);  // compared with the stored text unchanged: no match
  ASSERT_EQ(memory.count(), 2);
  EXPECT_STREQ(memory.text(0), car);
  EXPECT_STREQ(memory.text(1), car);
  // Still 100, because the second Add made an entry of its own instead of raising this one.
  EXPECT_EQ(memory.at(0).pending, 100);
}

TEST_F(LemmaMemoryTest, ScoresFadeAndEmptyEntriesAreFreed) {
  Add(car);
  Add(house);
  memory.Commit();
  EXPECT_EQ(memory.at(0).total, 100);
  // The totals run 100, 50, then 12 after the strong step, and three plain halvings give 6, 3, 1.
  memory.Decay();
  EXPECT_EQ(memory.at(0).total, 50);
  memory.DecayStrong();
  EXPECT_EQ(memory.at(0).total, 12);
  for (int i = 0; i < 3; ++i) memory.Decay();
  EXPECT_EQ(memory.at(0).total, 1);
  Add(house);  // pending keeps this one
  // Both totals fall from 1 to 0 here, so only the new pending score tells the two entries apart.
  memory.Decay();
  EXPECT_EQ(memory.at(0).text, 0);  // freed
  ASSERT_NE(memory.at(1).text, 0);
  EXPECT_STREQ(memory.text(1), house);  // moved down in the pool
  // Offset 0 means no text, so the pool starts at 1; the text and its ending null byte follow.
  EXPECT_EQ(memory.pool_use(), 1 + static_cast<int>(std::string(house).size()) + 1);
  EXPECT_EQ(memory.count(), 2);  // the freed entry is reused next
  Add(car);
  EXPECT_EQ(memory.count(), 2);
  EXPECT_STREQ(memory.text(0), car);
}

TEST_F(LemmaMemoryTest, FindRanksByValueAndAdjustsPendingScores) {
  Add(car, 1);
  Add(house, 2);
  memory.Commit();
  // Equal totals: the kind bonus decides, then later entries go first.
  EXPECT_STREQ(Any(0, 2), house);
  EXPECT_EQ(memory.at(1).pending, 50);
  EXPECT_STREQ(Any(0, 3), house);
  // Answering with rank 1 gives car 50 and takes 50 from house, which was passed over.
  EXPECT_STREQ(Any(1, 3), car);
  EXPECT_EQ(memory.at(1).pending, 50);  // +50 +50 -50
  EXPECT_EQ(Any(2, 3), nullptr);        // only two candidates
  EXPECT_EQ(memory.at(0).pending, 0);   // the one above the missing rank lost 50
  EXPECT_EQ(Any(5), nullptr);
}

TEST_F(LemmaMemoryTest, FindSkipsUncommittedEntriesAndUnnamedSubjects) {
  const char* pronoun = "(-SFR:(-DSF:(-JED:(-OSZpeme:[4]))))";
  Add(car);
  EXPECT_EQ(Any(0), nullptr);  // total still 0
  // The second Add lifts car's total above the pronoun's; on a tie the later entry would come
  // first.
  Add(car);
  Add(pronoun);
  memory.Commit();
  EXPECT_STREQ(Any(0), car);
  EXPECT_EQ(Any(1), nullptr);           // the pronoun frame is never answered...
  EXPECT_EQ(memory.at(1).pending, 50);  // ...but gains its 50
}

TEST_F(LemmaMemoryTest, LettersAndNamesSelectCandidates) {
  const char* by_preposition = "(-PDOa:(-PZV:(-PRE:[1])))";
  const char* by_kind = "(-PDOk:(-PZV:(-PRE:[3])))";
  Add(by_preposition);
  Add(by_kind);
  memory.Commit();
  EXPECT_EQ(memory.at(0).letter0, 'P');
  EXPECT_EQ(memory.at(0).letter2, 'j');  // "a" is read as "j"
  EXPECT_STREQ(memory.Find(0, 1, 'P', 'j', '-', '-', nullptr), by_preposition);
  EXPECT_STREQ(memory.Find(0, 1, 'P', 'k', '-', '-', nullptr), by_kind);
  EXPECT_EQ(memory.Find(0, 1, 'P', 'c', '-', '-', nullptr), nullptr);
  EXPECT_EQ(memory.Find(0, 1, '-', '-', '-', '-', nullptr),
            nullptr);  // "-" never takes a "P" entry

  const char* name = "(-SFR:(-DSF:(-JED:(-IMPm:(-SAMi:[6])))))";
  Add(name);
  memory.Commit();
  // The name is compared without its token number: SAMi agrees although 9 differs from 6, while
  // SAMx does not.
  EXPECT_STREQ(memory.Find(0, 1, 'M', '-', '-', '-', "(-SAMi:[9])"), name);
  EXPECT_EQ(memory.Find(0, 1, 'M', '-', '-', '-', "(-SAMx:[9])"), nullptr);
}

TEST_F(LemmaMemoryTest, AFullTableDropsNewPhrases) {
  // One phrase more than there are entries: numbers 0 to 499 are kept and 500 finds no place.
  for (int i = 0; i < LemmaMemory::capacity + 1; ++i)
    Add(("(-SAMo:[" + std::to_string(i) + "])").c_str());
  EXPECT_EQ(memory.count(), LemmaMemory::capacity);
  EXPECT_STREQ(memory.text(LemmaMemory::capacity - 1), "(-SAMo:[499])");
  // A long phrase that does not fit the pool is dropped as well.
  LemmaMemory small;
  small.Init(&collection, nullptr);
  // The filler alone is as long as the whole pool, so the phrase cannot fit even into an empty
  // one.
  const std::string big = "(-SAMo:" + std::string(LemmaMemory::pool_capacity, 'a') + ")";
  int kind = 1;
  small.Add(kind, big.c_str());
  EXPECT_EQ(small.count(), 0);
  small.Forget();
  EXPECT_EQ(small.pool_use(), 1);
}

}  // namespace
