/*
 * Checks the check tool's library functions against a small built collection: the texts of a
 * document must join without gaps, the JSON must agree with the result it was made from, and the
 * analysis listing must match to the byte. The tests that need lexicon data share a fixture that
 * starts an engine on a collection folder and sets the worker count; the listing test works on
 * hand-made segments and starts none.
 */
#include "tools/check/check_tool.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "engine/pipeline/engine_test_support.hpp"

namespace {

struct CheckToolTest : testing::Test {
  // The order of these members matters: the folder is built from the description, and the engine
  // is started on the folder's path.
  engine_test::cw::collection description = engine_test::small_collection();
  engine_test::collection_folder folder{&description};
  std::unique_ptr<engine_test::started_engine> engine;
  // Read while the fixture is constructed, before SetUp changes the global count.
  std::size_t saved_slots = lxt::slot_count;

  void SetUp() override {
    engine = std::make_unique<engine_test::started_engine>(folder.path());
    lxt::slot_count = 2;
  }
  void TearDown() override {
    engine.reset();
    lxt::slot_count = saved_slots;
  }
};

TEST_F(CheckToolTest, SplitsAtEmptyLines) {
  lxt::engine_settings settings;
  settings.locale = lxt::speller_locale();
  const std::u16string text = u"Miza je lepa.\nDanes.\n\nTo je dan.\n\n\nKi.";
  const auto jobs = check_tool::split_document(text, settings);
  ASSERT_GE(jobs.size(), 3u);
  EXPECT_EQ(jobs.front()->start, 0u);
  // A text starts where the previous one ended, so the empty lines between them stay inside some
  // text and offsets into the document remain valid.
  for (std::size_t i = 1; i < jobs.size(); ++i) EXPECT_EQ(jobs[i]->start, jobs[i - 1]->end);
  EXPECT_EQ(jobs.back()->end, text.size());
  EXPECT_TRUE(check_tool::split_document(u"", settings).empty());
}

TEST_F(CheckToolTest, PrintsTheResultAsJson) {
  lxt::gram_checker checker(lxt::loaded_languages.at(0));
  // The literal is broken after the escape because a hex escape takes in every hex digit that
  // follows, and the "a" of "aj" is one.
  const std::u16string text = check_tool::from_utf8(
      "Miza je lepa.\n\nDanes je \xc4\x8d"
      "aj \xf0\x9f\x98\x80.");
  const lxt::check_result result = check_tool::check_document(checker, text);
  const auto json =
      nlohmann::json::parse(check_tool::result_json(result, text, *checker.collection(0)));
  ASSERT_EQ(json["tokens"].size(), result.tokens.size());
  EXPECT_EQ(json["tokens"][0]["text"], "Miza");
  EXPECT_EQ(json["tokens"][0]["start"], 0);
  EXPECT_EQ(json["tokens"][0]["class"], lxt::token_known_word);
  // A token holds indexes into the one shared list of readings, not the readings themselves.
  const auto first_reading = json["tokens"][0]["readings"][0].get<std::size_t>();
  EXPECT_EQ(json["readings"][first_reading]["msd"].get<std::string>().substr(0, 5), "Sozei");
  bool emoji = false;
  for (const auto& t : json["tokens"]) emoji = emoji || t["text"] == "\xf0\x9f\x98\x80";
  EXPECT_TRUE(emoji);
  EXPECT_EQ(json["paragraphs"].size(), result.paragraphs.size());
  ASSERT_EQ(json["errors"].size(), result.errors.size());
  for (std::size_t i = 0; i < result.errors.size(); ++i)
    EXPECT_EQ(json["errors"][i]["kind"], result.errors[i].kind);
  EXPECT_EQ(json["suppressed"].size(), 7u);
}

// The analysis listing: a line per segment, sentences apart, and the parsed shares.
TEST(AnalysisListing, SegmentsSentencesAndShares) {
  // The second segment begins with "/", so it is not full and spoils the first sentence: two of
  // three segments count, but one of two sentences.
  const std::vector<check_tool::segment_analysis> segments = {
      {"Ker je prišel,", "*(-POV:(-STAv-x:)", true},
      {"se je razveselila.", "/(-STC:(-PVD:x))", false},
      {"Hiša je velika.", "*(-POV:(-STAg-x:)", true},
  };
  EXPECT_EQ(check_tool::analysis_listing(segments),
            "Ker je prišel,\t*(-POV:(-STAv-x:)\n"
            "se je razveselila.\t/(-STC:(-PVD:x))\n"
            "\n"
            "Hiša je velika.\t*(-POV:(-STAg-x:)\n"
            "# 2 of 3 segments fully parsed; 1 of 2 sentences\n");
  EXPECT_EQ(check_tool::analysis_listing({}),
            "# 0 of 0 segments fully parsed; 0 of 0 sentences\n");
}

}  // namespace
