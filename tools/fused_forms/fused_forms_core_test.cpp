// The shipped fused-form table over the compiled core Slovene data: its parts resolve in
// the lexicon, and the tagger splits fused forms into their parts with their readings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "engine/lexicon/collection/collection_tables.hpp"
#include "tools/fused_forms/fused_form_table.hpp"
#include "tools/tag/core_data_test_support.hpp"

namespace fused_forms {
namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::UnorderedElementsAreArray;

class ShippedTable : public core_data_test::CoreData {
 protected:
  static std::vector<std::string> Msds(const std::string& entity_word) {
    return CollectionMsds(Collection(), entity_word);
  }
  static std::vector<const PrFusedFormEntry*> Rows() {
    std::vector<const PrFusedFormEntry*> rows;
    for (const auto* r = lxt::collection::DefaultFusedFormTable(); r->form != nullptr; ++r)
      rows.push_back(r);
    return rows;
  }
};

TEST_F(ShippedTable, EveryPartMsdIsAReadingOfThePart) {
  const auto rows = Rows();
  ASSERT_GT(rows.size(), 200u);
  for (const auto* r : rows) {
    ASSERT_NE(r->parts[0], nullptr) << r->form;
    ASSERT_NE(r->parts[1], nullptr) << r->form;
    EXPECT_EQ(r->parts[2], nullptr) << r->form;
    EXPECT_TRUE(r->kind <= 0 && r->kind >= -3) << r->form;
    EXPECT_EQ(std::strlen(r->msd), 19u) << r->form;
    for (int p = 0; p < 2; ++p) {
      ASSERT_NE(r->part_msds[p], nullptr) << r->form;
      EXPECT_THAT(Msds(r->parts[p]), Contains(std::string(r->part_msds[p])))
          << r->form << ": " << r->parts[p] << " has no reading " << r->part_msds[p];
    }
  }
}

TEST_F(ShippedTable, FollowsItsSourceAndKeepsTheGivenRow) {
  std::ifstream in(std::filesystem::path(VESKAL_SOURCE_DIR) / "data/lexicon/fused_form_parts.txt");
  const auto source = ReadSource(in, "fused_form_parts.txt");
  std::vector<std::string> forms;
  std::map<std::string, int> count;
  for (const auto* r : Rows()) {
    if (forms.empty() || forms.back() != r->form) forms.push_back(r->form);
    ++count[r->form];
  }
  ASSERT_EQ(forms.size(), source.size());
  for (std::size_t i = 0; i < forms.size(); ++i) {
    EXPECT_EQ(forms[i], source[i].form);
    EXPECT_LE(count[forms[i]], 12) << forms[i];  // a split takes at most 12 variants
  }
  // The rows for a form are contiguous: no form comes back later.
  EXPECT_EQ(std::set<std::string>(forms.begin(), forms.end()).size(), forms.size());
  bool given = false;
  for (const auto* r : Rows()) {
    given =
        given ||
        (std::strcmp(r->form, "&ccaron;ezme") == 0 && std::strcmp(r->lemma, "&ccaron;ezme") == 0 &&
         std::strcmp(r->msd, "Zop-et--z-r--------") == 0 &&
         std::strcmp(r->accented, "#&ccaron;&eacute;z|me") == 0 && r->kind == 0 &&
         std::strcmp(r->parts[0], "&ccaron;ez") == 0 && std::strcmp(r->parts[1], "mene") == 0 &&
         std::strcmp(r->part_msds[0], "Dpet---------------") == 0 &&
         std::strcmp(r->part_msds[1], "Zop-et--n-s------e-") == 0);
  }
  EXPECT_TRUE(given);
}

// The lexicon must not give a fused preposition and pronoun a reading of its own (it would
// stand beside the split); homographs of other words ("vate", "prednja") may stay.
TEST_F(ShippedTable, LexiconGivesFusedFormsNoPronounReadings) {
  for (const auto* r : Rows()) {
    if (r->kind != 0 && r->kind != -2) continue;
    for (const auto& msd : Msds(r->form)) {
      EXPECT_TRUE(msd[0] != 'Z' && msd[0] != 'D') << r->form << " has a reading " << msd;
    }
  }
}

// The orthography checker joins a preposition and a full pronoun form ("njih" turned into
// "nje", "se" into "sebe" first) into the fused form.
TEST_F(ShippedTable, PrepositionAndPronounJoinIntoTheirFusedForm) {
  auto& c = Collection();
  const struct {
    const char *first, *second, *fused;
  } cases[] = {{"za", "mene", "zame"},        {"v", "njega", "vanj"},
               {"skozi", "njega", "skozenj"}, {"na", "nje", "nanje"},
               {"Po", "NJO", "ponjo"},        {"med", "sebe", "medse"},
               {"pred", "njiju", "prednju"},  {"&ccaron;ez", "tebe", "&ccaron;ezte"},
               {"za", "njih", nullptr},       {"k", "meni", nullptr}};
  for (const auto& k : cases) {
    const char* found = c.FindFusedForm(k.first, k.second);
    if (k.fused == nullptr) {
      EXPECT_EQ(found, nullptr) << k.first << " " << k.second;
    } else {
      EXPECT_STREQ(found, k.fused) << k.first << " " << k.second;
    }
  }
}

// The bound plural "nje" the table's parts need leaves the full form generated as before.
TEST_F(ShippedTable, BoundPluralKeepsTheFullFormGenerated) {
  auto& c = Collection();
  const std::int32_t on = c.FindLemma("on", 'Z');
  ASSERT_NE(on, 0);
  EXPECT_STREQ(c.LemmaForm(on, "Zotmmt--n----------", nullptr, 0), "njih");
  EXPECT_STREQ(c.LemmaForm(on, "Zotzmt--z----------", nullptr, 0), "nje");
  EXPECT_STREQ(c.LemmaForm(on, "Zotzer--n----------", nullptr, 0), "nje");
}

class FusedSplit : public ShippedTable {
 protected:
  // The MSDs of the tokens of a text, per token (trailing "-" kept: the marker matters).
  std::vector<std::vector<std::string>> TokenMsds(std::string_view text) {
    std::vector<std::vector<std::string>> out;
    for (const auto& t : CoreData::Tag(text)) {
      std::vector<std::string> msds;
      for (const auto& r : t.readings) {
        std::string msd = r.msd;
        if (r.span != 1) msd.append(1, '@').append(std::to_string(r.span));
        msds.push_back(std::move(msd));
      }
      out.push_back(std::move(msds));
    }
    return out;
  }
};

TEST_F(FusedSplit, PrepositionAndPronounBecomeTwoTokens) {
  const struct {
    const char* text;
    std::vector<std::string> preposition, pronoun;
  } cases[] = {
      {"vame", {"Dpet---------------"}, {"Zop-et--n-s------e-"}},
      {"zanj", {"Dpet---------------"}, {"Zotmet--n-s------e-", "Zotset--n-s------e-"}},
      {"nanjo", {"Dpet---------------"}, {"Zotzet--n-s------e-"}},
      {"Zase", {"Dpet---------------"}, {"Zp---t--nos--------"}},
      {"nanje",
       {"Dpet---------------"},
       {"Zotmmt--z-s------m-", "Zotzmt--z-s------m-", "Zotsmt--z-s------m-"}},
      {"skozenj", {"Dpet---------------"}, {"Zotmet--n-s------e-", "Zotset--n-s------e-"}},
  };
  for (const auto& c : cases) {
    const auto t = TokenMsds(c.text);
    ASSERT_EQ(t.size(), 2u) << c.text;
    EXPECT_THAT(t[0], UnorderedElementsAreArray(c.preposition)) << c.text;
    EXPECT_THAT(t[1], UnorderedElementsAreArray(c.pronoun)) << c.text;
  }
}

TEST_F(FusedSplit, WordsWrittenTogetherAndNonStandardFormsAreMarked) {
  // "daso" for "da so": the conjunction marked as the first of two words written together,
  // once although both rows of the form have it.
  auto t = TokenMsds("daso");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_THAT(t[0], ElementsAre("Vdednd------------Q"));
  EXPECT_THAT(t[1], UnorderedElementsAreArray({"Gvpstm--n----------", "Gppstm--n----------"}));
  // "zanja" for "zanje" is non-standard.
  t = TokenMsds("zanja");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_THAT(t[0], ElementsAre("Dpet--------------E"));
  EXPECT_THAT(t[1], Each(EndsWith("-s------m-")));
  // "bodi" stands for "naj bo"; its own readings cover both tokens.
  t = TokenMsds("bodi");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_THAT(t[0], Contains("Lb----------------d"));
  EXPECT_THAT(t[0], Contains("Gvvsde-------------@2"));
  EXPECT_THAT(t[1], UnorderedElementsAreArray({"Gvppte--n----------", "Gpppte--n----------"}));
}

TEST_F(FusedSplit, SplitTokensKeepTheirNeighbours) {
  const auto t = TokenMsds("Gledal je vame in zanj.");
  ASSERT_EQ(t.size(), 8u);
  EXPECT_THAT(t[2], Contains("Dpet---------------"));
  EXPECT_THAT(t[3], Contains("Zop-et--n-s------e-"));
  EXPECT_THAT(t[4], Contains("Vpevnn-------------"));
  EXPECT_THAT(t[6], Contains("Zotmet--n-s------e-"));
}

}  // namespace
}  // namespace fused_forms
