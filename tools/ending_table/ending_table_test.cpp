/*
 * Builds small synthetic lexicons whose ending counts can be worked out by hand, turns them into
 * rows with `derive_rows` and asks an `engine_guesser` for guesses, so a failure can come from the
 * learner or from the engine lookup. Learnt MSDs end in `x` because the learner overwrites the
 * nineteenth letter. The last test skips the learner and feeds hand-written rows to `table_rows`.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/ending_table/engine_guesses.hpp"
#include "tools/ending_table/ending_rules.hpp"
#include "tools/ending_table/table_file.hpp"

namespace {

using namespace ending_table;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using guess = std::pair<std::string, std::string>;

// Stems are distinct for i below 169 (13 * 13) and then start over: 0 gives "boba", 1 "doba", 14
// "doda". The learner counts distinct forms, so repeated stems would lower the word counts.
std::string stem(std::size_t i) {
  const char* const a = "bdgklmnprstvz";
  return std::string(1, a[i % 13]) + "o" + std::string(1, a[(i / 13) % 13]) + "a";
}

// Possessive adjectives in -ev, except that every noun in -c has a genitive plural in -cev.
std::vector<lemma_sample> Possessives(std::size_t adjectives, std::size_t nouns) {
  std::vector<lemma_sample> out;
  for (std::size_t i = 0; i < adjectives; ++i) {
    const std::string lemma = stem(i) + "jev";
    out.push_back(
        {lemma, {{lemma, "Psomein------------"}, {stem(i) + "jevega", "Psomer-------------"}}});
  }
  for (std::size_t i = 0; i < nouns; ++i) {
    const std::string lemma = stem(i) + "lc";
    out.push_back({lemma, {{lemma, "Somei---e----------"}, {lemma + "ev", "Sommr---m----------"}}});
  }
  return out;
}

// Of the 50 words in -v, 30 fit the adjective rule: 0.6 against the default threshold of 0.5. The
// rule is therefore written at "v", with "cev" excluded.
TEST(LearntEndings, GuessUnseenWordsThroughTheEngineAndKeepContraryEndingsOut) {
  derive_settings s;
  s.min_lemmas = 10;
  engine_guesser g(derive_rows(Possessives(30, 20), s));
  EXPECT_THAT(g.guess("kraljev"), ElementsAre(guess("kraljev", "Psomein-----------x")));
  EXPECT_THAT(g.guess("kraljevega"), ElementsAre(guess("kraljev", "Psomer------------x")));
  EXPECT_THAT(g.guess("lovcev"), ElementsAre(guess("lovc", "Sommr---m---------x")));
  EXPECT_THAT(g.guess("lovc"), ElementsAre(guess("lovc", "Somei---e---------x")));
  // The learnt ending is "v" (no word in -v is anything else); it must be shorter than the word.
  EXPECT_THAT(g.guess("ev"), ElementsAre(guess("ev", "Psomein-----------x")));
  EXPECT_THAT(g.guess("v"), IsEmpty());
}

TEST(LearntEndings, NeedEnoughLemmasAndAShareOfTheirWords) {
  derive_settings s;
  s.min_lemmas = 60;  // no ending has more than 50 lemmas
  EXPECT_THAT(derive_rows(Possessives(30, 20), s), IsEmpty());
  s.min_lemmas = 10;
  s.threshold = 0.7;  // 30 of the 50 words in -ev are adjectives, all of those in -jev
  engine_guesser g(derive_rows(Possessives(30, 20), s));
  // The share of 0.6 at "ev" now falls short, and "tev" is in no sample, so no longer ending can
  // help.
  EXPECT_THAT(g.guess("bratev"), IsEmpty());
  EXPECT_THAT(g.guess("kraljev"), ElementsAre(guess("kraljev", "Psomein-----------x")));
  EXPECT_THAT(g.guess("lovcev"), ElementsAre(guess("lovc", "Sommr---m---------x")));
}

TEST(LearntEndings, RowsKeepAtMostFiveExclusions) {
  // Nine kinds of "-ka" words that are no feminine nouns, under one ending that is.
  std::vector<lemma_sample> lemmas;
  const std::string heads = "bdgmnprsz";
  for (std::size_t i = 0; i < 60; ++i) {
    const std::string lemma = stem(i) + "tka";
    lemmas.push_back({lemma, {{lemma, "Sozei---e----------"}}});
  }
  for (const char h : heads) {
    for (std::size_t i = 0; i < 3; ++i) {
      const std::string form = stem(i) + h + "ka";
      lemmas.push_back({form + "ti", {{form, "Gpdr-ezt------n----"}}});
    }
  }
  derive_settings s;
  // Three lemmas per head just reach `min_lemmas`, which makes nine exceptions to the noun rule.
  // At "a" the whole of "ka" is excluded, as its 27 exception words outweigh the 15 of five single
  // heads. At "ka" both sums are 15, so five heads are excluded and four accepted.
  s.min_lemmas = 3;
  const auto rows = derive_rows(lemmas, s);
  for (const auto& r : rows) EXPECT_LE(r.excluded.size(), 5u) << r.ending;
  EXPECT_THAT(rows, Contains(Field(&ending_row::excluded, SizeIs(5))));
  engine_guesser g(rows);
  EXPECT_THAT(g.guess("motka"), Contains(guess("motka", "Sozei---e---------x")));
}

TEST(KnownRows, LeadTheTableAndAreNotGuessedTwice) {
  const std::vector<ending_row> learnt = {
      {"nska", "nski", "Pvomdi------------x", {}, 0.9, 40},  // the known "ska" row gives it
      {"ala", "ati", "Gpdr-mst------n---x", {"dala"}, 0.8, 90},
      {"ala", "ati", "Gpdr-ezt------n---x", {}, 0.8, 90},
  };
  // The first "ala" row would also turn "ovala" into "ov" + "ati", as a known row does, so it
  // gains that exclusion; the second differs in MSD and stays unchanged.
  const auto rows = table_rows(learnt);
  // Must stop the test on failure, since rows 5 and 6 are indexed below.
  ASSERT_EQ(rows.size(), known_rows().size() + 2);
  EXPECT_EQ(rows[0].ending, "ska");
  EXPECT_THAT(rows[5].excluded, ElementsAre("dala", "ovala"));
  EXPECT_THAT(rows[6].excluded, IsEmpty());
  engine_guesser g(rows);
  EXPECT_THAT(g.guess("obdelovala"), ElementsAre(guess("obdelovati", "Gpdr-mst------n---x"),
                                                 guess("obdelovati", "Gpdr-ezt------n---x")));
  EXPECT_THAT(g.guess("slovenska"), ElementsAre(guess("slovenski", "Pvomdi------------x")));
}

}  // namespace
