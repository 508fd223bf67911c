#include "engine/analysis/rules/lexical_weights.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/core/analysis_test_support.hpp"
#include "tools/tag/core_data_test_support.hpp"

namespace {

using analysis::lexical_weight_list;

TEST(LexicalWeights, RowsAsWritten) {
  struct row {
    const char* text;
    int flags;
    std::int32_t weight;
    const char* entry;
  } rows[] = {
      {"-wdobro+S*", 0, -800000000, "dobro+S*"},
      {"-oviti+G*", 0, -8000000, "viti+G*"},
      {"!e-wkolika+S*", 1, -800000000, "kolika+S*"},
      {"+jpo svetu+R*", 0, 400000, "po svetu+R*"},
      {"-o&zcaron;ensko/6&zcaron;enski+R*", 0, -8000000, "&zcaron;ensko/6&zcaron;enski+R*"},
      {"!m!d!o!z!s!i+aa+S*", 126, 1, "a+S*"},
      {"-zx+S*", 0, -2000000000, "x+S*"},
      {"!x-wdobro+S*", 0, 0, ""},  // an unknown flag letter
      {"!e*wdobro+S*", 1, 0, ""},  // no sign: the flags read before stay
      {"+Adobro+S*", 0, 0, ""},    // no weight letter
      {"!e", 1, 0, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    const analysis::lexical_weight_text t = analysis::ParseLexicalWeight(r.text);
    EXPECT_EQ(t.flags, r.flags);
    EXPECT_EQ(t.weight, r.weight);
    EXPECT_EQ(t.entry, r.entry);
  }
}

// Knows the lemmas of `codes` by their entry pattern.
class known_entries : public analysis_test::counting_collection {
 public:
  using counting_collection::counting_collection;
  int FindEntry(const char* pattern, std::int32_t* entry, std::int32_t* msd) override {
    const auto it = codes.find(pattern);
    *entry = it == codes.end() ? 0 : it->second;
    *msd = -1;
    return it == codes.end() ? -1 : 0;
  }
  std::map<std::string, std::int32_t> codes = {
      {"kolika+S*", 7}, {"dobro+S*", 8}, {"lep+P*", 9}, {"ta+Z*", 10}};
};

TEST(LexicalWeights, ReadingResolvesEveryRowOnce) {
  lxt::engine_settings settings;
  known_entries collection(&settings);
  lexical_weight_list list;
  list.Read("# comment\n\n!e-wkolika+S*\r\n-wneznan+S*\n!q-adobro+S*\n", &collection);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.entry(0), 7u);
  EXPECT_EQ(list.flags(0), lexical_weight_list::singular);
  EXPECT_EQ(list.weight(0), -800000000);
  EXPECT_EQ(list.entry(1), 0u);  // a lemma the collection does not know
  EXPECT_EQ(list.entry(2), 0u);  // a malformed row is kept inert
  EXPECT_EQ(list.weight(2), 0);

  std::string many;
  for (int k = 0; k < 1600; ++k) many += "+adobro+S*\n";
  list.Read(many, &collection);
  EXPECT_EQ(list.size(), lexical_weight_list::capacity);

  // The compiled list, read by every analysis object.
  PrAnalizaSL analysis(&collection);
  ASSERT_GE(analysis.lexical_weights.size(), 6u);
  EXPECT_EQ(analysis.lexical_weights.entry(0), 8u);
  EXPECT_EQ(analysis.lexical_weights.entry(2), 7u);
  EXPECT_EQ(analysis.LexicalWeight(8, collection.MsdCode("Sosei")), -800000000);
}

TEST(LexicalWeights, FlagsRestrictTheReadings) {
  lxt::engine_settings settings;
  known_entries collection(&settings);
  lexical_weight_list list;
  list.Read(
      "!m!d-akolika+S*\n+bkolika+S*\n!z+clep+P*\n!e+dlep+P*\n!m+elep+P*\n!i+fta+Z*\n!o!s+gdobro+S*"
      "\n",
      &collection);
  struct row {
    std::int32_t entry;
    const char* msd;
    std::int64_t weight;
  } rows[] = {
      {7, "Sozmi---m", -1},      // plural: the first row
      {7, "Sozdi---d", -1},      // dual
      {7, "Sozei---e", 100},     // singular: the second row
      {7, "Gppste--n", -1},      // other parts of speech pass
      {9, "Ppnzei", 1000},       // a gender row applies only to nouns: passes here
      {10, "Zk-sei", 100000},    // nominative
      {10, "Zk-ser", 0},         // genitive: passed over
      {8, "Somei---e", 150000},  // a masculine noun
      {8, "Sozei---e", 0},       // a feminine one
      {11, "Somei---e", 0},      // an entry without rows
      {0, "Somei---e", 0},       // entry 0 never matches
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.msd);
    EXPECT_EQ(list.Weight(r.entry, collection.MsdString(collection.MsdCode(r.msd))), r.weight);
  }
  // An adjective's number: its own, or the governed number of a quantity word (letter 12).
  lexical_weight_list adjectives;
  adjectives.Read("!e+dlep+P*\n!m+elep+P*\n", &collection);
  const auto weight = [&](const char* msd) {
    return adjectives.Weight(9, collection.MsdString(collection.MsdCode(msd)));
  };
  EXPECT_EQ(weight("Ppnzei"), 10000);
  EXPECT_EQ(weight("Ppnzmi"), 50000);
  EXPECT_EQ(weight("Ppnzdi"), 0);
  EXPECT_EQ(weight("Ppnsei-----m"), 50000);
}

// An entry's rows need not stand together: the first row in the list that admits the
// reading wins, whatever rows of other entries lie between.
TEST(LexicalWeights, RowsOfOneEntryApartKeepTheirOrder) {
  lxt::engine_settings settings;
  known_entries collection(&settings);
  lexical_weight_list list;
  list.Read("!m+akolika+S*\n+bdobro+S*\n+ckolika+S*\n-dkolika+S*\n-wneznan+S*\n", &collection);
  const auto weight = [&](std::int32_t entry, const char* msd) {
    return list.Weight(entry, collection.MsdString(collection.MsdCode(msd)));
  };
  EXPECT_EQ(weight(7, "Sozmi---m"), 1);
  EXPECT_EQ(weight(7, "Sozei---e"), 1000);
  EXPECT_EQ(weight(8, "Sozei---e"), 100);
  EXPECT_TRUE(list.Lists(7));
  EXPECT_TRUE(list.Lists(8));
  EXPECT_FALSE(list.Lists(9));
  EXPECT_FALSE(list.Lists(0));  // the unknown lemma's row names no entry
}

struct LexicalWeightsOnCoreData : core_data_test::CoreData {};

TEST_F(LexicalWeightsOnCoreData, TheConjunctionDaIsFavoured) {
  PrAnalizaSL analysis(&Collection());
  ASSERT_GE(analysis.lexical_weights.size(), 6u);
  std::int32_t da = 0, msd = 0;
  ASSERT_EQ(Collection().FindEntry("da+V*", &da, &msd), 0);
  EXPECT_EQ(analysis.lexical_weights.entry(3), static_cast<std::uint32_t>(da));
  EXPECT_EQ(analysis.LexicalWeight(da, Collection().MsdCode("Vd")), 400000);
}

}  // namespace
