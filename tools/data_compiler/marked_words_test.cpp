/*
 * Tests the marked-word table from text to compiled image. The first group checks how kinds map to
 * storage and how the table's text is parsed or refused, with no lexicon involved. The fixture
 * group runs a small lexicon and eight rows through the whole chain: missing lemmas are made,
 * readings get their letters, the collection is built, links and meanings are attached, and the
 * result is written as an image. Its tests then look at the lexicon after that run, at the
 * reported problems, or at what the engine reads back from the image.
 */
#include "tools/data_compiler/marked_words.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/lexicon/collection/collection.hpp"
#include "tools/data_compiler/collection_build.hpp"
#include "tools/data_compiler/lexicon_test_support.hpp"

namespace data_compiler {
namespace {

TEST(MarkedWordsTable, KindsAreStoredAsLettersMeaningFlagsOrWarningClasses) {
  struct row {
    int kind;
    char letter;
    std::uint32_t flags;
    // The default lets the letter and flag cases leave this value out; the three warning-class
    // cases at the end of the list set it.
    int warning = 0;
  };
  const row cases[] = {{19, 'n', 0},       {23, 'h', 0},     {26, 'm', 0},      {36, 'p', 0},
                       {52, 'l', 0},       {109, 'w', 0},    {136, 'V', 0},     {145, 'V', 0},
                       {2, 0, 0x1},        {27, 0, 0x20},    {28, 0, 0x2},      {29, 0, 0x40},
                       {30, 0, 0x8000},    {60, 0, 0x400000}, {69, 0, 0x2},     {72, 0, 0x400000},
                       {3, 0, 0, 1},       {31, 0, 0, 2},    {32, 0, 0, 3}};
  for (const auto& c : cases) {
    // A fresh storage for every kind: a field that storage_of_kind leaves alone shows its default
    // 0, not the value of the previous case.
    mark_storage s;
    ASSERT_TRUE(storage_of_kind(c.kind, s)) << c.kind;
    EXPECT_EQ(s.letter, c.letter) << c.kind;
    EXPECT_EQ(s.flags, c.flags) << c.kind;
    EXPECT_EQ(s.warning, c.warning) << c.kind;
  }
  // 68 is written by no rule, 21 and 5 come from elsewhere.
  for (int kind : {68, 21, 5, 0}) {
    mark_storage s;
    EXPECT_FALSE(storage_of_kind(kind, s)) << kind;
  }
}

TEST(MarkedWordsTable, MalformedRowsAreRefusedWithTheirLine) {
  const char* bad[] = {
      "99\tnožom\tnož\tSomeo---e\tnožem",            // no such kind
      "68\t*\tžreti\tG\tjesti",                       // a kind no rule reports
      "52\tnožom\tnož\tSomeo---e",                    // replacement missing
      "28\tfajnih\tfajn\tPkommr\tlepih",              // meaning flags on one form
      "52\tnožom\tnož\tS\tnožem",                     // a form without its MSD
      "52\tnožom\tnož\tsomeo\tnožem",                 // MSD without its part of speech
      "52\tnožom\tnož\tSomeo---e-----------\tnožem",  // 20 letters
      "63\t*\tweekend\tS\t-",                         // no replacement
      "52\tnožom\tnož\tSomeo---e\tnožem,nožom",       // two correct forms
      "31\tposlužil\tposlužiti\tGpdr-emt\tuporabil",  // a warning class on one form
      "52\tnožom\t\tSomeo---e\tnožem",                // empty field
  };
  for (const char* line : bad) {
    const std::string text = std::string("# comment\n\n") + line + "\n";
    try {
      read_marked_words(text);
      // Reached when nothing was thrown. It records the failure without leaving the loop, so the
      // remaining bad rows are still tried.
      ADD_FAILURE() << "accepted: " << line;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::strstr(e.what(), "marked_words.tsv:3:"), nullptr) << e.what();
    }
  }
}

TEST(MarkedWordsTable, RowsKeepTheirFields) {
  // The first data row ends in a carriage return and the other two do not. Its model must still
  // compare equal to "ključ", so the return may not stay in the last field.
  const auto rows = read_marked_words(
      "# kind form lemma msd replacement models\n"
      "52\tnožom\tnož\tSomeo---e\tnožem\tključ\r\n"
      "37\t*\tsesalec\tS\tsesalnik\tkonec,dnevnik\n"
      "28\t*\tfajn\tRsn\tlepo,dobro\n");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].line, 2u);
  EXPECT_EQ(rows[0].mark.letter, 'l');
  EXPECT_FALSE(rows[0].whole_lemma());
  EXPECT_EQ(rows[0].model, "ključ");
  EXPECT_TRUE(rows[1].whole_lemma());
  EXPECT_EQ(rows[1].pos(), 'S');
  // The model field keeps its comma as one string, whereas the replacements of the next row are
  // split at theirs.
  EXPECT_EQ(rows[1].model, "konec,dnevnik");
  EXPECT_EQ(rows[2].replacements, (std::vector<std::string>{"lepo", "dobro"}));
  // The name takes the part of speech alone from the MSD "Rsn", and the flags of kind 28 (0x2) in
  // hexadecimal.
  EXPECT_EQ(marked_meaning_name(rows[2]), "fajn (R){2}");
  const auto kinds = marked_kinds(rows);
  EXPECT_EQ(kinds.at(52), 1u);
  EXPECT_EQ(kinds.at(28), 1u);
}

