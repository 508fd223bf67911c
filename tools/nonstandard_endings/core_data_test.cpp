// The nonstandard-ending table over the compiled core Slovene data: misspelt endings get the
// readings of the standard form with their marker, standard words get none of those.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/tag/core_data_test_support.hpp"

namespace {

class CoreData : public core_data_test::CoreData {
 protected:
  // The readings of a text of one word.
  static std::vector<tag_tool::tagged_token::reading> Readings(const std::string& word) {
    const auto tokens = Tag(word);
    EXPECT_EQ(tokens.size(), 1u) << word;
    return tokens.empty() ? std::vector<tag_tool::tagged_token::reading>{} : tokens[0].readings;
  }
};

TEST_F(CoreData, NonstandardEndingsGetTheStandardReadingWithTheirMarker) {
  struct row {
    const char* word;
    const char* entry;   // of the standard form
    const char* prefix;  // its MSD begins so
    char marker;
  };
  const row cases[] = {
      {"Markin", "Markov+Ps", "Psomein", 'u'},         // in>ov
      {"Markeva", "Markov+Ps", "Psozei", 's'},         // eva>ova
      {"Prešernovga", "Prešernov+Ps", "Psomer", 'n'},  // vga>vega
      {"Markota", "Marko+Si", "Simer---e", 'n'},       // ata>a
      {"naučl", "naučiti+Gp", "Gpdr-emt", 'n'},        // čl>čil
      {"naučl", "naučiti+Gp", "Gpdr-mmt", 'O'},        // čl>čili
      {"igru", "igrati+Gp", "Gpdr-emt", 'n'},          // u>al
      {"pomagi", "pomagati+Gp", "Gpvsde", 'n'},        // i>aj
      {"mestov", "mesto+So", "Sosmr---m", 'n'},        // ov>"", early
      {"lepga", "lep+Pk", "Pkomer", 'n'},              // ga>ega
      {"svojga", "svoj+Zp", "Zp-mer---sp", 'n'},
      {"fantah", "fant+So", "Sommm---m", 'n'},  // ah>ih
  };
  for (const row& c : cases) {
    bool found = false;
    for (const auto& r : Readings(c.word)) {
      found |= r.entry == c.entry && r.msd.starts_with(c.prefix) && r.msd[18] == c.marker;
    }
    EXPECT_TRUE(found) << c.word << " lacks " << c.entry << " " << c.prefix << " marked "
                       << c.marker;
  }
}

TEST_F(CoreData, StandardWordsGetNoNonstandardReadings) {
  for (const char* word :
       {"Markov", "Markova", "Prešernovega", "lepega", "naučil", "naučili", "igral", "pomagaj",
        "mesta", "fantih", "Marka", "hiša", "polje", "knjig"}) {
    const auto readings = Readings(word);
    EXPECT_FALSE(readings.empty()) << word;
    for (const auto& r : readings) {
      EXPECT_EQ(std::string("nusOl").find(r.msd[18]), std::string::npos)
          << word << ": " << r.entry << " " << r.msd;
    }
  }
}

TEST_F(CoreData, ShortWordsDoNotTakeTheRowWithAMinimumLength) {
  // "ubil" exists, but "bo" > "bil" needs four letters.
  for (const auto& r : Readings("ubo")) EXPECT_NE(r.entry, "ubiti+Gp") << r.msd;
}

}  // namespace
