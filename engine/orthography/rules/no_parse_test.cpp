// The no-parse road end to end: reading selection, the pair marks and the comma and agreement
// findings of the word pass, on the core data. Each wrong sentence stands beside its correct
// form, which must not give the kind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/orthography/checker/checker_test_support.hpp"
#include "engine/orthography/rules/reading_selection.hpp"

namespace {

using checker_test::Absent;
using checker_test::Expected;
using checker_test::findings_of;

const Expected wrong[] = {
    // The case a preposition governs: the noun in that case as the replacement.
    {"Grem k hišo.", 12, "hišo", 1, 5, 1, "hiši"},
    {"Grem k mizo.", 12, "mizo", 1, 5, 1, "mizi"},
    {"Bil sem v hiša.", 12, "hiša", 1, 5, 1, "hišo"},
    {"Grem v Ljubljana.", 12, "Ljubljana", 1, 5, 1, "Ljubljano"},
    // A marked noun after a word that governs no case: no replacement.
    {"Vidim lepo hišo.", 12, "hišo", 1, 5, 0, nullptr, {{"hi&scaron;o", 12}}},
    {"Stanujem pri prijatelj.", 12, "prijatelj", 1, 5, 1, "prijatelju"},
    // A noun that agrees with none of its modifiers: the finding covers the modifiers, and
    // the preposition decides which of them keeps its case.
    {"Živim v lepem hiši.", 15, "lepem hiši", 1, 5, 1, "lepi hiši"},
    {"Hodim z dobro prijateljem.", 15, "dobro prijateljem", 1, 5, 1, "dobrim prijateljem"},
    // After a numeral the noun takes its number and case.
    {"Imam dva avtomobilov.", 15, "avtomobilov", 1, 5, 1, "avtomobila"},
    {"Stanujem pri dveh prijateljem.", 15, "prijateljem", 1, 5, 1, "prijateljih"},
    // Without a preposition either word may be the wrong one: no replacement.
    {"Vidim lepa hišo.", 15, "lepa hišo", 1, 5, 0, nullptr},
    // The preposition governs neither the noun's case nor a form of the noun that agrees.
    {"Grem v lep hiši.", 15, "lep hiši", 1, 5, 0, nullptr},
    // Only the gender differs: of a numeral ("dva" is masculine, "hiši" feminine) and of a
    // pronoun.
    {"Imam dva hiši.", 15, "hiši", 1, 5, 0, nullptr},
    {"To je moj hiša.", 15, "moj hiša", 1, 5, 1, "moja hiša"},
    // A modifier agreeing with no noun after it.
    {"Vidim lepo hišo.", 14, "lepo", 1, 5, 0, nullptr, {{"lepo", 14}}},
    // "biti" after a participle is its auxiliary: the adjective after it is no predicate.
    {"Kupila je lep obleko.", 15, "lep obleko", 1, 5, 0, nullptr},
    {"Kupil sem nov hišo.", 15, "nov hišo", 1, 5, 0, nullptr},
    // A missing comma before a subordinating conjunction or a relative pronoun (the analysis
    // keeps only the particle reading of such a "da").
    {"Vem da prideš.", 5, "da", 1, 7, 5, nullptr},
    // Parsed as two clauses: the missing comma at their boundary.
    {"To je človek ki ga poznam.", 85, "ki", 1, 4, 5, nullptr},
    {"Pridem jutri ko bo čas.", 5, "ko", 1, 7, 5, nullptr},
    // "koli" before a finite verb leaves a relative pronoun.
    {"Izberi datoteko katero koli hočeš.", 5, "katero", 1, 7, 5, nullptr},
    // First name and surname.
    {"Janez Novaka je prišel.", 17, "Novaka", 1, 5, 0, nullptr},
    {"Novak Janez je prišel.", 16, "Novak", 1, 5, 0, nullptr},
    // A lexicon comma letter 'k' on a word that takes a comma before it.
    // Parsed: the boundary of the clauses takes the comma.
    {"Ne vem kako je prišel.", 85, "kako", 1, 4, 5, nullptr, {{"kako", 0, "Rsn---------------k"}}},
    // ... or only that one may be missing.
    {"Lep dan pride.", 6, "pride", 1, 5, 0, nullptr, {{"pride", 6}}},
    {"Ko sem prišel domov sem zaspal.", 6, "sem", 2, 5, 0, nullptr},
    // A capitalised word names something, but the verb after it is no imperative.
    {"Ko je Janez prišel domov sem zaspal.", 6, "sem", 1, 5, 0, nullptr},
    // A verb after a command's noun with no verb before it in the clause: the noun is the
    // subject, the verb the clause's.
    {"Ko ukaz pokaže okno sem zaspal.", 6, "zaspal", 1, 5, 0, nullptr},
    // Verb forms of one stretch between conjunctions: a second finite verb, an adjective
    // between a noun and "od", a participle that does not fit the auxiliary.
    // Parsed as two clauses side by side.
    {"Vidim pride.", 110, "pride", 1, 3, 5, nullptr},
    {"Imam avto hitrejši od tvojega.", 6, "hitrejši", 1, 5, 0, nullptr},
    {"Včeraj smo prišel domov.", 18, "prišel", 1, 3, 0, nullptr},
    {"Včeraj sta prišel domov.", 18, "prišel", 1, 3, 0, nullptr},
    // A block opening with a bare locative.
    {"Lepem mestu živim.", 79, "Lepem", 1, 5, 0, nullptr},
    {"Dne 5. maja smo prišli.", 61, "smo", 1, 6, 5, nullptr, {{"smo", 61}}},
    {"V ponedeljek 6. maja 2024 bo sestanek.", 61, "bo", 1, 6, 5, nullptr},
    // Commas around "prosim".
    {"Pridi prosim domov.", 118, "prosim", 1, 4, 5, nullptr, {{"prosim", 118}}},
    {"Pridi prosim domov.", 118, "domov", 1, 4, 5, nullptr, {{"prosim", 118}}},
    {"Pridi prosim domov.", 118, "prosim", 1, 4, 5, nullptr},  // found by the engine
    {"Pridi prosim domov.", 118, "domov", 1, 4, 5, nullptr},
    {"Pridi, prosim domov.", 118, "domov", 1, 4, 5, nullptr, {{"prosim", 118}}},
};

const Absent right[] = {
    // A capitalised verb form right after a word names a button or command: no verb after
    // a preposition, no second finite verb.
    {"Kliknite na Zavrni in nato na Vstavi.", 12},
    // A capitalised common noun or pronoun in its base form after a preposition names a
    // window or folder; a proper noun is still declined.
    {"Funkcijo izberete v Čarovnik za funkcije.", 12},
    {"Iz Moji makri izberite makro.", 12},
    {"Odprite pogovorno okno Izberi pot za izbiro mape.", 6},
    {"Razveljavi dejanje zadnjega ukaza Razveljavi.", 6},
    {"V oknu Najdi in zamenjaj kliknite Zamenjaj vse.", 6},
    {"Izberite Uredi in kliknite Najdi.", 110},
    // An imperative right after a capitalised word is the verb of a command's name; a verb
    // in such a name leaves "je" the pronoun in the analysis, no sign of a second clause.
    {"Če uveljavite ukaz Samodejno oriši, se tabela združi.", 6},
    {"Pogovorno okno Uporabi stolpce je drugo okno.", 6},
    {"V tem podoknu pogovornega okna Dodaj element / Uredi element Krmarja po podatkih dodajte "
     "pogoj.",
     6},
    {"Podatkov ne razvrstite, če je omogočena možnost Beleži spremembe.", 6},
    // Written in lower case, the name follows a noun that names a command, in a clause that
    // already has its verb.
    {"Uporabniku prepreči, da bi izklopil funkcijo beleži spremembe.", 6},
    {"Program sledi, ko je aktiven ukaz beleži spremembe.", 6},
    {"Grem k hiši.", 12},
    {"Grem k mizi.", 12},
    {"Bil sem v hiši.", 12},
    {"Stanujem pri dveh prijateljih.", 12},
    {"Grem s prijatelji.", 12},
    {"Govoril je o njem.", 12},
    {"Živim v lepi hiši.", 15},
    {"Hodim z dobrim prijateljem.", 15},
    {"Imam dva avta.", 15},
    {"Imam dva avta.", 14},
    {"Imam dva avtomobila.", 15},
    {"Imam dva avtomobila.", 14},
    {"Imam dve hiši.", 15},
    // A collective numeral governs the genitive plural of a noun of any gender.
    {"Kupil sem dvoje hlač.", 15},
    {"Kupil sem troje vrat.", 15},
    {"To je moja hiša.", 15},
    {"Stanujem pri dveh prijateljih.", 15},
    {"Vidim lepo hišo.", 15},
    {"Kupila je lepo obleko.", 15},
    // A predicate adjective governs the noun after it, auxiliary or not.
    {"Bil je zvest ženi.", 14},
    {"Sredstva so bila namenjena varovanju okolja.", 14},
    {"Vem, da prideš.", 5},
    {"Mislim, da je lepo.", 5},
    {"Vidim, da pride.", 110},
    {"Vidim, da pride.", 6},
    {"Imam avto, ki je hitrejši od tvojega.", 6},
    {"Včeraj smo prišli domov.", 18},
    {"Včeraj sta prišla domov.", 18},
    {"Včeraj je prišel domov.", 18},
    {"V lepem mestu živim.", 79},
    {"To je človek, ki ga poznam.", 5},
    {"To je hiša, v kateri živim.", 5},
    {"Poznam človeka, katerega si videl.", 5},
    {"Prišli so vsi, in sicer da bi pomagali.", 5},
    {"Prišli so vsi in sicer da bi pomagali.", 5},
    {"Raje bere, kot pa da bi pisal.", 5},
    {"Pridem jutri ali pa ko bo čas.", 5},
    {"Pridem jutri, ko bo čas.", 5},
    // A compound conjunction takes its comma before its first word; "katero koli" before a
    // noun is no relative pronoun.
    {"Delaj, medtem ko on spi.", 5},
    {"Ne natisne se, razen če ga izbereš.", 5},
    {"Delaj, vse dokler ne končaš.", 5},
    {"Uvozite katero koli datoteko.", 5},
    {"Janez Novak je prišel.", 17},
    {"Ana Novak je prišla.", 17},
    {"Janez Novak je prišel.", 16},
    // "sem" is also the adverb "hither": no second finite verb.
    {"Sem bo prišel.", 110},
    {"Sem bo prišel.", 6},
    {"Pridi takoj sem!", 6},
    // After "saj" a comma word takes no comma.
    {"Saj kako bi to vedel?", 5, {{"kako", 0, "Rsn---------------k"}}},
    // A comma already stands where the missing one belongs.
    {"Rekel je, naj pride takoj.", 5, {{"naj", 0, "Vdednd------------k"}, {"pride", 6}}},
};

// The same road on segments the analysis leaves without a full parse, whatever the parser
// covers.
const Expected unparsed_wrong[] = {
    {"To je človek ki ga poznam.", 5, "ki", 1, 7, 5, nullptr},
    {"Vem kar vem.", 5, "kar", 1, 7, 5, nullptr},
    // A lexicon comma letter 'k' on a word that takes a comma before it.
    {"Ne vem kako je prišel.", 5, "kako", 1, 7, 5, nullptr, {{"kako", 0, "Rsn---------------k"}}},
    // A comma missing near a word: with no conjunction near, between two finite verbs ...
    {"Vidim pride.", 110, "pride", 1, 5, 5, nullptr, {{"pride", 6}}},
};

class NoParseWrong : public checker_test::CoreDataChecker,
                     public testing::WithParamInterface<Expected> {};
TEST_P(NoParseWrong, GivesTheFinding) {
  checker_test::expect_finding(GetParam(), findings_of(GetParam()));
}
INSTANTIATE_TEST_SUITE_P(Rows, NoParseWrong, testing::ValuesIn(wrong));

// The analysis reads "Mislim" as a noun that "je lepo" governs, reaching past "da" into the
// next segment, so neither road sees the verb before the conjunction. Left out until that
// parse is refused.
const Expected misparsed_commas[] = {
    {"Mislim da je lepo.", 5, "da", 1, 7, 5, nullptr},
};
INSTANTIATE_TEST_SUITE_P(DISABLED_Misparsed, NoParseWrong, testing::ValuesIn(misparsed_commas));

class NoParseRight : public checker_test::CoreDataChecker,
                     public testing::WithParamInterface<Absent> {};
TEST_P(NoParseRight, GivesNoFindingOfTheKind) {
  const auto found = findings_of(GetParam());
  EXPECT_FALSE(checker_test::has_kind(found, GetParam().kind)) << checker_test::describe(found);
}
INSTANTIATE_TEST_SUITE_P(Rows, NoParseRight, testing::ValuesIn(right));

class UnparsedWrong : public checker_test::CoreDataChecker,
                      public testing::WithParamInterface<Expected> {};
TEST_P(UnparsedWrong, GivesTheFinding) {
  checker_test::expect_finding(GetParam(),
                               findings(GetParam().text, checker_test::unparsed(GetParam().marks)));
}
INSTANTIATE_TEST_SUITE_P(Rows, UnparsedWrong, testing::ValuesIn(unparsed_wrong));

// Stands in for a lexicon that marks two-part conjunctions: before the reading selection the
// readings of the words named get the MSD given.
class ConjunctionHalves : public PrPravopisnikSL {
 public:
  ConjunctionHalves(PrZbirka0* c, std::vector<std::pair<std::string, std::string>> msds)
      : PrPravopisnikSL(c), halves_(std::move(msds)) {
    list_ = checker_test::families_with<ReadingSelection>(families, &halves_);
    families = list_;
  }

