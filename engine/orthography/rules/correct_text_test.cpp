// Sentences of correct prose that once drew no-parse findings (tools/check/eval holds the long
// text they come from), each beside a wrong sentence that must still give its finding, on the
// core data and on the data users run.
#include <gtest/gtest.h>

#include "engine/orthography/checker/checker_test_support.hpp"

namespace {

using checker_test::Absent;
using checker_test::Expected;
using checker_test::findings_of;

const Expected wrong[] = {
    // A bare locative, and a case no reading of the word after a preposition has.
    {"Živim hišah.", 79, "hišah", 1, 5, 0, nullptr},
    // The dative of the same form after a verb that takes no object is no way out.
    {"Živim Ljubljani.", 79, "Ljubljani", 1, 5, 0, nullptr},
    // A comma inside a compound conjunction that the segment cut splits.
    {"Namesto, da bi delal, je spal.", 114, ",", 1, 8, 2, nullptr},
    {"Grem k hišo.", 12, "hišo", 1, 5, 1, "hiši"},
    {"Živim v lepem hiši.", 15, "lepem hiši", 1, 5, 1, "lepi hiši"},
    // Parsed as two clauses: the comma at their boundary.
    {"Vem kar vem.", 85, "kar", 1, 4, 5, nullptr},
    // "kadar koli" opening a clause still wants its comma.
    {"Pokliči me kadar koli želiš.", 5, "kadar", 1, 7, 5, nullptr},
    // A compound numeral after a preposition of another case.
    {"Grem k sto enem metru.", 79, "enem", 1, 5, 0, nullptr},
    // An undeclined cardinal does not make a singular noun right after its preposition.
    {"Pečemo ga pri dvajset stopinji.", 15, "stopinji", 1, 5, 0, nullptr},
    // Beside the nouns that an adjective or participle governs, a disagreement in gender
    // or number of the same case, also after a preposition's pronoun.
    {"To je moja najljubša knjige.", 15, "moja najljubša knjige", 1, 5, 0, nullptr},
    {"Pridem z izbranim knjigo.", 15, "izbranim knjigo", 1, 5, 1, "izbrano knjigo"},
    {"Stanujem v tem hiši.", 15, "tem hiši", 1, 5, 1, "tej hiši"},
    // An accusative object of a negated verb, on its own parse.
    {"Knjigo ne bom bral.", 4, "Knjigo", 1, 7, 1, "Knjige"},
    // After a preposition's phrase that cannot be an accusative, the noun after the comma is
    // the object.
    {"Ne vidim na mizi, knjigo in pero.", 4, "knjigo", 1, 7, 1, "knjige"},
    // A numeral is no head of its own right before a noun of its number and case, nor an
    // adjective of the wrong gender a manner adverb before a noun: the sentence stays unparsed.
    {"Imam dva hiši.", 15, "hiši", 1, 5, 0, nullptr},
    {"Hodim z dobro prijateljem.", 15, "dobro prijateljem", 1, 5, 1, "dobrim prijateljem"},
    // A surname left in the nominative after a declined first name: one name phrase of the
    // parse, the surname in the first name's case.
    {"Pogovarjal sem se z Janezom Novak.", 17, "Novak", 1, 3, 1, "Novakom"},
    // No comma before the preposition of a relative pronoun: the clause it opens is
    // joined to the main clause without one.
    {"Poznam ljudi med katerimi je Janez.", 85, "med", 1, 4, 5, nullptr},
    // A place written small after its preposition.
    {"Grem na bled.", 9, "bled", 1, 7, 7, nullptr},
    // A lone lower-case imperative after a preposition is still a verb there.
    {"Tabele lahko kopirate s povleci.", 12, "povleci", 1, 5, 0, nullptr},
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
    // A locative after its preposition; a dative a verb takes.
    {"Živim v Ljubljani.", 79},
    {"Pomagam Ljubljani.", 79},
    // A compound conjunction written without a comma, after a comma of its own.
    {"Namesto da bi delal, je spal.", 114},
    {"Namesto da bi delal, je spal.", 5},
    {"Spal je, namesto da bi delal.", 114},
    // The parts of a compound numeral after their preposition; cardinals from five up may
    // stay undeclined there.
    {"Pristal je pri sto enem metru.", 79},
    {"Pečemo ga pri dvesto dvajset stopinjah.", 15},
    {"Pečemo ga pri dvajset stopinjah.", 15},
    {"Sedel je z dvajset gosti.", 15},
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
    // Agreeing numerals, demonstratives and names; a woman's surname stays in the nominative;
    // a quantity adverb before a noun.
    {"Imam dve hiši.", 15},
    {"Imam dva avtomobila.", 15},
    {"V tem hotelu je lepo.", 15},
    {"Stanujem v tej hiši.", 15},
    {"Hodim z dobrim prijateljem.", 15},
    {"Govoril je z veliko ljudmi.", 15},
    {"Pogovarjal sem se z Janezom Novakom.", 17},
    {"Pogovarjal sem se z Marijo Novak.", 17},
    {"Janez Novak je prišel.", 17},
    // A focusing particle is no negative word: the verb beside it needs no negation.
    {"Tudi Janez je prišel.", 73},
    {"Kupil sem kruh, ki je bil še topel, mleko in sir.", 73},
    // No comma inside a compound conjunction, after "in" or "ali" joining two clauses of one
    // kind, before an adverb ("sicer", "kar") or an indefinite pronoun with "koli".
    {"Makro morate prevesti, ko ga spremenite ali če makro uporablja posamične ali procedurne "
     "korake.",
     5},
    {"Ta ukaz je dejaven, samo ko se kazalka nahaja v odstavku seznama oz. naslovu poglavja.", 5},
    {"Besedilo so popravili, tako da so zamenjali narekovaje.", 5},
    {"Definirana mora biti kot »Long«, ker bo sicer vrnjena vrednost vrste Date.", 5},
    {"Vse te lahko spreminjate kar na ravnilih.", 5},
    {"V dokumentu z besedilom lahko grafikon premikate in mu spreminjate velikost, kakor "
     "kakršnemu koli drugemu predmetu.",
     5},
    // Identifiers are written as they are.
    {"Seznam storitev najdete na strani com::sun::star Module (v angl. jeziku).", 1},
    {"Seznam storitev najdete na strani com::sun::star Module (v angl. jeziku).", 12},
    {"Seznam storitev najdete na strani com::sun::star Module (v angl. jeziku).", 15},
    {"Seznam storitev najdete na strani com::sun::star Module (v angl. jeziku).", 108},
    {"Kode so odvisne od tabele znakov (npr. iso-8859-1).", 11},
    {"Kode so odvisne od tabele znakov (npr. iso-8859-1).", 9},
    {"Ustvari hiperpovezavo »http://«.", 11},
    {"Ustvari hiperpovezavo »http://«.", 9},
    // An adverb in "-o" before the adjective a preposition governs; "kot" compares; a genitive
    // before its adjective; a list after one preposition.
    {"Tipična raba je pri uporabniško določeni funkciji.", 12},
    {"Vrne 113,251442038722, aditivno napoved za januar 2014 brez manjkajočih podatkov in s "
     "funkcijo SUM kot združevanjem.",
     12},
    {"Določite obliko vnosov v uporabniško določenem kazalu.", 79},
    {"Prejemniki dokumentov z zaupanja vrednimi žigi lahko preverijo datum.", 79},
    {"Strežnik ponuja storitev z (ali brez) objavljanjem, nadzorom različic in varnostnimi "
     "kopijami.",
     79},
    // "to" after "biti" is the subject.
    {"Za binarne datoteke je to položaj bajta v datoteki.", 15},
    // Two words that are right apart: "brez" with a genitive, "ne" in contrast.
    {"Izberite rabo nadomestnih znakov in ne regularnih izrazov.", 153},
    {"Ne prekrij – po učinku brez barvnega prekrivanja.", 153},
    // "odrasel" the adjective, "odrasli" the grown-ups: no second finite verb.
    {"En odrasel hrast na leto proizvede toliko kisika, kot ga potrebuje nekaj ljudi.", 6},
    {"Odrasel samec lahko tehta več kot dvesto kilogramov.", 6},
    {"Odrasli se lahko cepijo proti gripi, klopnemu meningoencefalitisu in tetanusu.", 6},
    {"Otroci so tekali okoli ognja, odrasli pa so sedeli na klopeh in peli stare pesmi.", 6},
    // A number in digits is the phrase of the preposition before it: the clause parses.
    {"Napaka nastopi, če je omogočen način VBA in je izraz višji od 255.", 6},
    // So does a cardinal from five left undeclined after its preposition.
    {"Ponekod na svetu pa je razlika večja od deset metrov.", 6},
    // "od koder" opens a relative clause like "koder".
    {"Pozno popoldne sta prišla do velike farme, od koder je v reko tekla umazana voda.", 6},
    // Ordinary words whose lower-case forms are also forms of names.
    {"Potresi nastanejo, ko se v Zemljini skorji nenadoma sprosti napetost.", 9},
    {"Med spanjem možgani urejajo spomine in se obnavljajo.", 9},
    {"V eni izmed njih se je huje poškodoval voznik osebnega avtomobila.", 9},
    // A predicative adjective, not the genitive of a place.
    {"Njena koža je bleda, oči pa so zakrnele.", 9},
    // "Maja" the woman's name, not the masculine "Maj" nor a typo.
    {"Lep pozdrav, Maja Kovač, vodja službe za stranke", 17},
    {"Lep pozdrav, Maja Kovač, vodja službe za stranke", 75},
    // "nas", "vas" away from "k" and "proti": an accusative, or the noun "vas".
    {"Glede zamude pri dostavi, na katero ste nas opozorili, vam sporočamo, da je bila napaka "
     "na naši strani.",
     109},
    {"Če imate še kakšno vprašanje, nas pokličite ali nam pišite.", 109},
    {"Vas je bila kot velika družina, v kateri je vsak poznal vsakogar.", 109},
    // The comma stands before the preposition of a relative pronoun; "samo da" is one
    // conjunction.
    {"Uprizorili bodo šest novih predstav, med katerimi sta dve izvirni slovenski besedili.", 5},
    {"Vsak igralec ima na začetku šestnajst figur, med katerimi je najpomembnejši kralj.", 5},
    {"Nekateri pohodniki se vračajo vsako leto, samo da bi ga slišali.", 5},
    // The negation belongs to the relative clause after the object.
    {"S seboj prinesite osebni dokument in fotografijo, ki ne sme biti starejša od šestih "
     "mesecev.",
     4},
    // A list after a preposition that governs the accusative goes on after the comma.
    {"Ne pozabite na prvo pomoč, zemljevid in napolnjen telefon.", 4},
    // "Ne" alone before the comma is the answer.
    {"Ne, tega ne vem.", 116},
    // Two imperatives joined after a preposition name an action; a possessive adjective of a
    // name agrees with its noun.
    {"LibreOffice lahko samodejno razpozna vsebino polj, kadar kopirate tabele s povleci in "
     "spusti.",
     12},
    {"LibreOffice lahko samodejno razpozna vsebino polj, kadar kopirate tabele s povleci in "
     "spusti.",
     6},
    {"Če uporabite operator Imp za Boolova izraza, bo rezultat Ni res.", 12},
    {"Boolovi operatorji vrnejo vrednost Res ali Ni res.", 15},
    // A negative pronoun as the nominal predicate of "biti" asks for no negated verb.
    {"Če je vrednost nič, se makro ne zažene.", 73},
    // A noun after "ali" joins the phrase before it: no vocative.
    {"Polje Vrstice ali Stolpca mora vsebovati sklic do zadnje celice izbranega obsega.", 80},
    // A clause on an imperative after "in" is a main clause, not a second "da" clause.
    {"Poskrbite, da je kazalka na začetku vrstice, in pritisnite tabulatorko za premik na "
     "naslov, ki je eno raven nižje.",
     123},
    // The participle after a comma and a present auxiliary belongs to a clause of its own.
    {"Okno bo na istem mestu, kjer je bilo, ko je bil program zaprt.", 133},
    // "dati" with an infinitive: the clause parses.
    {"Na njegovem vrhu stoji Aljažev stolp, ki ga je dal postaviti župnik Jakob Aljaž.", 6},
    {"Če zavore slabo primejo, zamenjajte zavorne ploščice ali jih dajte nastaviti v servis.",
     6},
    // ", da" before a verb of its own is the conjunction, not "dati".
    {"Operator deluje tako, da v rezultatu bit izbriše, če je ustrezni bit nastavljen.", 6},
    // "poleti" the adverb of time; "obroki" the nominative; "Dalmatin" a surname.
    {"Ob Kolpi je veliko kampov, kjer se poleti zbirajo kopalci in čolnarji.", 110},
    {"Pri spremenljivi obrestni meri se obroki spreminjajo glede na razmere na trgu.", 79},
    {"Prvi celotni prevod Biblije je leta 1584 izdal Jurij Dalmatin.", 16},
    // "je" without another verb before the comma is the verb: "Res je" is a clause.
    {"Res je sicer, da je tam včasih nekoliko dražje.", 74},
    // A plural adjective after "so" before a list of subjects is their predicate.
    {"Sestavljena je iz petih predmetov, med katerimi so obvezni slovenščina, matematika in "
     "tuji jezik.",
     15},
    // A prepositional phrase after a comma narrows down the adverb of place that ends the
    // clause.
    {"Postaja je približno petsto metrov naprej, na desni strani.", 129},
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
