// Noun phrases whose words do not agree, on the parse the analysis really makes, on the core
// data and on the data users run. A name whose surname stays in the nominative parses as one
// name phrase and draws its finding from the parse; a numeral, demonstrative or adjective that
// does not agree with its noun leaves the sentence unparsed, and the reading selection reports
// it. Each wrong sentence stands beside correct ones that must not give the kind.
#include <gtest/gtest.h>

#include "engine/orthography/checker/checker_test_support.hpp"

namespace {

using checker_test::Absent;
using checker_test::Expected;

const Expected disagreeing[] = {
    {"Pogovarjal sem se z Janezom Novak.", 17, "Novak", 1, 3, 1, "Novakom"},
    // A numeral or demonstrative is no head of its own right before a noun of its number and
    // case: the noun was meant to agree with it.
    {"Imam dva hiši.", 15, "hiši", 1, 5, 0, nullptr},
    {"Stanujem v tem hiši.", 15, "tem hiši", 1, 5, 1, "tej hiši"},
    // An adjective of the wrong gender is no manner adverb inside a prepositional phrase.
    {"Hodim z dobro prijateljem.", 15, "dobro prijateljem", 1, 5, 1, "dobrim prijateljem"},
};

const Absent agreeing[] = {
    {"Pogovarjal sem se z Janezom Novakom.", 17},
    // A woman's surname stays in the nominative.
    {"Pogovarjal sem se z Marijo Novak.", 17},
    {"Janez Novak je prišel.", 17},
    {"Imam dve hiši.", 15},
    {"Imam dva avtomobila.", 15},
    {"V tem hotelu je lepo.", 15},
    {"Stanujem v tej hiši.", 15},
    {"Hodim z dobrim prijateljem.", 15},
    // A quantity adverb before a noun stays.
    {"Govoril je z veliko ljudmi.", 15},
};

class NamesAndModifiers : public checker_test::CoreDataChecker,
                          public testing::WithParamInterface<Expected> {};
TEST_P(NamesAndModifiers, GiveTheFinding) {
  checker_test::expect_finding(GetParam(), findings(GetParam().text));
}
INSTANTIATE_TEST_SUITE_P(Rows, NamesAndModifiers, testing::ValuesIn(disagreeing));

class AgreeingNounPhrases : public checker_test::CoreDataChecker,
                            public testing::WithParamInterface<Absent> {};
TEST_P(AgreeingNounPhrases, GiveNoFindingOfTheKind) {
  const auto found = findings(GetParam().text);
  EXPECT_FALSE(checker_test::has_kind(found, GetParam().kind)) << checker_test::describe(found);
}
INSTANTIATE_TEST_SUITE_P(Rows, AgreeingNounPhrases, testing::ValuesIn(agreeing));

#ifdef VESKAL_DATA_FULL_DIR
constexpr const char* users_data = VESKAL_DATA_FULL_DIR "/";
#else
constexpr const char* users_data = nullptr;
#endif
using UsersData = checker_test::DataChecker<&users_data>;

class NamesAndModifiersOnFullData : public UsersData,
                                    public testing::WithParamInterface<Expected> {};
TEST_P(NamesAndModifiersOnFullData, GiveTheFinding) {
  checker_test::expect_finding(GetParam(), UsersData::findings(GetParam().text));
}
INSTANTIATE_TEST_SUITE_P(Rows, NamesAndModifiersOnFullData, testing::ValuesIn(disagreeing));

class AgreeingNounPhrasesOnFullData : public UsersData,
                                      public testing::WithParamInterface<Absent> {};
TEST_P(AgreeingNounPhrasesOnFullData, GiveNoFindingOfTheKind) {
  const auto found = UsersData::findings(GetParam().text);
  EXPECT_FALSE(checker_test::has_kind(found, GetParam().kind)) << checker_test::describe(found);
}
INSTANTIATE_TEST_SUITE_P(Rows, AgreeingNounPhrasesOnFullData, testing::ValuesIn(agreeing));

}  // namespace
