// Pending reading marks of the Slovenian checker and the place-preposition reports.
#include <gtest/gtest.h>

#include <type_traits>

#include "engine/orthography/checker/checker_test_support.hpp"
#include "engine/orthography/rules/pending_marks_test_support.hpp"
#include "engine/orthography/rules/place_prepositions.hpp"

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
    {"Vidim in 5. odstavek.", 59, "5.", 1, 5, 0, nullptr},
};

// The analysis parses "mene" as the noun "mena" ("onto the changes") and keeps only that
// reading, so the pronoun's mark is gone. Left out until the parse prefers the pronoun.
const Expected misparsed_marks[] = {
    {"Šel sem na mene.", 97, "na mene", 1, 2, 1, "name"},
};

const Absent not_reported[] = {
    // An attack or a view goes "na" a place.
    {"To je napad na Ljubljano.", 13, {{"na", 13}}},
    {"Uživam razgled na Bled.", 13, {{"na", 13}}},
    // The "za" mark on a locative "v" is only for Bežigrad.
    {"Živim v Kopru.", 13, {{"v", -3}}},
    // A place that takes "na" is right with it.
    {"Živim na Bledu.", 13},
    // Without marks or place descriptions nothing is marked.
    {"Šel sem name.", 97},
    {"Vidim in odstavek.", 59},
};

class PendingMark : public checker_test::CoreDataChecker,
                    public testing::WithParamInterface<Expected> {};
TEST_P(PendingMark, IsReported) {
  checker_test::expect_finding(GetParam(), findings_of(GetParam()));
}
INSTANTIATE_TEST_SUITE_P(Rows, PendingMark, testing::ValuesIn(reported));
INSTANTIATE_TEST_SUITE_P(DISABLED_Misparsed, PendingMark, testing::ValuesIn(misparsed_marks));

class NoPendingMark : public checker_test::CoreDataChecker,
                      public testing::WithParamInterface<Absent> {};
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
      {"Mislim, da je lepo.", "da", 5, false},
      {"Dne 17.3.2010 smo šli.", "17.3.2010", 54, true},
      {"Dne 17. 3. 2010 smo šli.", "17.", 54, false},
      {"Vidim in 5. odstavek.", "5.", 59, true},
      {"Pridi prosim domov.", "prosim", 118, true},
      {"Pridi, prosim, domov.", "prosim", 118, false},
  };
  for (const row& r : rows) {
    const auto words = marks_test::marks_of(r.text);
    EXPECT_EQ(marks_test::marked(words, r.word, r.state), r.marked)
        << r.text << " / " << r.word << "\n"
        << marks_test::dump(words);
  }
}

// The marks in sentences the analysis misparses: "Mislim" read
// as a noun hides the verb before "da", "mene" read as a noun hides the pronoun.
TEST_F(SegmentMarks, DISABLED_ArePendingInMisparsedSentences) {
  const struct {
    const char* text;
    const char* word;
    int state;
  } rows[] = {{"Mislim da je lepo.", "da", 5}, {"Šel sem na mene.", "na", 97}};
  for (const auto& r : rows) {
    const auto words = marks_test::marks_of(r.text);
    EXPECT_TRUE(marks_test::marked(words, r.word, r.state))
        << r.text << " / " << r.word << "\n" << marks_test::dump(words);
  }
}

}  // namespace

