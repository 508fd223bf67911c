/*
 * Builds a small lexicon collection from literal data, opens it, and checks what its queries
 * return. Most tests start from one shared fixture, which names its entries by position, and a few
 * change it or add a table of word endings before opening. Lookups and ending guesses fill an
 * array of readings, and the entry and MSD codes in those readings are turned back into text for
 * comparison. Entry codes from a lookup also feed the lemma queries and serve as the expected
 * results of the pattern search. Guessing needs an ending table at opening, and cached readings
 * need the cache to be filled and then attached.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/lexicon/collection/collection_tables.hpp"
#include "engine/lexicon/collection/collection_test_support.hpp"

namespace {

using namespace collection_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Positions in the entries list of Lexicon(), used as the first argument of Reading(). The order
// must match that list: inserting an entry in the middle without a name here silently moves later
// readings to the wrong entry.
enum entry_index : std::size_t {
  kMiza,
  kBiti,
  kJe,
  kBitiNoun,
  kEmail,
  kJoze,
  kV,
  kKraj,
  kKot,
  kTri,
  kLong
};

// The longest word that these tests expect to be found; one more letter must give no readings.
const std::string kHundred(100, 'a');

cw::collection Lexicon() {
  cw::collection d;
  // The position of a lemma in this list is what the second argument of Entry() refers to.
  d.lemmas = {Inflected("miza", {{"miza", {"Sozei---e"}}}, 'S'),
              Inflected("biti", {{"biti", {"Gvn"}}}, 'G'),
              Inflected("jaz", {{"jaz", {"Zop-ei"}}}, 'Z')};
  // "biti/2+S" deliberately points at lemma 0, the record of "miza", so that the lemma code test
  // has two entries sharing one record.
  d.entries = {Entry("miza+Sozei", 0), Entry("biti+Gv", 1),       Entry("ona+Zot", 2),
               Entry("biti/2+S", 0),   Entry("e-mail+S", 0),      Entry("Jo&zcaron;e+Sm", 0),
               Entry("v (m)+D", 0),    Entry("kr&aacute;j+S", 0), Entry("kot+S", 0),
               Entry("trije+K", 0),    Entry(kHundred + "+S", 0)};
  // The forms cover special cases: "je" alternates between two entries, so its duplicates are not
  // adjacent; "kot" and "in" carry more than five codes; "tri" has an MSD with a digit between two
  // without.
  d.words = {
      {"miza", {Reading(kMiza, "Sozei---e")}},
      {"mize",
       {Reading(kMiza, "Sozer---e"), Reading(kMiza, "Sozmi---m"), Reading(kMiza, "Sozmt---m")}},
      {"biti", {Reading(kBiti, "Gvn"), Reading(kBitiNoun, "Sozei---e")}},
      {"je",
       {Reading(kBiti, "Gvpste--n"), Reading(kJe, "Zotzer"), Reading(kJe, "Zotzet"),
        Reading(kBiti, "Gvpste--d"), Reading(kJe, "Zotzed")}},
      {"e-mail", {Reading(kEmail, "Somei---e")}},
      {"Jo&zcaron;e", {Reading(kJoze, "Smmei---e")}},
      {"v", {Reading(kV, "Dpem")}},
      {"kraj", {Reading(kKraj, "Somei---e")}},
      {"kot", {Reading(kKot, "Somei---e", {11, 12, 13, 14, 15, 16, 17})}},
      {"tri", {Reading(kTri, "Kgzmi"), Reading(kTri, "Kg-1"), Reading(kTri, "Kgsmi")}},
      {kHundred, {Reading(kLong, "Somei---e")}},
      {"in", {Reading(kKot, "Vp", {1, 2, 3, 4, 5, 6})}},
  };
  return d;
}

// The tree's node kinds and the reading layout must not change what a lookup finds.
class WordTree : public ::testing::TestWithParam<std::tuple<std::size_t, std::uint32_t>> {};

TEST_P(WordTree, FindsEveryReadingOfEveryWord) {
  auto d = Lexicon();
  // Both settings must be in place before Open, which builds the collection from them. The fixture
  // has 12 words, so the limits 1, 4 and 1000 run from far below the word count to far above it.
  d.leaf_limit = std::get<0>(GetParam());
  d.flags |= std::get<1>(GetParam());
  auto c = Open(d);
  ASSERT_EQ(c->state(), 0);
  EXPECT_THAT(Readings(*c, "miza"), ElementsAre("miza+Sozei/Sozei---e"));
  EXPECT_THAT(Readings(*c, "mize"),
              ElementsAre("miza+Sozei/Sozer---e", "miza+Sozei/Sozmi---m", "miza+Sozei/Sozmt---m"));
  EXPECT_THAT(Readings(*c, "biti"), ElementsAre("biti+Gv/Gvn", "biti/2+S/Sozei---e"));
  EXPECT_THAT(Readings(*c, "e-mail"), ElementsAre("e-mail+S/Somei---e"));
  EXPECT_THAT(Readings(*c, "v"), ElementsAre("v (m)+D/Dpem"));
  EXPECT_EQ(Readings(*c, "je").size(), 5u);
  EXPECT_EQ(Readings(*c, kHundred.c_str()).size(), 1u);
  // Near misses on both sides of stored words: "miz", "mi" and "bit" are beginnings of words,
  // "mizaa" runs past one, and "x" starts none of them. A search that stops at a partial match
  // would report readings here.
  for (const char* absent : {"miz", "mizaa", "x", "bit", "mi", "e-mai"}) {
    EXPECT_THAT(Readings(*c, absent), IsEmpty()) << absent;
  }
}

// Three leaf limits times two flag values give six runs of the same checks. The value 0 leaves the
// fixture's default flags as they are.
INSTANTIATE_TEST_SUITE_P(LeavesAndLayouts, WordTree,
                         ::testing::Combine(::testing::Values(1, 4, 1000),
                                            ::testing::Values(0u, 0x01u)));

// Case is folded in the entity name as well as in plain letters: "&Zcaron;" finds the word stored
// with "&zcaron;". The resulting entry text keeps its stored capital, as in "Jo&zcaron;e+Sm".
TEST(WordLookup, FoldsCaseAndCodesEntities) {
  auto c = Open(Lexicon());
  EXPECT_THAT(Readings(*c, "MIZA"), ElementsAre("miza+Sozei/Sozei---e"));
  EXPECT_THAT(Readings(*c, "JO&Zcaron;E"), ElementsAre("Jo&zcaron;e+Sm/Smmei---e"));
  EXPECT_THAT(Readings(*c, "E-Mail"), ElementsAre("e-mail+S/Somei---e"));
}

TEST(WordLookup, WordsOutsideTheLetterCodesOrTooLongHaveNoReadings) {
  auto c = Open(Lexicon());
  // The third literal is split because a hex escape takes in as many hex digits as follow, so an
  // "a" written straight after \xbe would become part of the escape. The leading tab shows that
  // the query is not trimmed.
  for (const char* w : {"mi!za", "miza:",
                        "mi\xc5\xbe"
                        "a",
                        "\tmiza"}) {
    EXPECT_THAT(Readings(*c, w), IsEmpty()) << w;
  }
  // The first 100 letters equal a stored word, so a lookup that cut the query to the limit instead
  // of refusing it would find a false match.
  EXPECT_THAT(Readings(*c, (kHundred + "a").c_str()), IsEmpty());
  PrReading r[1];
  EXPECT_EQ(c->LookupWord(nullptr, r, 1, 0, 0), 0);
}

TEST(WordLookup, StopsAtTheCapacity) {
  auto c = Open(Lexicon());
  PrReading r[5];
  // The result is the number of readings written, not the number that exist: "je" has five, and
  // with room for three the call fills three and returns 3.
  EXPECT_EQ(c->LookupWord("je", r, 3, 0, 0), 3);
  EXPECT_EQ(c->LookupWord("je", r, 0, 0, 0), 0);
  EXPECT_EQ(c->LookupWord("je", r, 5, 0, 0), 5);
  EXPECT_EQ(r[4].span, 1);
}

TEST(WordLookup, CodeListsBeyondFiveGoToTheOwnedArray) {
  auto c = Open(Lexicon());
  PrReading r[1];
  ASSERT_EQ(c->LookupWord("kot", r, 1, 0, 0), 1);
  EXPECT_THAT(r[0].code_list(), ElementsAre(11, 12, 13, 14, 15, 16, 17));
  ASSERT_NE(r[0].more_codes, nullptr);
  // Of the seven codes five stay in the reading itself, so the array holds 16 and 17 in places 0
  // and 1, and the zero in place 2 ends the list.
  EXPECT_EQ(r[0].more_codes[2], 0u);

  // The same reading is used again on purpose: the call must clear the codes and the array left by
  // the previous lookup, not merely skip filling them.
  ASSERT_EQ(c->LookupWord("kot", r, 1, 1, 0), 1);  // without codes
  EXPECT_EQ(r[0].codes[0], 0u);
  EXPECT_EQ(r[0].more_codes, nullptr);

  // "miza" has no codes in the fixture, so asking for codes must still give an empty list.
  ASSERT_EQ(c->LookupWord("miza", r, 1, 0, 0), 1);
  EXPECT_EQ(r[0].code_count(), 0u);
}

TEST(WordLookup, SkipsMsdsWithDigitsWhenAsked) {
  auto c = Open(Lexicon());
  PrReading r[4];
  EXPECT_EQ(c->LookupWord("tri", r, 4, 0, 0), 3);
  // "Kg-1" is the second of the three readings. With it left out the others close up, so "Kgsmi"
  // moves from place 2 to place 1.
  ASSERT_EQ(c->LookupWord("tri", r, 4, 0, 1), 2);
  EXPECT_EQ(Trimmed(c->MsdString(r[1].msd)), "Kgsmi");
}

TEST(WordLookup, PreloadedWordsComeFromTheCache) {
  auto c = Open(Lexicon());
  PrPreloadCache cache;
  PrReading r[8];
  EXPECT_EQ(c->GetCachedReadings("je", r, 8), 0);  // no cache attached yet
  ASSERT_EQ(c->PreloadWords(&cache), 0);
  c->AttachPreloadCache(&cache);
  EXPECT_EQ(cache.counts[0], 5);  // "je" is the first preloaded word
  for (const char* w : {"je", "Je", "jE", "JE"}) EXPECT_EQ(c->GetCachedReadings(w, r, 8), 5) << w;
  // Unlike LookupWord, which fills what fits, the cache gives nothing when the array is too small,
  // so a result of 0 does not mean that the word has no readings.
  EXPECT_EQ(c->GetCachedReadings("je", r, 4), 0);  // fewer places than readings
  EXPECT_EQ(c->GetCachedReadings("miza", r, 8), 0);
  EXPECT_EQ(c->GetCachedReadings("jez", r, 8), 0);

  // "in" has six codes, one more than a reading holds itself, so this cached reading needs the
  // extra array.
  ASSERT_EQ(c->GetCachedReadings("in", r, 8), 1);
  EXPECT_THAT(r[0].code_list(), ElementsAre(1, 2, 3, 4, 5, 6));
  // The caller's reading must have its own array of extra codes, separate from the one in the
  // cache, or the two would share what each is meant to own.
  EXPECT_NE(r[0].more_codes.get(),
            cache.readings[static_cast<std::size_t>(cache.offsets[1])].more_codes.get());
}

// Opens the fixture lexicon with a private ending table. A row gives the ending, the ending that
// replaces it in the lemma, the MSD, endings that rule the row out, and a length that starts at 0;
// a row of null pointers closes the table.
class EndingGuesses : public ::testing::Test {
 protected:
  // A copy of the sample rows, so that the test prepares its own lengths.
  PrEndingEntry rows[6] = {
      {"ska", "ski", "Pvomdi------------x", nullptr, {}, 0},
      {"skega", "ski", "Pvomer------------x", nullptr, {}, 0},
      {"ev", "ev", "Psomein-----------x", nullptr, {"cev"}, 0},
      {"ovala", "ovati", "Gpdr-mst------n---x", nullptr, {}, 0},
      {"sko", "sko", "Rno---------------x", nullptr, {}, 0},
      {nullptr, nullptr, nullptr, nullptr, {}, 0},
  };
  // Must stay below rows: members are initialized in order of declaration, and Open reads the
  // table. Destruction runs the other way, so the table also outlives the collection.
  opened_ptr c = Open(Lexicon(), rows);

  // Returns the guesses as "entry text/MSD". The buffer has ten places whatever the capacity, so a
  // capacity above 10 must not be passed.
  std::vector<std::string> Guesses(const char* word, int capacity = 10) {
    std::vector<PrReading> r(10);
    const int n = c->GuessReadingsByEnding(word, r.data(), capacity);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      char text[100];
      // A guessed entry code names a table row and not a stored entry, so the word has to be
      // passed again to rebuild the lemma; -1 takes its whole length.
      c->EntryText(r[static_cast<std::size_t>(i)].entry, text, sizeof text, word, -1);
      out.push_back(std::string(text) + "/" + c->MsdString(r[static_cast<std::size_t>(i)].msd));
    }
    return out;
  }
};

TEST_F(EndingGuesses, GuessFromTheEndingAndRebuildTheLemma) {
  // "slovenska" loses the three letters of "ska" and gains "ski", giving "slovenski"; the "+P*"
  // after it is the first letter of the row's MSD and a star. The next two cases show that a
  // capital is lowered by this row but kept by the "ev" row.
  EXPECT_THAT(Guesses("slovenska"), ElementsAre("slovenski+P*/Pvomdi------------x"));
  EXPECT_THAT(Guesses("Slovenska"), ElementsAre("slovenski+P*/Pvomdi------------x"));
  EXPECT_THAT(Guesses("slovenskega"), ElementsAre("slovenski+P*/Pvomer------------x"));
  EXPECT_THAT(Guesses("Andrejev"), ElementsAre("Andrejev+P*/Psomein-----------x"));
  EXPECT_THAT(Guesses("risala"), IsEmpty());
  EXPECT_THAT(Guesses("obdelovala"), ElementsAre("obdelovati+G*/Gpdr-mst------n---x"));
}

