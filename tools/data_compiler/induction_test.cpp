#include "tools/data_compiler/induction.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <tuple>

#include "tools/data_compiler/collection_build.hpp"

namespace data_compiler {
namespace {

std::string pad(std::string m) {
  m.resize(19, '-');
  return m;
}

using form_rows = std::vector<std::pair<const char*, const char*>>;

// An analyser lemma with its forms and MSDs.
void add_analysed(lexicon& lex, const char* lemma, char pos, const char* source,
                  const form_rows& forms) {
  const auto l = lex.lemma_of(lemma, pos, lemma, source);
  for (const auto& [form, msd] : forms) lex.add(l, form, pad(msd));
}

// An analyser lexicon with one feminine noun paradigm and one adjective.
lexicon small_lexicon() {
  lexicon lex;
  add_analysed(lex, "riba", 'S', "n",
               {{"riba", "Sozei---e"},
                {"ribe", "Sozer---e"},
                {"ribi", "Sozed---e"},
                {"ribo", "Sozet---e"},
                {"rib", "Sozmr---m"},
                {"ribah", "Sozmm---m"}});
  add_analysed(lex, "lep", 'P', "adj",
               {{"lep", "Pkomein"}, {"lepo", "Pkosei"}, {"lepše", "Pkpsei"}, {"najlepše", "Pkssei"}});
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
  // "vrba" has five of the six forms, "koba" only two; "kova" has five, but no plural
  // dative, locative or instrumental, and "kovega" shows they are an adjective's; "soba"
  // has no such look-alike and needs no plural; "riba" is known.
  const auto d =
      dictionary({"vrba", "koba", "kova", "soba", "riba"},
                 {"vrba", "vrbe", "vrbi", "vrbo", "vrbah", "koba", "kobe", "kova", "kove", "kovi",
                  "kovo", "kov", "kovega", "soba", "sobe", "sobi", "sobo", "sob", "riba"});
  const auto n = induce_lemmas(d, lex);
  EXPECT_EQ(n.lemmas, 2u);
  EXPECT_EQ(n.unmatched, 2u);
  EXPECT_NE(lex.find_lemma("soba", 'S'), lexicon::npos);
  const auto vrba = lex.find_lemma("vrba", 'S');
  ASSERT_NE(vrba, lexicon::npos);
  EXPECT_TRUE(lex.lemmas()[vrba].induced);
  // Only the forms the dictionary has.
  std::vector<std::string> forms;
  for (const auto& f : lex.lemmas()[vrba].forms) forms.push_back(f.form + " " + f.msd.substr(0, 5));
  EXPECT_EQ(forms, (std::vector<std::string>{"vrba Sozei", "vrbe Sozer", "vrbi Sozed", "vrbo Sozet",
                                             "vrbah Sozmm"}));
  EXPECT_EQ(lex.find_lemma("koba", 'S'), lexicon::npos);

  // The entry text of an induced lemma carries the mark.
  const auto c = build_collection(lex, 0);
  EXPECT_EQ(c.entries[vrba].text, std::string("vrba+So") + kInducedMark);
  EXPECT_EQ(c.entries[0].text, "riba+So");
}

TEST(Induction, AFormTakenAsTheLemmaHasTheStemAsItsGenitivePlural) {
  auto lex = small_lexicon();
  // "grb" is the genitive plural of "grba"; "grebi" (say a verb the paradigm cannot hold)
  // has forms that look like the cases of a noun "greba", of which it is only the dative.
  hunspell_dictionary d;
  d.entries.push_back({"grb", {"grba", "grbe", "grbi", "grbo"}});
  d.entries.push_back({"grebi", {"greba", "grebe", "grebo"}});
  d.forms = {"grb",   "grba",  "grbe",  "grbi",  "grbo",  "grbah",
             "greba", "grebe", "grebi", "grebo", "grebah"};
  std::sort(d.forms.begin(), d.forms.end());
  const auto n = induce_lemmas(d, lex);
  EXPECT_EQ(n.lemmas, 1u);
  EXPECT_EQ(n.unmatched, 1u);
  EXPECT_NE(lex.find_lemma("grba", 'S'), lexicon::npos);
  EXPECT_EQ(lex.find_lemma("greba", 'S'), lexicon::npos);
}

TEST(Induction, WordListWordsEnterOnlyWhereAParadigmPlacesThem) {
  auto lex = small_lexicon();
  // "vrba" has no dictionary entry, only forms; the list adds its lemma and one more form.
  // "ribba" (a typo) and "x-ray" (not letters only) find no place.
  const auto d = dictionary({}, {"vrbe", "vrbi", "vrbah"});
  const auto file = std::filesystem::temp_directory_path() / "veskal-induction-word-list.txt";
  {
    std::ofstream out(file);
    // Capitals are read in small letters; a capitalised word the list (or the dictionary)
    // has in small letters, and words run together, are left out.
    out << "vrba\r\nVRBO\nribba\nx-ray\n\nVrba\nVrbi\nMetka\nvrbaRibba\nvrbo\n";
  }
  const auto listed = read_word_list(file, d);
  std::filesystem::remove(file);
  EXPECT_EQ(listed.forms,
            (std::vector<std::string>{"Metka", "ribba", "vrba", "vrbah", "vrbe", "vrbi", "vrbo"}));
  EXPECT_EQ(listed.entries.size(), 4u);
  const auto n = induce_lemmas(listed, lex);
  EXPECT_EQ(n.lemmas, 1u);
  const auto vrba = lex.find_lemma("vrba", 'S');
  ASSERT_NE(vrba, lexicon::npos);
  EXPECT_EQ(lex.lemmas()[vrba].forms.size(), 5u);
  EXPECT_EQ(lex.find_lemma("ribba", 'S'), lexicon::npos);
  EXPECT_THROW(read_word_list(file, d), std::runtime_error);
}

std::vector<std::string> forms_of(const lexicon& lex, std::size_t l) {
  std::vector<std::string> forms;
  for (const auto& f : lex.lemmas()[l].forms)
    forms.push_back(f.form + " " + f.msd.substr(0, f.msd.find('-')));
  return forms;
}

// A lemma of one form.
void add_lemma(lexicon& lex, const char* lemma, char pos, const char* form, const char* msd) {
  lex.add(lex.lemma_of(lemma, pos, lemma, "hand"), form, pad(msd));
}

// The outside lists' words: known, names written small, words without their marks, and
// words one edit from a function word are kept out; the rest is admitted.
TEST(Induction, ListedWordFilter) {
  auto lex = small_lexicon();
  add_lemma(lex, "kateri", 'Z', "kateri", "Zv-mei");
  add_lemma(lex, "ali", 'V', "ali", "Vp");
  add_lemma(lex, "Ljubljana", 'S', "Ljubljani", "Snzem---e");
  add_lemma(lex, "žaba", 'S', "žaba", "Sozei---e");
  const listed_word_filter filter(dictionary({}, {"vrba"}), lex);
  using verdict = listed_word_filter::verdict;
  const std::pair<const char*, verdict> cases[] = {
      {"vrba", verdict::known},          {"riba", verdict::known},
      {"ljubljani", verdict::small_name}, {"zaba", verdict::marks_dropped},
      {"kteri", verdict::near_function_word},   // a letter dropped
      {"katteri", verdict::near_function_word}, // one added
      {"eli", verdict::near_function_word},     // one changed
      {"lai", verdict::near_function_word},     // two swapped
      {"koteri", verdict::near_function_word},  // one changed
      {"kteir", verdict::admitted},             // two edits
      {"Eli", verdict::admitted},               // a name
      {"vrbica", verdict::admitted},
  };
  for (const auto& [word, expected] : cases) EXPECT_EQ(filter.judge(word), expected) << word;
}

// A dictionary word whose paradigm would give a function word's form keeps its other forms
// only: "vrbo" (here a form of "biti") is no form of the induced "vrba".
TEST(Induction, FunctionWordsAreNoFormOfAnInducedLemma) {
  auto lex = small_lexicon();
  add_lemma(lex, "ribi", 'Z', "ribi", "Zp---r--dos");
  add_lemma(lex, "biti", 'G', "vrbo", "Gvpste--n");
  const auto words = function_word_forms(lex);
  EXPECT_TRUE(words.count("ribi"));
  EXPECT_TRUE(words.count("vrbo"));
  EXPECT_FALSE(words.count("riba"));  // a noun's form

  const auto d = dictionary({"vrba"}, {"vrba", "vrbe", "vrbi", "vrbo", "vrbah", "ribi"});
  induction_settings settings;
  settings.reserved = &words;
  ASSERT_EQ(induce_lemmas(d, lex, settings).lemmas, 1u);
  const auto vrba = lex.find_lemma("vrba", 'S');
  ASSERT_NE(vrba, lexicon::npos);
  EXPECT_EQ(forms_of(lex, vrba),
            (std::vector<std::string>{"vrba Sozei", "vrbe Sozer", "vrbi Sozed", "vrbah Sozmm"}));
}

// A placed verb's participle takes no form the analyser has: "deti" keeps "deti", "del" and
// "de", while "dela" and "delo" stay the noun's alone; its present keeps a noun's form ("hrani"
// of "hraniti" beside "hrana").
TEST(Induction, APlacedVerbLeavesTheAnalysersFormsAlone) {
  lexicon lex;
  add_analysed(lex, "vreti", 'G', "vblex",
               {{"vreti", "Gpn-----------n"},
                {"vrel", "Gpdr-emt------n"},
                {"vrela", "Gpdr-ezt------n"},
                {"vrelo", "Gpdr-est------n"},
                {"vre", "Gppste--n-----n"}});
  add_analysed(lex, "delo", 'S', "n", {{"delo", "Sosei---e"}, {"dela", "Soser---e"}, {"de", "Sosem---e"}});
  const auto d = dictionary({"deti"}, {"deti", "del", "dela", "delo", "de"});
  ASSERT_EQ(induce_lemmas(d, lex).lemmas, 1u);
  const auto deti = lex.find_lemma("deti", 'G');
  ASSERT_NE(deti, lexicon::npos);
  EXPECT_EQ(forms_of(lex, deti), (std::vector<std::string>{"deti Gpn", "del Gpdr", "de Gppste"}));
}

// A list word a paradigm places only with the forms of other lemmas ("tist" beside "tisti"'s
// "tista", "tisto") brings nothing but itself: with two new forms asked, it is left out.
TEST(Induction, AListWordMustBringFormsOfItsOwn) {
  auto lex = small_lexicon();
  const auto vrba = lex.lemma_of("vrba", 'S', "vrba", "n");
  for (const char* f : {"vrbe", "vrbi", "vrbo", "vrb", "vrbah"}) lex.add(vrba, f, pad("Sozer---e"));
  // "vrba" itself is not yet a form; "grba" brings "grba" and "grbah".
  hunspell_dictionary d = dictionary({"vrba", "grba"}, {"vrba", "vrbe", "vrbi", "vrbo", "vrb", "vrbah",
                                                       "grba", "grbe", "grbi", "grbo", "grbah"});
  induction_settings settings;
  settings.min_new_forms = 2;
  const auto n = induce_lemmas(d, lex, settings);
  EXPECT_EQ(n.lemmas, 1u);
  EXPECT_NE(lex.find_lemma("grba", 'S'), lexicon::npos);
  EXPECT_EQ(lex.lemmas()[vrba].forms.size(), 5u);
  EXPECT_EQ(lex.find("vrba", 'S', "vrba"), vrba);  // no second lemma
  // One new form is enough by default.
  EXPECT_EQ(induce_lemmas(d, lex).lemmas, 1u);
}

// An entry that gives a stem's "-a", "-e", "-i" and "-o" holds a feminine noun in -a, also
// where a masculine paradigm fits the stem ("rob": "robu", "robom") or the stem is known;
// without it "robo" and "miško" had no instrumental.
TEST(Induction, FeminineNounsInABesideAMasculineStem) {
  auto lex = small_lexicon();
  const auto zob = lex.lemma_of("zob", 'S', "zob", "n");
  for (const auto& [form, msd] : std::vector<std::pair<const char*, const char*>>{
           {"zob", "Somei---e"}, {"zoba", "Somer---e"}, {"zobu", "Somed---e"},
           {"zobom", "Someo---e"}, {"zobi", "Sommi---m"}, {"zobe", "Sommt---m"}}) {
    lex.add(zob, form, pad(msd));
  }
  hunspell_dictionary d;
  d.entries.push_back({"rob", {"rob", "roba", "robu", "robom", "robi", "robe", "robo"}});
  // An adjective's entry: its "-ega" is attested.
  d.entries.push_back({"kov", {"kov", "kova", "kove", "kovi", "kovo"}});
  // Masculine only: no "-o".
  d.entries.push_back({"srb", {"srb", "srba", "srbu", "srbom", "srbi", "srbe"}});
  for (const auto& e : d.entries) d.forms.insert(d.forms.end(), e.forms.begin(), e.forms.end());
  d.forms.push_back("kovega");
  std::sort(d.forms.begin(), d.forms.end());
  d.forms.erase(std::unique(d.forms.begin(), d.forms.end()), d.forms.end());
  induce_lemmas(d, lex);

  const auto roba = lex.find_lemma("roba", 'S');
  ASSERT_NE(roba, lexicon::npos);
  EXPECT_EQ(forms_of(lex, roba), (std::vector<std::string>{"roba Sozei", "robe Sozer", "robi Sozed",
                                                           "robo Sozet", "rob Sozmr"}));
  EXPECT_NE(lex.find_lemma("rob", 'S'), lexicon::npos);  // the masculine as well
  EXPECT_EQ(lex.find_lemma("kova", 'S'), lexicon::npos);
  EXPECT_EQ(lex.find_lemma("srba", 'S'), lexicon::npos);
  EXPECT_NE(lex.find_lemma("srb", 'S'), lexicon::npos);
}

// Present participles of imperfective verbs, where the dictionary has them.
TEST(Induction, PresentParticiplesOfVerbs) {
  lexicon lex;
  const auto leteti = lex.lemma_of("leteč", 'P', "leteč/5leteti", "pp");
  for (const auto& [form, msd] : std::vector<std::pair<const char*, const char*>>{
           {"leteč", "Pdomein"}, {"letečega", "Pdomer"}, {"letečem", "Pdosem"},
           {"leteča", "Pdozei"}, {"letečo", "Pdozet"}}) {
    lex.add(leteti, form, pad(msd));
  }
  const char* imperfective = "Gppstm--n-----n";
  const char* perfective = "Gppstm--n-----d";
  for (const auto& [verb, form, msd] : std::vector<std::tuple<const char*, const char*, const char*>>{
           {"plavati", "plavajo", imperfective},
           {"ležati", "ležijo", imperfective},
           {"nesti", "nesejo", imperfective},
           {"teči", "tečejo", imperfective},  // "tekoč": not made from "tečejo"
           {"piti", "pijo", imperfective},    // "peč" is a noun: no "peča", "pečo"
           {"skočiti", "skočijo", perfective},
           {"brati", "berejo", imperfective}}) {  // "beroč" not in the dictionary
    lex.add(lex.lemma_of(verb, 'G', verb, "vblex"), form, pad(msd));
  }
  std::vector<std::string> dictionary{"plavajoč", "plavajoča", "plavajočo", "ležeč", "ležeča",
                                      "ležečo",   "nesoč",     "nesoča",    "nesočo", "tečoč",
                                      "tečoča",   "tečočo",    "peč",       "peči",   "skočeč",
                                      "skočeča",  "skočečo"};
  std::sort(dictionary.begin(), dictionary.end());
  EXPECT_EQ(derive_present_participles(lex, dictionary), 3u);
  for (const char* name : {"plavajoč", "ležeč", "nesoč"}) {
    SCOPED_TRACE(name);
    const auto l = lex.find_lemma(name, 'P');
    ASSERT_NE(l, lexicon::npos);
    EXPECT_TRUE(lex.lemmas()[l].induced);
    EXPECT_EQ(lex.lemmas()[l].forms.size(), 5u);  // the model's forms, attested or not
  }
  const auto plavajoc = lex.find_lemma("plavajoč", 'P');
  EXPECT_EQ(lex.lemmas()[plavajoc].entry, "plavajoč/5plavati");
  EXPECT_EQ(forms_of(lex, plavajoc)[2], "plavajočem Pdosem");
  for (const char* none : {"tečoč", "peč", "skočeč", "beroč"})
    EXPECT_EQ(lex.find_lemma(none, 'P'), lexicon::npos) << none;
  // Made once.
  EXPECT_EQ(derive_present_participles(lex, dictionary), 0u);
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
