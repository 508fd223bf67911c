// The compiled nonstandard-ending table: the rows the analysis relies on, in their order.
#include "engine/lexicon/tagger/tagger_tables.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Copies the table up to the closing row, whose ending is null. The copied rows still point at the
// strings of the table.
std::vector<PrNonstandardEnding> Rows() {
  std::vector<PrNonstandardEnding> out;
  for (const PrNonstandardEnding* r = lxt::tagging::NonstandardEndings(); r->ending; ++r)
    out.push_back(*r);
  return out;
}

// Names a group by its rewrite alone. Rows that differ only in MSD prefix or marker share it, and
// an empty replacement leaves the ">" at the end, as in "ov>".
std::string Group(const PrNonstandardEnding& r) {
  return std::string(r.ending) + ">" + r.replacement;
}

TEST(NonstandardEndingTable, RowsAreWellFormedAndGroupsAreNotSplit) {
  const auto rows = Rows();
  ASSERT_FALSE(rows.empty());
  // Groups that a later group has followed. In the order A, A, B, A the change to B puts A in the
  // set, and the fourth row then finds its own group there and fails.
  std::set<std::string> finished;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    // These two stop the test on a null, because the strlen calls and Group below would read
    // through it.
    ASSERT_NE(r.replacement, nullptr) << r.ending;
    ASSERT_NE(r.msd_prefix, nullptr) << r.ending;
    EXPECT_GT(std::strlen(r.ending), 0u);
    EXPECT_GT(std::strlen(r.msd_prefix), 0u) << Group(r);
    // An MSD has 19 letters, the last being the marker, so a longer prefix could match no reading.
    EXPECT_LE(std::strlen(r.msd_prefix), 19u) << Group(r);
    EXPECT_NE(std::string("nusOl").find(r.marker), std::string::npos) << Group(r);
    EXPECT_LE(r.early, 1) << Group(r);
    // The rows of one group follow each other; a group met again after another one would be
    // tried out of its place.
    if (i > 0 && Group(rows[i - 1]) != Group(r)) {
      EXPECT_TRUE(finished.insert(Group(rows[i - 1])).second) << Group(rows[i - 1]) << " is split";
      EXPECT_FALSE(finished.count(Group(r))) << Group(r) << " is split";
    }
  }
}

// Looks for selected rows in a single pass over the table. Other rows may stand between them, but
// a wanted row that comes before the previous one found is passed already and counts as missing.
TEST(NonstandardEndingTable, TellingRowsComeInTableOrder) {
  struct want {
    const char* ending;
    const char* replacement;
    const char* prefix;
    char marker;
    int early, min_length;
  };
  // The order of this list is itself the expectation: a new row goes where the table has it, not
  // at the end.
  const want telling[] = {
      {"in", "ov", "Psomei", 'u', 0, 0},
      {"in", "ev", "Psomei", 'u', 0, 0},
      {"&ccaron;l", "&ccaron;il", "Gpdr-emt", 'n', 0, 0},
      {"&ccaron;l", "&ccaron;ili", "Gpdr-mmt", 'O', 0, 0},
      {"bo", "bil", "Gpdr-emt", 'n', 0, 4},
      {"ga", "ega", "Zl-met----s-d----e", 'n', 0, 0},
      {"ga", "ega", "Zl-mer----s------e", 'n', 0, 0},
      {"ga", "ega", "Zp-met---sp-d", 'n', 0, 0},
      {"ga", "ega", "Zp-mer---sp", 'n', 0, 0},
      {"ga", "ega", "Pkomet--d", 'n', 0, 0},
      {"ga", "ega", "Pkomer", 'n', 0, 0},
      {"ga", "ega", "Pdomet--d", 'n', 0, 0},
      {"ga", "ega", "Pdomer", 'n', 0, 0},
      {"ga", "ega", "Pvomet--d", 'n', 0, 0},
      {"ga", "ega", "Pvomer", 'n', 0, 0},
      {"ga", "ega", "Psomet--d", 'n', 0, 0},
      {"ga", "ega", "Psomer", 'n', 0, 0},
      {"om", "em", "Soseo---e", 'l', 0, 0},
      {"om", "em", "Sosmd---m", 'l', 0, 0},
      {"oma", "ema", "Sosdd---d", 'l', 0, 0},
      {"oma", "ema", "Sosdo---d", 'l', 0, 0},
      {"yin", "yjin", "Psomei", 'n', 1, 0},
      {"yn", "yjin", "Psomei", 'n', 1, 0},
      {"ec", "cev", "Snmmr---e", 'n', 1, 0},
      {"cev", "c", "Sosmr---m", 'n', 1, 0},
      {"cev", "c", "Sosdr---d", 'n', 1, 0},
      {"ov", "", "Sosmr---m", 'n', 1, 0},
      {"ov", "", "Sosdr---d", 'n', 1, 0},
      {"ev", "ov", "Psomei", 's', 0, 0},
  };
  const auto rows = Rows();
  std::size_t at = 0;
  for (const want& w : telling) {
    // Only ending, replacement and prefix identify a row. Marker, early flag and length are
    // compared afterwards, so a wrong one is reported as such and not as a missing row.
    while (at < rows.size() && !(std::strcmp(rows[at].ending, w.ending) == 0 &&
                                 std::strcmp(rows[at].replacement, w.replacement) == 0 &&
                                 std::strcmp(rows[at].msd_prefix, w.prefix) == 0)) {
      ++at;
    }
    // Stops the test here, since the checks below index the table with this position.
    ASSERT_LT(at, rows.size()) << w.ending << ">" << w.replacement << " " << w.prefix
                               << " missing or out of order";
    EXPECT_EQ(rows[at].marker, w.marker) << w.ending << " " << w.prefix;
    EXPECT_EQ(rows[at].early, w.early) << w.ending << " " << w.prefix;
    EXPECT_EQ(rows[at].min_length, w.min_length) << w.ending << " " << w.prefix;
    // Moves past the row found, so that two wanted rows cannot both be met by one.
    ++at;
  }
}

