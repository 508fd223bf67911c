// Replacements by meaning: a word marked as replaceable in its meaning gets the first word the
// lexicon lists for that meaning, in the word's own form. The test gives the word's reading the
// meaning (found by its name in the core data's thesaurus) and the pending kind.
#include "engine/orthography/rules/meaning_replacements.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/orthography/checker/checker_test_support.hpp"

namespace {

struct MeaningMark {
  const char* word;     // entity text
  const char* meaning;  // meaning name; one the lexicon does not know gives no meaning
  int kind;
};

// Puts the meaning and the pending kind on every reading of the word, before the segment marks.
class MeaningChecker : public checker_test::MarkingChecker {
 public:
  MeaningChecker(PrZbirka0* c, MeaningMark mark) : MarkingChecker(c, {}), mark_(mark) {
    use(checker_test::families_with<SegmentMarks>(families, &mark_));
  }

 private:
  class Mark final : public RuleFamily {
   public:
    explicit Mark(MeaningMark m) : m_(m) {}
    void CheckSegment(PassScope& pass) const override {
      using D = PrPodatkiBesedila;
      PrPravopisnik1& c = pass.checker;
      PrPodatkiBesedila& a = *pass.block.analysed;
      const std::uint32_t meaning = c.collection->FindMeaning(m_.meaning);
      for (int t = c.firstToken; t < c.firstToken + c.tokenCount; ++t) {
        if (std::string_view(pass.block.text + a.token(D::token_start)[t],
                             a.token(D::token_length)[t]) != m_.word)
          continue;
        const int first = a.token(D::token_first_reading)[t];
        for (int i = 0; i < a.token(D::token_reading_count)[t]; ++i) {
          a.readings()[first + i].codes[0] = meaning;
          c.readingStates[first + i] = m_.kind;
        }
      }
    }

   private:
    MeaningMark m_;
  };
  Mark mark_;
};

class MeaningReplacement : public checker_test::CoreDataChecker {
 protected:
  static std::vector<checker_test::Found> check(const char* text, MeaningMark m) {
    return findings(text, [m](PrZbirka0* c) { return std::make_unique<MeaningChecker>(c, m); });
  }
};

TEST_F(MeaningReplacement, TheMeaningsFirstWordReplacesTheWordInItsOwnForm) {
  struct row {
    checker_test::Expected expected;
    MeaningMark mark;
  };
  const row rows[] = {
      // A colloquial verb: the first word of its meaning, in the same person and tense.
      {{"Letos bom koristil ves dopust.", 28, "koristil", 1, 7, 1, "rabil"},
       {"koristil", "rabiti (1)", 28}},
      // An adjective keeps case, number and gender; the kinds differ in level.
      {{"Kupil je velik avto.", 2, "velik", 1, 8, 1, "izdaten"}, {"velik", "izdaten (1)", 2}},
      {{"Jedli so z velikimi žlicami.", 60, "velikimi", 1, 4, 1, "izdatnimi"},
       {"velikimi", "izdaten (1)", 60}},
      {{"Jedli so z velikimi žlicami.", 29, "velikimi", 1, 7, 1, "izdatnimi"},
       {"velikimi", "izdaten (1)", 29}},
      // The word is the meaning's first word itself: reported without a replacement.
      {{"Rabim nov telefon.", 28, "Rabim", 1, 4, 0, nullptr}, {"Rabim", "rabiti (1)", 28}},
      // A meaning without replacement words.
      {{"Kupil je velik avto.", 2, "velik", 1, 5, 0, nullptr}, {"velik", "(no such meaning)", 2}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.expected.text);
    checker_test::expect_finding(r.expected, check(r.expected.text, r.mark));
  }
}

TEST_F(MeaningReplacement, AReplacementThatNeedsSeBringsIt) {
  // "izgledati" -> "zdeti se", from the marked meanings of the data, without a parse: "se"
  // after a verb that opens the clause, before one that does not.
  const checker_test::Expected rows[] = {
      {"Izgleda, da bo deževalo.", 60, "Izgleda", 1, 4, 1, "Zdi se"},
      {"Vse izgleda lepo.", 60, "izgleda", 1, 4, 1, "se zdi"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    checker_test::expect_finding(r, findings(r.text));
  }
}

TEST_F(MeaningReplacement, AForeignWordWithoutReplacementIsNotReported) {
  const auto found = check("Kupil je velik avto.", {"velik", "(no such meaning)", 30});
  EXPECT_FALSE(checker_test::has_kind(found, 30)) << checker_test::describe(found);
}

TEST_F(MeaningReplacement, AWordOfAForeignNameIsNotReported) {
  // A lower-case word between capitalised ones inside a sentence belongs to a name; the same
  // word with a capitalised word on one side only is still replaced.
  const MeaningMark mark{"velik", "rabiti (1)", 28};
  EXPECT_FALSE(checker_test::has_kind(check("Uporabite Visual velik Applications.", mark), 28));
  EXPECT_TRUE(checker_test::has_kind(check("Uporabite Visual velik avto.", mark), 28));
  EXPECT_TRUE(checker_test::has_kind(check("Uporabite velik Applications.", mark), 28));
  // A capitalised word after another capitalised one inside a sentence is a name's word too.
  EXPECT_FALSE(checker_test::has_kind(check("Uporabite Visual Velik.", mark), 28));
}

}  // namespace
