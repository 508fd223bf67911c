/*
 * Checks the Slovenian tagger's set-up and its numeral, unknown-noun and capital-word methods over
 * a lexicon of one word. The reading methods append to a caller's buffer and advance a count, and
 * numerals holds that pair together with views of the filled part. Expected results are mostly
 * built from the tagger's own numeral string tables, trimmed and concatenated, so a test states
 * which tables are used and in which order. The set-up tests pin the sizes and sample rows of
 * those tables and check that taggers over one MSD table share their code sets, also when they are
 * constructed on several threads.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "engine/lexicon/tagger/tagger_test_support.hpp"

namespace {

using namespace tagger_test;
using ::testing::Each;
using ::testing::ElementsAre;

cw::collection SmallLexicon() {
  cw::collection d;
  d.lemmas = {Inflected("miza", {{"miza", {"Sozei---e"}}}, 'S')};
  // The reading on the next line refers to this entry by its index, 0, so the entry has to stay
  // first.
  d.entries = {Entry("miza+Sozei", 0)};
  d.words = {{"miza", {Reading(0, "Sozei---e")}}};
  return d;
}

// Tables hold MSDs at full width, so a short literal has to be padded before it can equal one of
// their strings.
std::string Padded(std::string_view s) { return cw::padded_msd(s); }

// Numeral readings as trimmed MSDs with their spans.
struct numerals {
  tagged_lexicon& t;
  // Sized to the capacity at construction and never grown. The number of valid rows is count, not
  // size().
  std::vector<PrReading> readings;
  int count = 0;
  int full = 0;

  explicit numerals(tagged_lexicon& l, int capacity = 200) : t(l), readings(capacity) {}
  int capacity() const { return static_cast<int>(readings.size()); }
  // Copies only the first count rows, as the rest of the buffer holds default readings.
  std::vector<PrReading> got() const { return {readings.begin(), readings.begin() + count}; }
  std::vector<std::string> msds() const { return t.Msds(got()); }
  std::vector<int> spans() const {
    std::vector<int> out;
    for (const auto& r : got()) out.push_back(r.span);
    return out;
  }
};

// The strings of a numeral table, trimmed.
std::vector<std::string> TableMsds(lxt::tagging::numeral_table table) {
  std::vector<std::string> out;
  // Trimmed in the same way as tagged_lexicon::Msd, so both sides of a comparison drop their
  // trailing "-".
  for (const auto& s : lxt::tagging::NumeralStrings(table)) out.push_back(Trimmed(s.c_str()));
  return out;
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(TaggerSetUp, ResolvesTheFixedCodesInOrder) {
  tagged_lexicon t(SmallLexicon());
  ASSERT_EQ(t->GetStatus(), 0);
  EXPECT_EQ(t->decimal_separator, ',');
  EXPECT_EQ(t->group_separator, '.');
  // The index into fixed_msd_strings is also the index of the resolved code; a code that names
  // another string fails here with its index.
  for (std::size_t i = 0; i < lxt::tagging::fixed_msd_strings.size(); ++i) {
    EXPECT_EQ(t.c->MsdString(t->fixed_code(i)), Padded(lxt::tagging::fixed_msd_strings[i])) << i;
  }
  // A fresh table gets them right after its own strings, in the listed order.
  EXPECT_EQ(t->fixed_code(lxt::tagging::fixed("Kg-e-a")),
            t->fixed_code(lxt::tagging::fixed("Kg---a")) + lxt::msd_entry_size);
  EXPECT_NE(t->nonstandard_endings, nullptr);
  EXPECT_NE(t->variant_endings, nullptr);
}

TEST(TaggerSetUp, WithoutACollectionTheTaggerIsNotReady) {
  PrOznacevalnikSL tagger(nullptr);
  EXPECT_NE(tagger.GetStatus(), 0);
}

TEST(TaggerSetUp, NumeralTablesHaveTheirRowsAndStrings) {
  using namespace lxt::tagging;
  // Listed in the order of the numeral_table enumeration, since the loop casts its index to that
  // type.
  const std::vector<std::size_t> sizes = {18, 18, 18, 18, 18, 18, 18, 18, 36, 18, 6, 6, 57, 56, 6};
  for (std::size_t t = 0; t < numeral_table_count; ++t) {
    EXPECT_EQ(NumeralStrings(static_cast<numeral_table>(t)).size(), sizes[t]) << t;
  }
  EXPECT_EQ(NumeralStrings(cardinal_singular)[7], Padded("Kgmera"));
  EXPECT_EQ(NumeralStrings(cardinal_singular_g)[0], Padded("Kgzeia------------G"));
  EXPECT_THAT(TableMsds(cardinal_other),
              testing::IsSupersetOf({"Kgzeia----mr", "Kgsmoa", "Kgmeta----mr"}));
  EXPECT_EQ(NumeralStrings(decimal)[0], Padded("Kgzeia----er"));
  // The second half of the 36 decimal rows starts here: row 0 has no marker, while row 18 carries
  // "D" at index 18, the last character of the MSD.
  EXPECT_EQ(NumeralStrings(decimal)[18], Padded("Kgzeia----mr------D"));
  EXPECT_EQ(NumeralStrings(decimal_dual_d)[5], Padded("Kgzdoa------------D"));
  EXPECT_EQ(NumeralStrings(decimal_plural_d)[0], Padded("Kgmmia------------D"));
  EXPECT_EQ(NumeralStrings(ordinal)[0], Padded("Kvmeiad"));
  EXPECT_EQ(NumeralStrings(ordinal)[8], Padded("Kvzeia"));
  EXPECT_EQ(NumeralStrings(ordinal)[55], Padded("Kvsdoa"));
  // The ordinal table has 57 rows, so index 56 is its last one.
  EXPECT_EQ(NumeralStrings(ordinal)[56], Padded("Ov"));
  EXPECT_EQ(NumeralStrings(ordinal_g)[3], Padded("Kvmeta---n--------G"));
  // This literal is written at full width, with "x" at index 18, and needs no padding.
  EXPECT_EQ(NumeralStrings(unknown_noun)[1], "Sdmet--ne---------x");
}

TEST(TaggerSetUp, NumeralCodesAreSharedPerMsdTable) {
  auto image = cw::build(SmallLexicon());
  auto a = OpenImage(image);
  auto b = OpenImage(image);  // a table of its own
  PrOznacevalnikSL first((*a).collection.get());
  PrOznacevalnikSL second((*a).collection.get());
  PrOznacevalnikSL other((*b).collection.get());
  using lxt::tagging::cardinal_other;
  // Comparing data() rather than contents proves that both taggers use the same array, not two
  // equal copies.
  EXPECT_EQ(first.numeral_table(cardinal_other).data(),
            second.numeral_table(cardinal_other).data());
  // Whatever set a tagger holds, its codes name its own table's strings.
  for (auto* tagger : {&first, &other}) {
    const auto codes = tagger->numeral_table(lxt::tagging::decimal);
    for (std::size_t i = 0; i < codes.size(); ++i) {
      EXPECT_EQ(tagger->collection->MsdString(codes[i]),
                lxt::tagging::NumeralStrings(lxt::tagging::decimal)[i]);
    }
  }
}

TEST(TaggerSetUp, SetUpsOnManyThreadsShareOneSet) {
  // Worker slots: one collection each over the same image and the same MSD table.
  auto image = cw::build(SmallLexicon());
  auto first = OpenImage(image);
  std::vector<std::unique_ptr<PrZbirka2SLSL>> slots;
  for (int i = 0; i < 6; ++i) {
    // Each slot borrows the image and settings of first, which is declared earlier and so is
    // destroyed after the slots. The MSD table is attached before a tagger is built over the slot,
    // because set-up resolves its codes there.
    slots.push_back(std::make_unique<PrZbirka2SLSL>(&(*first).settings, (*first).image.data(),
                                                    (*first).image.size(), nullptr, nullptr));
    slots.back()->AttachMsdTable(&(*first).msds);
  }
  // Sized before the threads start, so each thread writes only its own element and the vector
  // never reallocates under them.
  std::vector<std::unique_ptr<PrOznacevalnikSL>> taggers(slots.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    threads.emplace_back(
        [&, i] { taggers[i] = std::make_unique<PrOznacevalnikSL>(slots[i].get()); });
  }
  // The results may be read only after all the threads have been joined.
  for (auto& th : threads) th.join();
  for (const auto& t : taggers) {
    EXPECT_EQ(t->numeral_table(lxt::tagging::ordinal).data(),
              taggers[0]->numeral_table(lxt::tagging::ordinal).data());
    EXPECT_EQ(t->fixed_codes, taggers[0]->fixed_codes);
  }
  // A code from the fourth tagger is read through the first collection, which works because they
  // share one MSD table.
  EXPECT_EQ(first->MsdString(taggers[3]->numeral_table(lxt::tagging::ordinal)[56]), Padded("Ov"));
}

TEST(CardinalReadings, TwoDigitNumbersTakeTheOtherTableAndOrdinalG) {
  using namespace lxt::tagging;
  tagged_lexicon t(SmallLexicon());
  numerals n(t);
  // The space after the number lets the ordinal_g rows in: 18 from cardinal_other plus 56 from
  // ordinal_g give 74. The result 0 means that the buffer still had room.
  EXPECT_EQ(t->AddCardinalReadings("21", n.readings.data(), n.capacity(), 2, n.count, ' '), 0);
  EXPECT_EQ(n.count, 74);
  EXPECT_EQ(n.msds(), Concat(TableMsds(cardinal_other), TableMsds(ordinal_g)));
  EXPECT_THAT(n.spans(), Each(1));
  for (const auto& r : n.got()) EXPECT_EQ(r.entry, 0);
}

TEST(CardinalReadings, LastDigitDecidesAfterAZero) {
  using namespace lxt::tagging;
  tagged_lexicon t(SmallLexicon());
  struct row {
    const char* digits;
    char next;
    std::vector<std::string> msds;
  };
  // A last digit of 1, 2, or 3 and 4 picks the singular, dual or plural table only when it stands
  // alone or follows a 0: "101" is singular, but "113" takes cardinal_other. A following ".", "!"
  // or "?" leaves out the ordinal_g rows, while a space, a comma or the end of the text keeps
  // them.
  const std::vector<row> rows = {
      {"101", '.', TableMsds(cardinal_singular)},
      {"1", '!', TableMsds(cardinal_singular)},
      {"2", '?', TableMsds(cardinal_dual)},
      {"1002", ' ', Concat(TableMsds(cardinal_dual), TableMsds(ordinal_g))},
      {"304", 0, Concat(TableMsds(cardinal_plural), TableMsds(ordinal_g))},
      {"113", ' ', Concat(TableMsds(cardinal_other), TableMsds(ordinal_g))},
      {"07", ' ', TableMsds(cardinal_other)},  // a leading zero: no ordinal readings
      {"5", ',', Concat(TableMsds(cardinal_other), TableMsds(ordinal_g))},
  };
  for (const auto& r : rows) {
    // A new buffer for each row, because the method appends after count.
    numerals n(t);
    t->AddCardinalReadings(r.digits, n.readings.data(), n.capacity(),
                           static_cast<int>(std::strlen(r.digits)), n.count, r.next);
    EXPECT_EQ(n.msds(), r.msds) << r.digits;
  }
}

TEST(CardinalReadings, StopAtTheCapacity) {
  tagged_lexicon t(SmallLexicon());
  numerals n(t, 10);
  // Without the limit "3" followed by a space would give 18 + 56 = 74 readings; here it stops at
  // 10 and returns 1.
  EXPECT_EQ(t->AddCardinalReadings("3", n.readings.data(), n.capacity(), 1, n.count, ' '), 1);
  EXPECT_EQ(n.count, 10);
  // The 18 singular rows fit exactly, yet the result is 1: it reports a full buffer, not lost
  // readings.
  numerals exact(t, 18);
  EXPECT_EQ(t->AddCardinalReadings("1", exact.readings.data(), 18, 1, exact.count, '.'), 1);
  EXPECT_EQ(exact.count, 18);
  // A buffer that is full on entry stays as it was, and the count does not move.
  numerals full(t, 4);
  full.count = 4;
  EXPECT_EQ(t->AddCardinalReadings("1", full.readings.data(), 4, 1, full.count, ' '), 1);
  EXPECT_EQ(full.count, 4);
}

TEST(OrdinalReadings, OrdinalTableThenTheGTableOfTheLastDigit) {
  using namespace lxt::tagging;
  tagged_lexicon t(SmallLexicon());
  numerals n(t);
  // The last argument becomes the span of every reading added, here 2.
  EXPECT_EQ(t->AddOrdinalReadings("3", n.readings.data(), n.capacity(), 1, n.count, 2), 0);
  EXPECT_EQ(n.msds(), Concat(TableMsds(ordinal), TableMsds(cardinal_plural_g)));
  EXPECT_THAT(n.spans(), Each(2));
  numerals zero(t);
  // The leading zero in "03" suppresses the second table, so only the ordinal rows remain.
  t->AddOrdinalReadings("03", zero.readings.data(), zero.capacity(), 2, zero.count, 1);
  EXPECT_EQ(zero.msds(), TableMsds(ordinal));
}

TEST(DecimalReadings, AgreementTablesByFractionOrLastIntegerDigit) {
  using namespace lxt::tagging;
  tagged_lexicon t(SmallLexicon());
  struct row {
    const char* number;
    int p;
    std::vector<std::string> msds;
  };
  // p is the index of the decimal comma, so a minus sign moves it from 1 to 2. The rows of decimal
  // come first, then the table chosen by the fraction, then the one chosen by the last integer
  // digit: "3,2" gives dual for the 2 and plural for the 3. In "5,15" neither part selects a
  // table.
  const std::vector<row> rows = {
      {"2,5", 1, Concat(TableMsds(decimal), TableMsds(decimal_dual_d))},
      {"-2,5", 2, Concat(TableMsds(decimal), TableMsds(decimal_dual_d))},
      {"0,1", 1, Concat(TableMsds(decimal), TableMsds(decimal_singular_d))},
      {"5,15", 1, TableMsds(decimal)},
      {"3,2", 1,
       Concat(Concat(TableMsds(decimal), TableMsds(decimal_dual_d)), TableMsds(decimal_plural_d))},
  };
  for (const auto& r : rows) {
    numerals n(t);
    EXPECT_EQ(t->AddDecimalReadings(r.number, n.readings.data(), n.capacity(), r.p, n.count), 0);
    EXPECT_EQ(n.msds(), r.msds) << r.number;
  }
}

TEST(UnknownNounReadings, SixGuessedNounReadings) {
  tagged_lexicon t(SmallLexicon());
  numerals n(t);
  t->AddUnknownNounReadings("NATO", n.readings.data(), n.capacity(), n.count);
  EXPECT_THAT(n.msds(),
              ElementsAre("Sdmei---e---------x", "Sdmet--ne---------x", "Sdmer---e---------x",
                          "Sdmed---e---------x", "Sdmem---e---------x", "Sdmeo---e---------x"));
}

TEST(CapitalWordLength, CountsCharactersOfCapitalWords) {
  tagged_lexicon t(SmallLexicon());
  struct row {
    const char* word;
    int limit;
    int length;
  };
  // A limit of -1 means the whole word; "NATOvci" with limit 4 is judged on "NATO" alone. A named
  // reference counts as one character, so "&Scaron;KD" gives 3, and a lower-case or numeric one
  // gives 0. Nine plain capitals already give 0, but "ABCDEFGHI-1" counts all its 11 characters.
  // Digits without a letter give 0.
  const std::vector<row> rows = {
      {"NATO", -1, 4},       {"ABCDEFGHIJ", -1, 0}, {"ABCDEFGHI-1", -1, 11},
      {"ABCDEFGHI", -1, 0},  {"ABCDEFGH", -1, 8},   {"Nato", -1, 0},
      {"&Scaron;KD", -1, 3}, {"&scaron;KD", -1, 0}, {"&#x160;KD", -1, 0},
      {"123", -1, 0},        {"A1", -1, 2},         {"", -1, 0},
      {"NATOvci", 4, 4},     {"NATO", 2, 2},        {"A&Ccaron;", -1, 2},
      {"&Ccaron", -1, 1},  // an unterminated reference ends the word
  };
  for (const auto& r : rows) EXPECT_EQ(t->CapitalWordLength(r.word, r.limit), r.length) << r.word;
}

}  // namespace