namespace {

// The places and occasions of the lexeme data that take "na" and "z"/"s", end to end on the
// compiled data. `core` says whether the core data has the words.
struct PlaceRow {
  const char* text;
  int kind;  // 0: clean of kinds 13 and 81
  const char* span;
  int occurrence;
  const char* replacement;
  bool core;
};
std::ostream& operator<<(std::ostream& out, const PlaceRow& r) { return out << r.text; }

const PlaceRow place_rows[] = {
    {"Počitnice smo preživeli v Bledu.", 13, "v", 2, "na", true},
    {"Počitnice smo preživeli na Bledu.", 0, nullptr, 0, nullptr, true},
    {"Prišel je iz Ptuja.", 13, "iz", 1, "s", true},
    {"Na Ptuju je lepo.", 0, nullptr, 0, nullptr, true},
    {"Poletje smo preživeli v Sardiniji.", 13, "v", 2, "na", false},
    {"Vrnili smo se iz koncerta.", 81, "iz", 1, "s", true},
    {"Vrnili smo se s koncerta.", 0, nullptr, 0, nullptr, true},
    {"Teden dni sem bil v dopustu.", 81, "v", 1, "na", false},
    {"Vrnil se je iz dopusta.", 81, "iz", 1, "z", false},
    {"Jutri gremo na koncert.", 0, nullptr, 0, nullptr, true},
    // Nouns right with "v" in one of their senses are not listed.
    {"Plavali smo v morju.", 0, nullptr, 0, nullptr, true},
    {"Pismo je v pošti.", 0, nullptr, 0, nullptr, true},
    {"Živim v Ljubljani.", 0, nullptr, 0, nullptr, true},
};

template <class Data>
class PlacesOfTheData : public Data {
 protected:
  static bool Skipped(const PlaceRow& r) {
    return std::is_same_v<Data, checker_test::CoreDataChecker> && !r.core;
  }
};
using PlaceDataProfiles =
    testing::Types<checker_test::CoreDataChecker, checker_test::FullDataChecker>;
TYPED_TEST_SUITE(PlacesOfTheData, PlaceDataProfiles);

TYPED_TEST(PlacesOfTheData, TakeTheirPreposition) {
  for (const PlaceRow& r : place_rows) {
    if (this->Skipped(r)) continue;
    const auto found = TypeParam::findings(r.text);
    if (r.kind == 0) {
      EXPECT_FALSE(checker_test::has_kind(found, 13) || checker_test::has_kind(found, 81))
          << r.text << "\n" << checker_test::describe(found);
      continue;
    }
    checker_test::expect_finding({r.text, r.kind, r.span, r.occurrence, 6, 1, r.replacement}, found);
  }
}

}  // namespace

namespace {

using D = PrPodatkiBesedila;

// "v Kranju, na Bledu in v Kopru" as the parse lists it: the first preposition's node, then
// the coordinated rest of the list.
class PrepositionList : public testing::Test {
 protected:
  static constexpr std::int32_t entry_v = 77;

  void SetUp() override {
    ASSERT_EQ(data.Reset(1, 1, 16), 0);
    for (int t = 0; t < 8; ++t) {
      data.token(D::token_start)[t] = 2 * t;
      data.token(D::token_length)[t] = 1;
      data.token(D::token_reading_count)[t] = 1;
      data.token(D::token_first_reading)[t] = t;
      data.readings()[static_cast<std::size_t>(t)].entry = t == 0 ? entry_v : 1000 + t;
      ASSERT_EQ(data.AddToken(), 0);
    }
    data.reading_count = 8;
    data.sentence(D::sentence_first_token)[0] = 0;
    data.sentence(D::sentence_token_count)[0] = 8;
    data.sentence(D::sentence_analysis)[0] =
        data.AddString("*(-POV:(*PRE:{[0]};[1]),(-SAM:[2],[3],[4],[5],[6],[7]))");
    ASSERT_EQ(data.AddSentence(), 0);
  }
  PrPodatkiBesedila data;
};

TEST_F(PrepositionList, HoldsThePrepositionsOfTheList) {
  EXPECT_EQ(InPrepositionList(data, 0, 0, entry_v), 1);  // the node's own preposition
  EXPECT_EQ(InPrepositionList(data, 0, 3, entry_v), 1);  // inside the list
  EXPECT_EQ(InPrepositionList(data, 0, 6, entry_v), 1);
  EXPECT_EQ(InPrepositionList(data, 0, 7, entry_v), 0);  // the list's last word
  EXPECT_EQ(InPrepositionList(data, 0, 3, 5), 0);        // another preposition heads the node
}

TEST_F(PrepositionList, NeedsAParseNode) {
  data.sentence(D::sentence_analysis)[0] = data.AddString("*(-POV:(-STA:[0],[1],[2],[3]))");
  EXPECT_EQ(InPrepositionList(data, 0, 2, entry_v), 0);
  data.sentence(D::sentence_analysis)[0] = 0;
  EXPECT_EQ(InPrepositionList(data, 0, 2, entry_v), 0);
  EXPECT_EQ(InPrepositionList(data, 3, 2, entry_v), 0);  // no such segment
}

}  // namespace