TEST_F(EndingGuesses, EndingMustBeShorterThanTheWordAndNotExcluded) {
  // The word is exactly as long as the ending, so no stem would be left.
  EXPECT_THAT(Guesses("ska"), IsEmpty());
  // "lovcev" does end in "ev", but also in "cev", which that row lists as excluded.
  EXPECT_THAT(Guesses("lovcev"), IsEmpty());
  // An excluded ending only counts when it is shorter than the word.
  EXPECT_THAT(Guesses("cev"), ElementsAre("cev+P*/Psomein-----------x"));
  EXPECT_THAT(Guesses("slovenska", 0), IsEmpty());
}

TEST_F(EndingGuesses, LengthsAreFilledWhenTheCollectionIsMadeNotWhenItGuesses) {
  // Guesses run on worker threads: they must find the shared table prepared.
  EXPECT_EQ(rows[0].length, 3);
  EXPECT_EQ(rows[1].length, 5);
  EXPECT_EQ(rows[3].length, 5);
  rows[1].length = 99;  // prepared tables are left alone
  // Row 0 already has its length, so this second preparation must not recompute the 99 written
  // into row 1.
  c->PrepareEndingTable(rows);
  c->ResolveEndingMsds();
  // The result is not used: the call is made to see that guessing does not write lengths into the
  // table either.
  Guesses("slovensko");
  EXPECT_EQ(rows[1].length, 99);
}

