// Spacing around marks, brackets and units, end to end on the core data.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/orthography/checker/checker_test_support.hpp"

namespace {

using checker_test::Absent;
using checker_test::Expected;
using checker_test::findings_of;

const Expected findings[] = {
    // A mark run into the next word; a blank before a mark.
    {"Prišel je,da bi pomagal.", 7, ",", 1, 6, 11, nullptr},
    {"Prišel je ,da bi pomagal.", 7, ",", 1, 6, 11, nullptr},
    {"Prišel je ,da bi pomagal.", 8, ",", 1, 6, 10, nullptr},
    {"Kdo je prišel ?", 8, "?", 1, 6, 10, nullptr},
    {"Rekel je : pridi.", 8, ":", 1, 6, 10, nullptr},
    // Brackets.
    {"To je hiša( nova) na hribu.", 34, "(", 1, 6, 9, nullptr},
    {"To je hiša ( nova) na hribu.", 33, "(", 1, 6, 12, nullptr},
    {"To je miš(nova) na hribu.", 34, "(", 1, 6, 9, nullptr},
    // The per cent sign is a unit.
    {"Cena je višja za 5%.", 65, "%", 1, 6, 9, nullptr},
    {"Cena je višja za 5 %.", 127, "%", 1, 4, 16, nullptr},
    // Doubled and superfluous marks.
    {"Bil je tam,.", 90, ",", 1, 5, 2, nullptr},
    {"Bil je tam,)", 90, ",", 1, 5, 2, nullptr},
    {"Bil je tam,, in odšel.", 121, ",", 2, 5, 2, nullptr},
    // A comma before an ellipsis: the parse places it when the sentence parses, the
    // spacing rule when it does not.
    {"Bil je tam, ... in odšel.", 100, ",", 1, 4, 2, nullptr},
    {"Blabla, ... blabla.", 100, ",", 1, 5, 2, nullptr},
    {"Bil je tam..", 88, "..", 1, 6, 1, "."},
    {"Bil je tam....", 130, "....", 1, 6, 1, "..."},
    // An abbreviation run into the next word.
    {"Kupil je npr.hruške.", 7, "npr.", 1, 6, 11, nullptr},
    // An abbreviation of several words without its spaces: the spaces after its full stops.
    {"Kupil sem sadje, t.j. jabolka in hruške.", 55, "t.j.", 1, 2, 1, "t.\u00a0j."},
    {"Podjetje Krka d.d. raste.", 55, "d.d.", 1, 2, 1, "d.\u00a0d."},
    // Two blanks in a row.
    {"Danes je  lep dan.", 87, "je", 1, 6, 14, nullptr},
    // Units after numbers in digits.
    {"Tehta 5kg in pol.", 65, "kg", 1, 6, 9, nullptr},
    {"Tehta 5 kg in pol.", 127, "kg", 1, 4, 16, nullptr},
};

const Absent clean[] = {
    {"Prišel je, da bi pomagal.", 7},
    {"Prišel je, da bi pomagal.", 8},
    {"Kdo je prišel?", 8},
    // The colon of a time written with a blank before it.
    {"Pridem ob 10 :30 zvečer.", 8},
    {"Pridem ob 10:30 zvečer.", 7},
    {"Kupil sem sadje, t.j. jabolka in hruške.", 7},
    {"Kupil sem sadje, t. j. jabolka in hruške.", 55},
    {"To je hiša (nova) na hribu.", 33},
    {"To je hiša (nova) na hribu.", 34},
    {"Cena je višja za 5\u00a0%.", 65},
    {"Cena je višja za 5\u00a0%.", 127},
    {"Bil je tam, in odšel.", 121},
    {"Bil je tam, in odšel.", 90},
    // Marks inside a word or a name.
    {"Vpliva na kodo po (po)nastavitvi načina.", 7},
    {"Storitve so na strani com::sun::star.", 7},
    // A comma alone in brackets is the sign named.
    {"Dimenzije označujemo z vejico (,).", 90},
    {"Danes je lep dan.", 87},
    {"Kupil je npr. hruške.", 7},
    {"Bil je tam ... in odšel.", 100},
    // Four blanks are layout.
    {"Danes je    lep dan.", 87},
    // A non-breaking space between number and unit.
    {"Tehta 5\u00a0kg in pol.", 127},
    {"Tehta 5\u00a0kg in pol.", 65},
};

class Spacing : public checker_test::CoreDataChecker,
                public testing::WithParamInterface<Expected> {};
TEST_P(Spacing, GivesTheFinding) {
  checker_test::expect_finding(GetParam(), findings_of(GetParam()));
}
INSTANTIATE_TEST_SUITE_P(Rows, Spacing, testing::ValuesIn(findings));

class SpacingCorrect : public checker_test::CoreDataChecker,
                       public testing::WithParamInterface<Absent> {};
TEST_P(SpacingCorrect, GivesNoFindingOfTheKind) {
  const auto found = findings_of(GetParam());
  EXPECT_FALSE(checker_test::has_kind(found, GetParam().kind)) << checker_test::describe(found);
}
INSTANTIATE_TEST_SUITE_P(Rows, SpacingCorrect, testing::ValuesIn(clean));

// A comma before an ellipsis is reported once: the parse reports each one it finds, and the
// spacing rule, for the sentences without a parse, reports the first of the block and none
// once the block has one.
struct ellipsis_row {
  const char* text;
  int count;
};
const ellipsis_row ellipsis_rows[] = {
    {"Blabla, ... blabla, ... blabla.", 1},        // no parse: once per block
    {"Bil je tam, ... in spet, ... odšel.", 2},    // parsed: each comma
    {"Blabla, ... bil je tam, ... in odšel.", 2},  // the spacing rule's, then the parse's
};

template <class Fixture>
void ExpectEachCommaOnce(const Fixture&) {
  for (const ellipsis_row& r : ellipsis_rows) {
    const auto found = Fixture::findings(r.text);
    std::vector<std::size_t> at;
    for (const auto& f : found) {
      if (f.kind == 100) at.push_back(f.at);
    }
    std::sort(at.begin(), at.end());
    EXPECT_EQ(std::adjacent_find(at.begin(), at.end()), at.end()) << r.text << "\n"
                                                                  << checker_test::describe(found);
    EXPECT_EQ(static_cast<int>(at.size()), r.count) << r.text << "\n"
                                                    << checker_test::describe(found);
  }
}

TEST_F(SpacingCorrect, CommaBeforeEllipsisOnceEach) { ExpectEachCommaOnce(*this); }

class SpacingOnFullData : public checker_test::FullDataChecker {};
TEST_F(SpacingOnFullData, CommaBeforeEllipsisOnceEach) { ExpectEachCommaOnce(*this); }

}  // namespace
