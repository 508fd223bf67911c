// Clitic order, "koli" compounds and "in sicer tako, da", end to end on the core data.
#include <gtest/gtest.h>

#include "engine/orthography/checker/checker_test_support.hpp"

namespace {

using checker_test::Absent;
using checker_test::Expected;
using checker_test::findings_of;

const Expected findings[] = {
    {"Se bi rad oglasil.", 119, "Se bi", 1, 8, 1, "Bi se"},
    {"Rad se bi oglasil.", 119, "se bi", 1, 8, 1, "bi se"},
    {"To se naj bi zgodilo.", 119, "se naj bi", 1, 8, 1, "naj bi se"},
    {"To bi se naj zgodilo.", 119, "bi se naj", 1, 8, 1, "naj bi se"},
    {"Dal jo ji je.", 119, "jo ji", 1, 8, 1, "ji jo"},
    {"Naredil je vse in to tako da je bilo prav.", 5, "da", 1, 7, 5, nullptr},
    {"Pridi kadarkoli.", 126, "kadarkoli", 1, 2, 1, "kadar koli"},
};

const Absent clean[] = {
    {"Rad bi se oglasil.", 119},
    {"To naj bi se zgodilo.", 119},
    {"Dal ji jo je.", 119},
    // A pair split by a comma is not examined.
    {"Pa se, bi rekel, ne.", 119},
    {"Naredil je vse in sicer tako, da je bilo prav.", 5},
    {"Pridi kadar koli.", 126},
};

class CliticOrder : public checker_test::CoreDataChecker,
                    public testing::WithParamInterface<Expected> {};
TEST_P(CliticOrder, GivesTheFinding) {
  checker_test::expect_finding(GetParam(), findings_of(GetParam()));
}
INSTANTIATE_TEST_SUITE_P(Rows, CliticOrder, testing::ValuesIn(findings));

class CliticOrderCorrect : public checker_test::CoreDataChecker,
                           public testing::WithParamInterface<Absent> {};
TEST_P(CliticOrderCorrect, GivesNoFindingOfTheKind) {
  const auto found = findings_of(GetParam());
  EXPECT_FALSE(checker_test::has_kind(found, GetParam().kind)) << checker_test::describe(found);
}
INSTANTIATE_TEST_SUITE_P(Rows, CliticOrderCorrect, testing::ValuesIn(clean));

// "se naj bi" gives one finding over three words, none for "naj bi" inside it.
TEST_F(CliticOrderCorrect, ThreeCliticsGiveOneFinding) {
  const auto found = findings("To se naj bi zgodilo.");
  int count = 0;
  for (const auto& f : found) count += f.kind == 119 ? 1 : 0;
  EXPECT_EQ(count, 1) << checker_test::describe(found);
}

}  // namespace
