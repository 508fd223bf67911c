// Sentences the analysis parses whole, through the whole check: the parse rules read the
// analysis string as the parser writes it. Each wrong sentence gives its finding, and its
// corrected sentence gives none of the kind, on the core data and on the data users run.
#include <gtest/gtest.h>

#include "engine/orthography/checker/checker_test_support.hpp"

namespace {

using checker_test::Absent;
using checker_test::Expected;

const Expected wrong[] = {
    // A negative pronoun or determiner beside a verb that is not negated: the negated form,
    // or "ne" before a form that has none of its own.
    {"Nihče je prišel.", 73, "je", 1, 5, 1, "ni"},
    {"Noben učenec je prišel.", 73, "je", 1, 5, 1, "ni"},
    {"Nihče bo prišel.", 73, "bo", 1, 5, 1, "ne bo"},
    {"Nihče pride.", 73, "pride", 1, 5, 1, "ne pride"},
    // A comma before a comparison with no verb of its own, after an adjective or adverb in
    // the comparative.
    {"Brat je višji, kot oče.", 82, ",", 1, 4, 2, nullptr},
    {"Ana je starejša, kot Janez.", 82, ",", 1, 4, 2, nullptr},
    {"Ta hiša je večja, kot tista.", 82, ",", 1, 4, 2, nullptr},
    {"Tekel je hitreje, kot brat.", 82, ",", 1, 4, 2, nullptr},
    // A personal pronoun is the comparison's noun phrase like any other.
    {"Brat je višji, kot jaz.", 82, ",", 1, 4, 2, nullptr},
    {"Sestra je starejša, kot on.", 82, ",", 1, 4, 2, nullptr},
    // An accusative object of a verb negated by a sentence-opening "Ne": the analysis must
    // read "Ne" as the particle, not as a conjunction, for the object to count as negated.
    {"Ne vidim hišo.", 4, "hišo", 1, 7, 1, "hiše"},
    {"Ne vidim lepo hišo.", 4, "lepo hišo", 1, 7, 1, "lepe hiše"},
    {"Ne bom kupil avto.", 4, "avto", 1, 7, 1, "avta"},
    {"To knjigo ne berem.", 4, "To knjigo", 1, 7, 1, "Te knjige"},
    // "ne" before an auxiliary and its participle: the particle, and "sem" the auxiliary.
    {"Ne sem bil v mestu.", 150, "Ne sem", 1, 6, 1, "Nisem"},
    {"Ne je prišel.", 150, "Ne je", 1, 6, 1, "Ni"},
    // A comma after the subject that opens the sentence, with nothing inserted that it closes.
    {"Moj brat, je odšel domov.", 89, ",", 1, 3, 2, nullptr},
    {"Naš sosed, je prišel na obisk.", 89, ",", 1, 3, 2, nullptr},
    // A one-word subject: the comma before the verb closes no list.
    {"Janez, bere knjigo.", 89, ",", 1, 3, 2, nullptr},
    {"Ana, je prišla domov.", 89, ",", 1, 3, 2, nullptr},
    // A comma after the adverbials of time that open the sentence.
    {"Včeraj zvečer, smo šli v kino.", 74, ",", 1, 4, 2, nullptr},
    {"Včeraj, smo šli v kino.", 74, ",", 1, 4, 2, nullptr},
    {"Danes zjutraj, je Janez prišel.", 74, ",", 1, 4, 2, nullptr},
    // A passive with "se" keeps its object in the accusative: the nominative.
    {"Na tržnici se prodaja zelenjavo.", 62, "zelenjavo", 1, 7, 1, "zelenjava"},
    // When the object is a person (the noun's lexeme says so) the kind is the person's.
    {"Išče se natakarico.", 91, "natakarico", 1, 7, 1, "natakarica"},
    // An imperative after "naj": the indicative.
    {"Reci mu, naj pridi.", 86, "pridi", 1, 4, 1, "prideš"},
    // Two adjectives joined by a hyphen: the first in its -o form.
    {"Slovenska-hrvaška meja je dolga.", 138, "Slovenska-hrvaška", 1, 6, 1, "Slovensko-hrvaška"},
    // A main clause with an -l participle and no auxiliary.
    {"Včeraj šel v kino.", 84, "šel", 1, 4, 0, nullptr},
    // A dependent clause inserted after a conjunction: the comma goes before the coordinating
    // conjunction, and none after it; none after a subordinating conjunction either.
    {"Dolgo smo čakali in, ko je končno prišel, smo odšli.", 111, "in,", 1, 6, 15, nullptr},
    {"Pospravili bomo in, ko bo vse čisto, bomo šli.", 111, "in,", 1, 6, 15, nullptr},
    {"Dolgo smo čakali in ko je končno prišel, smo odšli.", 112, "in", 1, 3, 5, nullptr},
    {"Pospravili bomo in ko bo vse čisto, bomo šli.", 112, "in", 1, 3, 5, nullptr},
    {"Dolgo smo čakali, in, ko je končno prišel, smo odšli.", 113, ",", 2, 7, 2, nullptr},
    {"Rekel je, da, če bo utegnil, bo prišel.", 141, ",", 2, 7, 2, nullptr},
    // No comma after a coordinating conjunction that opens a main clause, whether the comma
    // before it opens its segment or not.
    {"Bil je utrujen, ampak, ni odnehal.", 116, ",", 2, 3, 2, nullptr},
    {"Bil je utrujen, toda, ni odnehal.", 116, ",", 2, 3, 2, nullptr},
    {"Prišel je, in, ni odnehal.", 116, ",", 2, 3, 2, nullptr},
    // No comma before an adverbial that closes the sentence; the parser makes the adverbial a
    // segment of its own.
    {"Sestali se bomo, v sredo.", 129, ",", 1, 2, 2, nullptr},
    {"Včeraj je deževalo. Sestali se bomo, v sredo.", 129, ",", 1, 2, 2, nullptr},
    // No comma before "in" or "ter" that adds the last object of a list; the parser makes the
    // last member a segment of its own.
    {"Kupil sem jabolka, in hruške.", 83, ",", 1, 6, 2, nullptr},
    {"Kupil sem jabolka, ter hruške.", 83, ",", 1, 6, 2, nullptr},
    // No comma before "in", "ter", "ali" between two main clauses.
    {"Odprite meni, in izberite ukaz.", 132, ",", 1, 3, 2, nullptr},
    {"Janez je prišel, in Ana je odšla.", 132, ",", 1, 3, 2, nullptr},
    // A first- or second-person possessive whose owner is the clause's subject: "svoj".
    {"Prodal sem moj avto.", 50, "moj", 1, 7, 1, "svoj"},
    {"Prodala sva najin avto.", 50, "najin", 1, 7, 1, "svoj"},
    {"Včeraj sem prodal mojo hišo.", 50, "mojo", 1, 7, 1, "svojo"},
    // A possessive whose owner a dative already names, the reflexive "si" or a personal one.
    {"Umil si je svoje roke.", 96, "svoje", 1, 1, 2, nullptr},
    {"Umil mi je moje roke.", 96, "moje", 1, 1, 2, nullptr},
    // The first person plural may include others than the subject: only a hint.
    {"Vzeli smo naše dežnike.", 51, "naše", 1, 2, 1, "svoje"},
    {"Obiskali smo našo babico.", 51, "našo", 1, 2, 1, "svojo"},
    // An indefinite adjective after a demonstrative, a possessive or an ordinal: its definite
    // form.
    {"Všeč mi je ta nov avto.", 92, "nov", 1, 5, 1, "novi"},
    {"Ta star pes laja.", 92, "star", 1, 5, 1, "stari"},
    {"To je moj nov avto.", 94, "nov", 1, 5, 1, "novi"},
    {"Tvoj nov avto je lep.", 94, "nov", 1, 5, 1, "novi"},
    {"To je bil prvi topel dan.", 99, "topel", 1, 5, 1, "topli"},
    {"Drugi nov avto je rdeč.", 99, "nov", 1, 5, 1, "novi"},
    // A sentence after the first with no final mark.
    {"Včeraj je deževalo. Danes je lep dan", 175, "dan", 1, 2, 17, "."},
    // "bolj" before a comparative or superlative says the degree twice.
    {"Ta hiša je bolj lepša.", 102, "bolj", 1, 8, 2, nullptr},
    {"Ta pot je bolj krajša.", 102, "bolj", 1, 8, 2, nullptr},
    {"Ta pot je najbolj najkrajša.", 102, "najbolj", 1, 8, 2, nullptr},
    // A company name left undeclined before the noun it names, after a preposition.
    {"Kupil sem ga v Novak trgovini.", 76, "Novak", 1, 5, 0, nullptr},
    {"Delam v Zupan podjetju.", 76, "Zupan", 1, 5, 0, nullptr},
    // A sentence in the imperative ends with an exclamation mark.
    {"Pridi takoj sem.", 159, ".", 1, 2, 1, "!"},
    {"Zapri vrata.", 159, ".", 1, 2, 1, "!"},
    // A comma before an adversative conjunction between main clauses.
    {"Včeraj je deževalo a smo šli ven.", 131, "a", 3, 5, 5, nullptr},
    {"Jutri bo deževalo a bomo šli ven.", 131, "a", 2, 5, 5, nullptr},
    {"Janez je prišel ampak Ana je odšla.", 131, "ampak", 1, 5, 5, nullptr},
    // After a number with a decimal comma the noun stands in the genitive singular.
    {"Dolg je 2,5 metrov.", 142, "metrov", 1, 7, 1, "metra"},
    {"Pretekel je 2,5 kilometrov.", 142, "kilometrov", 1, 7, 1, "kilometra"},
    {"Cev je dolga 2,5 metrov.", 142, "metrov", 1, 7, 1, "metra"},
    // A number in digits before its noun: groups of three digits are held together by a
    // no-break space.
    {"Mesto ima 10 000 prebivalcev.", 170, "10 000", 1, 5, 1, "10\u00a0000"},
    {"Kupili smo 1 500 knjig.", 170, "1 500", 1, 5, 1, "1\u00a0500"},
    // A date the calendar does not have, with its year, after the verb or before it.
    {"Rok za oddajo je 31. 4. 2024.", 101, "31. 4. 2024", 1, 6, 0, nullptr},
    {"Dne 31. 4. 2024 je rok.", 101, "31. 4. 2024", 1, 6, 0, nullptr},
    {"Rok je 29. 2. 1900.", 101, "29. 2. 1900", 1, 6, 0, nullptr},
    // A noun that has only plural forms takes the collective numeral from two to four.
    {"Kupil sem tri hlače.", 180, "tri", 1, 3, 1, "troje"},
    {"Tri hlače sem kupil.", 180, "Tri", 1, 3, 1, "Troje"},
    {"Kupil sem tri vrata.", 180, "tri", 1, 3, 1, "troja"},
    // "dve" is dual, the noun plural: the phrase is still read whole.
    {"Kupil sem dve hlače.", 180, "dve", 1, 3, 1, "dvoje"},
    {"Dve hlače sem kupil.", 180, "Dve", 1, 3, 1, "Dvoje"},
    // A clitic in a relative clause takes the gender and number of the noun the clause hangs on.
    {"Knjiga, ki sem ga prebral, je dobra.", 125, "ga", 2, 5, 1, "jo"},
    // "sem" right after "ki" is the auxiliary, not the adverb "hither" that would leave the
    // participle without one (kind 84).
    {"Avto, ki sem jo kupil, je nov.", 125, "jo", 1, 5, 1, "ga"},
    {"Hiša, ki sem ga kupil, je nova.", 125, "ga", 1, 5, 1, "jo"},
    // A "ki" clause whose subject is of another gender than the noun before it hangs on none.
    {"Avto je zapeljal v garažo, ki je bil nov.", 139, ", ki je bil nov.", 1, 2, 0, nullptr},
    {"Janez je kupil hišo, ki je bil star.", 139, ", ki je bil star.", 1, 2, 0, nullptr},
    // Nouns joined by "in" are one subject: two singulars take the dual, in the masculine when
    // one of them is masculine.
    {"Janez in Ana sta prišli.", 120, "prišli", 1, 4, 1, "prišla"},
    // "kateri" that opens a relative clause after its noun, as its subject: "ki".
    {"Človek, kateri je prišel, je moj brat.", 105, "kateri", 1, 4, 1, "ki"},
    {"Videl sem fanta, kateri je prišel.", 105, "kateri", 1, 4, 1, "ki"},
};

const Absent right[] = {
    {"Janez in Ana sta prišla.", 120},
    {"Ana in Marija sta prišli.", 120},
    {"Miza in stol sta nova.", 120},
    {"Nihče ni prišel.", 73},
    {"Noben učenec ni prišel.", 73},
    {"Nihče ne bo prišel.", 73},
    {"Nihče ne pride.", 73},
    {"Nič ne vem.", 73},
    // A focusing particle is no negative word.
    {"Tudi Janez je prišel.", 73},
    {"Brat je višji kot oče.", 82},
    {"Ana je starejša kot Janez.", 82},
    {"Ta hiša je večja kot tista.", 82},
    {"Tekel je hitreje kot brat.", 82},
    {"Brat je višji kot jaz.", 82},
    // The comparison holds a verb (the parse reads "je" as a pronoun and stops before "bil"),
    // or gives an example.
    {"Brat je višji, kot je bil oče.", 82},
    {"Brat je višji, kot na primer oče.", 82},
    {"Ne vidim hiše.", 4},
    {"Ne vidim lepe hiše.", 4},
    {"Ne bom kupil avta.", 4},
    {"Te knjige ne berem.", 4},
    // "ne ... ne" joins two objects; neither is negated by a particle.
    {"Ne maram ne kave ne čaja.", 4},
    {"Nisem bil v mestu.", 150},
    {"Ni prišel.", 150},
    {"Na tržnici se prodaja zelenjava.", 62},
    {"Išče se natakarica.", 91},
    {"Išče se natakarica.", 62},
    {"Moj brat je odšel domov.", 89},
    {"Včeraj zvečer smo šli v kino.", 74},
    {"Včeraj, danes in jutri bo deževalo.", 74},
    {"Moj brat, zdravnik, je odšel domov.", 89},
    {"Moj brat, ki je zdravnik, je odšel domov.", 89},
    {"Janez bere knjigo.", 89},
    // The comma closes the relative clause or the inserted phrase, or opens an afterthought.
    {"Rezultat, ki ga vrne formula, je pravilen.", 89},
    {"Knjiga, ki jo bere Janez, je nova.", 89},
    {"Pastir tam preživi tri mesece, od začetka junija do konca avgusta.", 129},
    // Capitalised words inside a sentence name options, whatever verb they could be.
    {"Naslov, Zadeva in Ključne besede se izvozijo v datoteke.", 89},
    {"Kupil sem dvoje hlač.", 180},
    {"Kupil sem dve jabolki.", 180},
    // A verb with "se" of its own; a plural after the verb may be the subject the parse missed.
    {"Bojim se psa.", 62},
    {"Števila se kaže, kot so bila vnesena.", 62},
    {"Reci mu, naj pride.", 86},
    // After "da" the verb of a command is left alone.
    {"Njegovo okno odprete tako, da kliknite ikono.", 86},
    {"Slovensko-hrvaška meja je dolga.", 138},
    // A neuter first part is its -o form already.
    {"Črno-belo mesto je lepo.", 138},
    {"Včeraj sem šel v kino.", 84},
    // "sem" read as the adverb "hither" still leaves the clause its auxiliary.
    {"Zadnjič sem ga videl lani.", 84},
    // A later clause shares the auxiliary of the first; a noun in -lo is no participle.
    {"Ana je napisala poročilo in ga poslala na ministrstvo.", 84},
    {"Posadil je nove sadike, obnovil hlev in kupil nov traktor.", 84},
    {"Papir, steklo, embalažo in biološke odpadke mečemo v ločene zabojnike.", 84},
    // "sadov" is the genitive plural of "sad", no accusative of a noun "sadov"; also after a
    // preposition with a pronoun.
    {"Mnoge rastline ne bi mogle obroditi sadov.", 4},
    {"Brez njih mnoge rastline ne bi mogle obroditi sadov.", 4},
    {"Dolgo smo čakali, in ko je končno prišel, smo odšli.", 111},
    {"Dolgo smo čakali, in ko je končno prišel, smo odšli.", 112},
    {"Dolgo smo čakali, in ko je končno prišel, smo odšli.", 113},
    {"Pospravili bomo, in ko bo vse čisto, bomo šli.", 112},
    // The misplaced comma is not also a superfluous one.
    {"Dolgo smo čakali in, ko je končno prišel, smo odšli.", 116},
    {"Bil je utrujen, ampak ni odnehal.", 116},
    // A word or clause inserted after the conjunction takes commas on both sides.
    {"Bil je utrujen in, žal, ni odnehal.", 116},
    {"Bil je utrujen, a, kot vemo, ni odnehal.", 116},
    {"Rad bi šel, vendar, žal, nimam časa.", 116},
    {"Rekel je, da če bo utegnil, bo prišel.", 141},
    {"Odprite meni in izberite ukaz.", 132},
    {"Sestali se bomo v sredo.", 129},
    {"Kupil sem jabolka in hruške.", 83},
    // A clause, or more than a noun, after the conjunction.
    {"Kupil sem jabolka, in bil sem vesel.", 83},
    {"Kupil sem jabolka, in to poceni.", 83},
    // The comma after the subject opens a participle phrase that a comma closes.
    {"Fant, oblečen v modro jakno, je stal pred vrati.", 89},
    // A second place that names the first more closely takes its comma.
    {"Delal je v tovarni, v Kranju.", 129},
    {"Janez je prišel in Ana je odšla.", 132},
    // The comma closes a dependent clause, or opens an indirect question.
    {"Prišel je, ko je bil utrujen, in se ulegel.", 132},
    {"Ne vem, ali bo prišel.", 132},
    {"Prodal sem svoj avto.", 50},
    {"Prodal je moj avto.", 50},
    {"Moj brat je prodal avto.", 50},
    {"Prodal sem mu njegov avto.", 50},
    {"Vzeli smo svoje dežnike.", 51},
    {"Umil si je roke.", 96},
    // The verb takes "si" of its own; the dative is the object of "zahvaliti se".
    {"Zapomnil si je svoje ime.", 96},
    {"Zahvaljujemo se vam za vaše pismo.", 96},
    {"Všeč mi je ta novi avto.", 92},
    {"Ta stari pes laja.", 92},
    {"Ta lepa hiša je nova.", 92},
    {"To je moj novi avto.", 94},
    {"Moj brat je visok.", 94},
    {"To je bil prvi topli dan.", 99},
    {"Prvi dan je bil topel.", 99},
    {"Včeraj je deževalo. Danes je lep dan.", 175},
    // The first sentence of a text may be a title.
    {"Danes je lep dan", 175},
    {"Ta hiša je lepša.", 102},
    {"Ta hiša je bolj lepa.", 102},
    {"Pridi takoj sem!", 159},
    {"Prišel je takoj.", 159},
    {"Zaprl je vrata.", 159},
    {"Včeraj je deževalo, a smo šli ven.", 131},
    {"Jutri bo deževalo, a bomo šli ven.", 131},
    {"Janez je prišel, ampak Ana je odšla.", 131},
    // The conjunction opens the sentence, or joins two noun phrases.
    {"Vendar smo šli ven.", 131},
    {"Ni prišel Janez ampak Ana.", 131},
    {"Dolg je 2,5 metra.", 142},
    {"Pretekel je 2,5 kilometra.", 142},
    {"Pretekel je 5 kilometrov.", 142},
    {"Mesto ima 10\u00a0000 prebivalcev.", 170},
    {"Mesto ima 1000 prebivalcev.", 170},
    {"Rok za oddajo je 30. 4. 2024.", 101},
    {"Rok je 29. 2. 2000.", 101},
    // A decimal number that stands alone: the noun phrase after its comma is not its own.
    {"Vrne 0,75, aditivna napoved za januar.", 142},
    {"Kupil sem troje hlač.", 180},
    {"Kupil sem troja vrata.", 180},
    // A cardinal from five on governs the genitive plural, which such a noun has too.
    {"Kupil sem pet hlač.", 180},
    {"Škodo ocenjujejo na več deset tisoč evrov.", 180},
    {"Knjiga, ki sem jo prebral, je dobra.", 125},
    // "ki" is the subject and the clitic an object of its own; the clause hangs on the whole
    // noun phrase, genitive included.
    {"Fant, ki jo ima rad, je prišel.", 125},
    {"Fant, ki jo ima rad, je prišel.", 139},
    {"Izberite obseg celic, ki ga želite.", 125},
    {"Izberite obseg celic, ki ga želite.", 139},
    {"Avto, ki sem ga kupil, je nov.", 125},
    {"Avto, ki sem jo kupil, je nov.", 84},
    {"Avto, ki sem ga kupil, je nov.", 84},
    // An abbreviation with a case ending after its hyphen is a noun the clause can hang on.
    {"Navede lastnosti URL-ja, ki je priložen k točki povezave.", 139},
    {"Odprite datoteko s PDF-jem, ki ga želite.", 139},
    // The name after the noun it names; a name in the nominative is a subject.
    {"Kupil sem ga v trgovini Novak.", 76},
    {"Delam v podjetju Zupan.", 76},
    {"Novak knjigo bere.", 76},
    // A "ki" clause hangs on a noun of its subject's gender, or of any gender when its verb
    // shows none; a clitic in the relative's place answers for the noun instead.
    {"V garažo je zapeljal avto, ki je bil nov.", 139},
    {"Videl sem ženske, ki so prišle.", 139},
    {"Videl sem garažo, ki jo je kupil.", 139},
    {"Izberite, če želite vnesti podatke v polja z besedilom, ki sledijo.", 139},
    // The noun a clause means may stand before a prepositional phrase that the analysis keeps
    // out of the noun phrase: a feminine clause then hangs on the neuter noun after it, at a
    // cost, rather than on none.
    {"Hvala za razglednico z morja, ki je prišla včeraj.", 139},
    {"Ti, ki si prišel, si moj prijatelj.", 140},
    // A relative clause hangs on the pronouns that ask for one.
    {"Lajal je na vsakogar, ki je prišel do vrat, a nikogar ni ugriznil.", 139},
    {"Pomagal je vsakomur, ki ga je prosil.", 139},
    {"Človek, ki je prišel, je moj brat.", 105},
    // "kateri" that opens the sentence, or a clause after no noun, asks; an indeclinable
    // relative word ("kolikor") has no "ki" to give way to.
    {"Kateri je tvoj?", 105},
    {"Vprašal je, kateri je pravi.", 105},
    {"Vprašal je, kateri je pravi.", 139},
    {"Povej, katerega si videl.", 139},
    {"Mama je ostala v hiši in mu pomagala, kolikor je mogla.", 105},
};

class ParsedSentencesWrong : public checker_test::CoreDataChecker,
                             public testing::WithParamInterface<Expected> {};
TEST_P(ParsedSentencesWrong, GiveTheFinding) {
  checker_test::expect_finding(GetParam(), checker_test::findings_of(GetParam()));
}
INSTANTIATE_TEST_SUITE_P(Rows, ParsedSentencesWrong, testing::ValuesIn(wrong));

class ParsedSentencesRight : public checker_test::CoreDataChecker,
                             public testing::WithParamInterface<Absent> {};
TEST_P(ParsedSentencesRight, GiveNoFindingOfTheKind) {
  const auto found = checker_test::findings_of(GetParam());
  EXPECT_FALSE(checker_test::has_kind(found, GetParam().kind)) << checker_test::describe(found);
}
INSTANTIATE_TEST_SUITE_P(Rows, ParsedSentencesRight, testing::ValuesIn(right));

// The same rows on the data users run, when the build names it (VESKAL_FULL_DATA_DIR).
class ParsedSentencesWrongOnFullData : public checker_test::FullDataChecker,
                                       public testing::WithParamInterface<Expected> {};
TEST_P(ParsedSentencesWrongOnFullData, GiveTheFinding) {
  checker_test::expect_finding(GetParam(), findings(GetParam().text));
}
INSTANTIATE_TEST_SUITE_P(Rows, ParsedSentencesWrongOnFullData, testing::ValuesIn(wrong));

class ParsedSentencesRightOnFullData : public checker_test::FullDataChecker,
                                       public testing::WithParamInterface<Absent> {};
TEST_P(ParsedSentencesRightOnFullData, GiveNoFindingOfTheKind) {
  const auto found = findings(GetParam().text);
  EXPECT_FALSE(checker_test::has_kind(found, GetParam().kind)) << checker_test::describe(found);
}
INSTANTIATE_TEST_SUITE_P(Rows, ParsedSentencesRightOnFullData, testing::ValuesIn(right));

}  // namespace