 private:
  class Halves final : public RuleFamily {
   public:
    explicit Halves(std::vector<std::pair<std::string, std::string>> msds)
        : msds_(std::move(msds)) {}
    void CheckSegment(PassScope& pass) const override {
      using D = PrPodatkiBesedila;
      if (!pass.passes_run || pass.parsed) return;
      const PrPravopisnik1& c = pass.checker;
      PrPodatkiBesedila& a = *pass.block.analysed;
      for (int t = c.firstToken; t < c.firstToken + c.tokenCount; ++t) {
        const std::string_view text(pass.block.text + a.token(D::token_start)[t],
                                    a.token(D::token_length)[t]);
        for (const auto& [word, msd] : msds_) {
          if (word != text) continue;
          const int first = a.token(D::token_first_reading)[t];
          for (int i = 0; i < a.token(D::token_reading_count)[t]; ++i) {
            a.readings()[first + i].msd = c.collection->MsdCode(msd.c_str());
          }
        }
      }
    }

   private:
    std::vector<std::pair<std::string, std::string>> msds_;
  };
  Halves halves_;
  std::vector<const RuleFamily*> list_;
};

// Kind 35 is a finding of segments without a full parse.
class TwoPartConjunction : public checker_test::CoreDataChecker {
 protected:
  static std::vector<checker_test::Found> check(const char* text) {
    return findings(text, [](PrZbirka0* c) {
      return std::make_unique<checker_test::WithoutParses<ConjunctionHalves>>(
          c, std::vector<std::pair<std::string, std::string>>{{"Bodisi", "Vpvlnn-------------"},
                                                              {"bodisi", "Vpdlnn-------------"}});
    });
  }
};

TEST_F(TwoPartConjunction, AHalfWithoutTheOtherIsReported) {
  checker_test::expect_finding({"Bodisi pride.", 35, "Bodisi", 1, 5, 0, nullptr},
                               check("Bodisi pride."));
  checker_test::expect_finding({"Pride bodisi jutri.", 35, "bodisi", 1, 5, 0, nullptr},
                               check("Pride bodisi jutri."));
}

TEST_F(TwoPartConjunction, BothHalvesGiveNothing) {
  const auto found = check("Bodisi pride bodisi ne.");
  EXPECT_FALSE(checker_test::has_kind(found, 35)) << checker_test::describe(found);
}

// After a comma "prosim" needs none before it: only the comma after it is reported.
class Prosim : public checker_test::CoreDataChecker {};
TEST_F(Prosim, AfterACommaOnlyTheCommaAfterIt) {
  const auto found = findings_of(Absent{"Pridi, prosim domov.", 118, {{"prosim", 118}}});
  int count = 0;
  for (const auto& f : found) count += f.kind == 118 ? 1 : 0;
  EXPECT_EQ(count, 1) << checker_test::describe(found);
}

}  // namespace
