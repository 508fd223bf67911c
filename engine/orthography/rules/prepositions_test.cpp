// One-letter prepositions, the greeting comma and "S tem, ko", end to end on the core data;
// the spoken first letter of numbers and the Roman numerals directly.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "engine/orthography/checker/checker_test_support.hpp"
#include "engine/orthography/rules/prepositions.hpp"

namespace {

using checker_test::Absent;
using checker_test::Expected;
using checker_test::findings_of;

// Levels 8, 4 and 5 are those the preposition, greeting and "S tem, ko" rules record. The rule
// offers only lower-case forms, so the "Z" row also covers fitting the suggestion to a capital. In
// "s 11" the units digit 1 gives 'e', hence "z"; in "1.000.000" the stops are skipped and the lone
// 1 two groups up gives 'm', again "z".
const Expected findings[] = {
    {"Z tem je kar nekaj težav.", 1, "Z", 1, 8, 1, "S"},
    {"Šel je s bratom.", 1, "s", 1, 8, 1, "z"},
    {"Šel je k gori.", 1, "k", 1, 8, 1, "h"},
    {"Šel je h mami.", 1, "h", 1, 8, 1, "k"},
    {"Prišel je z šestimi.", 1, "z", 1, 8, 1, "s"},
    // Numbers by their spoken first letter.
    {"Prišel je z 5 prijatelji.", 1, "z", 1, 8, 1, "s"},
    {"Prišel je s 2 prijateljema.", 1, "s", 1, 8, 1, "z"},
    {"Prišel je s 11 prijatelji.", 1, "s", 1, 8, 1, "z"},
    {"Prišel je s 1.000.000 prijatelji.", 1, "s", 1, 8, 1, "z"},
    // Judged by the word after an opening bracket.
    {"Prišel je z (pet) prijatelji.", 1, "z", 1, 8, 1, "s"},
    // A first name before a greeting.
    {"Janez pozdravljen!", 80, "pozdravljen", 1, 4, 5, nullptr},
    {"Ana pozdravljena.", 80, "pozdravljena", 1, 4, 5, nullptr},
    {"S tem, ko je prišel, je bilo bolje.", 114, ",", 1, 5, 2, nullptr},
};

// Each row names the one kind that must stay away. 1000 is spoken from 't', so "s" stands, and a
// capital G counts as velar like a small one. A greeting counts only as the second token of the
// sentence's first segment.
const Absent clean[] = {
    {"S tem je kar nekaj težav.", 1},
    {"Šel je z bratom.", 1},
    {"Šel je h gori.", 1},
    {"Šel je k mami.", 1},
    {"Šel je h Gradu.", 1},
    {"Prišel je s 5 prijatelji.", 1},
    {"Prišel je z 2 prijateljema.", 1},
    {"Prišel je s 1000 prijatelji.", 1},
    {"Prišel je z 1.000.000 prijatelji.", 1},
    {"Janez, pozdravljen!", 80},
    {"Rekel je: Janez pozdravljen!", 80},
    {"S tem ko je prišel, je bilo bolje.", 114},
    {"Vedel je, da s tem, ko je prišel, ni nič.", 114},
};

// Kept apart from PrepositionsCorrect because a fixture takes one parameter type.
class Prepositions : public checker_test::CoreDataChecker,
                     public testing::WithParamInterface<Expected> {};
TEST_P(Prepositions, GiveTheFinding) {
  checker_test::expect_finding(GetParam(), findings_of(GetParam()));
}
INSTANTIATE_TEST_SUITE_P(Rows, Prepositions, testing::ValuesIn(findings));

class PrepositionsCorrect : public checker_test::CoreDataChecker,
                            public testing::WithParamInterface<Absent> {};
// Findings of other kinds do not fail a row; the whole list is printed when the kind turns up.
TEST_P(PrepositionsCorrect, GiveNoFindingOfTheKind) {
  const auto found = findings_of(GetParam());
  EXPECT_FALSE(checker_test::has_kind(found, GetParam().kind)) << checker_test::describe(found);
}
INSTANTIATE_TEST_SUITE_P(Rows, PrepositionsCorrect, testing::ValuesIn(clean));

// The largest 32-bit value takes three divisions by 1000 and leaves 4, so the group position never
// passes 3, the last entry for a lone 1.
TEST(NumberInitialLetter, SpokenFirstLetter) {
  const std::pair<std::uint32_t, char> cases[] = {
      {0, 'n'},          {1, 'e'},           {5, 'p'},    {10, 'd'},      {11, 'e'},
      {20, 'd'},         {21, 'e'},          {80, 'o'},   {100, 's'},     {200, 'd'},
      {1000, 't'},       {1001, 't'},        {2000, 'd'}, {1000000, 'm'}, {3000000, 't'},
      {1000000000, 'm'}, {4294967295u, 's'},
  };
  for (const auto& [value, letter] : cases) EXPECT_EQ(NumberInitialLetter(value), letter) << value;
}

// After a subtractive pair the order moves one past the smaller letter, so "IXI" and "IXV" fail
// while "XIX" gives 10 + 9. "IC" spans more than two orders. Zero stands for both empty and
// invalid text.
TEST(RomanNumeralValue, ValidAndInvalidNumerals) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"MCMXCIV", 1994}, {"XIX", 19}, {"MMMM", 4000}, {"XCV", 95}, {"iv", 4},    {"IV.", 4},
      {"XII abc", 12},   {"", 0},     {"IXI", 0},     {"IXV", 0},  {"XIIII", 0}, {"VV", 0},
      {"IC", 0},         {"IIV", 0},  {"LL", 0},      {"ABC", 0},  {"X1", 0},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(RomanNumeralValue(text), value) << text;
}

}  // namespace
