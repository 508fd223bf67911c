// The first pre-pass over the compiled core data, one table per rule family: a token of a
// tagged text and one of its readings, which the step keeps or switches off.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/analysis/rules/prepass_test_support.hpp"

namespace {

using prepass_test::Describe;
using prepass_test::RunOnSentences;
using ::testing::Contains;
using ::testing::Not;

struct golden_row {
  const char* text;  // UTF-8
  std::size_t token;
  const char* token_text;  // entity text
  const char* msd;         // without trailing "-", "@span" for a multi-token reading
  bool kept;
};

using step = std::function<void(PrAnalizaSL&)>;

class PrepassOnCoreData : public core_data_test::CoreData {
 protected:
  // Checks every row: the tagger gives the token the reading, and the step keeps it or not.
  void ExpectRows(const std::vector<golden_row>& rows, const step& run) {
    PrAnalizaSL analysis(&Collection());
    for (const golden_row& r : rows) {
      SCOPED_TRACE(std::string(r.text) + " / " + r.token_text + " " + r.msd);
      const auto before = RunOnSentences(Collection(), analysis, r.text, [](PrAnalizaSL&) {});
      const auto after = RunOnSentences(Collection(), analysis, r.text, run);
      ASSERT_LT(r.token, after.size()) << Describe(after);
      ASSERT_EQ(after[r.token].text, r.token_text) << Describe(after);
      ASSERT_THAT(before[r.token].msds, Contains(r.msd)) << "not tagged so:\n" << Describe(before);
      if (r.kept) {
        EXPECT_THAT(after[r.token].msds, Contains(r.msd)) << Describe(after);
      } else {
        EXPECT_THAT(after[r.token].msds, Not(Contains(r.msd))) << Describe(after);
      }
    }
  }

