// Pending reading marks of the Slovenian checker and the place-preposition reports.
#include <gtest/gtest.h>

#include "engine/orthography/checker/checker_test_support.hpp"
#include "engine/orthography/rules/pending_marks_test_support.hpp"

namespace {

using checker_test::Absent;
using checker_test::Expected;
using checker_test::findings_of;

// The place marks stand in for place descriptions the core data does not carry.
const Expected reported[] = {
    {"Stanujem v Kopru.", 13, "v", 1, 6, 1, "na", {{"v", 13}}},
    {"Grem na Kranj.", 13, "na", 1, 6, 1, "v", {{"na", 13}}},
    {"Prišel je z Bleda.", 13, "z", 1, 6, 1, "iz", {{"z", 13}}},
    {"Prišel je iz pošte.", 81, "iz", 1, 6, 1, "s", {{"iz", 81}}},
    {"Prišel je iz banke.", 81, "iz", 1, 6, 1, "z", {{"iz", 81}}},
    {"Živim v Bežigradu.", 13, "v Bežigradu", 1, 6, 1, "za Bežigradom", {{"v", -3}}},
    {"Grem v Bežigrad.", 13, "v", 1, 6, 1, "za", {{"v", -3}}},
    {"Prišel je iz Bežigrada.", 13, "iz", 1, 6, 1, "izza", {{"iz", -3}}},
    // Marks of the first pass.
    {"Šel sem na mene.", 97, "na mene", 1, 2, 1, "name"},
    {"Vidim in 5. odstavek.", 59, "5.", 1, 5, 0, nullptr},
};

const Absent not_reported[] = {
    // An attack or a view goes "na" a place.
    {"To je napad na Ljubljano.", 13, {{"na", 13}}},
    {"Uživam razgled na Bled.", 13, {{"na", 13}}},
    // The "za" mark on a locative "v" is only for Bežigrad.
    {"Živim v Kopru.", 13, {{"v", -3}}},
    // Without place descriptions nothing is marked.
    {"Živim na Bledu.", 13},
    {"Šel sem name.", 97},
    {"Vidim in odstavek.", 59},
};

class PendingMark : public checker_test::CoreDataChecker, public testing::WithParamInterface<Expected> {};
TEST_P(PendingMark, IsReported) { checker_test::expect_finding(GetParam(), findings_of(GetParam())); }
INSTANTIATE_TEST_SUITE_P(Rows, PendingMark, testing::ValuesIn(reported));

class NoPendingMark : public checker_test::CoreDataChecker, public testing::WithParamInterface<Absent> {};
TEST_P(NoPendingMark, IsNotReported) {
  const auto found = findings_of(GetParam());
  EXPECT_FALSE(checker_test::has_kind(found, GetParam().kind)) << checker_test::describe(found);
}
INSTANTIATE_TEST_SUITE_P(Rows, NoPendingMark, testing::ValuesIn(not_reported));

class SegmentMarks : public checker_test::CoreDataChecker {};

// Marks the marking pass leaves for the word pass's other families.
TEST_F(SegmentMarks, ArePendingOnTheirWords) {
  struct row {
    const char* text;
    const char* word;
    int state;
    bool marked;
  };
  const row rows[] = {
      {"Mislim da je lepo.", "da", 5, true},
      {"Mislim, da je lepo.", "da", 5, false},
      {"Dne 17.3.2010 smo šli.", "17.3.2010", 54, true},
      {"Dne 17. 3. 2010 smo šli.", "17.", 54, false},
      {"Vidim in 5. odstavek.", "5.", 59, true},
      {"Pridi prosim domov.", "prosim", 118, true},
      {"Pridi, prosim, domov.", "prosim", 118, false},
      {"Šel sem na mene.", "na", 97, true},
  };
  for (const row& r : rows) {
    const auto words = marks_test::marks_of(r.text);
    EXPECT_EQ(marks_test::marked(words, r.word, r.state), r.marked)
        << r.text << " / " << r.word << "\n" << marks_test::dump(words);
  }
}

}  // namespace
