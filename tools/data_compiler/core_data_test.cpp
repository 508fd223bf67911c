// The compiled core data (build/<cfg>/data/core) read through the engine's readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/thesaurus/thesaurus.hpp"
#include "engine/lexicon/thesaurus/thesaurus_file.hpp"
#include "engine/lexicon/speller/word_list.hpp"
#include "tools/data_compiler/text.hpp"
#include "tools/data_compiler/thesaurus_data.hpp"
#include "tools/data_compiler/verify.hpp"
#include "tools/tag/core_data_test_support.hpp"
#include "tools/thesaurus_writer/thesaurus_writer.hpp"
#include "tools/wordlist_writer/word_list_writer.hpp"

namespace data_compiler {
namespace {

class CoreData : public core_data_test::CoreData {
 protected:
  // The readings of a UTF-8 word as "lemma MSD" (lemma as the entry names it, MSD without
  // its trailing "-").
  static std::set<std::string> readings(const std::string& word) {
    std::vector<PrReading> found(200);
    const int n = Collection().LookupWord(to_entity(word).c_str(), found.data(), 200, 1, 0);
    std::set<std::string> out;
    for (int i = 0; i < n; ++i) {
      std::string msd = Collection().MsdString(found[static_cast<std::size_t>(i)].msd);
      while (!msd.empty() && msd.back() == '-') msd.pop_back();
      out.insert(std::string(Collection().LemmaOf(found[static_cast<std::size_t>(i)].entry, nullptr,
                                                  0, 0)) +
                 " " + msd);
    }
    return out;
  }
};

TEST_F(CoreData, CommonWordsOfEveryPartOfSpeech) {
  struct row {
    const char* word;
    const char* reading;  // lemma and MSD the word must have among its readings
  };
  const row cases[] = {
      {"hiša", "hi&scaron;a Sozei---e"},  // noun
      {"knjige", "knjiga Sozer---e"},
      {"fanta", "fant Somet--de"},  // animate accusative
      {"leta", "leto Sosmi---m"},
      {"Ljubljani", "Ljubljana Snzem---e"},  // settlement
      {"lepega", "lep Pkomet--d"},           // adjective
      {"lep", "lep Pkomein"},
      {"najlepši", "lep Pksmein"},
      {"slovenski", "slovenski Pvomeid"},   // relational adjective
      {"delam", "delati Gppspe--n-----n"},  // verb
      {"naredil", "narediti Gpdr-emt------d"},
      {"nimam", "imeti Gppspe--d-----n"},  // negated present
      // Verbs the analyser lacks or reads only as other words: from the hand lemmas.
      {"zanima", "zanimati Gppste--n-----n"},
      {"zbudil", "zbuditi Gpdr-emt------d"},
      {"dežuje", "de&zcaron;evati Gppste--n-----n"},
      {"odvržejo", "odvre&ccaron;i Gppstm--n-----d"},
      {"odvrgel", "odvre&ccaron;i Gpdr-emt------d"},
      {"posnamem", "posneti Gppspe--n-----d"},
      {"povede", "povesti Gppste--n-----d"},
      // Nouns of help pages the analyser lacks.
      {"vezaja", "vezaj Somer---e"},
      {"prepoznavanje", "prepoznavanje Sosei---e"},
      {"ni", "biti Gvpste--d"},            // auxiliary
      {"bo", "biti Gpppte--n"},            // full verb "biti"
      {"ga", "on Zotmet--d-s------e"},     // clitic
      {"njega", "on Zotmet--n-s------e"},
      {"se", "se Zp---t--dos"},
      {"mojega", "moj Zspmete---p-d----e"},  // possessive pronoun
      {"ta", "ta (s) Zk-mei----p------e"},   // demonstrative
      {"kdo", "kdo Zv-mei----s------e"},
      {"pet", "pet'5 Kgmeib----mr"},  // numeral
      {"prvi", "prvi'1 Kvmeibd"},
      {"tretje", "tretji'3 Kvseib"},  // a soft stem: the neuter in -e
      {"12", "12'12 K----a"},
      {"zelo", "zelo Rmo--o"},    // adverb
      {"lepo", "lepo;6lep Rno"},  // the entry names its adjective
      {"v", "v (m) Dpem"},        // preposition
      {"z", "z (o) Dpeo-z"},
      {"in", "in Vpevnn"},  // conjunction
      {"da", "da Vdednd"},
      {"kot", "kot Vdednn------------v"},
      {"tudi", "tudi La"},  // particle
      {"ne", "ne Ln"},
      {"več", "ve&ccaron; Rkp"},
      {"veliko", "veliko Pop-et-----mr"},  // a quantity word that governs a genitive
      {"zvečer", "zve&ccaron;er Rco"},       // a time adverb the analyser lacks
      {"dvesto", "dvesto'200 Kgmeib----mr"},  // hundreds: inflected like "sto", with the value
      {"petstotih", "petsto'500 Kgmmmb"},
      {"ah", "ah M"},         // interjection
      {"npr.", "npr. Ok"},    // abbreviation
      {"angl.", "angl. Ok"},  // the tokenizer's abbreviation
      {"itn.", "itn. Ok"},    // sentence-final abbreviation
      {"EU", "EU Sa-ei---e"},
      {"gdč.", "gd&ccaron;. Ok"},  // from the tokenizer's list
      {"USB", "USB Samer---e"},    // acronyms and names of the hand list
      {"ZDA", "ZDA Sazmm---m"},
      {"MP3", "MP3 Samei---e"},
      {"Linux", "Linux Semet---e"},
      {"GB", "GB Sqmmr---m"},     // unit symbol
      {"$vejica", "$vejica Iv"},  // punctuation
      {"angleški jezik", "angle&scaron;ki jezik Somei---e"},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(readings(c.word).count(c.reading)) << c.word << " lacks " << c.reading;
  EXPECT_FALSE(readings("tretjo").count("tretji'3 Kvseib"));
  EXPECT_TRUE(readings("xyzzy").empty());
  EXPECT_TRUE(readings("d.").empty());  // a tokenizer's abbreviation the hand table leaves out
}

TEST_F(CoreData, BuiltInPatternsResolve) {
  const auto patterns = load_builtin_patterns(std::filesystem::path(VESKAL_SOURCE_DIR) /
                                              "data/slovenian/builtin_patterns.txt");
  ASSERT_GT(patterns.required.size(), 150u);
  for (const auto& s : patterns.required) {
    std::int32_t entry = 0, msd = 0;
    EXPECT_EQ(Collection().FindEntry(s.c_str(), &entry, &msd), 0) << s;
    EXPECT_GT(entry, 0) << s;
  }
  const std::int32_t biti = Collection().FindLemma("biti", 'G');
  ASSERT_NE(biti, 0);
  EXPECT_STREQ(Collection().LemmaForm(biti, "Gpppte-------------", nullptr, 0), "bo");
}

TEST_F(CoreData, FormsRegenerate) {
  const std::int32_t hisa = Collection().FindLemma("hi&scaron;a", 'S');
  ASSERT_NE(hisa, 0);
  char buffer[4096];
  lxt::msd_code codes[100];
  ASSERT_EQ(Collection().LemmaForms(hisa, "Soz-o--------------", buffer, sizeof buffer, codes, 100),
            0);
  std::set<std::string> forms;
  for (const char* p = buffer; *p; p += std::strlen(p) + 1) forms.insert(p);
  EXPECT_EQ(forms, (std::set<std::string>{"hi&scaron;o", "hi&scaron;ama", "hi&scaron;ami"}));
  EXPECT_STREQ(Collection().LemmaForm(hisa, "Sozmr---m----------", nullptr, 0), "hi&scaron;");
  const std::int32_t jaz = Collection().FindLemma("jaz", 'Z');
  ASSERT_NE(jaz, 0);
  EXPECT_STREQ(Collection().LemmaForm(jaz, "Zop-ed--d----------", nullptr, 0), "mi");
}

// Candidates with č, š or ž pass the collection's trigram filter.
TEST_F(CoreData, SimilarWordsReachLettersWithCarons) {
  struct row {
    const char* word;
    const char* lemma;
  };
  const row cases[] = {
      {"hisa", "hi&scaron;a"}, {"zaba", "&zcaron;aba"}, {"casopis", "&ccaron;asopis"}};
  for (const auto& c : cases) {
    std::vector<PrReading> found(200);
    const int n = Collection().FindSimilarWords(c.word, found.data(), 200, 1, 0, 0);
    std::set<std::string> lemmas;
    for (int i = 0; i < n; ++i)
      lemmas.insert(Collection().LemmaOf(found[static_cast<std::size_t>(i)].entry, nullptr, 0, 0));
    EXPECT_TRUE(lemmas.count(c.lemma)) << c.word << " lacks " << c.lemma;
  }
}

TEST_F(CoreData, WordListAndThesaurus) {
  lxt::word_list list;
  ASSERT_EQ(list.open_file(core_data_test::CoreDir() / "uVXl.lex"), 0);
  ASSERT_EQ(list.read_header(), 0);
  EXPECT_EQ(list.lookup(lxt::writer::to_seven_bit("hiše")), lxt::listed::primary);
  EXPECT_EQ(list.lookup(lxt::writer::to_seven_bit("ljubljani")), lxt::listed::secondary);
  // Abbreviations without their period, letters in the lower-case list, acronyms and names
  // in the capitalised one.
  struct listed_word {
    const char* word;
    lxt::listed list;
  };
  const listed_word words[] = {{"npr", lxt::listed::primary},  {"angl", lxt::listed::primary},
                               {"itn", lxt::listed::primary},  {"e", lxt::listed::primary},
                               {"x", lxt::listed::primary},    {"sms", lxt::listed::secondary},
                               {"tv", lxt::listed::secondary}, {"ubuntu", lxt::listed::secondary}};
  for (const auto& w : words)
    EXPECT_EQ(list.lookup(lxt::writer::to_seven_bit(w.word)), w.list) << w.word;
  EXPECT_EQ(list.lookup(lxt::writer::to_seven_bit("hšia")), lxt::listed::absent);

  auto lock = lxt::lock_thesaurus();
  lxt::install_thesaurus_tables();
  ASSERT_EQ(lxt::thes_open((core_data_test::CoreDir() / "MSTH3SL.LEX").string()), lxt::thes_ok);
  auto find = [](const std::string& utf8) {
    const auto cp = lxt::writer::utf8_to_cp1250(utf8);
    std::vector<unsigned char> key(cp.size() + 1);
    lxt::thes_map_chars(cp.c_str(), key.data());
    return lxt::thes_find(key.data());
  };
  EXPECT_GE(find("hiša"), 0);
  EXPECT_GE(find("lep"), 0);
  EXPECT_EQ(find("hišam"), -1);

  // Inflected queries reach their headword through the ending rules, whether the headword
  // is a lexicon lemma, inflects like lemmas that end alike, or is a phrase whose first
  // word inflects.
  const auto rules = thesaurus_rule_text(core_data_test::CoreDir() / "MSTH3SL.LEX");
  ASSERT_FALSE(rules.empty());
  struct query {
    const char* word;
    const char* headword;
  };
  const query queries[] = {
      {"hiše", "hiša"},           {"lepega", "lep"},          {"delamo", "delati"},
      {"promenado", "promenada"}, {"meridianom", "meridian"}, {"abonentke", "abonentka"},
      {"šalimo", "šaliti se"},    {"šaliti", "šaliti se"},    {"ponavljajoči", "ponavljajoč se"},
      {"Hiše", "hiša"},
  };
  for (const auto& q : queries) {
    const long at = find(q.headword);
    ASSERT_GE(at, 0) << q.headword;
    const auto found = lxt::thesaurus_lookup(rules, lxt::writer::utf8_to_cp1250(q.word));
    EXPECT_NE(std::find(found.begin(), found.end(), at), found.end())
        << q.word << " does not find " << q.headword;
  }
  EXPECT_TRUE(lxt::thesaurus_lookup(rules, "xyzzy").empty());
  lxt::thes_close();
}

}  // namespace
}  // namespace data_compiler

namespace data_compiler {
namespace {

TEST_F(CoreData, PrepassWordsWithoutReadingsAreReported) {
  const auto lists = verify_prepass_words(
      Collection(), std::filesystem::path(VESKAL_SOURCE_DIR) / "data/slovenian/prepass_words.tsv");
  EXPECT_TRUE(lists.errors.empty()) << lists.errors.front();
  EXPECT_GT(lists.patterns_total, 1000u);
  EXPECT_GT(lists.patterns_resolved, lists.patterns_total / 2);
  EXPECT_EQ(lists.warnings.size(), lists.patterns_total - lists.patterns_resolved);

  const auto file = std::filesystem::path(::testing::TempDir()) / "prepass_words.tsv";
  {
    std::ofstream out(file);
    out << "# a comment\nA\t!Otok\nE\tna\tprimer\nB\txyzzyq\nQ\tmiza\nE\t\t\n";
  }
  const auto r = verify_prepass_words(Collection(), file);
  EXPECT_EQ(r.patterns_total, 4u);
  EXPECT_EQ(r.patterns_resolved, 3u);  // "!Otok" in lower case, "na", "primer"
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_NE(r.warnings[0].find("xyzzyq"), std::string::npos);
  EXPECT_EQ(r.errors.size(), 2u);  // the list Q, the row without a word
}

}  // namespace
}  // namespace data_compiler