// A small lexicon with the table's three ways of storing a row, and rows that name what the
// lexicon lacks.
class MarkedWords : public ::testing::Test {
 protected:
  void SetUp() override {
    add_forms(lex_, "nož", 'S', {{"nož", "Somei---e"}, {"nožem", "Someo---e"}});
    add_forms(lex_, "otrok", 'S',
              {{"otrok", "Somei---e"}, {"otrok", "Sommr---m"}, {"otrokov", "Sommr---m"}});
    add_forms(lex_, "vikend", 'S',
              {{"vikend", "Somei---e"}, {"vikendi", "Sommo---m"}, {"vikendom", "Someo---e"}});
    add_forms(lex_, "lepo", 'R', {{"lepo", "Rsn"}});
    // "tekom" exists here as a noun form of "tek", while the table row asks for a lemma "tekom" of
    // part of speech D. The noun must not satisfy that row.
    add_forms(lex_, "tek", 'S', {{"tekom", "Someo---e"}});
    rows_ = read_marked_words(
        "52\tnožom\tnož\tSomeo---e\tnožem\n"
        "19\totrokov\totrok\tSommr---m\totrok\n"
        "63\t*\tweekend\tS\tvikend\tvikend\n"
        "28\t*\tfajn\tRsn\tlepo\n"
        "36\t*\ttekom\tD\tmed\n"              // no lemma, no model
        "52\tmečom\tmeč\tSomeo---e\tmečem\n"  // no lemma
        "30\t*\tlepo\tR\tkrasno\n"           // no replacement
        "3\t*\tmis\tSoze-\tnož\n");           // made in every case
    // The order matters. Letters need the lemmas to exist, build_collection copies the lexicon as
    // it stands by then, and the links go into that description before it is turned into the
    // image.
    made_ = add_marked_lemmas(rows_, lex_);
    letters_ = mark_readings(rows_, lex_);
    description_ = build_collection(lex_, 2460000);
    links_ = attach_marked_words(rows_, lex_, description_);
    image_ = collection_writer::build(description_);
  }

  // The lemma must exist: find_lemma gives npos for a missing one, and that is used here as an
  // index unchecked.
  std::vector<std::string> readings_of(const std::string& lemma, char pos,
                                       const std::string& form) const {
    std::vector<std::string> out;
    for (const auto& f : lex_.lemmas()[lex_.find_lemma(lemma, pos)].forms) {
      if (f.form == form) out.push_back(f.msd);
    }
    return out;
  }

  lexicon lex_;
  std::vector<marked_row> rows_;
  std::size_t made_ = 0;
  marked_letters letters_;
  collection_writer::collection description_;
  marked_links links_;
  std::vector<std::uint8_t> image_;
};

TEST_F(MarkedWords, MissingLemmasAreMadeFromTheirModelOrAsOneForm) {
  // The three are "weekend", inflected like "vikend", "fajn", one form from its full MSD, and
  // "mis". The rows for "tekom" and "meč" name no model and make nothing.
  EXPECT_EQ(made_, 3u);
  // The case letter is left open in "Soze-", so the one form gets six readings, one for each case,
  // despite the row's model "nož".
  EXPECT_EQ(readings_of("mis", 'S', "mis"),
            (std::vector<std::string>{"Sozei--------------", "Sozer--------------",
                                      "Sozed--------------", "Sozet--------------",
                                      "Sozem--------------", "Sozeo--------------"}));
  EXPECT_EQ(readings_of("weekend", 'S', "weekendi"),
            (std::vector<std::string>{"Sommo---m---------t"}));
  EXPECT_EQ(readings_of("fajn", 'R', "fajn"), (std::vector<std::string>{"Rsn----------------"}));
  EXPECT_EQ(lex_.find_lemma("tekom", 'D'), lexicon::npos);
}

TEST_F(MarkedWords, FormsGetTheirLetterAddedOrOnTheReadingTheyHave) {
  EXPECT_EQ(readings_of("nož", 'S', "nožom"), (std::vector<std::string>{"Someo---e---------l"}));
  // The existing reading is marked, not doubled.
  EXPECT_EQ(readings_of("otrok", 'S', "otrokov"),
            (std::vector<std::string>{"Sommr---m---------n"}));
  // The unmarked "Sommr---m" reading must survive beside the marked "otrokov", since it supplies
  // the replacement for the same MSD.
  EXPECT_EQ(readings_of("otrok", 'S', "otrok"),
            (std::vector<std::string>{"Somei---e----------", "Sommr---m----------"}));
  // Counts "nožom" alone: "otrokov" was already a form of its lemma, so its reading was changed in
  // place.
  EXPECT_EQ(letters_.added, 1u);
}

