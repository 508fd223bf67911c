/*
 * Checks the derivation on small lexicons built in place, whose counts can be worked out by hand.
 * A builder numbers the lemmas and pads their MSDs, the shared families say which prefixes can
 * arise, and the tests compare the rows and reports from derive with exact expectations, order
 * included. The last two tests also take groups through read_groups, one up to the written table
 * and one to see bad cells refused.
 */
#include "tools/nonstandard_endings/derive.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace nonstandard_endings {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// The order of the slots fixes the order of the expected rows: Smm prefixes come before Sim ones,
// although Sim sorts first. FamilyPrefix also picks the families by index.
const std::vector<family> kFamilies = read_families({
    {"noun", "Smme[rdmo]---e|Smmet--?e Sime[rdmo]---e|Simet--?e"},
    {"poss", "Psomet--?|Pso???"},
});

// Lemmas of forms (form, MSD without padding); one lemma per call.
struct lexicon_builder {
  std::vector<lexicon_form> forms;
  // Grows by one per call, so two calls with the same form still count as two lemmas.
  std::uint32_t next = 0;
  lexicon_builder& lemma(std::initializer_list<std::pair<const char*, const char*>> fs) {
    for (const auto& [form, msd] : fs) {
      std::string m = msd;
      m.resize(19, '-');
      forms.push_back({next, form, m});
    }
    ++next;
    return *this;
  }
};

group family_group(const char* ending, const char* replacement, const char* fam) {
  group g;
  g.ending = ending;
  g.replacement = replacement;
  g.family = fam;
  return g;
}

std::vector<std::string> prefixes(const std::vector<row>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.prefix);
  return out;
}

TEST(FamilyPrefix, FirstMatchingAlternativeGivesThePrefixOfItsLength) {
  const auto& poss = kFamilies[1];
  EXPECT_EQ(family_prefix(poss, "Psomet--n----------"),
            std::make_pair(std::string("Psomet--n"), std::size_t{0}));
  EXPECT_EQ(family_prefix(poss, "Psomein------------").first, "Psomei");  // definiteness cut off
  EXPECT_EQ(family_prefix(poss, "Pkomein------------").first, "");
  const auto& noun = kFamilies[0];
  EXPECT_EQ(family_prefix(noun, "Simer---e----------"),
            std::make_pair(std::string("Simer---e"), std::size_t{1}));
  EXPECT_EQ(family_prefix(noun, "Smmet--de----------").first, "Smmet--de");
  EXPECT_EQ(family_prefix(noun, "Smmei---e----------").first, "");  // nominative not in the class
  EXPECT_EQ(family_prefix(noun, "Smm").first, "");                  // shorter than the pattern
}

TEST(Derive, KeepsThePrefixesWhoseFormsEndInTheReplacement) {
  lexicon_builder lex;
  for (const char* stem : {"Novak", "Kovač", "Zupan"}) {
    const std::string s = stem;
    // lemma copies each text into a std::string, so the temporaries behind c_str need to live only
    // until the call ends.
    lex.lemma({{(s + "a").c_str(), "Smmer---e"},
               {(s + "a").c_str(), "Smmet--de"},
               {(s + "u").c_str(), "Smmed---e"},
               {(s + "u").c_str(), "Smmem---e"},
               {(s + "om").c_str(), "Smmeo---e"}});
  }
  const auto made = derive({family_group("ata", "a", "noun"), family_group("atu", "u", "noun")},
                           kFamilies, lex.forms);
  // Each of the four has 3 lemmas against a floor of 2. The rows follow the group order first and
  // then the sorted prefixes; the forms of Smmeo---e end in om and support neither group.
  EXPECT_THAT(prefixes(made.rows), ElementsAre("Smmer---e", "Smmet--de", "Smmed---e", "Smmem---e"));
  EXPECT_EQ(made.rows[0].ending, "ata");
  EXPECT_EQ(made.rows[2].replacement, "u");
  EXPECT_EQ(made.groups[0].rows, 2u);
}

TEST(Derive, EachSlotIsJudgedOnItsOwnAndRarePrefixesAreLeftOut) {
  lexicon_builder lex;
  for (int i = 0; i < 20; ++i) lex.lemma({{"Xa", "Smmer---e"}});  // surnames: many
  lex.lemma({{"Ya", "Smmed---e"}});                               // one odd surname form
  for (int i = 0; i < 3; ++i) lex.lemma({{"Za", "Simer---e"}});   // first names: few
  const auto made = derive({family_group("ea", "a", "noun")}, kFamilies, lex.forms);
  // In the first slot the floor is max(2, 0.2 * 20) = 4, which drops the single Smmed---e; in the
  // second it is max(2, 0.6) = 2, so 3 lemmas are enough. One common floor of 4 would have lost
  // Simer---e.
  EXPECT_THAT(prefixes(made.rows), ElementsAre("Smmer---e", "Simer---e"));
  EXPECT_THAT(made.groups[0].support,
              ElementsAre(Pair("Smmed---e", 1u), Pair("Smmer---e", 20u), Pair("Simer---e", 3u)));
}

