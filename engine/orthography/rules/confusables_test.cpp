// Confusable words, end to end on the core data.
#include <gtest/gtest.h>

#include "engine/orthography/checker/checker_test_support.hpp"

namespace {

using checker_test::Absent;
using checker_test::Expected;
using checker_test::findings_of;

const Expected findings[] = {
    {"Vsak ima sovji prostor.", 177, "sovji", 1, 2, 1, "svoj"},
    {"Vsak ima sovjo hišo.", 177, "sovjo", 1, 2, 1, "svojo"},
    {"Moramo ostraniti napako.", 177, "ostraniti", 1, 2, 1, "odstraniti"},
};

const Absent clean[] = {
    {"Vsak ima svoj prostor.", 177},
    {"Moramo odstraniti napako.", 177},
    // A word after it that belongs with the confusable word.
    {"Na drevesu je sovje gnezdo.", 177},
    // A word the lexicon does not hold.
    {"Vsak ima sovjix prostor.", 177},
};

class Confusables : public checker_test::CoreDataChecker,
                    public testing::WithParamInterface<Expected> {};
TEST_P(Confusables, GiveTheFinding) {
  checker_test::expect_finding(GetParam(), findings_of(GetParam()));
}
INSTANTIATE_TEST_SUITE_P(Rows, Confusables, testing::ValuesIn(findings));

class ConfusablesCorrect : public checker_test::CoreDataChecker,
                           public testing::WithParamInterface<Absent> {};
TEST_P(ConfusablesCorrect, GiveNoFindingOfTheKind) {
  const auto found = findings_of(GetParam());
  EXPECT_FALSE(checker_test::has_kind(found, GetParam().kind)) << checker_test::describe(found);
}
INSTANTIATE_TEST_SUITE_P(Rows, ConfusablesCorrect, testing::ValuesIn(clean));

}  // namespace
