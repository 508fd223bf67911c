// A perfective infinitive after a phase verb, end to end on the real parse: the phase verb's
// frame marks its infinitive, and the verb's aspect pair record offers the imperfective verb.
// On the core data and on the data users run.
#include <gtest/gtest.h>

#include "engine/orthography/checker/checker_test_support.hpp"

namespace {

using checker_test::Absent;
using checker_test::CoreDataChecker;
using checker_test::Expected;
using checker_test::FullDataChecker;

const Expected perfective[] = {
    {"Začel je napisati pismo.", 98, "napisati", 1, 5, 1, "pisati"},
    {"Ana je začela pripraviti kosilo.", 98, "pripraviti", 1, 5, 1, "pripravljati"},
    {"Začela je odpreti okno.", 98, "odpreti", 1, 5, 1, "odpirati"},
    {"Janez je končal prodati avto.", 98, "prodati", 1, 5, 1, "prodajati"},
};

// The corrected sentences give no finding at all; a modal or attempt verb takes a perfective
// infinitive freely.
const char* const clean[] = {
    "Začel je pisati pismo.",
    "Ana je začela pripravljati kosilo.",
    "Začela je odpirati okno.",
    "Janez je končal prodajati avto.",
    "Morala je napisati pismo.",
    "Poskušal je odpreti okno.",
    // Imperfective verbs the analyser took for perfective ones.
    "Nehal je kazati slike.",
    "Začel je menjati gume.",
};

// Imperfective verbs only the full data knows, which the induction took for perfective ones.
// The core data does not know them: a guessed aspect gives no finding either.
const char* const imperfective_known_or_guessed[] = {
    "Ljudje so začeli naročati pohištvo.",
    "Začel je klicati prijatelje.",
    "Nehal je meriti čas.",
};

template <typename Data>
class PhaseVerbs : public Data {};
using Profiles = testing::Types<CoreDataChecker, FullDataChecker>;
TYPED_TEST_SUITE(PhaseVerbs, Profiles);

TYPED_TEST(PhaseVerbs, PerfectiveInfinitiveGetsTheImperfective) {
  for (const Expected& row : perfective) {
    SCOPED_TRACE(row.text);
    checker_test::expect_finding(row, TypeParam::findings(row.text));
  }
}

TYPED_TEST(PhaseVerbs, CorrectedAndModalSentencesAreClean) {
  for (const char* text : clean) {
    const auto found = TypeParam::findings(text);
    EXPECT_TRUE(found.empty()) << text << ":\n" << checker_test::describe(found);
  }
}

TYPED_TEST(PhaseVerbs, ImperfectiveVerbsOfTheWordListsAreNotReported) {
  for (const char* text : imperfective_known_or_guessed) {
    const auto found = TypeParam::findings(text);
    for (const auto& f : found) EXPECT_NE(f.kind, 98) << text << ":\n" << checker_test::describe(found);
  }
}

}  // namespace