TEST_F(EndingGuesses, RowZeroMarksTheTablePrepared) {
  // The copied null row closes the shortened table. Both lengths are then cleared, which makes the
  // table look unprepared, so that preparing it has to fill them in again.
  PrEndingEntry fresh[3] = {rows[0], rows[1], rows[5]};
  fresh[0].length = 0;
  fresh[1].length = 0;
  c->PrepareEndingTable(fresh);
  EXPECT_EQ(fresh[0].length, 3);
  EXPECT_EQ(fresh[1].length, 5);
}

TEST(EndingGuessOrder, FollowsTheRowsAcrossEndingLengthsAndEntities) {
  // Several rows of different lengths end one word, and many endings end in an entity's ";".
  PrEndingEntry rows[] = {
      {"ka", "ka", "Sozei---e---------x", nullptr, {}, 0},
      {"&ccaron;", "&ccaron;", "Somei---e---------x", nullptr, {}, 0},
      {"a", "a", "Sozer---e---------x", nullptr, {}, 0},
      {"&scaron;ka", "&scaron;ka", "Sozet---e---------x", nullptr, {}, 0},
      {"a&ccaron;", "a&ccaron;", "Somet---e---------x", nullptr, {}, 0},
      {"&scaron;", "&scaron;", "Somer---e---------x", nullptr, {}, 0},
      {nullptr, nullptr, nullptr, nullptr, {}, 0},
  };
  auto c = Open(Lexicon(), rows);
  // Expected row numbers, in table order and not by length: "mi&scaron;ka" ends in rows 0, 2 and
  // 3, whose lengths are 2, 1 and 10. "a&ccaron;" gives row 1 but not row 4, which is the whole
  // word, and "miza;" shares just the final ";" with the entity rows.
  const struct {
    const char* word;
    std::vector<std::uint32_t> rows;
  } cases[] = {
      {"mi&scaron;ka", {0, 2, 3}}, {"kova&ccaron;", {1, 4}}, {"ko&scaron;", {5}},
      {"a&ccaron;", {1}},          {"&ccaron;", {}},         {"miza;", {}},
  };
  for (const auto& t : cases) {
    PrReading r[10];
    const int n = c->GuessReadingsByEnding(t.word, r, 10);
    std::vector<std::uint32_t> found;
    // A guessed entry code is the guess marker combined with the row number, so masking out the
    // marker leaves the row.
    for (int i = 0; i < n; ++i)
      found.push_back(static_cast<std::uint32_t>(r[i].entry) & ~lxt::collection::kGuessCode);
    EXPECT_EQ(found, t.rows) << t.word;
  }
}