  static void Homographs(PrAnalizaSL& a) { a.ApplyHomographRules(); }
  // The date and numeral hooks as the pre-pass calls them.
  static void DatesAndNumerals(PrAnalizaSL& a) {
    const auto joined = [&](int p) {
      return a.input->token(
          PrPodatkiBesedila::token_type)[static_cast<std::size_t>(a.sentence_start + p)];
    };
    for (int p = 0; p + 1 < a.sentence_length; ++p) {
      a.ApplyDateRules(p);
      if (p + 2 < a.sentence_length && joined(p + 2) == 0) a.ApplyNumeralRules(p);
    }
  }
  static void WholePrepass(PrAnalizaSL& a) { a.MarkSpecialTokens(); }
};

TEST_F(PrepassOnCoreData, HomographAndFunctionWordRules) {
  ExpectRows(
      {
          // "pravi , da": the verb, not the adjective; ", da je": the conjunction, not "dati".
          {"On pravi, da je res.", 1, "pravi", "Pkozem", false},
          {"On pravi, da je res.", 1, "pravi", "Gpvsde--------d", true},
          {"On pravi, da je res.", 3, "da", "Gppste--n-----d", false},
          {"On pravi, da je res.", 3, "da", "Vdednd", true},
          {"On pravi da je res.", 1, "pravi", "Pkozem", true},
          {"Vem da je to on.", 1, "da", "Gppste--n-----d", true},
          // "jih" after ", ki" takes the gender of the word before the comma.
          {"Videl sem moške, ki jih je poklical.", 5, "jih", "Zotmmr--d-s------m", true},
          {"Videl sem moške, ki jih je poklical.", 5, "jih", "Zotzmr--d-s------m", false},
          {"Videl sem moške, ki jih je poklical.", 5, "jih", "Zotsmr--d-s------m", false},
          {"Videl sem ženske, ki jih je poklical.", 5, "jih", "Zotzmr--d-s------m", true},
          {"Videl sem ženske, ki jih je poklical.", 5, "jih", "Zotsmr--d-s------m", false},
          {"Videl sem ženske, ki jih je poklical.", 5, "jih", "Zotmmr--d-s------m", true},
          {"Pravi, da dela, ki jih je veliko.", 6, "jih", "Zotsmr--d-s------m", true},
          {"Pravi, da dela, ki jih je veliko.", 6, "jih", "Zotmmr--d-s------m", false},
          // "pa" a word after a comma is the particle.
          {"Na Vrhu je dom, v Polju pa Lipa.", 7, "pa", "Vpevnn", false},
          {"Na Vrhu je dom, v Polju pa Lipa.", 7, "pa", "Lb", true},
          {"Ti pa si tu.", 1, "pa", "Vpevnn", true},
          // After "ki", "sem" is the auxiliary and "je" before a participle too; "je" before
          // anything else may be the pronoun.
          {"Avto, ki sem jo kupil, je nov.", 3, "sem", "Rso", false},
          {"Pridi sem, ki si tu.", 1, "sem", "Rso", true},
          {"Garaža, ki je bila nova, je tu.", 3, "je", "Zotzer--d-s------e", false},
          {"Hiša, ki je ni videl, je tu.", 3, "je", "Zotzer--d-s------e", true},
      },
      Homographs);
}

TEST_F(PrepassOnCoreData, AFeminineAntecedentMovesTheMasculineReadingOfJihBack) {
  PrAnalizaSL analysis(&Collection());
  const auto after =
      RunOnSentences(Collection(), analysis, "Videl sem ženske, ki jih je poklical.", Homographs);
  ASSERT_GT(after.size(), 5u);
  EXPECT_EQ(after[5].msds, (std::vector<std::string>{"Zotmmt--d-s------m", "Zotmmr--d-s------m",
                                                     "Zotzmr--d-s------m", "Zotzmt--d-s------m"}))
      << Describe(after);
}

TEST_F(PrepassOnCoreData, DateAndNumeralRules) {
  ExpectRows(
      {
          // "3 maja" is a date; after "7" the month keeps no singular or dual noun.
          {"Rojen je bil 3 maja, ona pa 7 maja.", 4, "maja", "Somer---e", true},
          {"Rojen je bil 3 maja, ona pa 7 maja.", 9, "maja", "Somer---e", false},
          {"Rojen je bil 3 maja, ona pa 7 maja.", 9, "maja", "Somdi---d", false},
          {"Rojen je bil 3 maja, ona pa 7 maja.", 9, "maja", "Rco", true},
          // "leta 2024", "20 let".
          {"Leta 2024 je bilo 20 let.", 0, "Leta", "Sosmi---m", false},
          {"Leta 2024 je bilo 20 let.", 0, "Leta", "Somer---e", false},
          {"Leta 2024 je bilo 20 let.", 0, "Leta", "Soser---e", true},
          {"Leta 2024 je bilo 20 let.", 5, "let", "Sosdr---d", false},
          {"Leta 2024 je bilo 20 let.", 5, "let", "Somei---e", false},
          {"Leta 2024 je bilo 20 let.", 5, "let", "Sosmr---m", true},
          {"Pred 5 leti je prišel.", 0, "Pred", "Dpet", false},
          {"Pred 5 leti je prišel.", 0, "Pred", "Dpeo", true},
          {"Pred 5 leti je prišel.", 2, "leti", "Sosdi---d", false},
          {"Pred 5 leti je prišel.", 2, "leti", "Gpvsde--------n", false},
          {"Pred 5 leti je prišel.", 2, "leti", "Sosmo---m", true},
          // "več kot" before a number is a comparison.
          {"Več kot 5 ljudi je prišlo.", 0, "Ve&ccaron;", "Rkp", false},
          {"Več kot 5 ljudi je prišlo.", 0, "Ve&ccaron;", "Rpo", true},
          {"Več kot 5 ljudi je prišlo.", 1, "kot", "Somei---e", false},
          {"Več kot 5 ljudi je prišlo.", 1, "kot", "Vdednn", true},
          {"Ima več kot 100 knjig.", 2, "kot", "Vdednn", true},
          {"Imel je več kot pet let.", 3, "kot", "Somei---e", true},
          // The word after a number written in digits.
          {"Več kot 5 ljudi je prišlo.", 3, "ljudi", "Somdr---d", false},
          {"Več kot 5 ljudi je prišlo.", 3, "ljudi", "Sommr---m", true},
          {"Prišlo je 5 milijonov ljudi.", 3, "milijonov", "Sommr---m", true},
          {"Prišlo je 5 milijonov ljudi.", 3, "milijonov", "Somdr---d", false},
          // "ki" is followed by no imperative.
          {"Človek, ki pravi to, je tu.", 3, "pravi", "Gpvsde--------d", false},
          {"Človek, ki pravi to, je tu.", 3, "pravi", "Gppste--n-----d", true},
      },
      DatesAndNumerals);
}

TEST_F(PrepassOnCoreData, NamesAndCapitals) {
  ExpectRows(
      {
          // A capitalised word at the start of a sentence keeps its common-noun readings.
          {"Otok je lep.", 0, "Otok", "Somei---e", true},
          {"Gora je visoka.", 0, "Gora", "Sozei---e", true},
          // Inside a sentence a capitalised word that may be a name is one.
          {"Kupil je Gora in Reka.", 2, "Gora", "Sozei---e", false},
          {"Kupil je Gora in Reka.", 2, "Gora", "Snzei---e", true},
          // A lower-case word is no name.
          {"Na vrhu je gora.", 3, "gora", "Snzei---e", false},
          {"Na vrhu je gora.", 3, "gora", "Sozei---e", true},
          // A numeral noun after a number.
          {"Tja je 2 km do konca.", 3, "km", "Sqmei---e", true},
      },
      WholePrepass);
}

}  // namespace