TEST(NonstandardEndingTable, EarlyRowsAreOneBlockOfTheirGroups) {
  // The early pass runs on every word the lexicon knows, so nothing else may slip in.
  const auto rows = Rows();
  std::vector<std::size_t> early;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].early) continue;
    early.push_back(i);
    const std::string e = rows[i].ending, g = Group(rows[i]);
    // Covers the inflected rows as well: an ending that begins with "yin" or "yn" passes if its
    // replacement begins with "yjin".
    const bool possessive_y = (e.starts_with("yin") || e.starts_with("yn")) &&
                              std::string(rows[i].replacement).starts_with("yjin");
    EXPECT_TRUE(possessive_y || g == "ec>cev" || g == "cev>c" || g == "ov>") << g;
  }
  // The lines below take the first and the last element, which an empty list does not have.
  ASSERT_FALSE(early.empty());
  // Indexes 5, 6, 7 give 7 - 5 + 1 = 3, the number of rows; 5, 6, 8 would give 4 for three rows
  // and reveal a gap.
  EXPECT_EQ(early.back() - early.front() + 1, early.size()) << "early rows are not one block";
  EXPECT_EQ(Group(rows[early.front()]), "yin>yjin");
  EXPECT_EQ(Group(rows[early.back()]), "ov>");
}

// Collects the groups and the row count of each marker, then compares them with the full expected
// sets, so a group too many fails as well as one too few.
TEST(NonstandardEndingTable, RareMarkersBelongToTheirGroupsOnly) {
  std::map<char, std::set<std::string>> groups;
  std::map<char, int> rows;
  for (const auto& r : Rows()) {
    groups[r.marker].insert(Group(r));
    ++rows[r.marker];
    // A minimum length is allowed in one group only.
    if (r.min_length) {
      EXPECT_EQ(Group(r), "bo>bil");
    }
  }
  // Indexing the map creates a zero for a marker without rows, so its absence shows up as a failed
  // comparison.
  EXPECT_EQ(rows['O'], 1);
  EXPECT_EQ(groups['O'], std::set<std::string>{"&ccaron;l>&ccaron;ili"});
  EXPECT_EQ(rows['l'], 4);
  EXPECT_EQ(groups['l'], (std::set<std::string>{"om>em", "oma>ema"}));
  // Case endings added to both sides of a rewrite: "emu" gives "inemu>ovemu" and "inemu>evemu" for
  // u, and "evemu>ovemu" for s. The twelve endings make 24 groups for u and 12 for s.
  const char* endings[] = {"", "a", "e", "ega", "em", "emu", "i", "ih", "im", "ima", "imi", "o"};
  std::set<std::string> u, s;
  for (const char* e : endings) {
    u.insert(std::string("in") + e + ">ov" + e);
    u.insert(std::string("in") + e + ">ev" + e);
    s.insert(std::string("ev") + e + ">ov" + e);
  }
  EXPECT_EQ(groups['u'], u);
  EXPECT_EQ(groups['s'], s);
}

}  // namespace