TEST(ShippedEndingTable, ComesPreparedAndStartsWithTheKnownRows) {
  const PrEndingEntry* table = lxt::collection::DefaultEndingTable();
  std::size_t rows = 0;
  // No collection is opened in this test, so the lengths checked here must already be in the
  // table. The row with a null ending stops the loop.
  for (; table[rows].ending != nullptr; ++rows) {
    const PrEndingEntry& e = table[rows];
    ASSERT_EQ(e.length, static_cast<int>(std::strlen(e.ending))) << "row " << rows;
    ASSERT_NE(e.lemma_ending, nullptr) << "row " << rows;
    ASSERT_EQ(std::strlen(e.msd), 19u) << "row " << rows;
    ASSERT_EQ(e.msd[18], 'x') << "row " << rows;
  }
  // Stops the test before the fixed rows below are read, the highest of which is row 4.
  ASSERT_GE(rows, 5u);
  EXPECT_STREQ(table[0].msd, "Pvomdi------------x");
  EXPECT_STREQ(table[2].ending, "ev");
  EXPECT_STREQ(table[2].excluded[0], "cev");
  EXPECT_STREQ(table[4].lemma_ending, "sko");
}

TEST(ShippedEndingTable, GuessesCommonInflections) {
  auto c = Open(Lexicon(), lxt::collection::DefaultEndingTable());
  std::vector<PrReading> r(200);
  const auto guesses = [&](const char* word) {
    const int n = c->GuessReadingsByEnding(word, r.data(), static_cast<int>(r.size()));
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      const PrReading& g = r[static_cast<std::size_t>(i)];
      // The lemma is copied into a string at once, before the next call to LemmaOf.
      out.push_back(std::string(c->LemmaOf(g.entry, word, -1, 0)) + "/" +
                    Trimmed(c->MsdString(g.msd)));
    }
    return out;
  };
  using ::testing::Contains;
  // Contains is used because the shipped table may give other guesses for the same word, and their
  // number and order are not fixed here.
  EXPECT_THAT(guesses("slovenska"), Contains("slovenski/Pvozei------------x"));
  EXPECT_THAT(guesses("mladostjo"), Contains("mladost/Sozeo---e---------x"));
  EXPECT_THAT(guesses("obdelovala"), Contains("obdelovati/Gpdr-mst------n---x"));
  EXPECT_THAT(guesses("kraljev"), Contains("kraljev/Psomein-----------x"));
  EXPECT_THAT(guesses("lovcev"), Not(Contains("lovcev/Psomein-----------x")));
}

