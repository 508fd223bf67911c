/*
 * Tests two lookups over neighbouring tokens: units of several words, and fused forms, where one
 * written word stands for two parts. Lexicon() builds a tiny collection in memory, and block turns
 * test words into the token arrays and readings the calls take. The unit tests compare the
 * readings produced, as text, with their order, span and codes. The fused form tests open the same
 * lexicon with a small table of their own, then join parts, split words and look at token pairs.
 * The last test uses the default table instead.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/lexicon/collection/collection_test_support.hpp"

namespace {

using namespace collection_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Positions in the entries of Lexicon(). The order must match the texts array there, because
// units, words and readings refer to entries by these numbers.
enum entry_index : std::size_t {
  kNe,
  kGlede,
  kNa,
  kNeGledeNa,
  kLep,
  kMiza,
  kLepaMiza,
  kZelo,
  kZeloLep,
  kZa,
  kMe
};

// Pads an MSD with '-' to the full 19 letters: "Dpet" becomes "Dpet" and 15 dashes.
std::string M(std::string s) {
  s.resize(19, '-');
  return s;
}

// Tokens of a block with their readings, as the tagger holds them.
struct block {
  std::string text;
  std::vector<std::int32_t> start, length, type, count, first;
  std::vector<PrReading> readings;

  // Words written apart; a word "a|b" is one written word split into two tokens, both
  // starting where the word starts.
  block(opened& c, const std::vector<std::string>& words) {
    // For "za|me" both tokens get start 0 and length 2, and the text receives "zame". For "za",
    // "me" the starts are 0 and 3 and the text is "za me". The equal starts are what tells a split
    // word from two words.
    for (const auto& w : words) {
      if (!text.empty()) text += ' ';
      const auto at = static_cast<std::int32_t>(text.size());
      std::size_t from = 0;
      for (;;) {
        const auto bar = w.find('|', from);
        const std::string part =
            w.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        add(c, part, at, static_cast<std::int32_t>(part.size()));
        if (bar == std::string::npos) break;
        from = bar + 1;
      }
      std::string plain = w;
      plain.erase(std::remove(plain.begin(), plain.end(), '|'), plain.end());
      text += plain;
    }
  }

  // Appends one token. Its first index is taken before its readings are pushed, so first and count
  // together mark its slice of the shared readings vector. At most 20 readings are asked for, the
  // size of the buffer.
  void add(opened& c, const std::string& word, std::int32_t at, std::int32_t len) {
    start.push_back(at);
    length.push_back(len);
    type.push_back(0);
    first.push_back(static_cast<std::int32_t>(readings.size()));
    std::vector<PrReading> found(20);
    const int n = c->LookupWord(word.c_str(), found.data(), 20, 0, 0);
    count.push_back(n);
    for (int i = 0; i < n; ++i) readings.push_back(found[static_cast<std::size_t>(i)]);
  }

  // The result points into this block's vectors, so the block must outlive it and no token may be
  // added while it is in use.
  PrTokenArrays tokens() const {
    return {static_cast<std::int32_t>(start.size()),
            start.data(),
            length.data(),
            type.data(),
            count.data(),
            first.data(),
            readings.data()};
  }
};

cw::unit_word Word(std::size_t entry, std::string msd, std::uint32_t capitalise = 0) {
  return {cw::code::entry(entry), capitalise, std::move(msd)};
}

// Units hang on the entry of their first word: "ne", "lep" and "zelo" each carry one. Digits in an
// MSD template are variables, and the same digit must take the same letter in the words and in the
// unit's own MSD.
cw::collection Lexicon() {
  cw::collection d;
  d.lemmas = {
      Inflected("miza", {{"miza", {"Sozei---e"}}, {"mize", {"Sozer---e", "Sozmi---m"}}}, 'S')};
  // One slot for each enumerator of entry_index, kNe (0) to kMe (10).
  d.entries.resize(11);
  const char* texts[] = {"ne+L",        "glede+R", "na+D",       "ne glede na+D", "lep+P", "miza+S",
                         "lepa miza+S", "zelo+R",  "zelo lep+P", "za+D",          "jaz+Z"};
  for (std::size_t i = 0; i < d.entries.size(); ++i) d.entries[i] = Entry(texts[i], 0);
  cw::unit three;
  three.unit_code = cw::code::entry(kNeGledeNa);
  three.msd = "Dpe3";
  three.codes = {cw::code::number(500), cw::code::number(501)};
  three.words = {Word(kNe, "L"), Word(kGlede, "R"), Word(kNa, "Dpe3")};
  d.entries[kNe].units = {three};
  cw::unit agreeing;
  agreeing.unit_code = cw::code::entry(kLepaMiza);
  // Variable 1 is the number and 2 the case. With 1 = 'e' and 2 = 'r' the template gives
  // "Sozer---e": the number also fills letter 9, the agreement number of a noun.
  agreeing.msd = "Soz12---1";
  for (std::uint32_t i = 1; i <= 7; ++i) agreeing.codes.push_back(cw::code::number(i));
  agreeing.words = {Word(kLep, "Pkoz12"), Word(kMiza, "Soz12")};
  d.entries[kLep].units = {agreeing};
  cw::unit with_variant;
  with_variant.unit_code = cw::code::entry(kZeloLep);
  with_variant.msd = "Pkoz12";
  with_variant.words = {Word(kZelo, "R"), Word(kLep, "Pkoz12")};
  with_variant.variants = {{cw::code::entry(kMiza), {cw::code::number(900)}}};
  d.entries[kZelo].units = {with_variant};
  // Ties the entry to the inflected lemma above, which supplies "mize" when the star row asks for
  // the form with MSD "Sozer---e".
  d.entries[kMiza].lemma = cw::code::lemma(0);

  // "da" and "so" borrow the entries kNe and kMe. The fused rows that use them ask only for a part
  // of speech, 'V' and 'G'.
  d.words = {
      {"ne", {Reading(kNe, "L")}},
      {"glede", {Reading(kGlede, "Rn")}},
      {"na", {Reading(kNa, "Dpet"), Reading(kNa, "Dpem")}},
      {"lepa", {Reading(kLep, "Pkozei")}},
      {"lepe", {Reading(kLep, "Pkozer"), Reading(kLep, "Pkozmi"), Reading(kLep, "Pkozmt")}},
      {"mize",
       {Reading(kMiza, "Sozer---e"), Reading(kMiza, "Sozmi---m"), Reading(kMiza, "Sozmt---m")}},
      {"miza", {Reading(kMiza, "Sozei---e")}},
      {"zelo", {Reading(kZelo, "Rn")}},
      {"za", {Reading(kZa, M("Dpet"))}},
      {"me", {Reading(kMe, M("Zop-et--n-s"))}},
      {"da", {Reading(kNe, "Vd")}},
      {"so", {Reading(kMe, "Gvpstm")}},
  };
  return d;
}

class MultiWordUnits : public ::testing::Test {
 protected:
  opened_ptr c = Open(Lexicon());

  // Runs the lookup over the words and returns each unit reading as text. The capacity must not
  // exceed 20, the size of the output buffer. Spans are appended, so a vector passed in should
  // start empty.
  std::vector<std::string> Units(const std::vector<std::string>& words,
                                 std::vector<int>* spans = nullptr, int capacity = 20) {
    block b(*c, words);
    std::vector<PrReading> out(20);
    const int n =
        c->MultiWordUnits(static_cast<int>(b.start.size()), b.readings.data(), b.first.data(),
                          b.count.data(), out.data(), capacity, 0, b.tokens(), b.text.c_str());
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i) {
      texts.push_back(Describe(*c, out[static_cast<std::size_t>(i)]));
      if (spans) spans->push_back(out[static_cast<std::size_t>(i)].span);
    }
    return texts;
  }
};

TEST_F(MultiWordUnits, ThreeWordUnitCoversThreeTokens) {
  std::vector<int> spans;
  // One reading per combination: both readings of "na" fit the last word's template.
  EXPECT_THAT(Units({"ne", "glede", "na", "to"}, &spans),
              ElementsAre("ne glede na+D/Dpet", "ne glede na+D/Dpem"));
  // The span counts the tokens covered, so the fourth token "to" is left out.
  EXPECT_THAT(spans, ElementsAre(3, 3));
  // With room for one reading, the call returns 1 although two combinations fit.
  block b(*c, {"ne", "glede", "na"});
  PrReading out[2];
  ASSERT_EQ(c->MultiWordUnits(3, b.readings.data(), b.first.data(), b.count.data(), out, 1, 0,
                              b.tokens(), b.text.c_str()),
            1);
  EXPECT_THAT(out[0].code_list(), ElementsAre(500, 501));
  EXPECT_THAT(Units({"ne", "glede"}), IsEmpty());  // fewer tokens than words
  // The reading of "za" would fit the template "Dpe3", but it belongs to another entry than "na".
  EXPECT_THAT(Units({"ne", "glede", "za"}), IsEmpty());
  EXPECT_THAT(Units({"ne"}), IsEmpty());
  EXPECT_THAT(Units({"xyz", "glede", "na"}), IsEmpty());
}

// A capital on the first word, or a word all in capitals, leaves the reading unmarked. Only
// "Glede" inside the unit, stored with capitalise 0, puts 'n' in letter 19. Option bit 0x10 turns
// that mark off.
TEST_F(MultiWordUnits, CapitalisedLowerCaseWordMarksTheReading) {
  EXPECT_EQ(Units({"Ne", "glede", "na"})[0], "ne glede na+D/Dpet");
  EXPECT_EQ(Units({"ne", "Glede", "na"})[0], "ne glede na+D/Dpet--------------n");
  EXPECT_EQ(Units({"ne", "GLEDE", "na"})[0], "ne glede na+D/Dpet");
  (*c).settings.option_bits |= 0x10;
  EXPECT_EQ(Units({"ne", "Glede", "na"})[0], "ne glede na+D/Dpet");
}

// The readings pair up as singular genitive, plural nominative and plural accusative. Each plural
// match is followed by a dual reading with class letter 'g', so three matches give five results.
TEST_F(MultiWordUnits, VariablesMustAgreeAcrossTheWords) {
  EXPECT_THAT(Units({"lepe", "mize"}),
              ElementsAre("lepa miza+S/Sozer---e", "lepa miza+S/Sozmi---m",
                          "lepa miza+S/Sozdi---d---------g", "lepa miza+S/Sozmt---m",
                          "lepa miza+S/Sozdt---d---------g"));
  // "Pkozei" shares its number with "Sozer---e" and its case with "Sozmi---m", but no reading of
  // "mize" has both.
  EXPECT_THAT(Units({"lepa", "mize"}), IsEmpty());  // the cases differ
  EXPECT_THAT(Units({"lepe", "mize"}, nullptr, 2),
              ElementsAre("lepa miza+S/Sozer---e", "lepa miza+S/Sozmi---m"));
}

TEST_F(MultiWordUnits, UnitCodesBeyondFiveAndVariants) {
  block b(*c, {"lepe", "mize"});
  PrReading out[1];
  ASSERT_EQ(c->MultiWordUnits(2, b.readings.data(), b.first.data(), b.count.data(), out, 1, 0,
                              b.tokens(), b.text.c_str()),
            1);
  EXPECT_THAT(out[0].code_list(), ElementsAre(1, 2, 3, 4, 5, 6, 7));
  // A variant turns an adjective template "P?o" into "Pg".
  EXPECT_THAT(Units({"zelo", "lepa"}), ElementsAre("zelo lep+P/Pkozei", "miza+S/Pgozei"));
}

class FusedForms : public ::testing::Test {
 protected:
  // Rows of the fused form table, closed by a row of null pointers. In the part MSDs '?' accepts
  // any letter. The number before the parts is the row's class: FusedFormAt finds the row with 2
  // for words written apart, and passes over the one with -1 although its parts are the same. A
  // '*' row is chosen by MSD instead of by a fixed word.
  const PrFusedFormEntry table[7] = {
      {"zame",
       "zame",
       "Zop-et--z-r--------",
       "#z&aacute;|me",
       0,
       {"za", "mene"},
       {"Dpet---------------", "Zop-et--n-s--------"}},
      {"nanj",
       "nanj",
       "Zotmet--z-r--------",
       "",
       0,
       {"na", "njega"},
       {"Dpet---------------", "Zotmet--n----------"}},
      {"nanj",
       "nanj",
       "Zotset--z-r--------",
       "",
       0,
       {"na", "njega"},
       {"Dpet---------------", "Zotset--n----------"}},
      {"daso",
       "daso",
       "Vd-----------------",
       "",
       -1,
       {"da", "so"},
       {"V??????????????????", "G??????????????????"}},
      {"taso",
       "taso",
       "Vd-----------------",
       "",
       2,
       {"da", "so"},
       {"V??????????????????", "G??????????????????"}},
      {"*",
       "",
       "Sozer---e----------",
       "",
       0,
       {"*", "x"},
       {"Sozei---e----------", "???????????????????"}},
      {nullptr, nullptr, nullptr, nullptr, 0, {}, {}},
  };
  // Must stay below the table: members are initialised in declaration order, and this initialiser
  // passes the table on.
  opened_ptr c = Open(Lexicon(), nullptr, table);
};

// Letter case is ignored, but the order of the parts counts.
TEST_F(FusedForms, FindJoinsTwoParts) {
  EXPECT_STREQ(c->FindFusedForm("za", "mene"), "zame");
  EXPECT_STREQ(c->FindFusedForm("ZA", "Mene"), "zame");
  EXPECT_EQ(c->FindFusedForm("za", "tebe"), nullptr);
  EXPECT_EQ(c->FindFusedForm("mene", "za"), nullptr);
}

// "nanj" has a masculine and a neuter row, hence two records. A null record pointer still gives
// the count. The kind is 0 for rows of class 0 and 1 for the "daso" row of class -1.
TEST_F(FusedForms, SplitGivesOneRecordPerRow) {
  PrFusedForm records[12];
  ASSERT_EQ(c->SplitFusedForm("nanj", records, nullptr, 0), 2);
  EXPECT_EQ(c->SplitFusedForm("NANJ", nullptr, nullptr, 0), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(records[i].part_count, 2);
    EXPECT_STREQ(records[i].parts[0].data(), "na");
    EXPECT_STREQ(records[i].parts[1].data(), "njega");
    EXPECT_STREQ(c->MsdString(records[i].part_msds[0]), "Dpet---------------");
    EXPECT_EQ(records[i].kind, 0);
  }
  EXPECT_STREQ(c->MsdString(records[1].msd), "Zotset--z-r--------");
  ASSERT_EQ(c->SplitFusedForm("daso", records, nullptr, 0), 1);
  EXPECT_EQ(records[0].kind, 1);
  EXPECT_EQ(c->SplitFusedForm("miza", records, nullptr, 0), 0);
}

TEST_F(FusedForms, StarRowsApplyByMsd) {
  PrReading r[3];
  ASSERT_EQ(c->LookupWord("mize", r, 3, 0, 0), 3);
  PrFusedForm records[2];
  // Of the three readings only "Sozer---e" equals the row's MSD once padded to 19 letters. Star
  // rows need these readings, which is why "miza" passed without any gives 0 above.
  ASSERT_EQ(c->SplitFusedForm("mize", records, r, 3), 1);  // only the reading with the row's MSD
  EXPECT_EQ(records[0].msd, r[0].msd);
  // The '*' part comes back as '#' and the entry number, not as a word.
  EXPECT_EQ(std::string(records[0].parts[0].data()), "#" + std::to_string(r[0].entry));
  EXPECT_STREQ(records[0].parts[1].data(), "x");
}

TEST_F(FusedForms, FusedFormAtTwoTokensOfOneWord) {
  block joined(*c, {"za|me"});
  int count = 0;
  // The second token is "me" while the row's part reads "mene"; the token's reading has the MSD
  // the row asks for.
  EXPECT_STREQ(c->FusedFormAt(joined.tokens(), joined.text.c_str(), 0, 0, &count), "zame");
  EXPECT_EQ(count, 2);
  block apart(*c, {"za", "me"});
  EXPECT_EQ(c->FusedFormAt(apart.tokens(), apart.text.c_str(), 0, 0, &count), nullptr);
  EXPECT_EQ(c->FusedFormAt(joined.tokens(), joined.text.c_str(), 1, 0, &count),
            nullptr);  // no next token
  // A star row gives the first token's lemma in the row's MSD.
  block star(*c, {"miza|za"});
  EXPECT_STREQ(c->FusedFormAt(star.tokens(), star.text.c_str(), 0, 0, &count), "mize");
}

// The fourth argument, 1 here, asks about words written apart. Two tokens with the same start
// therefore give null, and "sO" shows that the text comparison ignores letter case.
TEST_F(FusedForms, FusedFormAtWrittenApartComparesTexts) {
  block apart(*c, {"da", "so"});
  int count = 0;
  EXPECT_STREQ(c->FusedFormAt(apart.tokens(), apart.text.c_str(), 0, 1, &count), "taso");
  block other(*c, {"da", "sO"});
  EXPECT_STREQ(c->FusedFormAt(other.tokens(), other.text.c_str(), 0, 1, &count), "taso");
  block joined(*c, {"da|so"});
  EXPECT_EQ(c->FusedFormAt(joined.tokens(), joined.text.c_str(), 0, 1, &count), nullptr);
}

// The default table writes special letters as entities such as "&ccaron;", so the lookup must use
// that spelling too. The words "za" and "me" written apart find no row in it.
TEST(FusedFormsShipped, TableHasItsRowsAndNoClassAboveZero) {
  auto c = Open(Lexicon(), nullptr, lxt::collection::DefaultFusedFormTable());
  EXPECT_STREQ(c->FindFusedForm("&ccaron;ez", "mene"), "&ccaron;ezme");
  block apart(*c, {"za", "me"});
  int count = 0;
  EXPECT_EQ(c->FusedFormAt(apart.tokens(), apart.text.c_str(), 0, 1, &count), nullptr);
}

}  // namespace
