/*
 * Runs AnalyseWord on a small made-up lexicon and compares the readings, as text, with expected
 * lists. Most tests go through one helper that supplies the buffer, cuts it to the returned count
 * and renders the readings; refused arguments and the similar-word search call the method
 * directly. Numeral expectations are taken from the tagger's own string tables, so these tests
 * check which tables are chosen and in what order, not what the tables contain. Order matters in
 * nearly every comparison, since readings must appear in the order in which the steps add them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/lexicon/tagger/tagger_test_support.hpp"

namespace {

using namespace tagger_test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Several forms carry a reading that a rule must reject, next to one it must keep: "Jurijem" has
// "Smmem---e" beside "Smmeo---e", and "Marec" has a name beside the common noun. Removing these
// would leave the filters of the rewrite rules untested.
cw::collection Lexicon() {
  lexicon_builder b;
  b.word("miza", {{"miza+S", "Sozei---e"}})
      .word("mize", {{"miza+S", "Sozer---e"}, {"miza+S", "Sozmi---m"}, {"miza+S", "Sozmt---m"}})
      .word("dr.", {{"dr.+O", "Ok"}})
      .word("Mo&ccaron;in", {{"Mo&ccaron;in+P", "Psomein"}, {"Mo&ccaron;in+S", "Smmer---e"}})
      .word("Sonyjin", {{"Sonyjin+P", "Psomein"}})
      .word("Kova&ccaron;kega",
            {{"Kova&ccaron;ki+S", "Smmer---e"}, {"Kova&ccaron;ki+S", "Smmet--de"}})
      .word("kova&ccaron;kega", {{"kova&ccaron;ki+S", "Sommr---e"}})
      .word("Jurijem", {{"Jurij+S", "Smmeo---e"}, {"Jurij+S", "Smmem---e"}})
      .word("Jurijev", {{"Jurijev+P", "Psomein"}})
      .word("Markom", {{"Marko+S", "Smmeo---e"}, {"Marko+S", "Smmei---e"}, {"mark+S", "Someo---e"}})
      .word("zaspal", {{"zaspati+G", "Gpdr-emt------d"}})
      .word("vem", {{"vedeti+G", "Gppspe--n-----n"}})
      .word("Marec", {{"marec+S", "Somei---e"}, {"Marec+S", "Smmei---e"}})
      .word("Marka", {{"Marko+S", "Smmer---e"}})
      .word("USB", {{"USB+S", "Somei---e---------z"}})
      .word("2024", {{"2024+K", "K----a"}})
      .word("47.", {{"47.+K", "Kv---a"}})
      .word("104.", {{"104.+K", "Kv---a"}})
      .word("NN", {{"NN+O", "Ok"}});
  return b.description();
}

// Readings of AnalyseWord as "entry/MSD@span".
struct analysed {
  // Entry and code together; the span shows up as "@2" when a reading covers two tokens.
  std::vector<std::string> shown;
  // Codes alone, for readings that come from no lexicon entry, such as numerals.
  std::vector<std::string> msds;
  int count = 0;
  // Starts at -1, a value AnalyseWord does not report here, so a test can tell "set to 0" from
  // "not set".
  int direct = -1;
};

// Note the order of the last arguments: the next character comes before the previous one. The
// default capacity of 200 leaves room for the 74 readings a plain number can get.
analysed Analyse(tagged_lexicon& t, const char* word, int mode = 0, char next = ' ',
                 char previous = ' ', int capacity = 200) {
  std::vector<PrReading> r(static_cast<std::size_t>(capacity));
  analysed a;
  a.count = t->AnalyseWord(word, r.data(), capacity, mode, next, previous, 0, 0, 0, &a.direct);
  // Drops the places beyond the returned count, which may hold remains of rejected lookups.
  r.resize(static_cast<std::size_t>(a.count));
  a.shown = t.Show(r);
  a.msds = t.Msds(r);
  return a;
}

// Trims the table strings so that they compare equal to the codes rendered by the helper.
std::vector<std::string> Strings(lxt::tagging::numeral_table table) {
  std::vector<std::string> out;
  for (const auto& s : lxt::tagging::NumeralStrings(table)) out.push_back(Trimmed(s.c_str()));
  return out;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The six readings of a guessed noun, marked "x" in the 19th letter, in the order in which they
// are added.
const std::vector<std::string> kUnknownNoun = {"Sdmei---e---------x", "Sdmet--ne---------x",
                                               "Sdmer---e---------x", "Sdmed---e---------x",
                                               "Sdmem---e---------x", "Sdmeo---e---------x"};

TEST(AnalyseWord, KnownWordsGetTheirLexiconReadings) {
  tagged_lexicon t(Lexicon());
  auto a = Analyse(t, "mize");
  EXPECT_THAT(a.shown, ElementsAre("miza+S/Sozer---e", "miza+S/Sozmi---m", "miza+S/Sozmt---m"));
  EXPECT_EQ(a.direct, 3);
  // Case folds in the lexicon; no other step adds readings to a known word.
  EXPECT_THAT(Analyse(t, "MIZA").shown, ElementsAre("miza+S/Sozei---e"));
}

TEST(AnalyseWord, CapacityAndBadArguments) {
  tagged_lexicon t(Lexicon());
  // "mize" has three readings, so a capacity of 2 must cut the list and not overrun the buffer.
  EXPECT_EQ(Analyse(t, "mize", 0, ' ', ' ', 2).count, 2);
  PrReading r[2];
  int direct = -1;
  EXPECT_EQ(t->AnalyseWord(nullptr, r, 2, 0, 0, 0, 0, 0, 0, &direct), 0);
  // The count was -1 before the call: even a refused call has to reset it.
  EXPECT_EQ(direct, 0);
  EXPECT_EQ(t->AnalyseWord("mize", nullptr, 2, 0, 0, 0, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(t->AnalyseWord("mize", r, 0, 0, 0, 0, 0, 0, 0, nullptr), 0);
  // An empty word is not refused like a null one; it runs through the steps and must come out
  // without readings.
  EXPECT_EQ(t->AnalyseWord("", r, 2, 0, 0, 0, 0, 0, 0, nullptr), 0);
  // A long word gets no lexicon readings and no rewrites.
  const std::string long_word(100, 'a');
  // 100 bytes is the shortest length beyond the limit of 99.
  EXPECT_EQ(Analyse(t, long_word.c_str()).count, 0);
  const std::string long_number(120, '1');
  // The limit applies before the number step, so digits alone do not help a long word.
  EXPECT_EQ(Analyse(t, long_number.c_str()).count, 0);
}

TEST(AnalyseWord, AbbreviationsWithAndWithoutTheirPeriod) {
  tagged_lexicon t(Lexicon());
  // The lexicon has only "dr.". With a period as the next character the reading spans both tokens
  // and stays unmarked, but it is not a direct one, hence the 0.
  auto with_period = Analyse(t, "dr", 0, '.');
  EXPECT_THAT(with_period.shown, ElementsAre("dr.+O/Ok@2"));
  EXPECT_EQ(with_period.direct, 0);
  EXPECT_THAT(Analyse(t, "dr", 0, ' ').shown, ElementsAre("dr.+O/Ok----------------n"));
  EXPECT_THAT(Analyse(t, "dr", 2, ' ').shown, ElementsAre("dr.+O/Ok----------------n"));
  // Mode 1 ends before the period forms are tried, even though the period is there.
  EXPECT_THAT(Analyse(t, "dr", 1, '.').shown, IsEmpty());
}

TEST(AnalyseWord, NumbersAndOtherDigitForms) {
  using namespace lxt::tagging;
  tagged_lexicon t(Lexicon());
  struct row {
    const char* word;
    char next;
    std::vector<std::string> msds;
  };
  // What a plain number such as 7 gets: the cardinals first, then the marked ordinals.
  const auto other_then_ordinal_g = Join({Strings(cardinal_other), Strings(ordinal_g)});
  // Rows sit close to the borders between forms: "12.30" against "123.45", "3.5." against
  // "1.2.3.", "1/2" against "01/2". An empty list means that the form must get no reading at all.
  const std::vector<row> rows = {
      {"12:30", ' ', {"Oz"}},
      {"12.30", ' ', {"Or"}},
      {"12h", ' ', {"Oqa", "Oqb", "Oqc"}},
      {"3.5.2024", ' ', {"Od"}},
      {"03.05.24", ' ', {"Od"}},
      {"2024-05-03", ' ', {"Od"}},
      {"3/5/2024", ' ', {"Od"}},
      {"3.5.", ' ', {"Od", "Ov"}},
      {"1.2.3.4", ' ', {"Ko---a"}},
      {"1.2.3.", ' ', {"Ko---a"}},
      {"3x", ' ', {"Rro"}},
      {"12a", ' ', {"Oha"}},
      {"12A", ' ', Join({{"Ohb"}, kUnknownNoun})},
      {"1/2", ' ', {"Onx", "Kg---a"}},
      {"1-2", ' ', {"Onx"}},
      {"01/2", ' ', {"Onx"}},
      {"1/2/3/4", ' ', {"Onx"}},
      {"1.000", ' ', other_then_ordinal_g},
      {"1 000", ' ', other_then_ordinal_g},
      {"1.000.000", ' ', other_then_ordinal_g},
      {"1&nbsp;001", ' ', Join({Strings(cardinal_singular), Strings(ordinal_g)})},
      {"1&nbsp;000&nbsp;002", ' ', Join({Strings(cardinal_dual), Strings(ordinal_g)})},
      {"1,000.000", ' ', other_then_ordinal_g},
      {"2,5", ' ', Join({Strings(decimal), Strings(decimal_dual_d)})},
      {"-2,5", ' ', Join({Strings(decimal), Strings(decimal_dual_d)})},
      {"1.234.567,01", ' ', Strings(decimal)},
      {"1.234,50", ' ', Join({Strings(decimal), Strings(decimal_plural_d)})},
      {"0,1", ' ', Join({Strings(decimal), Strings(decimal_singular_d)})},
      {"-2,5678", ' ', {}},
      {"-12", ' ', other_then_ordinal_g},
      {"+7", '.', Join({Strings(cardinal_other), Strings(ordinal_g)})},
      {"5.", ' ', Join({Strings(ordinal), Strings(cardinal_other_g)})},
      {"1.", ' ', Join({Strings(ordinal), Strings(cardinal_singular_g)})},
      {"5a.", ' ', Join({Strings(ordinal), Strings(cardinal_other_g)})},
      {"7", '.', Join({Strings(cardinal_other), Strings(ordinal), Strings(cardinal_other_g)})},
      {"7", ' ', other_then_ordinal_g},
      {"12:05", ' ', {}},  // a part with a leading zero
      {"12:5x", ' ', {}},
      {"09:30", ' ', {}},
      {"123.45", ' ', {"Ko---a"}},
  };
  for (const auto& r : rows) EXPECT_EQ(Analyse(t, r.word, 0, r.next).msds, r.msds) << r.word;
}

TEST(AnalyseWord, GroupedNumbersReadAsThePlainNumber) {
  tagged_lexicon t(Lexicon());
  struct pair {
    const char* grouped;
    const char* plain;
  };
  // The third pair ends its whole part in 002 and the last has three groups, so the choice of
  // numeral table and the length of the grouping are both exercised.
  const pair pairs[] = {
      {"1.234,5", "1234,5"},        {"12.345,678", "12345,678"},
      {"1 234,5", "1234,5"},        {"123.456,7", "123456,7"},
      {"1.234.567,8", "1234567,8"}, {"1.234.567.890", "1234567890"},
      {"1.002,1", "1002,1"},        {"12.345.678.901,25", "12345678901,25"},
  };
  for (const auto& [grouped, plain] : pairs) {
    const auto expected = Analyse(t, plain).msds;
    // Both sides come from the same method, so two empty results would compare equal; this makes
    // sure there is something to compare.
    EXPECT_FALSE(expected.empty()) << plain;
    EXPECT_EQ(Analyse(t, grouped).msds, expected) << grouped;
  }
  // Mixed separators or a short group are no grouping.
  for (const char* word : {"1.234 567,8", "1.23,5", "1.2345,6", "1234.567,8"})
    EXPECT_NE(Analyse(t, word).msds, Analyse(t, "1234567,8").msds) << word;
}

TEST(AnalyseWord, DigitWordsOfTheLexiconAlsoGetNumeralReadings) {
  using namespace lxt::tagging;
  tagged_lexicon t(Lexicon());
  const auto a = Analyse(t, "2024");
  EXPECT_EQ(a.msds, Join({{"K----a"}, Strings(cardinal_other), Strings(ordinal_g)}));
  // Only the lexicon reading is direct; the numerals are added after the count has been reported.
  EXPECT_EQ(a.direct, 1);
}

// An ordinal the lexicon lists also gets the marked cardinals its digits take, which the
// analysis leaves only where the noun after it shows the dot is wrong.
TEST(AnalyseWord, OrdinalsOfTheLexiconAlsoGetMarkedCardinals) {
  using namespace lxt::tagging;
  tagged_lexicon t(Lexicon());
  // The marked cardinals depend on the number: 47 takes the "other" table and 104 the plural one.
  EXPECT_EQ(Analyse(t, "47.").msds, Join({{"Kv---a"}, Strings(cardinal_other_g)}));
  EXPECT_EQ(Analyse(t, "104.").msds, Join({{"Kv---a"}, Strings(cardinal_plural_g)}));
}

TEST(AnalyseWord, WordPartsTakeOnlyPlainDigits) {
  tagged_lexicon t(Lexicon());
  // Mode 2 still gives a plain digit string its full set, 74 readings in all.
  EXPECT_EQ(Analyse(t, "3", 2).count, 18 + 56);
  // A digit form with other characters counts as matched in mode 2 but adds nothing.
  EXPECT_THAT(Analyse(t, "12:30", 2).msds, IsEmpty());
  EXPECT_THAT(Analyse(t, "J.", 2).msds, IsEmpty());
  EXPECT_THAT(Analyse(t, "3", 1).msds, IsEmpty());
}

TEST(AnalyseWord, InitialsAndTwoLetterCodes) {
  tagged_lexicon t(Lexicon());
  EXPECT_THAT(Analyse(t, "J.").msds, ElementsAre("Ox"));
  EXPECT_THAT(Analyse(t, "&Scaron;.").msds, ElementsAre("Ox"));
  EXPECT_THAT(Analyse(t, "j.").msds, IsEmpty());
  EXPECT_THAT(Analyse(t, "JJ").msds, ElementsAre("Ob"));
  // The fixed code is added before the lexicon is asked, so "Ob" stands in front of the listed
  // "Ok".
  EXPECT_THAT(Analyse(t, "NN").msds, ElementsAre("Ob", "Ok"));
  // Two lower-case letters need both brackets around them; the line below has only the closing one
  // and gets nothing.
  EXPECT_THAT(Analyse(t, "ab", 0, ')', '(').msds, ElementsAre("Ob"));
  EXPECT_THAT(Analyse(t, "ab", 0, ')', ' ').msds, IsEmpty());
}

TEST(AnalyseWord, CapitalWordsWithoutReadingsAreGuessedNouns) {
  tagged_lexicon t(Lexicon());
  EXPECT_EQ(Analyse(t, "NATO").msds, kUnknownNoun);
  EXPECT_THAT(Analyse(t, "Nato").msds, IsEmpty());
  // One capital letter is too short for a guess, and without a period it is no initial either.
  EXPECT_THAT(Analyse(t, "A").msds, IsEmpty());  // one letter
  // A capital word whose lexicon readings are all foreign ones gets them as well.
  EXPECT_EQ(Analyse(t, "USB").msds, Join({{"Somei---e---------z"}, kUnknownNoun}));
}

TEST(AnalyseWord, NonstandardSpellingsGetTheReadingsOfTheStandardForm) {
  tagged_lexicon t(Lexicon());
  struct row {
    const char* word;
    std::vector<std::string> shown;
  };
  // One row for each group of steps, so a failure points to the step that broke. The marker at the
  // end of each code shows which kind of rewrite produced it: "C", "n", "l" or "s".
  const std::vector<row> rows = {
      // "c" for "&ccaron;" in possessive endings.
      {"Mocin", {"Mo&ccaron;in+P/Psomein-----------C"}},
      // early table: "yin" for "yjin".
      {"Sonyin", {"Sonyjin+P/Psomein-----------n"}},
      // late table: "-kija" for "-kega", proper nouns only.
      {"Kova&ccaron;kija",
       {"Kova&ccaron;ki+S/Smmer---e---------n", "Kova&ccaron;ki+S/Smmet--de---------n"}},
      // rewrite chain 1 and 2: "-om", "-ov" for "-em", "-ev".
      {"Jurijom", {"Jurij+S/Smmeo---e---------l"}},
      {"Jurijov", {"Jurijev+P/Psomein-----------l"}},
      // 6: "-em" for "-om" of a name.
      {"Markem", {"Marko+S/Smmeo---e---------s", "mark+S/Someo---e---------s"}},
      // 7: "-v" for "-l" of a participle.
      {"zaspav", {"zaspati+G/Gpdr-emt------d---n"}},
      // 13: "ne" written together with the verb.
      {"nevem", {"vedeti+G/Gppspe--d-----n---n"}},
      // 21: "-c" for "-ec".
      {"Marc", {"marec+S/Somei---e---------n"}},
      // 28: "-ja" for "-a".
      {"Markja", {"Marko+S/Smmer---e---------n"}},
      {"xyzzy", {}},
  };
  for (const auto& r : rows) EXPECT_EQ(Analyse(t, r.word).shown, r.shown) << r.word;
  // Lower-case words keep only common-noun readings of the table rows.
  EXPECT_THAT(Analyse(t, "kova&ccaron;kija").shown, IsEmpty());
  // Modes 1 and 2 do not rewrite.
  EXPECT_THAT(Analyse(t, "Mocin", 1).shown, IsEmpty());
  // Mode 2 returns before the rewrite chain, although "Jurijom" gets a reading in mode 0.
  EXPECT_THAT(Analyse(t, "Jurijom", 2).shown, IsEmpty());
}

TEST(AnalyseWord, SimilarWordsReplaceTheLookupWhenEditsAreAsked) {
  tagged_lexicon t(Lexicon());
  std::vector<PrReading> r(10);
  // Stands for a reading the caller already has. The search must leave this place alone and put
  // its results behind it.
  r[0].msd = t.c->MsdCode("Sozer---e");  // the token's own reading
  int direct = -1;
  // One edit is allowed and one reading exists already. Mode 1 returns right after the search, so
  // the result is the number found and equals the direct count.
  const int n = t->AnalyseWord("mizo", r.data(), 10, 1, 0, 0, 1, 0, 1, &direct);
  EXPECT_EQ(direct, n);
  // The returned number does not include the caller's reading, so that one is removed before the
  // vector is cut to `n`.
  r.erase(r.begin());
  r.resize(static_cast<std::size_t>(n));
  // "Sozer---e" of "mize" is missing from the list because the caller's reading already has that
  // code. The order of similar words is left open.
  EXPECT_THAT(t.Show(r), testing::UnorderedElementsAre("miza+S/Sozei---e---------y",
                                                       "miza+S/Sozmi---m---------y",
                                                       "miza+S/Sozmt---m---------y"));
}

}  // namespace
