// Compound conjunctions: when a marked reading is one, and the commas inside it.
#include "engine/orthography/rules/lexicon_replacements.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/orthography/checker/checker_test_support.hpp"
#include "engine/orthography/rules/commas.hpp"

namespace {

TEST(CommaFreeConjunction, NeedsAConjunctionUnitWithTheOddFlagGroup) {
  struct row {
    const char* msd;
    const char* meaning;
    bool expected;
  };
  const row rows[] = {
      {"Vd---n-------------", "namesto da {1}", true},
      {"Vd---n-------------", "namesto da {23}", true},
      {"Vd---n-------------", "namesto da {2}", false},
      {"Vd---n-------------", "namesto da", false},
      {"Vd---n-------------", "namesto da {1} (2)", false},  // the group must end the name
      {"Vd---d-------------", "namesto da {1}", false},
      {"Rd---n-------------", "namesto da {1}", false},
      {"Vd---n-------------", nullptr, false},
  };
  for (const row& r : rows) {
    EXPECT_EQ(LexiconReplacements::CommaFreeConjunction(r.msd, r.meaning), r.expected)
        << r.msd << " " << (r.meaning ? r.meaning : "(null)");
  }
}

// Runs the compound-conjunction comma rule over `count` tokens from the first token whose
// text is `first`, as the word pass does for a marked conjunction unit.
class ConjunctionUnit : public PrPravopisnikSL {
 public:
  ConjunctionUnit(PrZbirka0* c, std::string first, int count)
      : PrPravopisnikSL(c), unit_(std::move(first), count) {
    list_ = checker_test::families_with<SegmentMarks>(families, &unit_);
    families = list_;
  }

 private:
  class Unit final : public RuleFamily {
   public:
    Unit(std::string first, int count) : first_(std::move(first)), count_(count) {}
    void CheckSegment(PassScope& pass) const override {
      using D = PrPodatkiBesedila;
      const PrPravopisnik1& c = pass.checker;
      const D& a = *pass.block.analysed;
      for (int t = c.firstToken; t < c.firstToken + c.tokenCount; ++t) {
        if (std::string_view(pass.block.text + a.token(D::token_start)[t],
                             a.token(D::token_length)[t]) != first_)
          continue;
        CommaFindings::ReportConjunctionCommas(pass, t - c.firstToken, count_);
        break;
      }
    }

   private:
    std::string first_;
    int count_;
  };
  Unit unit_;
  std::vector<const RuleFamily*> list_;
};

class CompoundConjunction : public checker_test::CoreDataChecker {
 protected:
  static std::vector<checker_test::Found> check(const char* text, const char* first, int count) {
    return findings(text, [first, count](PrZbirka0* c) {
      return std::make_unique<ConjunctionUnit>(c, first, count);
    });
  }
};

TEST_F(CompoundConjunction, ACommaInsideIsDeletedOrMovedBeforeTheUnit) {
  struct row {
    checker_test::Expected expected;
    const char* first;
    int count;
  };
  const row rows[] = {
      // At the start of the block the comma is only deleted ...
      {{"Namesto, da bi delal, je spal.", 114, ",", 1, 8, 2, nullptr}, "Namesto", 3},
      // ... and after "in", which takes no comma before it.
      {{"Spal je in namesto, da bi delal.", 114, ",", 1, 8, 2, nullptr}, "namesto", 3},
      // Inside a sentence the comma moves before the unit.
      {{"Spal je namesto, da bi delal.", 114, "namesto,", 1, 8, 15, nullptr}, "namesto", 3},
      // A unit that begins with a comma: the comma is deleted.
      {{"Spal je, namesto da bi delal.", 114, ",", 1, 8, 2, nullptr}, ",", 3},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.expected.text);
    checker_test::expect_finding(r.expected, check(r.expected.text, r.first, r.count));
  }
}

TEST_F(CompoundConjunction, WithoutACommaInsideNothingIsReported) {
  const auto found = check("Namesto da bi delal, je spal.", "Namesto", 2);
  EXPECT_FALSE(checker_test::has_kind(found, 114)) << checker_test::describe(found);
}

}  // namespace

