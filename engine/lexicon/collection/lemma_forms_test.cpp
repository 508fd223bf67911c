/*
 * Tests how an opened collection turns a lemma and a 19-letter pattern into one form or a list of
 * forms, and how it hands back the components, pairs, closing lists and frames stored with lemmas
 * and entries. Lexicon() builds a small Slovene collection in memory, and the LemmaForms fixture
 * opens it afresh for each test. A test finds a lemma by text and letter through Lemma(), passes
 * the code to Form() or Forms(), and compares readable strings. The expected values depend on the
 * order of records in Lexicon(), because lemmas refer to each other by position and the first
 * matching form wins.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/lexicon/collection/collection_test_support.hpp"

namespace {

using namespace collection_test;
using ::testing::ElementsAre;
using ::testing::Pair;

// Positions in d.lemmas, from which Component(), Framed() and the pair and closing lists make
// lemma codes. A new record needs its enumerator at the same place here, or later references point
// at the wrong lemma.
enum lemma_index : std::size_t {
  kMiza,
  kBitiBeat,
  kBiti,
  kLep,
  kLepaMiza,
  kImetiRad,
  kImeti,
  kPairs,
  kImetiSe,
  kFixed,
  kVejica,
  kCapitals,
  kOdd,
  kManyPairs
};

// A 19-letter pattern.
std::string P(std::string s) {
  // resize also cuts: a longer text loses what follows its 19th letter. The added dashes leave
  // positions open, so P("Sozmr") still matches "Sozmr---m".
  s.resize(19, '-');
  return s;
}

// capitalise is 0 to leave the component's form alone, 1 for a capital first letter and 2 for
// capitals throughout, as the LemmaForm result "LEPE Mize" shows.
cw::component Component(std::size_t lemma, std::uint32_t capitalise, std::string msd) {
  return {cw::code::lemma(lemma), capitalise, std::move(msd)};
}

// Builds a kind 3 lemma, whose forms come from the lemma at index base. With 0x1000 in first,
// "imeti fiksno" keeps its own text where the base would give "ima".
cw::lemma Framed(std::string text, std::uint32_t first, std::size_t base, char index) {
  cw::lemma l;
  l.kind = 3;
  l.text = std::move(text);
  l.index_letter = index;
  l.frame_part.first = cw::code::number(first);
  l.frame_part.second = cw::code::lemma(base);
  l.frame_part.items = {
      {3, 18, cw::code::number(0x10000), cw::code::number(77), cw::code::msd_of("Sozet")}};
  return l;
}

cw::collection Lexicon() {
  cw::collection d;
  // The marked "Sozei---e---------z" stands before the plain MSD, which lets a test show it being
  // passed over. No form has "Sozeo", the case that must give null.
  auto miza = Inflected("miza",
                        {{"miza", {"Sozei---e---------z", "Sozei---e"}},
                         {"mize", {"Sozer---e", "Sozmi---m", "Sozmt---m"}},
                         {"mizi", {"Sozed---e", "Sozem---e", "Sozdi---d", "Sozdt---d"}},
                         {"mizo", {"Sozet---e"}},
                         {"miz", {"Sozmr---m"}},
                         {"mizami", {"Sozmo---m"}}},
                        'S');
  miza.closing = {
      {2, cw::code::lemma(kLep)}, {18, cw::code::number(5)}, {201, cw::code::lemma(kMiza)}};
  cw::lemma lepa_miza;
  lepa_miza.kind = 1;
  lepa_miza.text = "lepa miza";
  lepa_miza.index_letter = 'S';
  // The digits are variables shared with the components. Asked for "Sozer---e", 1 becomes e and 2
  // becomes r, so "Pkoz12" turns into "Pkozer" and picks "lepe".
  lepa_miza.whole_msd = "Soz12---1";
  lepa_miza.components = {Component(kLep, 0, "Pkoz12"), Component(kMiza, 0, "Soz12---1")};
  cw::lemma capitals = lepa_miza;
  capitals.text = "LEPA Miza";
  capitals.components = {Component(kLep, 2, "Pkoz12"), Component(kMiza, 1, "Soz12---1")};
  cw::lemma pairs;
  pairs.kind = 2;
  pairs.text = "imeti";
  pairs.index_letter = 'L';
  pairs.pairs = {{cw::code::lemma(kImeti), cw::code::number(42)},
                 {cw::code::lemma(kMiza), cw::code::number(7)}};
  // The copy keeps the text and letter of pairs, so both records answer to "imeti" with 'L'. Its
  // twelve pairs run from (1, 101) to (12, 112).
  cw::lemma many = pairs;
  many.pairs.clear();
  for (std::uint32_t i = 1; i <= 12; ++i)
    many.pairs.push_back({cw::code::number(i), cw::code::number(100 + i)});
  cw::lemma odd;
  odd.kind = 7;
  odd.text = "odd";
  odd.index_letter = 'O';

  // The order must follow lemma_index. The two "biti" records share text and letter; FindLemma is
  // expected to return the second, the one with "Gvn".
  d.lemmas = {
      miza,
      Inflected("biti", {{"biti", {"Gpn"}}, {"bije", {"Gppste--n"}}}, 'G'),
      Inflected("biti", {{"biti", {"Gvn"}}, {"bo", {"Gpppte--n"}}}, 'G'),
      Inflected("lep",
                {{"lep", {"Pkomei"}},
                 {"lepa", {"Pkozei"}},
                 {"lepe", {"Pkozer", "Pkozmi", "Pkozmt"}},
                 {"lepi", {"Pkozed", "Pkozem"}},
                 {"lepo", {"Pkozet"}}},
                'P'),
      lepa_miza,
      Framed("imeti rad", 0, kImeti, 'G'),
      Inflected("imeti", {{"imeti", {"Gpn"}}, {"ima", {"Gppste--n"}}}, 'G'),
      pairs,
      Framed("imeti se", 0, kPairs, 'G'),
      Framed("imeti fiksno", 0x1000, kImeti, 'G'),
      Inflected("$vejica", {{"$vejica", {"Iv"}}}, 'O'),
      capitals,
      odd,
      many,
  };
  cw::entry with_frame = Entry("miza+S", kMiza);
  with_frame.frame_part = cw::frame{cw::code::number(0x2008), cw::code::lemma(kMiza), {}};
  // Twelve slots are two more than FormFrames is expected to return. Slot i has number i + 1,
  // flags i and lexeme 1000 + i, so the tenth reads 10, 9 and 1009.
  for (std::uint8_t i = 0; i < 12; ++i) {
    with_frame.frame_part->items.push_back({static_cast<std::uint8_t>(i + 1), 20,
                                            cw::code::number(i), cw::code::number(1000u + i),
                                            cw::code::msd_of("Sozei")});
  }
  // Reading(0, ...) and Reading(1, ...) below refer to these entries by position, so the order
  // matters here too.
  d.entries = {with_frame, Entry("lep+P", kLep)};
  d.words = {{"miza", {Reading(0, "Sozei---e")}}, {"lep", {Reading(1, "Pkomei")}}};
  return d;
}

class LemmaForms : public ::testing::Test {
 protected:
  opened_ptr c = Open(Lexicon());

  std::int32_t Lemma(const char* text, char letter) { return c->FindLemma(text, letter); }

  // A null result becomes "(null)" so that a missing form can be compared as text; msd is then
  // emptied rather than left with an earlier value.
  std::string Form(std::int32_t lemma, const std::string& pattern, int lenient = 0,
                   std::string* msd = nullptr) {
    lxt::msd_code code = 0;
    const char* f = c->LemmaForm(lemma, pattern.c_str(), &code, lenient);
    if (msd) *msd = f ? Trimmed(c->MsdString(code)) : "";
    return f ? f : "(null)";
  }

  std::vector<std::pair<std::string, std::string>> Forms(std::int32_t lemma,
                                                         const std::string& pattern) {
    char buffer[4096];
    lxt::msd_code codes[100];
    std::vector<std::pair<std::string, std::string>> out;
    const int r = c->LemmaForms(lemma, pattern.c_str(), buffer, sizeof buffer, codes, 100);
    if (r != 0) {
      // A failed call yields a single pair with the return code, which then shows in the mismatch
      // message.
      out.emplace_back("error", std::to_string(r));
      return out;
    }
    const char* p = buffer;
    // The forms lie one after another, each with its NUL, and an empty string ends them; codes[i]
    // belongs to the i-th form.
    for (int i = 0; *p; ++i, p += std::strlen(p) + 1)
      out.emplace_back(p, Trimmed(c->MsdString(codes[i])));
    return out;
  }
};

TEST_F(LemmaForms, InflectedLemmaGivesTheFirstMatchingForm) {
  const auto miza = Lemma("miza", 'S');
  ASSERT_GT(miza, 0);
  std::string msd;
  EXPECT_STREQ(c->LemmaForm(miza, nullptr, nullptr, 0), "miza");
  EXPECT_EQ(Form(miza, "*"), "miza");
  EXPECT_EQ(Form(miza, P("Sozer---e"), 0, &msd), "mize");
  EXPECT_EQ(msd, "Sozer---e");
  EXPECT_EQ(Form(miza, P("Sozmr"), 0, &msd), "miz");
  EXPECT_EQ(Form(miza, P("Sozmo"), 0, &msd), "mizami");
  EXPECT_EQ(Form(miza, P("Sozeo---e")), "(null)");
  // Three MSDs have t as 5th letter: "Sozmt---m", "Sozdt---d" and "Sozet---e". "mize" is stored
  // before "mizi" and "mizo", so it wins.
  EXPECT_EQ(Form(miza, P("Soz2t---1"), 0, &msd), "mize");  // digits match anything
  EXPECT_EQ(msd, "Sozmt---m");
}

// A dash in the 19th place does not match a marker: P("Sozei---e") skips the marked MSD although
// it is stored first.
TEST_F(LemmaForms, MarkedMsdsOnlyMatchTheirMarker) {
  const auto miza = Lemma("miza", 'S');
  std::string msd;
  EXPECT_EQ(Form(miza, P("Sozei---e"), 0, &msd), "miza");
  EXPECT_EQ(msd, "Sozei---e");
  EXPECT_EQ(Form(miza, "Sozei---e---------z", 0, &msd), "miza");
  EXPECT_EQ(msd, "Sozei---e---------z");
}

TEST_F(LemmaForms, LenientModeLetsAMissingLetterMatch) {
  const auto lep = Lemma("lep", 'P');
  // The pattern asks for n as 7th letter, where the stored "Pkomei" has nothing.
  EXPECT_EQ(Form(lep, P("Pkomein"), 0), "(null)");
  EXPECT_EQ(Form(lep, P("Pkomein"), 1), "lep");
}

TEST_F(LemmaForms, PunctuationPatterns) {
  const auto miza = Lemma("miza", 'S');
  // These patterns name a punctuation mark themselves, so the lemma passed in has no influence on
  // the answer.
  EXPECT_EQ(Form(miza, "Iv"), ",");
  EXPECT_EQ(Form(miza, "Is"), "/");
  EXPECT_EQ(Form(miza, "Ie"), "-");
  EXPECT_EQ(Form(miza, "Ix"), "*");
  EXPECT_EQ(Form(Lemma(",", 'O'), "*"), ",");
  EXPECT_THAT(Forms(Lemma(",", 'O'), P("")), ElementsAre(Pair(",", "Iv")));
}

TEST_F(LemmaForms, FramedLemmaUsesItsBaseLemma) {
  const auto rad = Lemma("imeti rad", 'G');
  ASSERT_GT(rad, 0);
  // The base's form replaces the first word and the rest of the text stays: "imeti" becomes "ima"
  // and " rad" follows.
  EXPECT_EQ(Form(rad, P("Gppste--n")), "ima rad");
  EXPECT_EQ(Form(rad, "*"), "imeti rad");
  EXPECT_EQ(Form(rad, P("Pkomei")), "imeti rad");  // adjective patterns keep the lemma
  EXPECT_EQ(Form(rad, P("Gppdte--d")), "(null)");  // 9th letter "d": no form, no lemma
  EXPECT_EQ(Form(rad, P("Gppdte--n")), "imeti rad");
  // The base here is a pair record; its first pair leads on to kImeti, which supplies "ima".
  EXPECT_EQ(Form(Lemma("imeti se", 'G'), P("Gppste--n")), "ima se");  // base of kind 2
  EXPECT_EQ(Form(Lemma("imeti fiksno", 'G'), P("Gppste--n")), "imeti fiksno");
}

TEST_F(LemmaForms, MultiWordLemmaBindsItsVariables) {
  const auto lm = Lemma("lepa miza", 'S');
  ASSERT_GT(lm, 0);
  std::string msd;
  EXPECT_EQ(Form(lm, P("Sozer---e"), 0, &msd), "lepe mize");
  EXPECT_EQ(msd, "Sozer---e");
  // Without a 9th letter in the pattern, the 4th letter m is enough to settle variable 1.
  EXPECT_EQ(Form(lm, P("Sozmi")), "lepe mize");
  EXPECT_EQ(Form(lm, P("Sozdi")), "(null)");  // no dual adjective
  EXPECT_EQ(Form(lm, P("Gozer")), "(null)");  // the template's letters must agree
  EXPECT_EQ(Form(lm, "*"), "lepa miza");
  EXPECT_EQ(Form(Lemma("LEPA Miza", 'S'), P("Sozer---e")), "LEPE Mize");
}

// Forms come in stored order, and a form with several MSDs is listed once for each, as "lepe" is
// here.
TEST_F(LemmaForms, ListsEveryFormOfAnInflectedLemma) {
  EXPECT_THAT(Forms(Lemma("lep", 'P'), P("Pkoz")),
              ElementsAre(Pair("lepa", "Pkozei"), Pair("lepe", "Pkozer"), Pair("lepe", "Pkozmi"),
                          Pair("lepe", "Pkozmt"), Pair("lepi", "Pkozed"), Pair("lepi", "Pkozem"),
                          Pair("lepo", "Pkozet")));
  EXPECT_THAT(Forms(Lemma("miza", 'S'), P("Sozd")),
              ElementsAre(Pair("mizi", "Sozdi---d"), Pair("mizi", "Sozdt---d")));
}

TEST_F(LemmaForms, ListsAgreeingCombinationsOfAMultiWordLemma) {
  // Twelve noun MSDs give eight results: "Sozmr", "Sozmo", "Sozdi" and "Sozdt" have no adjective
  // form with the same letters and drop out.
  EXPECT_THAT(Forms(Lemma("lepa miza", 'S'), P("")),
              ElementsAre(Pair("lepa miza", "Sozei---e---------z"), Pair("lepa miza", "Sozei---e"),
                          Pair("lepe mize", "Sozer---e"), Pair("lepe mize", "Sozmi---m"),
                          Pair("lepe mize", "Sozmt---m"), Pair("lepi mizi", "Sozed---e"),
                          Pair("lepi mizi", "Sozem---e"), Pair("lepo mizo", "Sozet---e")));
  // In the list a component with capitalise 2 gets just a capital first letter, unlike the "LEPE"
  // that LemmaForm returns. Index 2 is "Sozer---e".
  EXPECT_EQ(Forms(Lemma("LEPA Miza", 'S'), P(""))[2].first, "Lepe Mize");
}

TEST_F(LemmaForms, FormListErrors) {
  const auto lep = Lemma("lep", 'P');
  char buffer[10];
  lxt::msd_code codes[10];
  // "lepa" and "lepe" with their NULs already fill the 10 bytes, so the third of the seven forms
  // has no room.
  EXPECT_EQ(c->LemmaForms(lep, P("Pkoz").c_str(), buffer, sizeof buffer, codes, 10), -2);
  char big[200];
  EXPECT_EQ(c->LemmaForms(lep, P("Pkoz").c_str(), big, sizeof big, codes, 2), -5);
  EXPECT_EQ(c->LemmaForms(lep, P("G").c_str(), big, sizeof big, codes, 10), -1);
  EXPECT_EQ(big[0], 0);
  EXPECT_EQ(c->LemmaForms(Lemma("odd", 'O'), P("").c_str(), big, sizeof big, codes, 10), -4);
  EXPECT_EQ(c->LemmaForms(Lemma("imeti rad", 'G'), P("").c_str(), big, sizeof big, codes, 10), -4);
  // A code with just the top of its high bits set gives -6; one with the top three set, or a
  // positive one beyond the lemmas, gives -7.
  EXPECT_EQ(c->LemmaForms(static_cast<std::int32_t>(0x80000005u), P("").c_str(), big, sizeof big,
                          codes, 10),
            -6);
  EXPECT_EQ(c->LemmaForms(0x7ffffff0, P("").c_str(), big, sizeof big, codes, 10), -7);
  EXPECT_EQ(c->LemmaForms(static_cast<std::int32_t>(0xe0000005u), P("").c_str(), big, sizeof big,
                          codes, 10),
            -7);
}

TEST_F(LemmaForms, OtherKindsAnswerWithTheirLemmaOrNothing) {
  EXPECT_EQ(Form(Lemma("odd", 'O'), "*"), "odd");
  EXPECT_EQ(Form(Lemma("odd", 'O'), P("S")), "(null)");
  EXPECT_EQ(Form(-3, "*"), "(null)");
  EXPECT_EQ(Form(0x7ffffff0, "*"), "(null)");
}

TEST_F(LemmaForms, FindLemmaByTextAndPartOfSpeech) {
  EXPECT_GT(Lemma("miza", 'S'), 0);
  EXPECT_EQ(Lemma("miza", 'G'), 0);
  // "mize" is a form of "miza" but not a lemma text, so it is not found; 0 means no match.
  EXPECT_EQ(Lemma("mize", 'S'), 0);
  EXPECT_EQ(Lemma("miza", 'X'), 0);
  EXPECT_EQ(Lemma(std::string(510, 'a').c_str(), 'S'), 0);
  const auto biti = Lemma("biti", 'G');
  ASSERT_GT(biti, 0);
  EXPECT_EQ(Form(biti, P("Gpppte")), "bo");  // "to be", not its homograph
  EXPECT_EQ(Lemma("biti", 'X'), 0);
}

TEST_F(LemmaForms, ComponentsPairsAndClosingLists) {
  const auto lm = Lemma("lepa miza", 'S');
  lxt::msd_code whole = 0, templates[2] = {};
  std::int32_t lemmas[2] = {};
  EXPECT_EQ(c->LemmaComponents(lm, &whole, lemmas, templates, 2), 2);
  EXPECT_EQ(Trimmed(c->MsdString(whole)), "Soz12---1");
  EXPECT_EQ(lemmas[0], Lemma("lep", 'P'));
  EXPECT_EQ(lemmas[1], Lemma("miza", 'S'));
  EXPECT_EQ(Trimmed(c->MsdString(templates[0])), "Pkoz12");
  std::int32_t one[1];
  // The result is the full component count even when fewer are stored, so a caller must not read
  // beyond its own capacity.
  EXPECT_EQ(c->LemmaComponents(lm, &whole, one, templates, 1), 2);  // stores one of two
  EXPECT_EQ(c->LemmaComponents(Lemma("miza", 'S'), &whole, lemmas, templates, 2), -1);
  EXPECT_EQ(c->LemmaComponents(-4, &whole, lemmas, templates, 2), 0);

  std::uint32_t first[10], second[10];
  // LemmaPairs takes no capacity, so both arrays need room for ten values.
  ASSERT_EQ(c->LemmaPairs(Lemma("imeti", 'L'), first, second), 2);
  EXPECT_EQ(first[0], static_cast<std::uint32_t>(Lemma("imeti", 'G')));
  EXPECT_EQ(second[0], 42u);
  EXPECT_EQ(second[1], 7u);
  EXPECT_EQ(c->LemmaPairs(Lemma("miza", 'S'), first, second), 0);
  EXPECT_EQ(c->LemmaPairs(-1, first, second), 0);

  std::uint32_t codes[3], bytes[3];
  const auto miza = Lemma("miza", 'S');
  ASSERT_EQ(c->LemmaClosingList(miza, codes, bytes, 3), 3);
  EXPECT_EQ(bytes[0], 2u);
  EXPECT_EQ(codes[0], static_cast<std::uint32_t>(Lemma("lep", 'P')));
  EXPECT_EQ(codes[1], 5u);
  EXPECT_EQ(bytes[2], 201u);
  // Unlike LemmaComponents, this returns the number stored, not the number available.
  EXPECT_EQ(c->LemmaClosingList(miza, codes, bytes, 1), 1);
  EXPECT_EQ(c->LemmaClosingList(Lemma("lepa miza", 'S'), codes, bytes, 3), 0);
}

TEST_F(LemmaForms, PairListsKeepAtMostTen) {
  std::uint32_t first[10], second[10];
  // Both kind-2 records share the text; leave the first out of the index.
  cw::collection d = Lexicon();
  d.lemmas[kPairs].index_letter = 0;
  auto other = Open(d);
  const auto twelve = other->FindLemma("imeti", 'L');
  ASSERT_GT(twelve, 0);
  EXPECT_EQ(other->LemmaPairs(twelve, first, second), 10);
  EXPECT_EQ(first[9], 10u);
  EXPECT_EQ(second[9], 110u);
}

TEST_F(LemmaForms, FramesOfEntriesAndLemmas) {
  PrReading r[1];
  ASSERT_EQ(c->LookupWord("miza", r, 1, 0, 0), 1);
  PrFrame frame;
  ASSERT_EQ(c->FormFrames(r[0].entry, &frame), 0);
  EXPECT_EQ(frame.flags, 0x2008u);
  EXPECT_EQ(frame.lemmaCode, static_cast<std::uint32_t>(Lemma("miza", 'S')));
  EXPECT_EQ(frame.slotCount, 10);
  EXPECT_EQ(frame.slotNumber[9], 10);
  EXPECT_EQ(frame.slotCategory[9], 20);
  EXPECT_EQ(frame.slotFlags[9], 9u);
  EXPECT_EQ(frame.slotLexeme[9], 1009u);
  EXPECT_EQ(Trimmed(c->MsdString(frame.slotMsd[9])), "Sozei");

  ASSERT_EQ(c->LookupWord("lep", r, 1, 0, 0), 1);
  // An entry without a frame and an invalid entry code give the same -1.
  EXPECT_EQ(c->FormFrames(r[0].entry, &frame), -1);
  EXPECT_EQ(c->FormFrames(-1, &frame), -1);
  EXPECT_EQ(c->FormFrames(0x7ffffff0, &frame), -1);

  ASSERT_EQ(c->LemmaFrames(Lemma("imeti rad", 'G'), &frame), 0);
  EXPECT_EQ(frame.lemmaCode, static_cast<std::uint32_t>(c->FindLemma("imeti", 'G')));
  EXPECT_EQ(frame.slotCount, 1);
  EXPECT_EQ(frame.slotFlags[0], 0x10000u);
  EXPECT_EQ(c->LemmaFrames(Lemma("miza", 'S'), &frame), -1);
}

}  // namespace