TEST(Derive, CountsOnLessOfTheReplacementWhenTooFewFormsEndInAllOfIt) {
  lexicon_builder lex;
  lex.lemma({{"Markov", "Psomein"}, {"Markova", "Psozei"}});
  lex.lemma({{"Janezov", "Psomein"}, {"Janezova", "Psozei"}});
  lex.lemma({{"Maryjina", "Psozei"}});  // a single form ending in the whole replacement
  const auto made = derive({family_group("yina", "yjina", "poss")}, kFamilies, lex.forms);
  // yjina, jina, ina and na each find only Maryjina, below the 2 lemmas needed; a finds Markova,
  // Janezova and Maryjina, hence 3.
  EXPECT_EQ(made.groups[0].counted_on, "a");
  EXPECT_THAT(prefixes(made.rows), ElementsAre("Psozei"));
  EXPECT_THAT(made.groups[0].support, ElementsAre(Pair("Psozei", 3u)));
}

TEST(Derive, AnEntityCountsAsOneCharacterWhenTheReplacementIsShortened) {
  lexicon_builder lex;
  lex.lemma({{"Ana", "Simer---e"}});
  lex.lemma({{"Ina", "Simer---e"}});
  const auto made =
      derive({family_group("&zcaron;na", "&zcaron;ena", "noun")}, kFamilies, lex.forms);
  // The full replacement and ena find nothing, and na finds Ana and Ina, just the 2 lemmas needed.
  EXPECT_EQ(made.groups[0].counted_on, "na");
  EXPECT_THAT(prefixes(made.rows), ElementsAre("Simer---e"));
}

TEST(Derive, GivenPrefixesStayAsTheyAreAndGroupsKeepTheirOrder) {
  const auto groups = read_groups({{"ov", "", "Sosmr---m Sosdr---d", "n", "1", "0"},
                                   {"bo", "bil", "Gpdr-emt", "n", "0", "4"},
                                   {"ea", "a", "@noun", "l", "0", "0"}});
  const auto made = derive(groups, kFamilies, {});
  ASSERT_EQ(made.rows.size(), 3u);  // no lexicon: the family group has no rows
  EXPECT_EQ(made.rows[0].replacement, "");
  EXPECT_EQ(made.rows[0].early, 1);
  EXPECT_EQ(made.rows[1].prefix, "Sosdr---d");
  EXPECT_EQ(made.rows[2].min_length, 4);
  // The group still gets its report, so reports and input groups keep the same indexes.
  EXPECT_EQ(made.groups[2].rows, 0u);

  std::ostringstream out;
  write_table(out, made.rows, "# head\n");
  EXPECT_EQ(
      out.str(),
      "# head\nov\t\tSosmr---m\tn\t1\t0\nov\t\tSosdr---d\tn\t1\t0\nbo\tbil\tGpdr-emt\tn\t0\t4\n");
}

TEST(Derive, MalformedInputIsRefused) {
  EXPECT_THROW(derive({family_group("a", "b", "none")}, kFamilies, {}), std::runtime_error);
  using rows = std::vector<std::vector<std::string>>;
  // In order: empty ending, neither family nor prefix, marker of two letters, early above 1,
  // minimum length that is no number, five cells instead of six. The message below reads the first
  // two cells, so a row needs at least those.
  for (const rows& bad :
       {rows{{"", "a", "Smm", "n", "0", "0"}}, rows{{"a", "b", "", "n", "0", "0"}},
        rows{{"a", "b", "Smm", "nn", "0", "0"}}, rows{{"a", "b", "Smm", "n", "2", "0"}},
        rows{{"a", "b", "Smm", "n", "0", "x"}}, rows{{"a", "b", "Smm", "n", "0"}}}) {
    EXPECT_THROW(read_groups(bad), std::runtime_error) << bad[0][0] << ">" << bad[0][1];
  }
  EXPECT_THROW(read_families({{"f", "S[mi"}}), std::runtime_error);
  EXPECT_THROW(read_families({{"f", ""}}), std::runtime_error);
  EXPECT_THROW(read_families({{"f", "S"}, {"f", "P"}}), std::runtime_error);
}

}  // namespace
}  // namespace nonstandard_endings
