#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tools/data_compiler/hand_data.hpp"
#include "tools/data_compiler/layout_rules.hpp"
#include "tools/data_compiler/lemma_rules.hpp"

namespace data_compiler {
namespace {

std::string pad(std::string m) {
  m.resize(19, '-');
  return m;
}

TEST(LemmaRules, FirstFittingRowWins) {
  std::istringstream in(
      "adj\t*ski\t2=v\n"
      "adj\t*\t-\n"
      "prn pos\tnjegov\t3=t 7=em\n"
      "*\tbla\t2=x\n"
      "abbr\t=lower\t!drop\n");
  const auto r = lemma_rules::load(in, "t");
  auto value = [&](const char* tags, const char* lemma) {
    std::vector<std::string> t;
    std::istringstream s(tags);
    for (std::string x; s >> x;) t.push_back(x);
    const std::string* v = r.find(t, lemma);
    return v ? *v : std::string("none");
  };
  EXPECT_EQ(value("adj m sg nom", "slovenski"), "2=v");
  EXPECT_EQ(value("adj m sg nom", "bla"), "-");  // the class row comes first
  EXPECT_EQ(value("prn pos p3 m sg nom", "njegov"), "3=t 7=em");
  EXPECT_EQ(value("prn dem m sg nom", "njegov"), "none");
  EXPECT_EQ(value("n f sg nom", "bla"), "2=x");
  EXPECT_EQ(value("abbr", "npr"), "!drop");
  EXPECT_EQ(value("abbr", "EU"), "none");

  std::string msd = pad("Zs-msn");
  apply_letters(msd, "3=t 7=em");
  EXPECT_EQ(msd, pad("Zstmsnem"));
  EXPECT_THROW(apply_letters(msd, "19=ab"), std::runtime_error);
  EXPECT_THROW(apply_letters(msd, "x"), std::runtime_error);
}

TEST(LayoutRules, NumeralValues) {
  std::istringstream in("dva\t2\ndvajset\t20\ndvajseter\t20\npet\t5\n");
  const auto v = numeral_values::load(in, "t");
  EXPECT_EQ(v.value("pet"), 5);
  EXPECT_EQ(v.value("dvaindvajset"), 22);
  EXPECT_EQ(v.value("dvaindvajseter"), 22);
  EXPECT_EQ(v.value("dvajsetindva"), 0);
  EXPECT_EQ(v.value("miza"), 0);
}

TEST(LayoutRules, LettersThatDependOnTheWholeLemma) {
  std::istringstream in("pet\t5\n");
  const auto numerals = numeral_values::load(in, "t");
  lexicon lex;
  // Adjective accusatives: animate when spelled like the genitive, inanimate like the nominative.
  const auto lep = lex.lemma_of("lep", 'P', "lep", "adj");
  lex.add(lep, "lep", pad("Pkomein"));
  lex.add(lep, "lepega", pad("Pkomer"));
  lex.add(lep, "lep", pad("Pkomet--?"));
  lex.add(lep, "lepega", pad("Pkomet--?"));
  // A noun used only in the plural.
  const auto vrata = lex.lemma_of("vrata", 'S', "vrata", "n");
  lex.add(vrata, "vrata", pad("Sosmi---m"));
  lex.add(vrata, "vrat", pad("Sosmr---m"));
  // A cardinal of five governs the genitive plural in the nominative.
  const auto pet = lex.lemma_of("pet", 'K', "pet", "num");
  lex.add(pet, "pet", pad("Kgmmib"));
  lex.add(pet, "petih", pad("Kgmmrb"));
  // So does a collective numeral in the neuter singular nominative and accusative.
  const auto troj = lex.lemma_of("troj", 'K', "troj", "num");
  lex.add(troj, "troje", pad("Klseib"));
  lex.add(troj, "troja", pad("Klsmib"));
  lex.add(troj, "trojih", pad("Klsmrb"));
  // The auxiliary is also a full verb.
  const auto biti = lex.lemma_of("biti", 'G', "biti", "vbser");
  lex.add(biti, "bo", pad("Gvppte--n"));
  // A one-letter preposition.
  const auto z = lex.lemma_of("z", 'D', "z (r)", "pr");
  lex.add(z, "s", pad("Dper"));
  // Soft-stem adjectives in -ji: the neuter singular nominative and accusative in "-je",
  // whatever the analyser spells; the feminine accusative keeps its "-jo".
  const auto zadnji = lex.lemma_of("zadnji", 'P', "zadnji", "adj");
  lex.add(zadnji, "zadnjo", pad("Pvosei"));
  lex.add(zadnji, "zadnjo", pad("Pvoset"));
  lex.add(zadnji, "zadnjo", pad("Pvozet"));
  const auto visok = lex.lemma_of("visok", 'P', "visok", "adj");
  lex.add(visok, "visoko", pad("Pkosei"));

  settle_letters(lex, numerals);
  auto msds = [&](std::size_t l) {
    std::vector<std::string> out;
    for (const auto& f : lex.lemmas()[l].forms) out.push_back(f.form + " " + f.msd);
    return out;
  };
  EXPECT_EQ(msds(lep),
            (std::vector<std::string>{"lep " + pad("Pkomein"), "lepega " + pad("Pkomer"),
                                      "lep " + pad("Pkomet--n"), "lepega " + pad("Pkomet--d")}));
  EXPECT_EQ(msds(vrata),
            (std::vector<std::string>{"vrata " + pad("Sosmi---e"), "vrat " + pad("Sosmr---e")}));
  EXPECT_EQ(msds(pet),
            (std::vector<std::string>{"pet " + pad("Kgmeib----mr"), "petih " + pad("Kgmmrb")}));
  EXPECT_EQ(lex.lemmas()[pet].entry, "pet'5");
  EXPECT_EQ(msds(troj), (std::vector<std::string>{"troje " + pad("Klseib----mr"),
                                                  "troja " + pad("Klsmib"),
                                                  "trojih " + pad("Klsmrb")}));
  EXPECT_EQ(msds(biti),
            (std::vector<std::string>{"bo " + pad("Gvppte--n"), "bo " + pad("Gpppte--n")}));
  EXPECT_EQ(msds(z), std::vector<std::string>{"s " + pad("Dper-s")});
  EXPECT_EQ(msds(zadnji),
            (std::vector<std::string>{"zadnje " + pad("Pvosei"), "zadnje " + pad("Pvoset"),
                                      "zadnjo " + pad("Pvozet")}));
  EXPECT_EQ(msds(visok), std::vector<std::string>{"visoko " + pad("Pkosei")});
}

TEST(HandData, LemmaOfAnEntryText) {
  EXPECT_EQ(lemma_of_entry("v (m)"), "v");
  EXPECT_EQ(lemma_of_entry("pet'5"), "pet");
  EXPECT_EQ(lemma_of_entry("lepo/6lep"), "lepo");
  EXPECT_EQ(lemma_of_entry("km/h"), "km/h");
  EXPECT_EQ(lemma_of_entry("kar koli (n)"), "kar koli");
  EXPECT_EQ(lemma_of_entry("med d (t)"), "med d");
}

// The abbreviations come from the tokenizer's lists; the hand table changes an MSD, leaves
// one out with "-" and adds its own.
class Abbreviations : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(folder_); }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::vector<std::pair<std::string, std::string>> read(const std::string& table) {
    std::ofstream(folder_ / "abbreviations.tsv") << table;
    return abbreviations(folder_);
  }
  const std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() / "veskal-abbreviations-test";
};

