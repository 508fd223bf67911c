/*
 * Builds a small lexicon, turns it into a collection image and reads the units back through the
 * opened collection. The fixture repeats the chain for each of its tests in a fixed order:
 * expressions enter the lexicon, the description is built from it, units are attached, and only
 * then is the image written and opened. Some tests query the opened collection, others inspect the
 * description or the reported problems.
 */
#include "tools/data_compiler/multiword.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "tools/data_compiler/collection_build.hpp"
#include "tools/data_compiler/text.hpp"

namespace data_compiler {
namespace {

std::string pad(std::string m) {
  m.resize(19, '-');
  return m;
}

void add_forms(lexicon& lex, const char* lemma, char pos, const char* entry,
               std::initializer_list<std::pair<const char*, const char*>> forms) {
  // The source "test" is neither "unit" nor "hand", so attach_units marks these forms as not
  // strict and verify_units reports their differences as warnings, not errors.
  const auto l = lex.lemma_of(lemma, pos, entry, "test");
  for (const auto& [form, msd] : forms) lex.add(l, form, pad(msd));
}

// Two prepositions, a noun, an adjective and a noun phrase of the two, as the lexicon has
// them before the layout.
lexicon small_lexicon() {
  lexicon lex;
  // The two entries for "na" differ only in the fourth MSD letter, so the prefix "Dpet" passes
  // over this one and picks "na (t)".
  add_forms(lex, "na", 'D', "na (m)", {{"na", "Dpem"}});
  add_forms(lex, "na", 'D', "na (t)", {{"na", "Dpet"}});
  add_forms(lex, "primer", 'S', "primer",
            {{"primer", "Somei---e"},
             {"primer", "Somet--ne"},
             {"primera", "Somer---e"},
             {"primeru", "Somem---e"}});
  // "angleškega" also has a neuter reading, "Pvoser". It disagrees in gender with the phrase's
  // "Somer---e" and is dropped, which keeps the "m" in the adjective's template.
  add_forms(lex, "angleški", 'P', "angleški",
            {{"angleški", "Pvomei"},
             {"angleški", "Pvomet--n"},
             {"angleškega", "Pvomer"},
             {"angleškega", "Pvoser"},
             {"angleškem", "Pvomem"}});
  add_forms(lex, "jezik", 'S', "jezik",
            {{"jezik", "Somei---e"},
             {"jezik", "Somet--ne"},
             {"jezika", "Somer---e"},
             {"jeziku", "Somem---e"}});
  add_forms(lex, "angleški jezik", 'S', "angleški jezik",
            {{"angleški jezik", "Somei---e"},
             {"angleški jezik", "Somet--ne"},
             {"angleškega jezika", "Somer---e"},
             {"angleškem jeziku", "Somem---e"}});
  return lex;
}

class Units : public ::testing::Test {
 protected:
  void SetUp() override {
    lex_ = small_lexicon();
    const auto file = std::filesystem::path(::testing::TempDir()) / "multiword_units.tsv";
    {
      // The block closes the stream, so the row is on disk before add_unit_expressions reads it.
      std::ofstream out(file);
      out << "# expressions\nna primer\tRpo\tDpet\tSomet\n";
    }
    std::size_t readings = 0;
    const auto prefixes = add_unit_expressions(file, lex_, readings);
    EXPECT_EQ(readings, 1u);
    // The lexicon must be complete here, because attach_units uses a lemma's number as the index
    // of its entry in the description.
    description_ = build_collection(lex_, 2460000);
    units_ = attach_units(lex_, prefixes, description_);
    image_ = collection_writer::build(description_);
    opened_ = open_image(image_);
    // A fatal failure in SetUp keeps the test body from running, so the tests can dereference
    // opened_.
    ASSERT_NE(opened_, nullptr);
  }

  // The units at the start of a text as "entry text MSD@span" (MSD without trailing "-").
  std::set<std::string> units_at(const std::string& text) {
    // A set hides repeated readings; verify_units is what notices those.
    std::set<std::string> out;
    for (const auto& r : readings_of_units(*opened_->collection, text)) {
      char entry[256];
      opened_->collection->EntryText(r.entry, entry, sizeof entry, nullptr, 0);
      std::string msd = opened_->collection->MsdString(r.msd);
      while (msd.back() == '-') msd.pop_back();
      out.insert(std::string(entry) + " " + msd + "@" + std::to_string(r.span));
    }
    return out;
  }