TEST_F(EndingGuesses, GuessTextsThatDoNotFitAreAStar) {
  const std::int32_t row0 = static_cast<std::int32_t>(lxt::collection::kGuessCode);
  char text[12];
  c->EntryText(row0, text, sizeof text, "slovenska", -1);  // "slovenski" + "+P*" needs 13
  EXPECT_STREQ(text, "*");
  c->EntryText(row0, text, sizeof text, "ka", -1);
  EXPECT_STREQ(text, "*");
  // The length argument limits the word to "no", which is shorter than the three-letter ending, so
  // no lemma can be built.
  c->EntryText(row0, text, sizeof text, "novaska", 2);  // only "no" counts
  EXPECT_STREQ(text, "*");
  // Four letters leave "nova"; dropping three gives "n", and "ski" makes "nski". The ending is cut
  // by length and not compared, as "nova" does not end in "ska".
  c->EntryText(row0, text, sizeof text, "novaska", 4);
  EXPECT_STREQ(text, "nski+P*");
  // With this extra high bit the code no longer stands for row 0, and the text is empty instead of
  // a star.
  c->EntryText(row0 | 0x40000000, text, sizeof text, "slovenska", -1);
  EXPECT_STREQ(text, "");
}

TEST(EndingGuessesWithoutTable, GiveNothing) {
  auto c = Open(Lexicon());
  PrReading r[2];
  EXPECT_EQ(c->GuessReadingsByEnding("slovenska", r, 2), 0);
}