TEST_F(MarkedWords, RowsNamingWhatTheLexiconLacksAreReported) {
  std::vector<std::size_t> lines;
  // Problems from both steps are merged and sorted, so the test does not fix which step reports a
  // row, but a row reported twice would fail it.
  for (const auto& p : letters_.unresolved) lines.push_back(p.line);
  for (const auto& p : links_.unresolved) lines.push_back(p.line);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::size_t>{5, 6, 7}));
}

TEST_F(MarkedWords, TheEngineReadsLettersLinksAndMeanings) {
  EXPECT_EQ(links_.links, 1u);
  EXPECT_EQ(links_.meanings, 1u);
  const auto opened = open_image(image_);
  ASSERT_NE(opened, nullptr);
  PrZbirka0& c = *opened->collection;
  std::vector<PrReading> found(20);

  // The marked form is never generated: its lemma gives the correct form for its MSD.
  ASSERT_EQ(c.LookupWord("no&zcaron;om", found.data(), 20, 0, 0), 1);
  EXPECT_EQ(c.MsdString(found[0].msd)[18], 'l');
  // Both "nožem" and "nožom" are now stored for this case and number; the "-" in the last place of
  // the pattern asks for the unmarked one.
  EXPECT_STREQ(c.LemmaForm(c.LemmaCode(found[0].entry), "Someo---e----------", nullptr, 0),
               "no&zcaron;em");

  // A marked lemma leads to its replacement's entry, which gives the same form.
  ASSERT_EQ(c.LookupWord("weekendi", found.data(), 20, 0, 0), 1);
  EXPECT_EQ(c.MsdString(found[0].msd)[18], 't');
  PrFrame frame;
  // The frame has no slots and serves purely as a link: its lemmaCode is an entry, which LemmaCode
  // must convert before LemmaForm can use it.
  ASSERT_EQ(c.FormFrames(found[0].entry, &frame), 0);
  EXPECT_EQ(frame.slotCount, 0);
  EXPECT_STREQ(c.LemmaForm(c.LemmaCode(static_cast<std::int32_t>(frame.lemmaCode)),
                           "Sommo---m----------", nullptr, 0),
               "vikendi");

  // A flagged meaning comes first on the lemma's readings and lists the replacement.
  ASSERT_EQ(c.LookupWord("fajn", found.data(), 20, 0, 0), 1);
  EXPECT_STREQ(c.MeaningName(found[0].codes[0]), "fajn (R){2}");
  std::uint32_t lemmas[30];
  ASSERT_EQ(c.LexemeCodes(found[0].codes[0], lemmas, 30), 1);
  EXPECT_STREQ(c.LemmaForm(static_cast<std::int32_t>(lemmas[0]), nullptr, nullptr, 0), "lepo");

  // A word under a warning class keeps its readings as they are; its entry carries the class.
  ASSERT_EQ(c.LookupWord("mis", found.data(), 20, 0, 0), 6);
  EXPECT_EQ(c.MsdString(found[0].msd)[18], '-');
  // Kind 3 is stored as warning class 1, which the engine returns as the entry's subclass.
  EXPECT_EQ(c.EntrySubclass(found[0].entry), 1);
  EXPECT_EQ(links_.warnings, 1u);
  ASSERT_EQ(c.LookupWord("no&zcaron;em", found.data(), 20, 0, 0), 1);
  EXPECT_EQ(c.EntrySubclass(found[0].entry), 0);

  // The read-back check passes on the placed rows and names a row that is not as written.
  std::vector<marked_row> placed(rows_.begin(), rows_.begin() + 4);
  // Takes rows 1 to 4 and the last one, leaving out the three reported as unresolved.
  placed.push_back(rows_.back());
  EXPECT_EQ(verify_marked_words(c, placed).errors, std::vector<std::string>{});
  // The entry in the image still carries class 1, so the altered row gives exactly one error.
  placed.back().mark.warning = 2;
  EXPECT_EQ(verify_marked_words(c, placed).errors.size(), 1u);
  placed.pop_back();
  EXPECT_EQ(verify_marked_words(c, placed).errors, std::vector<std::string>{});
  placed[0].replacements = {"nožam"};
  placed[3].replacements = {"krasno"};
  const auto report = verify_marked_words(c, placed);
  ASSERT_EQ(report.errors.size(), 2u);
  EXPECT_NE(report.errors[0].find("marked_words.tsv:1:"), std::string::npos);
  EXPECT_NE(report.errors[1].find("marked_words.tsv:4:"), std::string::npos);
}

}  // namespace
}  // namespace data_compiler
