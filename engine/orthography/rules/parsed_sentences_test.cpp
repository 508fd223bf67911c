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
    // An accusative object of a verb negated by a sentence-opening "Ne": the analysis must
    // read "Ne" as the particle, not as a conjunction, for the object to count as negated.
    {"Ne vidim hišo.", 4, "hišo", 1, 7, 1, "hiše"},
    {"Ne vidim lepo hišo.", 4, "lepo hišo", 1, 7, 1, "lepe hiše"},
    {"Ne bom kupil avto.", 4, "avto", 1, 7, 1, "avta"},
    {"To knjigo ne berem.", 4, "To knjigo", 1, 7, 1, "Te knjige"},
    // A dependent clause inserted after a conjunction: the comma goes before the coordinating
    // conjunction, and none after it; none after a subordinating conjunction either.
    {"Dolgo smo čakali in, ko je končno prišel, smo odšli.", 111, "in,", 1, 6, 15, nullptr},
    {"Pospravili bomo in, ko bo vse čisto, bomo šli.", 111, "in,", 1, 6, 15, nullptr},
    {"Dolgo smo čakali in ko je končno prišel, smo odšli.", 112, "in", 1, 3, 5, nullptr},
    {"Pospravili bomo in ko bo vse čisto, bomo šli.", 112, "in", 1, 3, 5, nullptr},
    {"Dolgo smo čakali, in, ko je končno prišel, smo odšli.", 113, ",", 2, 7, 2, nullptr},
    {"Rekel je, da, če bo utegnil, bo prišel.", 141, ",", 2, 7, 2, nullptr},
    // No comma before "in", "ter", "ali" between two main clauses.
    {"Odprite meni, in izberite ukaz.", 132, ",", 1, 3, 2, nullptr},
    {"Janez je prišel, in Ana je odšla.", 132, ",", 1, 3, 2, nullptr},
    // A clitic in a relative clause takes the gender and number of the noun the clause hangs on.
    {"Knjiga, ki sem ga prebral, je dobra.", 125, "ga", 2, 5, 1, "jo"},
};

const Absent right[] = {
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
    {"Dolgo smo čakali, in ko je končno prišel, smo odšli.", 111},
    {"Dolgo smo čakali, in ko je končno prišel, smo odšli.", 112},
    {"Dolgo smo čakali, in ko je končno prišel, smo odšli.", 113},
    {"Pospravili bomo, in ko bo vse čisto, bomo šli.", 112},
    // The misplaced comma is not also a superfluous one.
    {"Dolgo smo čakali in, ko je končno prišel, smo odšli.", 116},
    {"Rekel je, da če bo utegnil, bo prišel.", 141},
    {"Odprite meni in izberite ukaz.", 132},
    {"Janez je prišel in Ana je odšla.", 132},
    // The comma closes a dependent clause, or opens an indirect question.
    {"Prišel je, ko je bil utrujen, in se ulegel.", 132},
    {"Ne vem, ali bo prišel.", 132},
    {"Knjiga, ki sem jo prebral, je dobra.", 125},
    // "ki" is the subject and the clitic an object of its own; the clause hangs on the whole
    // noun phrase, genitive included.
    {"Fant, ki jo ima rad, je prišel.", 125},
    {"Fant, ki jo ima rad, je prišel.", 139},
    {"Izberite obseg celic, ki ga želite.", 125},
    {"Izberite obseg celic, ki ga želite.", 139},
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