TEST(EntryTexts, CodeKinds) {
  auto c = Open(Lexicon());
  // Starts non-empty so that the first check proves the buffer is cleared even when the call
  // returns -1.
  char text[64] = "x";
  EXPECT_EQ(c->EntryText(0, text, sizeof text, nullptr, 0), -1);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(c->EntryText(static_cast<std::int32_t>(0xf0000001u), text, sizeof text, nullptr, 0), 0);
  EXPECT_STREQ(text, "*");
  EXPECT_EQ(c->EntryText(static_cast<std::int32_t>(0xe0000003u), text, sizeof text, nullptr, 0), 0);
  EXPECT_STREQ(text, "*");
  // An unusable code can still return 0 with an empty text, so callers cannot tell from the result
  // alone that they got an entry.
  EXPECT_EQ(c->EntryText(0x7ffffff0, text, sizeof text, nullptr, 0), 0);
  EXPECT_STREQ(text, "");

  PrReading r[1];
  c->LookupWord("miza", r, 1, 0, 0);
  // Room for four characters and the terminator: a stored entry's text is cut to fit, whereas a
  // guessed text that does not fit becomes a star.
  char small[5];
  EXPECT_EQ(c->EntryText(r[0].entry, small, sizeof small, nullptr, 0), 0);
  EXPECT_STREQ(small, "miza");
}