  lexicon lex_;
  collection_writer::collection description_;
  unit_result units_;
  std::vector<std::uint8_t> image_;
  std::unique_ptr<opened> opened_;
};

TEST_F(Units, EveryFormOfAUnitLemmaGetsItsReadings) {
  EXPECT_EQ(units_.lemmas, 2u);
  EXPECT_TRUE(units_.problems.empty());
  const auto checked = verify_units(*opened_->collection, units_);
  // The streamed front() is evaluated only when the expectation fails, so it isn't called on an
  // empty list.
  EXPECT_TRUE(checked.errors.empty()) << checked.errors.front();
  EXPECT_TRUE(checked.warnings.empty()) << checked.warnings.front();
  EXPECT_EQ(checked.forms, 4u);  // "na primer" and the three forms of the noun phrase
}

TEST_F(Units, WordsMustAgreeAndStayTheFormTheUnitNames) {
  struct row {
    const char* text;
    std::set<std::string> units;
  };
  // Both words of the noun phrase carry the variable 1 for case, so "angleškega jezik" would need
  // it to be "r" and also "i" or "t".
  const row cases[] = {
      {"na primer", {"na primer+Rp Rpo@2"}},
      {"na primeru", {}},  // another form of the noun
      {"angleški jezik",
       {"angle&scaron;ki jezik+So Somei---e@2", "angle&scaron;ki jezik+So Somet--ne@2"}},
      {"angleškem jeziku", {"angle&scaron;ki jezik+So Somem---e@2"}},
      {"angleškega jezik", {}},   // the cases differ
      {"angleškem primeru", {}},  // not the phrase's noun
  };
  for (const auto& c : cases) EXPECT_EQ(units_at(c.text), c.units) << c.text;
}

TEST_F(Units, TheFirstWordsEntryHoldsTheUnitsAndTemplatesBindAgreement) {
  std::size_t holders = 0;
  for (const auto& e : description_.entries) {
    if (e.units.empty()) continue;
    ++holders;
    const auto& u = e.units.front();
    if (u.msd[0] != 'S') continue;
    // The phrase's MSDs differ at position 4 (i, t, r, m), which becomes the case variable 1, and
    // at position 7 ("n" or "-"), which gets 3, the first digit for further positions.
    EXPECT_EQ(u.msd, "Some1--3e----------");  // case and animacy from the words
    ASSERT_EQ(u.words.size(), 2u);
    EXPECT_EQ(u.words[0].msd.substr(0, 6), "Pvome1");
    EXPECT_EQ(u.words[1].msd.substr(0, 9), "Some1--3e");
  }
  EXPECT_EQ(holders, 2u);  // "na (t)" and "angleški"
}

TEST_F(Units, ExpressionsWhoseWordsTheLexiconLacksAreReported) {
  add_forms(lex_, "na žalost", 'L', "na žalost", {{"na žalost", "Lb"}});
  add_forms(lex_, "New York", 'S', "New York", {{"New York", "Slmei---e"}});
  // The lexicon has grown by two lemmas since SetUp, so it needs a new description with entries
  // for them.
  auto description = build_collection(lex_, 2460000);
  // With no prefixes any reading of a constant word fits, so "na primer" still gets its unit.
  const auto r = attach_units(lex_, {}, description);
  EXPECT_EQ(r.lemmas, 2u);
  ASSERT_EQ(r.problems.size(), 2u);
  EXPECT_NE(r.problems[0].find("\"žalost\""), std::string::npos) << r.problems[0];
}

TEST(UnitExpressions, MalformedRowsAreRefused) {
  const auto file = std::filesystem::path(::testing::TempDir()) / "bad_units.tsv";
  // In turn: one prefix too few for two words, a single word, and an empty MSD.
  for (const char* row : {"na primer\tRpo\tDpet\n", "primer\tRpo\tS\n", "na primer\t\tDpet\tS\n"}) {
    {
      std::ofstream out(file);
      out << row;
    }
    lexicon lex;
    std::size_t readings = 0;
    EXPECT_THROW(add_unit_expressions(file, lex, readings), std::runtime_error) << row;
  }
}

}  // namespace
}  // namespace data_compiler
