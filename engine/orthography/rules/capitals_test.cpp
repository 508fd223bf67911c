// Capital letters: the pending kinds of sentence starts, proper names and words written with
// a small initial, as the word pass reports them.
#include <gtest/gtest.h>

#include "engine/orthography/checker/checker_test_support.hpp"

namespace {

using checker_test::Absent;
using checker_test::Expected;
using checker_test::findings_of;

const Expected wrong_capitals[] = {
    {"Danes je Ponedeljek.", 10, "Ponedeljek", 1, 7, 8, nullptr},
    {"Prišel je Marca.", 10, "Marca", 1, 7, 8, nullptr},
    {"Živim v ljubljani.", 9, "ljubljani", 1, 7, 7, nullptr},
    // A nationality adjective that does not open an organisation's name.
    {"To je Slovenska hiša.", 10, "Slovenska", 1, 7, 8, nullptr},
    {"To je Slovenska lepa hiša.", 10, "Slovenska", 1, 7, 8, nullptr},
    // Sentence and block starts.
    {"danes je lep dan.", 104, "danes", 1, 5, 7, nullptr},
    {"Danes je lep dan. zato grem ven.", 103, "zato", 1, 7, 7, nullptr},
    {"Danes je lep dan. v petek grem ven.", 103, "v", 1, 7, 7, nullptr},
};

const Absent right_capitals[] = {
    {"Danes je ponedeljek.", 10},
    {"Prišel je marca.", 10},
    {"Živim v Ljubljani.", 9},
    // A single small letter stands for itself.
    {"Narišite mrežo 8 x 8.", 9},
    {"Opcija se prične (»i«) ali preneha (»o«).", 9},
    {"To je Slovenska matica.", 10},
    {"To je Slovenska stara matica.", 10},
    {"To je slovenska hiša.", 10},
    {"Danes je lep dan.", 104},
    {"Danes je lep dan. Zato grem ven.", 103},
    // A segment that ends without the sentence's end mark is no sentence start.
    {"Danes je lep dan; zato grem ven.", 103},
    {"Danes je lep dan, zato grem ven.", 103},
    {"danes je lep dan", 104},
};

class WrongCapital : public checker_test::CoreDataChecker,
                     public testing::WithParamInterface<Expected> {};
TEST_P(WrongCapital, IsReported) {
  checker_test::expect_finding(GetParam(), findings_of(GetParam()));
}
INSTANTIATE_TEST_SUITE_P(Rows, WrongCapital, testing::ValuesIn(wrong_capitals));

class RightCapital : public checker_test::CoreDataChecker,
                     public testing::WithParamInterface<Absent> {};
TEST_P(RightCapital, IsNotReported) {
  const auto found = findings_of(GetParam());
  EXPECT_FALSE(checker_test::has_kind(found, GetParam().kind)) << checker_test::describe(found);
}
INSTANTIATE_TEST_SUITE_P(Rows, RightCapital, testing::ValuesIn(right_capitals));

}  // namespace