TEST_F(Abbreviations, TheTokenizersListsAndTheHandTable) {
  const auto all = read("# comment\nnpr.\tOz\nd.\t-\nstol.\tOk\n");
  auto msd_of = [&](const std::string& form) {
    const auto it =
        std::find_if(all.begin(), all.end(), [&](const auto& a) { return a.first == form; });
    return it == all.end() ? std::string("absent") : it->second;
  };
  EXPECT_EQ(msd_of("dipl."), "Ok");  // first entry
  EXPECT_EQ(msd_of("gdč."), "Ok");   // entity text in UTF-8
  EXPECT_EQ(msd_of("mag."), "Ok");   // without its marker
  EXPECT_EQ(msd_of("kal."), "Ok");
  EXPECT_EQ(msd_of("d.o.o."), "Ok");  // inner full stops
  EXPECT_EQ(msd_of("itn."), "Ok");    // sentence-final list
  EXPECT_EQ(msd_of("npr."), "Oz");    // the table's MSD
  EXPECT_EQ(msd_of("d."), "absent");  // left out
  EXPECT_EQ(msd_of("stol."), "Ok");   // the table's own
  // "čl." is twice in the tokenizer's list, once here.
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const auto& a) { return a.first == "čl."; }),
            1);
}

TEST_F(Abbreviations, MalformedRowsAreRefused) {
  for (const char* table : {"npr\tOk\n", "xyz.\t-\n", "npr.\n"}) {
    EXPECT_THROW(read(table), std::runtime_error) << table;
  }
}

}  // namespace
}  // namespace data_compiler