TEST(EntryTexts, LemmaOfCutsTheEntryText) {
  auto c = Open(Lexicon());
  // Gives the lemma of the word's nth reading. Mode 0 cuts at "+" and writes "/2" as ";2", mode 1
  // also drops the bracketed part, and mode 2 replaces accent entities with plain letters.
  auto lemma = [&](const char* word, std::size_t nth, int mode) -> std::string {
    PrReading r[5];
    c->LookupWord(word, r, 5, 0, 0);
    const char* l = c->LemmaOf(r[nth].entry, nullptr, 0, mode);
    return l ? l : "(null)";
  };
  EXPECT_EQ(lemma("miza", 0, 0), "miza");
  EXPECT_EQ(lemma("v", 0, 0), "v (m)");
  EXPECT_EQ(lemma("v", 0, 1), "v");
  EXPECT_EQ(lemma("biti", 1, 0), "biti;2");
  EXPECT_EQ(lemma("kraj", 0, 0), "kr&aacute;j");
  EXPECT_EQ(lemma("kraj", 0, 2), "kraj");
  EXPECT_STREQ(c->LemmaOf(0, nullptr, 0, 0), "*");
}

TEST(EntryTexts, LemmaCodesOfEntries) {
  auto c = Open(Lexicon());
  PrReading r[2];
  c->LookupWord("miza", r, 1, 0, 0);
  const auto miza = c->LemmaCode(r[0].entry);
  EXPECT_GT(miza, 0);
  c->LookupWord("biti", r, 2, 0, 0);
  EXPECT_NE(c->LemmaCode(r[0].entry), miza);
  EXPECT_EQ(c->LemmaCode(r[1].entry), miza);  // "biti/2" shares the lemma record
  EXPECT_EQ(c->LemmaCode(0), 0);
  // Negative codes are passed through unchanged rather than looked up.
  EXPECT_EQ(c->LemmaCode(-77), -77);

  auto d = Lexicon();
  // Built without lemma codes, the collection must answer 0 for a real entry while its lookups
  // still give the same readings.
  d.flags &= ~lxt::collection::kFlagEntryLemmaCodes;
  auto without = Open(d);
  without->LookupWord("miza", r, 1, 0, 0);
  EXPECT_EQ(without->LemmaCode(r[0].entry), 0);
  EXPECT_THAT(Readings(*without, "miza"), ElementsAre("miza+Sozei/Sozei---e"));
}

