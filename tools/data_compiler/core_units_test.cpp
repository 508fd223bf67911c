// Multi-word units of the compiled core data through the tagger, and its lexemes.
#include <gtest/gtest.h>

#include <algorithm>

#include "tools/data_compiler/multiword.hpp"
#include "tools/tag/core_data_test_support.hpp"

namespace {

using tag_tool::tagged_token;

class CoreUnits : public core_data_test::CoreData {
 protected:
  // The readings of a token that cover several tokens, as "entry MSD@span" (MSD without
  // trailing "-").
  static std::vector<std::string> Units(const tagged_token& t) {
    std::vector<std::string> out;
    for (const auto& r : t.readings) {
      if (r.span >= 2) out.push_back(r.entry + " " + core_data_test::Msd(r));
    }
    return out;
  }

  static std::vector<PrReading> UnitReadings(const std::string& text) {
    return data_compiler::readings_of_units(Collection(), text);
  }
};

TEST_F(CoreUnits, ExpressionsGetTheirUnitReadingsBeforeTheWords) {
  const auto t = Tag("Na primer, kljub temu je v redu. Na žalost s tem ne glede na vse.");
  struct row {
    std::size_t token;
    const char* text;
    std::vector<std::string> units;
  };
  const row cases[] = {
      {0, "Na", {"na primer+Rp Rpo@2"}},
      {3, "kljub", {"kljub temu+Rp Rpo@2"}},
      {6, "v", {"v redu+Rp Rpo@2"}},
      {9, "Na", {"na žalost+Lb Lb@2"}},
      {11, "s", {"s tem+Rp Rpo@2"}},
      {13, "ne", {"ne glede na (t)+Dp Dpet@3"}},
      {14,
       "glede",
       {"glede na+Rp Rpo@2", "glede na (t)+Dp Dpet@2"}},  // the analyser has it as an adverb
  };
  for (const auto& c : cases) {
    ASSERT_LT(c.token, t.size());
    EXPECT_EQ(t[c.token].text, c.text);
    EXPECT_EQ(Units(t[c.token]), c.units) << c.text;
    // The unit reading comes first; the word keeps its own readings after it.
    EXPECT_GT(t[c.token].readings.size(), c.units.size()) << c.text;
    EXPECT_GE(t[c.token].readings.front().span, 2) << c.text;
  }
}

TEST_F(CoreUnits, OtherFormsOfTheWordsAreNotTheUnit) {
  const auto t = Tag("na primeru kljub tema");
  for (const auto& token : t) EXPECT_TRUE(Units(token).empty()) << token.text;
}

TEST_F(CoreUnits, NounPhrasesAgreeInCase) {
  const auto t = Tag("angleški jezik angleškega jezika angleškem jezik");
  EXPECT_EQ(Units(t[0]), (std::vector<std::string>{"angleški jezik+So Somei---e@2",
                                                   "angleški jezik+So Somet--ne@2"}));
  EXPECT_EQ(Units(t[2]), (std::vector<std::string>{"angleški jezik+So Somer---e@2"}));
  EXPECT_TRUE(Units(t[4]).empty());
}

TEST_F(CoreUnits, ConjunctionUnitsGiveTheirCommaVariant) {
  // "medtem ko" as a subordinating conjunction, and the marker rule's reading without the comma.
  const auto t = Tag("medtem ko");
  EXPECT_EQ(Units(t[0]), (std::vector<std::string>{"medtem ko+Vd Vdednd@2",
                                                   "medtem ko+Vd Vdednn------------k@2"}));
}

TEST_F(CoreUnits, AConjunctionWrittenWithACommaInsideIsAUnitOverTheComma) {
  // "namesto , da" spans the comma's token; its reading carries the meaning that marks it
  // and names "namesto da" as the word to write.
  const auto t = Tag("Namesto, da bi delal, je spal. Namesto da bi delal, je spal.");
  ASSERT_GT(t.size(), 10u);
  EXPECT_EQ(Units(t[0]), (std::vector<std::string>{"namesto , da+Vd Vdednn@3"}));
  EXPECT_EQ(Units(t[9]), (std::vector<std::string>{"namesto da+Vd Vdednd@2",
                                                   "namesto da+Vd Vdednn------------k@2"}));
  PrZbirka0& c = Collection();
  const std::uint32_t meaning = c.FindMeaning("namesto , da (V){1}");
  ASSERT_NE(meaning, 0u);
  const auto units = UnitReadings("namesto , da");
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].codes[0] & 0xFFFFFFu, meaning & 0xFFFFFFu);
}

TEST_F(CoreUnits, LexemesNameTheSynonymsOfAMeaning) {
  PrZbirka0& c = Collection();
  const std::uint32_t code = c.FindMeaning("lep (1)");
  ASSERT_NE(code, 0u);
  EXPECT_STREQ(c.MeaningName(code), "lep (1)");
  std::uint8_t type = 0;
  EXPECT_EQ(c.LexemeInfo(code, nullptr, &type, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(type, 'P');
  std::uint32_t lemmas[255];
  const int n = c.LexemeCodes(code, lemmas, 255);
  std::vector<std::string> texts;
  for (int i = 0; i < n; ++i)
    texts.emplace_back(c.LemmaForm(static_cast<std::int32_t>(lemmas[i]), nullptr, nullptr, 0));
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "lep");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "ljubek"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "grd"), texts.end());  // its antonym

  // The readings of "lepa" carry the meaning.
  std::vector<PrReading> found(50);
  const int k = c.LookupWord("lepa", found.data(), 50, 0, 0);
  ASSERT_GT(k, 0);
  EXPECT_EQ(found[0].codes[0], code);
}

TEST_F(CoreUnits, UnitReadingsNameTheirMeaning) {
  PrZbirka0& c = Collection();
  const std::uint32_t meaning = c.FindMeaning("prav tako (1)");
  ASSERT_NE(meaning, 0u);
  const auto t = Tag("prav tako");
  ASSERT_EQ(t.size(), 2u);
  ASSERT_EQ(Units(t[0]), std::vector<std::string>{"prav tako+Rp Rpo@2"});
  // The tag listing leaves the codes out; the collection gives them to the unit's reading.
  const auto units = UnitReadings("prav tako");
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].codes[0], meaning);
}

}  // namespace