namespace {

using checker_test::Absent;
using checker_test::Expected;
using checker_test::findings_of;

class MarkedReplacement : public checker_test::CoreDataChecker {};

// Readings the lexicon marks (set here on the readings of the words) get the recommended form
// of the same lemma in the marked reading's case and number.
TEST_F(MarkedReplacement, TheRecommendedFormKeepsTheMarkedCaseAndNumber) {
  const Expected rows[] = {
      // A dative form written where the preposition wants the locative, and the reverse.
      {"Bil sem pri njemu.", 23, "njemu", 1, 9, 1, "njem", {{"njemu", 23, "Zotmem----s------eh", 0}}},
      {"Pojdi k njem.", 109, "njem", 1, 9, 1, "njemu", {{"njem", 109, "Zotmed--n-s------ew", 0}}},
      {"Obrnil se je proti njem.", 109, "njem", 1, 9, 1, "njemu",
       {{"njem", 109, "Zotmed--n-s------ew", 0}}},
      // No form of the lemma in that MSD: the word is reported without a replacement, at the
      // lower level of a possible misspelling.
      {"Hiša je lepa.", 75, "Hiša", 1, 3, 0, nullptr, {{"Hi&scaron;a", 0, "Pkozei------------y"}}},
      {"Hiša je lepa.", 36, "Hiša", 1, 6, 0, nullptr, {{"Hi&scaron;a", 0, "Pkozei------------p"}}},
      // Capitals with a small-letter ending: the ending takes a hyphen.
      {"Vidim Ljubljano.", 145, "Ljubljano", 1, 5, 1, "L-jubljano",
       {{"Ljubljano", 0, "Slzet---e---------V"}}},
  };
  for (const Expected& row : rows) {
    SCOPED_TRACE(row.text);
    checker_test::expect_finding(row, findings_of(row));
  }
}

TEST_F(MarkedReplacement, AMarkedNameIsReportedAlone) {
  const auto found = findings("Včeraj je Ivan Cankar prišel.",
                              checker_test::marking({{"Ivan", 0, "Simei---e---------Y", -1, 2}}));
  EXPECT_TRUE(checker_test::has_kind(found, 162)) << checker_test::describe(found);
}

TEST_F(MarkedReplacement, NothingWhenTheTextAlreadyReadsSoOrANameStandsInContext) {
  const Absent rows[] = {
      {"Hiša je lepa.", 19, {{"Hi&scaron;a", 0, "Sozei---e---------n"}}},
      {"Hiša je lepa.", 53, {{"Hi&scaron;a", 0, "Sozei---e---------s"}}},
      // A locative form of a pronoun is taken for the dative only after "k" or "proti".
      {"Ste nas opozorili?", 109, {{"nas", 109, "Zop-md--n-s------mw", 0}}},
      {"O njem pišem.", 109, {{"njem", 109, "Zotmed--n-s------ew", 0}}},
      // The hyphen before the ending of a capitalised abbreviation is right.
      {"Zaposlen je pri NLB-ju.", 136, {{"NLB-ju", 0, "Zotmdr--d-s------dV"}}},
      // A reading of the part after the hyphen only: its form is no word without the hyphen.
      {"Pišem e-pismo.", 136, {{"e-pismo", 0, "Sosei---e---------V"}}},
      // A two-word name the lexicon takes for a misspelt one, but followed by a hyphen or a
      // surname, or after a first name: a name of its own.
      {"Ivan Cankar - pisatelj je umrl.", 162, {{"Ivan", 0, "Simei---e---------Y", -1, 2}}},
      {"Včeraj je Ivan Cankar Novak prišel.",
       162,
       {{"Ivan", 0, "Simei---e---------Y", -1, 2}, {"Novak", 0, "Smmei---e----------"}}},
      {"Včeraj je Janez Ivan Cankar prišel.",
       162,
       {{"Ivan", 0, "Simei---e---------Y", -1, 2}, {"Janez", 0, "Simei---e----------"}}},
  };
  for (const Absent& row : rows) {
    const auto found = findings_of(row);
    EXPECT_FALSE(checker_test::has_kind(found, row.kind)) << row << "\n"
                                                          << checker_test::describe(found);
  }
}

}  // namespace

namespace {

// The marked words of the core data end to end: each finding with its replacement, in the
// case and number of the word it replaces.
TEST_F(MarkedReplacement, MarkedWordsOfTheData) {
  const checker_test::Expected rows[] = {
      {"Imata pet otrokov.", 19, "otrokov", 1, 9, 1, "otrok"},
      {"Bil sem pri njemu.", 23, "njemu", 1, 9, 1, "njem"},
      {"Pretsednik je imel govor.", 26, "Pretsednik", 1, 9, 1, "Predsednik"},
      {"Kupili smo nov sesalec za prah.", 37, "sesalec", 1, 9, 1, "sesalnik"},
      {"Kruh je rezal z nožom.", 52, "nožom", 1, 9, 1, "nožem"},
      {"Juho je jedel s kruhem.", 53, "kruhem", 1, 9, 1, "kruhom"},
      {"Za weekend gremo na morje.", 63, "weekend", 1, 9, 1, "vikend"},
      {"Zadovoljni smo z weekendi.", 63, "weekendi", 1, 9, 1, "vikendi"},
      {"To je Lukina knjiga.", 64, "Lukina", 1, 9, 1, "Lukova"},
      {"Zadnič sem ga videl lani.", 75, "Zadnič", 1, 6, 1, "Zadnjič"},
      {"To je Francova hiša.", 135, "Francova", 1, 9, 1, "Francetova"},
      {"Zaposlen je pri NLBju.", 145, "NLBju", 1, 5, 1, "NLB-ju"},
      // Replaceable in their meaning.
      // A reflexive verb replaced by one that is not: its "se" goes too.
      {"Knjiga se nahaja na polici.", 2, "se nahaja", 1, 8, 1, "je"},
      {"Ukaz dela, če se kazalka nahaja v tabeli.", 2, "se kazalka nahaja", 1, 8, 1,
       "kazalka je"},
      {"Vsled dežja je tekma odpadla.", 29, "Vsled", 1, 7, 1, "Zaradi"},
      {"Prosimo za vaš feedback.", 30, "feedback", 1, 5, 1, "odziv"},
      {"Rabim nov telefon.", 28, "Rabim", 1, 7, 1, "Potrebujem"},
      {"Letos bom koristil ves dopust.", 60, "koristil", 1, 4, 1, "izrabil"},
      {"Na izletu je bilo fajn.", 28, "fajn", 1, 7, 1, "lepo"},
  };
  for (const checker_test::Expected& row : rows) {
    SCOPED_TRACE(row.text);
    checker_test::expect_finding(row, findings(row.text));
  }
}

}  // namespace

