/*
 * Builds grammar checkers over a small collection and checks which worker slots they fill, keep,
 * trim and release, and what each slot then holds. Most tests use a fixture that starts an engine
 * and sets the process-wide slot count to three. That count must be set before a checker is
 * constructed, because its per-slot vectors are sized then. The loaded languages, the number of
 * built slots beyond 0 and the lemma tables are also shared by the process, so an object left over
 * from one test would change the numbers the next one sees.
 */
#include "engine/pipeline/slot_stages.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "engine/pipeline/engine_test_support.hpp"
#include "engine/frame/error_catalogue.hpp"

namespace {

using engine_test::collection_folder;
using engine_test::failure_of;
using engine_test::started_engine;

// A started engine over a small collection, with `slots` worker slots for the objects made.
struct FrontTest : testing::Test {
  static constexpr std::size_t slots = 3;
  // Declared before the folder, whose constructor takes its address: members are initialised in
  // declaration order.
  engine_test::cw::collection description = engine_test::small_collection();
  collection_folder folder{&description};
  // A pointer, so that a test can end the engine and start another over the same folder.
  std::unique_ptr<started_engine> engine;
  // Read while the fixture is constructed, before SetUp overwrites the count.
  std::size_t saved_slots = lxt::slot_count;

  void SetUp() override {
    engine = std::make_unique<started_engine>(folder.path());
    lxt::slot_count = slots;
  }
  // Runs after the locals of the test body are destroyed, so their checkers have given up their
  // engine handles by now.
  void TearDown() override {
    engine.reset();
    lxt::slot_count = saved_slots;
  }
  static const lxt::language_entry& slovene() { return lxt::loaded_languages.at(0); }
};

TEST(FrontWithoutEngine, CannotBeBuiltAndHoldsNoHandle) {
  lxt::language_entry entry;
  // The id is a valid one, so the failure can only come from the missing start-up.
  entry.id = lxt::slovene_language_pair;
  EXPECT_EQ(failure_of([&] { lxt::gram_checker g(entry); }), "call lxt::init first");
  EXPECT_EQ(lxt::engine_handles_held(), 0u);
}

TEST(FrontWithoutCollection, FailsToInitializeTheDatabase) {
  collection_folder empty;
  started_engine engine(empty.path());
  lxt::language_entry entry;
  entry.id = lxt::slovene_language_pair;
  EXPECT_EQ(failure_of([&] { lxt::gram_checker g(entry); }), "failed to initialize database");
}

TEST_F(FrontTest, SetsUpTheSettingsAndSlotZero) {
  lxt::gram_checker g(slovene());
  EXPECT_EQ(g.settings.collection_folder, lxt::collection_folder.c_str());
  EXPECT_EQ(g.settings.shared_dictionary_folder, lxt::shared_dictionary_folder.c_str());
  EXPECT_EQ(g.settings.front_option, 1);
  EXPECT_EQ(g.settings.option_bits, lxt::front_option_bits);
  EXPECT_EQ(g.settings.checker_switch, (std::array<std::int32_t, 3>{1, 1, 1}));
  EXPECT_NE(g.settings.sl_locale[0], nullptr);
  EXPECT_EQ(g.language_pair, lxt::slovene_language_pair);
  // Every vector has its full size from the start; a null pointer marks a slot that is not built
  // yet.
  for (std::size_t n :
       {g.collections.size(), g.tokenizers.size(), g.blocks.size(), g.taggers.size(),
        g.analyses.size(), g.consistency_checkers.size(), g.checkers.size(), g.connections.size(),
        g.to_utf8.size(), g.from_utf8.size()}) {
    EXPECT_EQ(n, slots);
  }
  EXPECT_TRUE(g.collections[0] && g.tokenizers[0] && g.blocks[0] && g.taggers[0] && g.analyses[0] &&
              g.consistency_checkers[0] && g.checkers[0] && g.to_utf8[0] && g.from_utf8[0]);
  EXPECT_FALSE(g.collections[1] || g.tokenizers[1] || g.checkers[1] || g.to_utf8[1]);
  // Unlike the stages and converters, the connection of an unbuilt slot exists already.
  EXPECT_TRUE(g.connections[2]);
  EXPECT_EQ(g.connections[0]->user_agent(), "LXT/1.0");
  EXPECT_EQ(g.ai_provider, 0);
  EXPECT_FALSE(g.consistency_requested);
  for (const char* msd : {"Is-----------------", "Ip-----------------", "Io-----------------"}) {
    EXPECT_TRUE(lxt::shared_msd_table().intern(msd).has_value());
  }
}

TEST_F(FrontTest, AnObjectHoldsOneEngineHandleForItsLife) {
  {
    lxt::gram_checker g(slovene());
    EXPECT_EQ(lxt::engine_handles_held(), 1u);
  }
  EXPECT_EQ(lxt::engine_handles_held(), 0u);
}

TEST_F(FrontTest, AForeignLanguagePairIsRefused) {
  lxt::language_entry other;
  other.id = lxt::slovene_language_pair;
  // One changed element is enough: a pair that matches only in part must be refused too.
  other.id[0] = 0;
  EXPECT_EQ(failure_of([&] { lxt::gram_checker g(other); }), "unsupported language pair");
}

TEST_F(FrontTest, CreateSlotBuildsOnceAndChangesNothingAfterwards) {
  lxt::gram_checker g(slovene());
  g.create_slot(2);
  auto* collection = g.collections[2].get();
  auto* checker = g.checkers[2].get();
  auto* converter = g.to_utf8[2].get();
  auto* block = g.blocks[2].get();
  // The addresses taken above must survive this call, since a stage built anew would leave a
  // worker's pointers dangling.
  g.create_slot(2);
  EXPECT_EQ(g.collections[2].get(), collection);
  EXPECT_EQ(g.checkers[2].get(), checker);
  EXPECT_EQ(g.to_utf8[2].get(), converter);
  EXPECT_EQ(g.blocks[2].get(), block);
  EXPECT_FALSE(g.collections[1]);
}

TEST_F(FrontTest, AFailedTokenizerSlotIsLeftEmpty) {
  lxt::gram_checker g(slovene());
  // create_slot is not virtual and each layer hides the one below, so the qualified call builds
  // the collection alone.
  g.database::create_slot(1);
  g.language_pair[0] = 0;
  EXPECT_EQ(failure_of([&] { g.tokenizer::create_slot(1); }), "unsupported language pair");
  EXPECT_TRUE(g.collections[1]);
  EXPECT_FALSE(g.tokenizers[1]);
  EXPECT_FALSE(g.blocks[1]);
  // With the pair restored, the same slot can be completed: the failure left no half-built
  // tokenizer layer that would pass for a finished one.
  g.language_pair = lxt::slovene_language_pair;
  g.create_slot(1);
  EXPECT_TRUE(g.tokenizers[1] && g.blocks[1] && g.checkers[1]);
}

TEST_F(FrontTest, ReleasedSlotsAreRebuiltOnTheirNextUse) {
  lxt::gram_checker g(slovene());
  g.create_slot(2);
  g.release_slots();
  EXPECT_FALSE(g.collections[2] || g.tokenizers[2] || g.blocks[2] || g.taggers[2] ||
               g.analyses[2] || g.checkers[2]);
  EXPECT_TRUE(g.to_utf8[2]);  // converters and connections stay
  EXPECT_TRUE(g.collections[0] && g.checkers[0] && g.blocks[0]);
  // The converters of slot 2 are still there, so create_slot must not take their presence as a
  // sign that the stages are built.
  g.create_slot(2);
  EXPECT_TRUE(g.collections[2] && g.tokenizers[2] && g.blocks[2] && g.taggers[2] && g.analyses[2] &&
              g.consistency_checkers[2] && g.checkers[2]);
}

TEST_F(FrontTest, ReleasingSlotsShrinksTheBuffersOfSlot0) {
  lxt::gram_checker g(slovene());
  lxt::block_data& block = *g.blocks[0];
  block.text.assign(1 << 20, 'a');
  block.position_map.resize(1 << 16);
  g.release_slots();
  EXPECT_LT(block.text.capacity(), std::size_t{1} << 20);
  EXPECT_LT(block.position_map.capacity(), std::size_t{1} << 16);
  // The buffers shrink inside the same block record; slot 0 is never replaced.
  EXPECT_EQ(g.blocks[0].get(), &block);
}

// The process keeps slot_count - 1 built slots beyond 0 (here 2) over all its objects; an
// object trimmed while others hold more gives up its highest slots first.
TEST_F(FrontTest, TrimmingKeepsTheProcessWithinItsSlotLimit) {
  ASSERT_EQ(lxt::kept_slot_limit(), slots - 1);
  ASSERT_EQ(lxt::built_extra_slots(), 0u);
  auto first = std::make_unique<lxt::gram_checker>(slovene());
  lxt::gram_checker second(slovene());
  first->create_slot(1);
  first->create_slot(2);
  second.create_slot(2);
  // Slots 1 and 2 of the first object and slot 2 of the second make 3, one over the limit of 2.
  EXPECT_EQ(lxt::built_extra_slots(), 3u);

  // Releasing slot 2 brings the count from 3 to 2, which ends the trimming before slot 1.
  first->trim_slots();
  EXPECT_TRUE(first->collections[1] && first->checkers[1] && first->blocks[1]);
  EXPECT_FALSE(first->collections[2] || first->tokenizers[2] || first->blocks[2] ||
               first->taggers[2] || first->analyses[2] || first->consistency_checkers[2] ||
               first->checkers[2]);
  EXPECT_EQ(lxt::built_extra_slots(), 2u);

  second.trim_slots();  // within the limit: nothing goes
  EXPECT_TRUE(second.collections[2] && second.checkers[2]);

  second.create_slot(1);
  // The count is 3 again. Slot 2 goes although slot 1 was built later: the index decides, not the
  // age, and the other object's slots are not touched.
  second.trim_slots();
  EXPECT_FALSE(second.collections[2]);
  EXPECT_TRUE(second.collections[1] && first->collections[1]);
  // Destroying an object must take its built slots off the count as well, here from 2 to 1.
  first.reset();
  EXPECT_EQ(lxt::built_extra_slots(), 1u);
  second.release_slots();
  EXPECT_EQ(lxt::built_extra_slots(), 0u);
}

TEST_F(FrontTest, TrimmingAfterALongTextShrinksTheBuffersOfEveryKeptSlot) {
  lxt::gram_checker g(slovene());
  // One extra slot is within the limit of 2, so nothing is released and only the shrinking is
  // tested. Slot 1 stays unbuilt, so its null block has to be passed over.
  g.create_slot(2);
  for (std::size_t slot : {0, 2}) {
    g.blocks[slot]->text.assign(1 << 20, 'a');
    g.blocks[slot]->position_map.resize(1 << 16);
  }
  lxt::block_data* kept = g.blocks[2].get();
  g.trim_and_shrink_slots();
  // Stops the test here if the block is gone, as the loop below would then dereference null.
  ASSERT_EQ(g.blocks[2].get(), kept);
  for (std::size_t slot : {0, 2}) {
    EXPECT_LT(g.blocks[slot]->text.capacity(), std::size_t{1} << 20) << slot;
    EXPECT_LT(g.blocks[slot]->position_map.capacity(), std::size_t{1} << 16) << slot;
  }
}

TEST_F(FrontTest, WithOneSlotNothingIsReleased) {
  // Replaces the fixture's three before the checker is made; TearDown restores the saved count.
  lxt::slot_count = 1;
  lxt::gram_checker g(slovene());
  EXPECT_EQ(g.slots(), 1u);
  g.release_slots();
  EXPECT_TRUE(g.collections[0] && g.tokenizers[0] && g.blocks[0] && g.checkers[0]);
}

TEST_F(FrontTest, UnsupportedKindsStayOffWhateverTheRequestSays) {
  lxt::gram_checker g(slovene());
  g.create_slot(1);
  g.settings.kind_switch.fill(lxt::kind_on);
  g.apply_supported_kinds();
  std::array<bool, lxt::error_kind_count> supported{};
  for (std::int32_t k : SupportedErrorKinds) {
    // A negative kind would turn into a huge index when cast. Index 0 is left out because it stays
    // on whatever the list says.
    if (k > 0) supported[static_cast<std::size_t>(k)] = true;
  }
  EXPECT_EQ(g.settings.kind_switch[0], lxt::kind_on);
  for (std::size_t k = 1; k < lxt::error_kind_count; ++k) {
    EXPECT_EQ(g.settings.kind_switch[k], supported[k] ? lxt::kind_on : lxt::kind_unsupported) << k;
  }
}

// The mend: the shared lemma tables are resolved once per loaded collection, never again
// while checkers of other slots or objects may read them.
TEST_F(FrontTest, TheSharedLemmaTablesAreResolvedOncePerLoad) {
  PrCheckerTables& t = CheckerTables();
  {
    lxt::gram_checker g(slovene());
    EXPECT_EQ(t.resolved_for, lxt::engine_collection().generation);
    EXPECT_EQ(t.smallInitialCount, 110);
    EXPECT_EQ(t.organisationCount, 37);
    EXPECT_EQ(t.smallInitialIsAdjective[73], 1);  // "slovenski+P*"
    // A mark that resolving the tables again would overwrite.
    t.smallInitialLemmas[0] = 4711;
  }
  {
    lxt::gram_checker second(slovene());
    second.create_slot(1);
    EXPECT_EQ(t.smallInitialLemmas[0], 4711);
    EXPECT_EQ(t.smallInitialCount, 110);
  }
  // The old engine ends before the new one starts; assigning directly would construct the second
  // while the first still runs.
  engine.reset();
  engine = std::make_unique<started_engine>(folder.path());
  lxt::gram_checker third(slovene());
  // The mark is gone, so the new load did resolve the tables again.
  EXPECT_EQ(t.smallInitialLemmas[0], 0);  // not in this collection
  EXPECT_EQ(t.resolved_for, lxt::engine_collection().generation);
}

TEST_F(FrontTest, TheCheckerFindsItsEntriesInTheCollection) {
  lxt::gram_checker g(slovene());
  EXPECT_GT(g.checkers[0]->entryBiti, 0);
  // A missing entry reads as 0 and does not keep the checker from being built.
  EXPECT_EQ(g.checkers[0]->entryKot, 0);  // not in the small collection
  EXPECT_NE(g.checkers[0]->confusables, nullptr);
}

}  // namespace
