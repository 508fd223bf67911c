// The tagger over the compiled core Slovene data: readings every later stage relies on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/lexicon/tagger.hpp"
#include "tools/tag/tag_listing.hpp"

namespace {

using ::testing::Contains;
using ::testing::IsSupersetOf;
using tag_tool::tagged_token;

class CoreData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
#ifdef VESKAL_DATA_CORE_DIR
    const std::filesystem::path file = std::filesystem::path(VESKAL_DATA_CORE_DIR) / "PRSLSL.MPZ";
    if (std::filesystem::exists(file)) lexicon_ = new tag_tool::loaded_collection(file.string());
#endif
  }
  static void TearDownTestSuite() {
    delete lexicon_;
    lexicon_ = nullptr;
  }
  void SetUp() override {
    if (!lexicon_) GTEST_SKIP() << "no compiled core data in this build";
    lexicon_->settings().clear_similar();
  }

  std::vector<tagged_token> Tag(std::string_view text) { return tag_tool::TagText(lexicon_->collection(), text); }

  // The MSDs of a token (trailing "-" left out), with "@span" for more than one token.
  static std::vector<std::string> Msds(const tagged_token& t) {
    std::vector<std::string> out;
    for (const auto& r : t.readings) {
      std::string m = r.msd;
      while (!m.empty() && m.back() == '-') m.pop_back();
      if (r.span != 1) m += "@" + std::to_string(r.span);
      out.push_back(m);
    }
    return out;
  }

  static tag_tool::loaded_collection* lexicon_;
};

tag_tool::loaded_collection* CoreData::lexicon_ = nullptr;

TEST_F(CoreData, CommonWordsOfEveryPartOfSpeech) {
  const auto t = Tag("Miza je lepa, hitro v hiši in ne pet ga oh");
  struct row {
    std::size_t token;
    const char* text;
    const char* msd;
  };
  for (const row& r : std::initializer_list<row>{{0, "Miza", "Sozei---e"},
                                                {1, "je", "Gvpste--n"},
                                                {1, "je", "Zotzer--d-s------e"},
                                                {2, "lepa", "Pkozei"},
                                                {3, ",", "Iv"},
                                                {4, "hitro", "Rno"},
                                                {5, "v", "Dpem"},
                                                {6, "hiši", "Sozem---e"},
                                                {7, "in", "Vpevnn"},
                                                {8, "ne", "Ln"},
                                                {9, "pet", "Kgzeib----mr"},
                                                {10, "ga", "Zotmer--d-s------e"},
                                                {11, "oh", "M"}}) {
    ASSERT_LT(r.token, t.size());
    EXPECT_EQ(t[r.token].text, r.text);
    EXPECT_THAT(Msds(t[r.token]), Contains(r.msd)) << r.text;
  }
}

TEST_F(CoreData, NumbersDatesAndTimes) {
  const auto t = Tag("21 3.5.2024 12:30");
  ASSERT_EQ(t.size(), 3u);
  std::vector<std::string> numeral;
  for (auto table : {lxt::tagging::cardinal_other, lxt::tagging::ordinal_g}) {
    for (const auto& s : lxt::tagging::NumeralStrings(table)) {
      std::string m = s;
      while (m.back() == '-') m.pop_back();
      numeral.push_back(m);
    }
  }
  EXPECT_THAT(Msds(t[0]), IsSupersetOf(numeral));
  EXPECT_THAT(Msds(t[1]), Contains("Od"));
  EXPECT_THAT(Msds(t[2]), Contains("Oz"));
}

TEST_F(CoreData, NiSemIsOneNegatedVerb) {
  const auto t = Tag("Ni sem vedel.");
  ASSERT_GE(t.size(), 2u);
  EXPECT_THAT(Msds(t[0]), Contains("Gvpspe--d---------n@2"));
}

TEST_F(CoreData, FusedFormsAreSplitIntoTwoTokens) {
  const auto t = Tag("\xc4\x8c" "ezme je sko\xc4\x8dil.");
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[0].text, t[1].text);
  EXPECT_THAT(Msds(t[0]), Contains("Dpet"));
  EXPECT_THAT(Msds(t[1]), Contains("Zop-et--n-s------e"));
}

TEST_F(CoreData, UnknownWordsAreGuessedByTheirEnding) {
  const auto t = Tag("Zelenska pokrajina");
  EXPECT_THAT(Msds(t[0]), Contains("Pvomdi------------x"));
}

TEST_F(CoreData, SimilarWordsWhenAsked) {
  lexicon_->settings().similar_lower_unknown = 1;
  const auto t = Tag("lepaa");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_THAT(Msds(t[0]), Contains("Pkozei------------y"));
}

}  // namespace