namespace {

// Marked words that need their place in the sentence or their entry's warning class, on the
// core and the full data: each wrong sentence gives its kind (with the replacement where the
// kind has one), and the right ones stay clean of it.
template <class Data>
class MarkedWordsInPlace : public Data {};
using MarkedWordsProfiles =
    testing::Types<checker_test::CoreDataChecker, checker_test::FullDataChecker>;
TYPED_TEST_SUITE(MarkedWordsInPlace, MarkedWordsProfiles);

TYPED_TEST(MarkedWordsInPlace, WrongSentencesGiveTheirKind) {
  const checker_test::Expected rows[] = {
      // A correct word that is more likely a slip: no replacement is offered.
      {"Mačka je ujela mis.", 3, "mis", 1, 1, 0, nullptr},
      // A verb whose use is not recommended: the sentence is better rewritten.
      {"Poslužili smo se novega orodja.", 31, "Poslužili", 1, 4, 0, nullptr},
      // The infinitive after a verb of motion is its supine.
      {"Grem spati.", 25, "spati", 1, 9, 1, "spat"},
      {"Hitim spati.", 25, "spati", 1, 9, 1, "spat"},
      {"Stopi kupiti kruh.", 25, "kupiti", 1, 9, 1, "kupit"},
      {"Grem v trgovino kupiti kruh.", 25, "kupiti", 1, 9, 1, "kupit"},
      // After "k" the pronoun stands in the dative.
      {"Pojdi k njem.", 109, "njem", 1, 9, 1, "njemu"},
      {"Stopil je k nas.", 109, "nas", 1, 9, 1, "nam"},
      // A word written apart that is one.
      {"Na enkrat je bilo tiho.", 153, "Na enkrat", 1, 9, 1, "Naenkrat"},
      {"Hiša stoji po leg ceste.", 153, "po leg", 1, 9, 1, "poleg"},
      // A person's name written wrongly: the name is replaced whole.
      {"Pesnik France Prešern je napisal Zdravljico.", 162, "France Prešern", 1, 9, 1,
       "France Prešeren"},
      {"Pesem Jesen je napisal Oton Župančić.", 162, "Oton Župančić", 1, 9, 1, "Oton Župančič"},
  };
  for (const checker_test::Expected& row : rows) {
    SCOPED_TRACE(row.text);
    checker_test::expect_finding(row, TestFixture::findings(row.text));
  }
}

TYPED_TEST(MarkedWordsInPlace, RightSentencesStayClean) {
  const checker_test::Absent rows[] = {
      {"Mačka je ujela miš.", 3},
      {"Miš je zbežala v luknjo.", 3},
      {"Uporabili smo novo orodje.", 31},
      {"Orodje smo uporabili za popravilo strehe.", 31},
      {"Grem spat.", 25},
      {"Hočem spati.", 25},
      {"Ne morem spati.", 25},
      // No verb of motion in the sentence: the infinitive is no supine.
      {"Zato je treba vstopnice kupiti pravočasno.", 25},
      {"Treba je spati.", 25},
      {"Pojdi k njemu.", 109},
      {"Veliko smo govorili o njem.", 109},
      {"Pri nas je lepo.", 109},
      {"Naenkrat je bilo tiho.", 153},
      {"Enkrat na teden gremo plavat.", 153},
      // A preposition before a case it governs, "je" the verb after "več".
      {"Staro mestno jedro leži ob reki Ljubljanici pod grajskim hribom.", 153},
      {"Vse več je tudi pomoči na domu.", 153},
      // The names written rightly are read as names, not as slips.
      {"Pesnik France Prešeren je napisal Zdravljico.", 162},
      {"Pesnik France Prešeren je napisal Zdravljico.", 75},
      {"Pesem Jesen je napisal Oton Župančič.", 162},
      {"Pesem Jesen je napisal Oton Župančič.", 75},
  };
  for (const checker_test::Absent& row : rows) {
    const auto found = TestFixture::findings(row.text);
    EXPECT_FALSE(checker_test::has_kind(found, row.kind)) << row << "\n"
                                                          << checker_test::describe(found);
  }
}

}  // namespace
