// The rule families end to end: a sentence through the whole check pipeline on the core data
// gives the finding of its row (kind, span, level, change type, replacement). A new family
// adds its rows here. Marks stand in for the passes and lexicon marks not built yet.
#include <gtest/gtest.h>

#include "engine/orthography/checker/checker_test_support.hpp"

namespace {

using checker_test::Absent;
using checker_test::Expected;
using checker_test::findings_of;

const Expected findings[] = {
    // Repeated words.
    {"Sem bo bo prišel.", 173, "bo", 2, 8, 2, nullptr},
    {"Ona se je se smejala.", 173, "se", 2, 8, 2, nullptr},
    // Merged words and wrong fused forms, from the lexicon's marks.
    {"Mislim, daso prišli.", 108, "daso", 1, 5, 1, "da so"},
    {"Neglede na to je prišel.", 108, "Neglede", 1, 5, 1, "Ne glede"},
    {"Vidim zanga in njega.", 134, "zanga", 1, 8, 1, "zanj"},
    // A merged word before a blank: the space goes after the next word.
    {"Šel je tudi domov.", 108, "domov", 1, 5, 11, nullptr, {{"tudi", 0, "Lo----------------Q"}}},
    {"Šel je tudi domov danes.",
     108,
     "danes",
     1,
     5,
     11,
     nullptr,
     {{"tudi", 0, "Lo----------------Q"}}},
    {"Šel je nato.", 108, "nato", 1, 5, 1, "na to", {{"nato", 0, "Rsn---------------Q"}}},
    // A fused form ending in -ja.
    {"Ona je moja.", 134, "moja", 1, 8, 1, "moje", {{"moja", 0, "Zsstzei-----------E"}}},
    // Pending kinds of earlier passes.
    {"Jaz nebi šel.", 95, "nebi", 1, 1, 1, "ne bi", {{"nebi", 95}}},
    {"Jaz nebi šel.", 95, "nebi", 1, 1, 1, "ne bi"},  // the same, found by the engine
    // After a word the noun "nebo" would have to agree with.
    {"Tega nebi naredil.", 95, "nebi", 1, 1, 1, "ne bi"},
    {"Dne 12.5.2024 smo se zbrali.",
     54,
     "12.5.2024",
     1,
     2,
     1,
     "12.\u00a05.\u00a02024",
     {{"12.5.2024", 54}}},
    {"Dne 12.5.2024 smo se zbrali.", 54, "12.5.2024", 1, 2, 1, "12.\u00a05.\u00a02024"},
    {"Gledal je čez njega.", 97, "čez njega", 1, 2, 1, "čezenj", {{"&ccaron;ez", 97}}},
    {"Postavil ga je pred se.", 97, "pred se", 1, 2, 1, "predse", {{"pred", 97}}},
    // The engine marks "na njega" itself (not yet "čez njega" or "pred se").
    {"Čakal sem na njega.", 97, "na njega", 1, 2, 1, "nanj"},
    // A date reading over three tokens: no-break spaces, and the month written as a number.
    {"Dne 12. 5. 2024 smo se zbrali.",
     128,
     "12. 5. 2024",
     1,
     3,
     1,
     "12.\u00a05.\u00a02024",
     {{"12.", 128, "", -1, 3}}},
    {"Dne 12. 5. 2024 smo se zbrali.", 128, "12. 5. 2024", 1, 3, 1, "12.\u00a05.\u00a02024"},
    {"Dne 12. 5. 2024 smo se zbrali.",
     57,
     "12. 5. 2024",
     1,
     2,
     0,
     nullptr,
     {{"12.", 128, "", -1, 3}}},
    {"Hiša je lepa.", 11, "Hiša", 1, 5, 6, nullptr, {{"Hi&scaron;a", 11}}},
    {"Slovenija je članica Eu.", 11, "Eu", 1, 5, 6, nullptr},
    {"Hiša je lepa.", 79, "lepa", 1, 5, 0, nullptr, {{"lepa", 79}}},
    {"Vidim lepem hišo.", 79, "lepem", 1, 5, 0, nullptr},
    // Numerals written with and without a full stop.
    {"Kupil je 5. avto.", 172, "5.", 1, 3, 1, "5", {{"5.", 0, "Kgzmia------------G"}}},
    {"Bil je na 5 mestu.", 171, "5", 1, 3, 1, "5.", {{"5", 0, "Kv---a------------G"}}},
    // Found by the engine: a plural-taking cardinal before a noun that is only singular.
    {"Zasedel je 3 mesto.", 171, "3", 1, 3, 1, "3."},
    {"Prišel je na 25 mesto.", 171, "25", 1, 3, 1, "25."},
    // An ordinal before a genitive plural after no preposition.
    {"Na zabavo je prišlo 5. ljudi.", 172, "5.", 1, 3, 1, "5"},
    {"Prišlo je 12. gostov.", 172, "12.", 1, 3, 1, "12"},
    // A discouraged preposition that is also a noun form ("tekom", dative plural of "tek"):
    // before the case it governs it is the preposition.
    {"Tekom tedna smo veliko delali.", 36, "Tekom", 1, 9, 1, "Med"},
    {"Delali smo tekom tedna.", 36, "tekom", 1, 9, 1, "med"},
    // A compound the lexicon writes together, written over a hyphen.
    {"Kupujem samo bio-hrano.", 136, "bio-hrano", 3, 9, 1, "biohrano"},
};

const Absent clean[] = {
    // The ordinal written right, a numeral that takes the noun's number, a plural noun, and
    // a number that labels the noun before it.
    {"Zasedel je 3. mesto.", 171},
    {"Zasedel je 1 mesto.", 171},
    {"Zasedel je 101 mesto.", 171},
    {"Videl je 3 mesta.", 171},
    {"V poglavju 3 besedilo opisuje postopek.", 171},
    {"Na zabavo je prišlo 5 ljudi.", 172},
    {"Učenci 5. razredov so prišli.", 172},
    {"Iz 5. razredov so prišli učenci.", 172},
    {"Prišel je 5. maja.", 172},
    {"Med tednom smo veliko delali.", 36},
    {"Zadovoljni smo bili s tekom.", 36},
    {"Kupujem samo biohrano.", 136},
    {"Kupujem samo bio hrano.", 136},
    {"Ha ha, to je smešno.", 173},
    {"Bo bo prišel.", 173},
    {"Prišlo je 5 5 ljudi.", 173},
    {"Danes je lep dan.", 21},
    // No fused form of the two words: nothing.
    {"Hiša je lepa.", 97, {{"je", 97}}},
    // A word one of whose readings is unmarked is not reported. A full parse keeps only the
    // reading it chose, so these words stand in a segment that does not parse.
    {"Hiša, lepa, velika.", 26, {{"lepa", 0, "Ppnzei------------m", 0}}},
    // State 4 takes over from a lexicon mark and records nothing.
    {"Hiša, lepa, velika.", 37, {{"lepa", 0, "Ppnzei------------q", 0}, {"lepa", 4, "", 1}}},
};

class Families : public checker_test::CoreDataChecker,
                 public testing::WithParamInterface<Expected> {};
TEST_P(Families, GiveTheFinding) {
  checker_test::expect_finding(GetParam(), findings_of(GetParam()));
}
INSTANTIATE_TEST_SUITE_P(Rows, Families, testing::ValuesIn(findings));

class CorrectText : public checker_test::CoreDataChecker,
                    public testing::WithParamInterface<Absent> {};
TEST_P(CorrectText, GivesNoFindingOfTheKind) {
  const auto found = findings_of(GetParam());
  EXPECT_FALSE(checker_test::has_kind(found, GetParam().kind)) << checker_test::describe(found);
}
INSTANTIATE_TEST_SUITE_P(Rows, CorrectText, testing::ValuesIn(clean));

}  // namespace
