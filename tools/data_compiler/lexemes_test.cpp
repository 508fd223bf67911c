/*
 * Checks how thesaurus meanings become lexemes, using a small lexicon and a thesaurus file written
 * on the spot. Where a description is built, build_collection lays out the lexicon, attach_lexemes
 * adds lexemes and reading codes to it, and collection_writer::build turns it into an image.
 * Expectations look either at the description, where a code is a position in its lexeme list, or
 * at the opened image through the engine's readers.
 */
#include "tools/data_compiler/lexemes.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "tools/data_compiler/collection_build.hpp"
#include "tools/data_compiler/lexicon_test_support.hpp"

namespace data_compiler {
namespace {

// The tests refer to lexemes by position, so the data here fixes their numbers: 0 and 1 for
// "hiter", 2 for "hitro", 3 for "spreten", then 4 to 6 for the own lexemes of "grd", "danes" and
// "v". Another meaning or lemma can shift them.
class Lexemes : public ::testing::Test {
 protected:
  void SetUp() override {
    add_forms(lex_, "hiter", 'P', {{"hiter", "Pkomein"}, {"hitra", "Pkozei"}});
    add_forms(lex_, "nagel", 'P', {{"nagel", "Pkomein"}});
    add_forms(lex_, "spreten", 'P', {{"spreten", "Pkomein"}});
    add_forms(lex_, "grd", 'P', {{"grd", "Pkomein"}});
    add_forms(lex_, "hitro", 'R', {{"hitro", "Rnp"}});
    add_forms(lex_, "urno", 'R', {{"urno", "Rnp"}});
    // The second MSD letter, c, is the adverb class that the own lexeme of "danes" must show.
    add_forms(lex_, "danes", 'R', {{"danes", "Rco"}});
    add_forms(lex_, "v", 'D', {{"v", "Dpem"}});
    const auto file = std::filesystem::path(::testing::TempDir()) / "th_test.dat";
    {
      // The stream has a block of its own so that it is closed, and its text written out, before
      // attach_lexemes opens the file.
      std::ofstream out(file);
      // After the encoding line, a headword gives its number of meanings, then one line follows
      // per meaning: the part of speech and the synonyms, some with a note. "brz", "jadrn" and
      // "kmalu" are not lemmas of lex_.
      out << "ISO8859-2\n"
          << "hiter|3\n(prid.)|nagel|brz|grd (protipomenka)\n(prid.)|spreten "
             "(ekspresivno)\n(prid.)|jadrn\n"
          << "hitro|1\n(prisl.)|urno|nagel\n"
          << "spreten|1\n(prid.)|hiter\n"
          << "kmalu|1\n(neznano)|hitro\n";
    }
    // The order matters: attach_lexemes needs the entries that build_collection makes, one per
    // lemma, and the image must be built last to contain the codes.
    description_ = build_collection(lex_, 2460000);
    result_ = attach_lexemes(file, lex_, description_);
    image_ = collection_writer::build(description_);
  }

