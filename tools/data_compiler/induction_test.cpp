#include "tools/data_compiler/induction.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tools/data_compiler/collection_build.hpp"

namespace data_compiler {
namespace {

std::string pad(std::string m) {
  m.resize(19, '-');
  return m;
}

// An analyser lexicon with one feminine noun paradigm and one adjective.
lexicon small_lexicon() {
  lexicon lex;
  const auto riba = lex.lemma_of("riba", 'S', "riba", "n");
  for (const auto& [form, msd] : std::vector<std::pair<const char*, const char*>>{
           {"riba", "Sozei---e"}, {"ribe", "Sozer---e"}, {"ribi", "Sozed---e"}, {"ribo", "Sozet---e"}, {"rib", "Sozmr---m"}}) {
    lex.add(riba, form, pad(msd));
  }
  const auto lep = lex.lemma_of("lep", 'P', "lep", "adj");
  for (const auto& [form, msd] : std::vector<std::pair<const char*, const char*>>{
           {"lep", "Pkomein"}, {"lepo", "Pkosei"}, {"lepše", "Pkpsei"}, {"najlepše", "Pkssei"}}) {
    lex.add(lep, form, pad(msd));
  }
  return lex;
}

hunspell_dictionary dictionary(std::vector<std::string> stems, std::vector<std::string> forms) {
  hunspell_dictionary d;
  for (auto& s : stems) d.entries.push_back({s, {s}});
  std::sort(forms.begin(), forms.end());
  d.forms = std::move(forms);
  return d;
}

TEST(Induction, DictionaryWordsTakeTheParadigmTheirFormsShow) {
  auto lex = small_lexicon();
  // "vrba" has four of the five forms, "koba" only two; "riba" is known.
  const auto d = dictionary({"vrba", "koba", "riba"}, {"vrba", "vrbe", "vrbi", "vrbo", "koba", "kobe", "riba"});
  const auto n = induce_lemmas(d, lex);
  EXPECT_EQ(n.lemmas, 1u);
  EXPECT_EQ(n.unmatched, 1u);
  const auto vrba = lex.find_lemma("vrba", 'S');
  ASSERT_NE(vrba, lexicon::npos);
  EXPECT_TRUE(lex.lemmas()[vrba].induced);
  // Only the forms the dictionary has.
  std::vector<std::string> forms;
  for (const auto& f : lex.lemmas()[vrba].forms) forms.push_back(f.form + " " + f.msd.substr(0, 5));
  EXPECT_EQ(forms, (std::vector<std::string>{"vrba Sozei", "vrbe Sozer", "vrbi Sozed", "vrbo Sozet"}));
  EXPECT_EQ(lex.find_lemma("koba", 'S'), lexicon::npos);

  // The entry text of an induced lemma carries the mark.
  const auto c = build_collection(lex, 0);
  EXPECT_EQ(c.entries[vrba].text, std::string("vrba+So") + kInducedMark);
  EXPECT_EQ(c.entries[0].text, "riba+So");
}

TEST(Induction, WordListWordsEnterOnlyWhereAParadigmPlacesThem) {
  auto lex = small_lexicon();
  // "vrba" has no dictionary entry, only forms; the list adds its lemma and one more form.
  // "ribba" (a typo) and "x-ray" (not letters only) find no place.
  const auto d = dictionary({}, {"vrbe", "vrbi"});
  const auto file = std::filesystem::temp_directory_path() / "veskal-induction-word-list.txt";
  {
    std::ofstream out(file);
    out << "vrba\r\nvrbo\nribba\nx-ray\n\n";
  }
  const auto listed = read_word_list(file, d);
  std::filesystem::remove(file);
  EXPECT_EQ(listed.forms, (std::vector<std::string>{"ribba", "vrba", "vrbe", "vrbi", "vrbo"}));
  EXPECT_EQ(listed.entries.size(), 3u);
  const auto n = induce_lemmas(listed, lex);
  EXPECT_EQ(n.lemmas, 1u);
  const auto vrba = lex.find_lemma("vrba", 'S');
  ASSERT_NE(vrba, lexicon::npos);
  EXPECT_EQ(lex.lemmas()[vrba].forms.size(), 4u);
  EXPECT_EQ(lex.find_lemma("ribba", 'S'), lexicon::npos);
  EXPECT_THROW(read_word_list(file, d), std::runtime_error);
}

TEST(Induction, AdverbsOfAdjectives) {
  auto lex = small_lexicon();
  EXPECT_EQ(derive_adverbs(lex), 1u);
  const auto lepo = lex.find_lemma("lepo", 'R');
  ASSERT_NE(lepo, lexicon::npos);
  const auto& l = lex.lemmas()[lepo];
  EXPECT_EQ(l.entry, "lepo/6lep");
  EXPECT_TRUE(l.induced);
  std::vector<std::string> forms;
  for (const auto& f : l.forms) forms.push_back(f.form + " " + f.msd.substr(0, 3));
  EXPECT_EQ(forms, (std::vector<std::string>{"lepo Rno", "lepše Rnp", "najlepše Rns"}));
  // An adverb the lexicon has keeps its forms and takes the adjective's name.
  EXPECT_EQ(derive_adverbs(lex), 0u);
}

}  // namespace
}  // namespace data_compiler
