// Readings on the compiled core Slovene data: common words in sentences, readings over
// several tokens and of written-out forms (hyphenated words, numbers, dates and times, "ni"
// with a form of "biti").
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tools/tag/core_data_test_support.hpp"

namespace {

using namespace core_data_test;

class GoldenForms : public CoreData {};

// Entry and MSD of common words in running text, capitalised at a sentence start too.
TEST_F(GoldenForms, CommonWordsInSentences) {
  constexpr const char* kOtroci =
      "Otroci so v\xc4\x8d"
      "eraj videli velike ptice.";
  constexpr const char* kSestra = "Njegova sestra bo jutri pisala pismo.";
  constexpr const char* kKnjige = "Tri knjige smo kupili zaradi tebe.";
  constexpr const char* kDan = "Najlep\xc5\xa1i dan je bil drugi.";
  constexpr const char* kJedla =
      "Ali si \xc5\xbe"
      "e jedla?";
  ExpectCases({
      {kOtroci, 0, "Otroci", "otrok+So", "Sommi---m"},
      {kOtroci, 1, "so", "biti+Gv", "Gvpstm--n"},
      {kOtroci, 2,
       "v\xc4\x8d"
       "eraj",
       "v\xc4\x8d"
       "eraj+Rc",
       "Rco"},
      {kOtroci, 3, "videli", "videti+Gp", "Gpdr-mmt------d"},
      {kOtroci, 4, "velike", "velik+Pk", "Pkozmi"},
      {kOtroci, 5, "ptice", "ptica+So", "Sozmi---m"},
      {kSestra, 0, "Njegova", "njegov (m)+Zs", "Zstzeiem--p------e"},
      {kSestra, 2, "bo", "biti+Gv", "Gvppte--n"},
      {kSestra, 4, "pisala", "pisati+Gp", "Gpdr-ezt------n"},
      {kKnjige, 0, "Tri", "tri'3+Kg", "Kgzmib"},
      {kKnjige, 4, "zaradi", "zaradi (r)+Dp", "Dper"},
      {kKnjige, 5, "tebe", "ti+Zo", "Zod-er--n-s------e"},
      {kDan, 0, "Najlep\xc5\xa1i", "lep+Pk", "Pksmein"},
      {kDan, 4, "drugi", "drugi'2+Kv", "Kvmeibd"},
      {kJedla, 0, "Ali", "ali+Vp", "Vpelnn"},
      {kJedla, 2,
       "\xc5\xbe"
       "e",
       "\xc5\xbe"
       "e+La",
       "La"},
      {kJedla, 3, "jedla", "jesti+Gp", "Gpdr-ezt------n"},
      {kJedla, 4, "?", "$vprasaj+Io", "Io"},
  });
}

// "njegov" is named by its owner's gender: the masculine and the neuter owner are two
// entries, each form read once under each.
TEST_F(GoldenForms, PossessivesOfTheThirdPersonByOwner) {
  constexpr const char* kNjegova = "Njegova sestra";
  ExpectCases({
      {kNjegova, 0, "Njegova", "njegov (m)+Zs", "Zstzeiem--p------e"},
      {kNjegova, 0, "Njegova", "njegov (s)+Zs", "Zstzeies--p------e"},
      {kNjegova, 0, "Njegova", "njegov+Zs", "Zstzeiem--p------e", false},
  });
  const auto t = Tag(kNjegova);
  ASSERT_FALSE(t.empty());
  const auto msds = Msds(t[0]);
  EXPECT_EQ(std::set<std::string>(msds.begin(), msds.end()).size(), msds.size()) << Describe(t[0]);
}

TEST_F(GoldenForms, HyphenatedWords) {
  ExpectCases({
      // A lexicon word with a hyphen, over three tokens, with or without blanks.
      {"vau-vau", 0, "vau", "vau-vau+M-", "M@3"},
      {"vau - vau", 0, "vau", "vau-vau+M-", "M@3"},
      {"anti-damping", 0, "anti", "anti-damping+So", "Somei---e@3"},
      {"EES - a", 0, "EES", "EES+Sa", "Sa-er---e@3"},
      // "le-" keeps its hyphen and the readings of the word after it.
      {"le-ta", 0, "le", "le-ta+Zk", "Zk-mei----p------e@3"},
      {"le-tega", 0, "le", "le-ta+Zk", "Zk-mer----p------e@3"},
      {"le - ta", 0, "le", "le-ta+Zk", "Zk-mei----p------e@3", false},
      // "čim", "-" and a word: written together, marked "V".
      {"čim - prej", 0, "čim", "čimprej+Rp", "Rpo---------------V@3"},
      // Adjacent hyphen compounds: the joined word when it agrees with the second word.
      {"so-delavec", 0, "so", "sodelavec+So", "Somei---e---------V@3"},
      {"pol-otok", 0, "pol", "polotok+So", "Somet--ne---------V@3"},
      {"po-tem", 0, "po", "potem+Rc", "Rco---------------V@3"},
      {"so -delavec", 0, "so", "sodelavec+So", "Somei---e---------V@3", false},
      // One token with a hyphen: read without it, marked "V".
      {"a-vto", 0, "a-vto", "avto+So", "Somei---e---------V"},
      {"o-bala", 0, "o-bala", "obala+So", "Sozei---e---------V"},
      // A capital prefix read with a hyphen after it.
      {"EESa", 0, "EESa", "EES+Sa", "Sa-er---e---------V"},
      // A letter or capitals before the hyphen: the readings of the word after it, marked "V";
      // a longer lower-case first part is no such prefix.
      {"e-pošto", 0, "e-pošto", "pošta+So", "Sozet---e---------V"},
      {"SMS-sporočilo", 0, "SMS-sporočilo", "sporočilo+So", "Sosei---e---------V"},
      {"TV-programa", 0, "TV-programa", "program+So", "Somer---e---------V"},
      {"ab-pošta", 0, "ab", "pošta+So", "Sozei---e---------V", false},
  });
}

TEST_F(GoldenForms, NumbersDatesAndTimesInTheirForms) {
  ExpectCases({
      // Cardinal digits and the numeral words.
      {"5 let", 0, "5", nullptr, "Kgzeia----mr"},
      {"120 let", 0, "120", nullptr, "Kgzeia----mr"},
      {"3,5 litra", 0, "3,5", nullptr, "Kgzeia----er"},
      {"1.000.000 ljudi", 0, "1.000.000", nullptr, "Kgzeia----mr"},
      {"XIV in XV", 0, "XIV", "XIV'14+Kg", "Kgzeir----mr"},
      {"pet let", 0, "pet", nullptr, "Kgzeib----mr"},
      // Ordinals in digits.
      {"5. maj", 0, "5.", "5.'5+Kv", "Kv---a"},
      // Dates: one token, or day, month and year over three tokens.
      {"3.5.2024", 0, "3.5.2024", nullptr, "Od"},
      {"2024-05-03", 0, "2024-05-03", nullptr, "Od"},
      {"3. 5. 2024", 0, "3.", nullptr, "Od@3"},
      {"13. 12. 2024", 0, "13.", nullptr, "Od@3"},
      {"3. 5. 24", 0, "3.", nullptr, "Od@3", false},
      // Times.
      {"ob 12:30", 1, "12:30", nullptr, "Oz"},
      {"ob 12.30", 1, "12.30", nullptr, "Or"},
      // Digits joined by hyphens or slashes, only without blanks.
      {"1-2", 0, "1", nullptr, "Onx@3"},
      {"1 - 2", 0, "1", nullptr, "Onx@3", false},
      // House numbers: digits and a letter.
      {"12a", 0, "12a", nullptr, "Oha"},
      {"12 a", 0, "12", nullptr, "Ohc@2"},
      {"12 A", 0, "12", nullptr, "Ohd@2"},
  });
}

// A unit symbol after a numeral: the numeral takes the unit's marked readings over both
// tokens; the unit keeps its plain readings.
TEST_F(GoldenForms, UnitsAfterANumeral) {
  ExpectCases({
      {"5 km", 0, "5", "km+Sq", "Sqmmr---m---------M@2"},
      {"5 km", 1, "km", "km+Sq", "Sqmmr---m"},
      {"120 kg", 0, "120", "kg+Sq", "Sqmmr---m---------M@2"},
      {"pet km", 0, "pet", "km+Sq", "Sqmmr---m---------M@2"},
      {"20 %", 0, "20", "%+Sq", "Sqmmr---m---------M@2"},
      {"20%", 0, "20", "%+Sq", "Sqmmr---m---------M@2"},
      {"20 %", 1, "%", "%+Sq", "Sqmmr---m"},
      // Only after a numeral.
      {"brez km", 0, "brez", "km+Sq", "Sqmmr---m---------M@2", false},
  });
}

TEST_F(GoldenForms, NiWithAFormOfBiti) {
  ExpectCases({
      {"Ni sem vedel.", 0, "Ni", "biti+Gv", "Gvpspe--d---------n@2"},
      {"ni si vedel", 0, "ni", "biti+Gv", "Gvpsde--d---------n@2"},
      {"ni so vedeli", 0, "ni", "biti+Gv", "Gvpstm--d---------n@2"},
      {"ni smo vedeli", 0, "ni", "biti+Gv", "Gvpspm--d---------n@2"},
      {"Ni SEM vedel.", 0, "Ni", "biti+Gv", "Gvpspe--d---------n@2"},
      // Only "ni" and "Ni" join.
      {"NI sem vedel.", 0, "NI", "biti+Gv", "Gvpspe--d---------n@2", false},
      {"nI sem vedel.", 0, "nI", "biti+Gv", "Gvpspe--d---------n@2", false},
      // "ni" alone keeps its own reading.
      {"ni sem vedel", 0, "ni", "biti+Gv", "Gvpste--d"},
  });
}

}  // namespace