  lexicon lex_;
  collection_writer::collection description_;
  lexeme_result result_;
  std::vector<std::uint8_t> image_;
};

TEST_F(Lexemes, MeaningsWithSynonymsInTheLexiconBecomeLexemes) {
  // 3 + 1 + 1 + 1 meanings are read; the two that yield no lexeme count as well.
  EXPECT_EQ(result_.meanings, 6u);
  // Not "jadrn" alone, not the unlabelled meaning; then the own lexemes of grd, danes and v.
  ASSERT_EQ(description_.lexemes.size(), 7u);
  struct row {
    const char* name;
    char type;
    std::vector<std::string> lemmas;
  };
  const row cases[] = {
      {"hiter (1)", 'P', {"hiter", "nagel"}},  // the antonym is another meaning
      {"hiter (2)", 'P', {"hiter", "spreten"}},
      {"hitro (1)", 'R', {"hitro", "urno"}},  // "nagel" is no adverb
      {"spreten (1)", 'P', {"spreten", "hiter"}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(result_.lexemes[i].name, cases[i].name);
    EXPECT_EQ(result_.lexemes[i].type, cases[i].type);
    EXPECT_EQ(result_.lexemes[i].lemmas, cases[i].lemmas) << cases[i].name;
  }
}

TEST_F(Lexemes, ReadingsCarryTheMeaningsTheirLemmaHeadsFirst) {
  for (const auto& w : description_.words) {
    for (const auto& r : w.readings) {
      // An entry's number is also its lemma's index in the lexicon, so the lemma text can be
      // looked up directly.
      const std::string& lemma = lex_.lemmas()[r.entry.value].lemma;
      std::vector<std::uint32_t> codes;
      for (const auto& c : r.codes) codes.push_back(c.value);
      if (lemma == "hiter") {
        // "hiter" heads 0 and 1 and is only a synonym in 3.
        EXPECT_EQ(codes, (std::vector<std::uint32_t>{0, 1, 3}));
      } else if (lemma == "spreten") {
        // Here the rule reverses the numeric order: "spreten" heads 3, while in 1 it is a synonym.
        EXPECT_EQ(codes, (std::vector<std::uint32_t>{3, 1}));
      } else if (lemma == "grd") {
        EXPECT_EQ(codes, (std::vector<std::uint32_t>{4}));  // its own lexeme
      }
    }
  }
}

TEST_F(Lexemes, TheEngineFindsWhatWasWritten) {
  const auto o = open_image(image_);
  ASSERT_NE(o, nullptr);
  PrZbirka0& c = *o->collection;
  const auto checked = verify_lexemes(c, result_);
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(checked.errors.empty()) << checked.errors.front();
  EXPECT_EQ(checked.lemmas, 4u);
  // 0 is the engine's answer for a name it does not find.
  EXPECT_EQ(c.FindMeaning("hiter (4)"), 0u);
  // The first reading of "hitra" names the first meaning of "hiter", whose lemmas give the
  // alternatives of a search query.
  std::vector<PrReading> found(10);
  ASSERT_EQ(c.LookupWord("hitra", found.data(), 10, 0, 0), 1);
  EXPECT_EQ(found[0].codes[0], c.FindMeaning("hiter (1)"));
  std::uint32_t lemmas[10];
  // Both lemmas must be there before lemmas[1] is read; the headword comes first, its synonym
  // second.
  ASSERT_EQ(c.LexemeCodes(found[0].codes[0], lemmas, 10), 2);
  EXPECT_STREQ(c.LemmaForm(static_cast<std::int32_t>(lemmas[1]), "*", nullptr, 0), "nagel");
}

TEST_F(Lexemes, ALemmaOutsideTheThesaurusHasALexemeOfItsOwn) {
  EXPECT_EQ(result_.own_lexemes, 3u);
  struct row {
    std::size_t lexeme;
    char type, letter;
  };
  // The letter is the property the parser reads: an adverb's class, "-" otherwise.
  for (const row r : {row{4, 'P', '-'}, row{5, 'R', 'c'}, row{6, 'D', '-'}}) {
    const auto& x = description_.lexemes[r.lexeme];
    EXPECT_EQ(x.type, r.type);
    EXPECT_EQ(x.letter, r.letter);
    EXPECT_TRUE(x.name.empty());
    ASSERT_EQ(x.lemmas.size(), 1u);
  }
  for (const auto& w : description_.words) {
    // "v" and "danes" occur in no meaning, so without own lexemes their readings would fail here.
    for (const auto& r : w.readings) EXPECT_FALSE(r.codes.empty()) << w.word;
  }
  const auto o = open_image(image_);
  ASSERT_NE(o, nullptr);
  std::vector<PrReading> found(10);
  ASSERT_EQ(o->collection->LookupWord("danes", found.data(), 10, 0, 0), 1);
  char letter = 0;
  ASSERT_EQ(o->collection->LexemeInfo(found[0].codes[0], nullptr, nullptr, &letter, nullptr,
                                      nullptr, nullptr),
            0);
  EXPECT_EQ(letter, 'c');
  EXPECT_STREQ(o->collection->MeaningName(found[0].codes[0]), "");
}

// The analysis keeps a multi-token reading only when it names a meaning: a person's name of
// several words gets its own, other units outside the thesaurus none.
TEST(LexemeSource, OfTheUnitsOnlyAPersonsNameHasALexemeOfItsOwn) {
  lexicon lex;
  add_forms(lex, "France Prešeren", 'S', {{"France Prešeren", "Simei---e"}});
  add_forms(lex, "na primer", 'R', {{"na primer", "Rpo"}});
  add_forms(lex, "Ljubljana", 'S', {{"Ljubljana", "Slzei---e"}});
  const auto file = std::filesystem::path(::testing::TempDir()) / "th_units.dat";
  // The temporary stream closes at the end of the statement. With a header and no headwords, any
  // lexeme made below is a lemma's own.
  std::ofstream(file) << "ISO8859-2\n";
  auto description = build_collection(lex, 2460000);
  const lexeme_result result = attach_lexemes(file, lex, description);
  std::vector<std::string> owners;
  for (const auto& x : description.lexemes) {
    ASSERT_EQ(x.lemmas.size(), 1u);
    owners.push_back(lex.lemmas()[x.lemmas[0].value].lemma);
  }
  // "na primer" is the unit left without a lexeme; "Ljubljana" is a single word and gets one like
  // any lemma the thesaurus does not name.
  EXPECT_EQ(owners, (std::vector<std::string>{"France Prešeren", "Ljubljana"}));
  // The name's form is no word to look up: the read-back check samples the one-word lemma.
  ASSERT_EQ(result.own_samples.size(), 1u);
  EXPECT_EQ(result.own_samples[0].word, "Ljubljana");
  const auto image = collection_writer::build(description);
  const auto o = open_image(image);
  ASSERT_NE(o, nullptr);
  const auto checked = verify_lexemes(*o->collection, result);
  EXPECT_TRUE(checked.errors.empty()) << checked.errors.front();
}

TEST(LexemeSource, AMissingThesaurusIsAnError) {
  lexicon lex;
  collection_writer::collection c;
  EXPECT_THROW(attach_lexemes("/nonexistent/th.dat", lex, c), std::runtime_error);
}

}  // namespace
}  // namespace data_compiler
