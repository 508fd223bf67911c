// Sentences of correct prose that once drew no-parse findings (tools/check/eval holds the long
// text they come from), each beside a wrong sentence that must still give its finding. On the
// core data.
#include <gtest/gtest.h>

#include "engine/orthography/checker/checker_test_support.hpp"

namespace {

using checker_test::Absent;
using checker_test::Expected;
using checker_test::findings_of;

const Expected wrong[] = {
    // A bare locative, and a case no reading of the word after a preposition has.
    {"Živim hišah.", 79, "hišah", 1, 5, 0, nullptr},
    {"Grem k hišo.", 12, "hišo", 1, 5, 1, "hiši"},
    {"Živim v lepem hiši.", 15, "lepem hiši", 1, 5, 1, "lepi hiši"},
    // Parsed as two clauses: the comma at their boundary.
    {"Vem kar vem.", 85, "kar", 1, 4, 5, nullptr},
    // "kadar koli" opening a clause still wants its comma.
    {"Pokliči me kadar koli želiš.", 5, "kadar", 1, 7, 5, nullptr},
    // A compound numeral after a preposition of another case.
    {"Grem k sto enem metru.", 79, "enem", 1, 5, 0, nullptr},
    // Beside the nouns that an adjective or participle governs, a disagreement in gender
    // or number of the same case, also after a preposition's pronoun.
    {"To je moja najljubša knjige.", 15, "moja najljubša knjige", 1, 5, 0, nullptr},
    {"Pridem z izbranim knjigo.", 15, "izbranim knjigo", 1, 5, 1, "izbrano knjigo"},
    {"Stanujem v tem hiši.", 15, "tem hiši", 1, 5, 1, "tej hiši"},
    // An accusative object of a negated verb, on its own parse.
    {"Knjigo ne bom bral.", 4, "Knjigo", 1, 7, 1, "Knjige"},
};

const Absent right[] = {
    // "kar" as a particle of degree, "še" as a focusing particle before a conjunction.
    {"Cena kosila je bila še kar sprejemljiva.", 5},
    {"Tu je kar nekaj ljudi.", 5},
    {"Petelin zapoje, še preden se zdani.", 5},
    // The analysis keeps a locative of an adjective that is also a genitive plural, and a
    // verb reading of a noun after a preposition: the tagger's readings agree.
    {"Soča je ena najlepših alpskih rek.", 79},
    {"Pogovarjala sta se o knjigah, filmih in potovanjih.", 79},
    {"Zaščitijo se pred izgubo vode in poškodbami.", 79},
    {"Statistični urad je objavil podatke o rasti cen.", 12},
    // The neuter of a soft-stem adjective; "manj" with a genitive singular.
    {"Občinski svet je potrdil proračun za prihodnje leto.", 15},
    {"Imeli so manj denarja.", 15},
    // "je" as a pronoun beside a negated verb.
    {"Sošolke, ki je nisem videla, nisem prepoznala.", 6},
    {"Sprva je nisem prepoznala.", 6},
    // A neuter used in the plural only; nouns the analyser lacks.
    {"Nekdo je potrkal na njena vrata.", 15},
    {"Zdravnik je izmeril krvni tlak.", 15},
    {"Zemlja se vrti okoli svoje osi.", 15},
    // "kadar koli" closing its clause is an adverb; "kot" after "več" before a number.
    {"Pridi kadar koli.", 5},
    {"Ima več kot 100 knjig.", 5},
    // Words once cut in two: "Zobe" as "Z obe", "predvsem" as "pred vsem".
    {"Zobe si moramo umivati vsaj dvakrat na dan.", 12},
    {"Zobe si moramo umivati vsaj dvakrat na dan.", 108},
    {"Plimovanje povzroča predvsem Lunina privlačna sila.", 108},
    // A predicative adjective and the case it governs.
    {"Sredstva so namenjena varovanju okolja.", 15},
    {"Sredstva so namenjena varovanju okolja.", 12},
    {"Sredstva so namenjena varovanju okolja.", 79},
    {"Otrok je podoben očetu.", 15},
    // The parts of a compound numeral after their preposition.
    {"Pristal je pri sto enem metru.", 79},
    // Help-page prose: an adjective or participle and the dative, genitive or instrumental
    // it governs, whether predicative or not.
    {"Ta funkcija je ekvivalentna funkciji ROUNDDOWN.", 15},
    {"Določa, da je doseg modula enak dosegu knjižnice.", 15},
    {"Določa, da je doseg modula enak dosegu knjižnice.", 79},
    {"Prosojnica bo po velikosti prilagojena strani tiskanja.", 15},
    {"Sledi so na listu prikazane puščicami.", 15},
    {"Ta meni vsebuje ukaze, namenjene vstavljanju novih elementov.", 15},
    {"Izpiše se vrstica z imenom predsedujočega sestanku.", 15},
    // A pronoun that closes a preposition's phrase, or the last word of an adverbial unit,
    // modifies nothing after it.
    {"Funkcija vrne vrednost in uporabi pri tem vrednost indeksa.", 15},
    {"Tukaj lahko med drugim bližnjico zamenjate.", 15},
    {"Kljub temu knjigo berem.", 15},
    // The object of a negated verb in the genitive, where the word is also an accusative
    // plural or dual.
    {"Ne vidim hiše.", 4},
    {"Nisem videl hiše.", 4},
    {"Knjige ne bom bral.", 4},
    {"Ne vidim tvoje nove hiše.", 4},
    {"Jutri ne bom kupil kruha.", 4},
};

class CorrectTextWrong : public checker_test::CoreDataChecker,
                         public testing::WithParamInterface<Expected> {};
TEST_P(CorrectTextWrong, GivesTheFinding) {
  checker_test::expect_finding(GetParam(), findings_of(GetParam()));
}
INSTANTIATE_TEST_SUITE_P(Rows, CorrectTextWrong, testing::ValuesIn(wrong));

class CorrectTextRight : public checker_test::CoreDataChecker,
                         public testing::WithParamInterface<Absent> {};
TEST_P(CorrectTextRight, GivesNoFindingOfTheKind) {
  const auto found = findings_of(GetParam());
  EXPECT_FALSE(checker_test::has_kind(found, GetParam().kind)) << checker_test::describe(found);
}
INSTANTIATE_TEST_SUITE_P(Rows, CorrectTextRight, testing::ValuesIn(right));

// The same rows on the data users run, when the build names it (VESKAL_FULL_DATA_DIR).
#ifdef VESKAL_DATA_FULL_DIR
constexpr const char* full_data = VESKAL_DATA_FULL_DIR "/";
#else
constexpr const char* full_data = nullptr;
#endif
using FullData = checker_test::DataChecker<&full_data>;

class CorrectTextWrongOnFullData : public FullData, public testing::WithParamInterface<Expected> {};
TEST_P(CorrectTextWrongOnFullData, GivesTheFinding) {
  checker_test::expect_finding(GetParam(), FullData::findings(GetParam().text));
}
INSTANTIATE_TEST_SUITE_P(Rows, CorrectTextWrongOnFullData, testing::ValuesIn(wrong));

class CorrectTextRightOnFullData : public FullData, public testing::WithParamInterface<Absent> {};
TEST_P(CorrectTextRightOnFullData, GivesNoFindingOfTheKind) {
  const auto found = FullData::findings(GetParam().text);
  EXPECT_FALSE(checker_test::has_kind(found, GetParam().kind)) << checker_test::describe(found);
}
INSTANTIATE_TEST_SUITE_P(Rows, CorrectTextRightOnFullData, testing::ValuesIn(right));

}  // namespace
