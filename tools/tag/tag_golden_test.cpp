// The tagger over the compiled core Slovene data: readings every later stage relies on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tools/tag/core_data_test_support.hpp"

namespace {

using ::testing::Contains;
using ::testing::IsSupersetOf;
using namespace core_data_test;

// Tokens are counted from 0 with punctuation included: the comma after "lepa" is token 3, so
// "hitro" is token 4. Token 1, "je", has two rows because both readings must be found on it.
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
    ASSERT_LT(r.token, t.size()) << Describe(t);
    EXPECT_EQ(t[r.token].text, r.text);
    // Msds drops trailing hyphens, so "Sozei---e" stands for the 19-letter MSD that ends in ten
    // more of them. Contains lets the token have further readings.
    EXPECT_THAT(Msds(t[r.token]), Contains(r.msd)) << Describe(t[r.token]);
  }
}

TEST_F(CoreData, NumbersDatesAndTimes) {
  const auto t = Tag("21 3.5.2024 12:30");
  // The exact count shows that the dots of the date and the colon of the time split nothing, and
  // it guards the indexes up to 2 below.
  ASSERT_EQ(t.size(), 3u) << Describe(t);
  // "21" as a cardinal in every gender and case: nominative and accusative govern a genitive
  // plural, the other cases are plural. Its ordinal readings carry the marker G.
  const std::vector<std::string> numeral = {"Kgzeia----mr",
                                            "Kgzmra",
                                            "Kgzmda",
                                            "Kgzeta----mr",
                                            "Kgzmma",
                                            "Kgzmoa",
                                            "Kgmeia----mr",
                                            "Kgmmra",
                                            "Kgmmda",
                                            "Kgmeta----mr",
                                            "Kgmmma",
                                            "Kgmmoa",
                                            "Kgseia----mr",
                                            "Kgsmra",
                                            "Kgsmda",
                                            "Kgseta----mr",
                                            "Kgsmma",
                                            "Kgsmoa",
                                            "Kvmeiad-----------G",
                                            "Kvmeta---n--------G",
                                            "Kvzeia------------G",
                                            "Kvsmoa------------G",
                                            "Kvzdta------------G"};
  // Each listed reading must be there, but more are allowed. The marker is the 19th letter, so the
  // hyphens before it stay: "Kvzeia", twelve hyphens, then "G".
  EXPECT_THAT(Msds(t[0]), IsSupersetOf(numeral)) << Describe(t[0]);
  EXPECT_THAT(Msds(t[1]), Contains("Od")) << Describe(t[1]);
  EXPECT_THAT(Msds(t[2]), Contains("Oz")) << Describe(t[2]);
}

TEST_F(CoreData, NiSemIsOneNegatedVerb) {
  const auto t = Tag("Ni sem vedel.");
  ASSERT_GE(t.size(), 2u) << Describe(t);
  // The joined reading sits on the first token; "@2" is the span, which Msd adds when it is not 1,
  // here covering "Ni" and "sem".
  EXPECT_THAT(Msds(t[0]), Contains("Gvpspe--d---------n@2")) << Describe(t[0]);
}

TEST_F(CoreData, FusedFormsAreSplitIntoTwoTokens) {
  // The literal is broken after \x8c because a hex escape takes in the hex digits that follow it,
  // and the "e" of "ezme" is one. The "i" after \x8d is not, so that escape needs no break.
  const auto t =
      Tag("\xc4\x8c"
          "ezme je sko\xc4\x8dil.");
  ASSERT_GE(t.size(), 2u) << Describe(t);
  EXPECT_EQ(t[0].text, t[1].text) << Describe(t);
  EXPECT_THAT(Msds(t[0]), Contains("Dpet")) << Describe(t[0]);
  EXPECT_THAT(Msds(t[1]), Contains("Zop-et--n-s------e")) << Describe(t[1]);
}

// Words once missing or short of readings: unknown, "Zobe" was cut into "Z" and "obe", and
// "predvsem" into "pred" and "vsem"; "kot" lost every reading after "več" before a number.
TEST_F(CoreData, WordsOnceCutOrLeftWithoutReadings) {
  // A null entry compares the MSD alone. The token number and text check the cutting as well: with
  // "predvsem" cut in two, token 2 would read "pred".
  ExpectCases({
      {"Zobe si umijem.", 0, "Zobe", nullptr, "Sommt---m"},
      {"Prostore med zobmi očistimo.", 2, "zobmi", nullptr, "Sommo---m"},
      {"Povzroča jo predvsem Luna.", 2, "predvsem", nullptr, "La"},
      {"Ima več kot 100 knjig.", 2, "kot", nullptr, "Vdednn"},
  });
}

TEST_F(CoreData, UnknownWordsAreGuessedByTheirEnding) {
  const auto t = Tag("Zelenska pokrajina");
  ASSERT_FALSE(t.empty());
  // The "x" in the 19th place marks a reading guessed from the ending.
  EXPECT_THAT(Msds(t[0]), Contains("Pvomdi------------x")) << Describe(t[0]);
}

TEST_F(CoreData, SimilarWordsWhenAsked) {
  // The collection is shared by the whole test program, so this setting outlives the test; SetUp
  // clears it before the next one starts.
  Lexicon().settings().similar_lower_unknown = 1;
  const auto t = Tag("lepaa");
  ASSERT_EQ(t.size(), 1u) << Describe(t);
  EXPECT_THAT(Msds(t[0]), Contains("Pkozei------------y")) << Describe(t[0]);
}

}  // namespace