TEST(WordEntries, DistinctEntriesWithTheirCodes) {
  auto c = Open(Lexicon());
  std::int32_t entries[4], offsets[4], counts[4];
  std::uint32_t codes[16];
  EXPECT_EQ(c->WordEntries("mize", entries, 4, nullptr, nullptr, nullptr, 0), 1);
  // Five readings alternate between two entries, so comparing a reading with just the one before
  // it would count too many.
  EXPECT_EQ(c->WordEntries("je", entries, 4, nullptr, nullptr, nullptr, 0), 2);
  EXPECT_EQ(c->WordEntries("je", entries, 1, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_EQ(c->WordEntries("stol", entries, 4, nullptr, nullptr, nullptr, 0), 0);

  // The offset and count say where the entry's codes lie in the shared code list: seven codes from
  // place 0, so the last one, 17, is at place 6.
  ASSERT_EQ(c->WordEntries("kot", entries, 4, offsets, counts, codes, 16), 1);
  EXPECT_EQ(offsets[0], 0);
  EXPECT_EQ(counts[0], 7);
  EXPECT_EQ(codes[6], 17u);
  // The code list is full before the entry's codes are all in: the entry is not counted.
  EXPECT_EQ(c->WordEntries("kot", entries, 4, offsets, counts, codes, 6), 0);
}

TEST(FindEntry, Patterns) {
  auto c = Open(Lexicon());
  PrReading r[2];
  // The array has two places, so nth may be 0 or 1.
  auto entry_of = [&](const char* word, std::size_t nth) {
    c->LookupWord(word, r, 2, 0, 0);
    return r[nth].entry;
  };
  const auto so_zei = c->MsdCode("Sozei---e");
  struct pattern_case {
    const char* pattern;
    int result;
    std::int32_t entry;
    std::int32_t msd;
  };
  // On success an MSD of -1 means that the pattern ended in "*" and named no single MSD. On
  // failure the entry is 0 and the MSD is -1. A pattern without "+", such as plain "miza", fails.
  const std::vector<pattern_case> cases = {
      {"biti+G*", 0, entry_of("biti", 0), -1},
      {"biti+*", 0, entry_of("biti", 0), -1},
      {"biti;2+S*", -1, 0, -1},  // the word is cut at ";"? no: there is no such word
      {"biti/2+S*", 0, entry_of("biti", 1), -1},
      {"miza+Sozei---e", 0, entry_of("miza", 0), static_cast<std::int32_t>(so_zei)},
      // Padded with "-", "Sozei" is not the reading's MSD: the reading is only a fallback.
      {"miza+Sozei", 0, entry_of("miza", 0), static_cast<std::int32_t>(c->MsdCode("Sozei"))},
      {"miza+Soz*", 0, entry_of("miza", 0), -1},
      {"miza+Sozeiz*", -1, 0, -1},  // "*" after position 5
      {"miza+G*", -1, 0, -1},
      {"stol+S*", -1, 0, -1},
      {"miza", -1, 0, -1},
      {"v (m)+D*", 0, entry_of("v", 0), -1},
      {"kr&aacute;j+S*", 0, entry_of("kraj", 0), -1},
      {"kraj+S*", -1, 0, -1},  // the lemma keeps its accent
  };
  for (const auto& k : cases) {
    // The value 99 is no expected result, so an output that the call leaves unwritten shows up,
    // also when the search fails.
    std::int32_t entry = 99, msd = 99;
    EXPECT_EQ(c->FindEntry(k.pattern, &entry, &msd), k.result) << k.pattern;
    EXPECT_EQ(entry, k.entry) << k.pattern;
    EXPECT_EQ(msd, k.msd) << k.pattern;
  }
}

TEST(FindEntry, SameFirstTwoLettersFallBackToAnInternedPattern) {
  auto c = Open(Lexicon());
  std::int32_t entry = 0, msd = 0;
  // No reading of "miza" has this MSD, but some begin with "So", which is enough to find the
  // entry. The MSD returned is the pattern's own, padded with "-" from 9 to 19 characters.
  ASSERT_EQ(c->FindEntry("miza+Sozeo---e", &entry, &msd), 0);
  EXPECT_GT(entry, 0);
  EXPECT_STREQ(c->MsdString(static_cast<lxt::msd_code>(msd)), "Sozeo---e----------");
}

TEST(FindEntry, RefusesMissingArgumentsAndOverlongPatterns) {
  auto c = Open(Lexicon());
  std::int32_t entry = 5, msd = 5;
  EXPECT_EQ(c->FindEntry(nullptr, &entry, &msd), -1);
  EXPECT_EQ(c->FindEntry("miza+S*", nullptr, &msd), -1);
  EXPECT_EQ(c->FindEntry("miza+S*", &entry, nullptr), -1);
  // The pattern begins like a valid one but is 4103 characters long, and must be refused.
  const std::string overlong = "miza+S*" + std::string(4096, '-');
  EXPECT_EQ(c->FindEntry(overlong.c_str(), &entry, &msd), -1);
}

}  // namespace
