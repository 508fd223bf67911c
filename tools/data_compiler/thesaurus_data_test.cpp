/*
 * Checks how a small MyThes file becomes thesaurus content: which headwords get an ending group,
 * which rules that group holds, and whether inflected queries reach their headwords through them.
 * Each test builds a lexicon from the same few lemmas and passes it with a temporary data file to
 * thesaurus_from_mythes. The first two tests inspect groups, counts and rule text in memory. The
 * last writes the content to disk and queries it with the engine's lookup, holding the engine's
 * lock while it does so.
 */
#include "tools/data_compiler/thesaurus_data.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <unistd.h>

#include "engine/lexicon/thesaurus/thesaurus.hpp"
#include "engine/lexicon/thesaurus/thesaurus_file.hpp"
#include "tools/data_compiler/text.hpp"

namespace data_compiler {
namespace {

namespace fs = std::filesystem;

struct lemma_forms {
  const char* lemma;
  char pos;
  std::vector<const char*> forms;
};

// The lemma's own spelling is added as a form too, so a lemma with an empty list, such as zelo,
// still has one form. Each MSD is the part-of-speech letter and 18 dashes, 19 letters in all.
lexicon small_lexicon(const std::vector<lemma_forms>& lemmas) {
  lexicon lex;
  for (const auto& l : lemmas) {
    const auto at = lex.lemma_of(l.lemma, l.pos, l.lemma, "test");
    lex.add(at, l.lemma, std::string(1, l.pos) + std::string(18, '-'));
    for (const char* f : l.forms) lex.add(at, f, std::string(1, l.pos) + std::string(18, '-'));
  }
  return lex;
}

// A MyThes file (ISO 8859-2) of headwords with one meaning each.
class mythes_file {
 public:
  using entries = std::vector<std::pair<std::string, std::string>>;  // headword, label
  // The name varies only with the process id, so two of these objects must not be alive at once in
  // one process: they would share a file.
  explicit mythes_file(const entries& rows)
      : path_(fs::temp_directory_path() / ("thesaurus-data-" + std::to_string(getpid()) + ".dat")) {
    std::ofstream out(path_, std::ios::binary);
    out << "ISO8859-2\n";
    for (const auto& [headword, label] : rows) out << headword << "|1\n" << label << "|sopomenka\n";
  }
  ~mythes_file() { fs::remove(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::map<std::string, int> groups_of(const thesaurus_content& c) {
  std::map<std::string, int> out;
  for (const auto& e : c.source.entries) out[e.headword] = e.group;
  return out;
}

// In "-ost" gost and most inflect alike and outnumber kost; the tests of choosing a paradigm by
// its ending rest on this majority.
const std::vector<lemma_forms> kLemmas = {
    {"miza", 'S', {"mize", "mizi", "mizo", "miz"}}, {"gost", 'S', {"gosta", "gostu", "gostom"}},
    {"most", 'S', {"mosta", "mostu", "mostom"}},    {"kost", 'S', {"kosti", "kostjo"}},
    {"hoditi", 'G', {"hodim", "hodiš", "hodi"}},    {"zelo", 'R', {}},
};

TEST(ThesaurusData, HeadwordsTakeTheInflectionOfTheirLemmaOrOfLemmasThatEndAlike) {
  const mythes_file dat({{"miza", "(sam.)"},
                         {"\xb9iza", "(sam.)"},   // šiza: unknown, ends like "miza"
                         {"radost", "(sam.)"},    // most lemmas in "-ost" are masculine
                         {"goditi se", "(gl.)"},  // reflexive: by its first word
                         {"elektronski naslov", "(sam.)"},
                         {"zelo", "(prisl.)"},
                         {"hoditi", "(sam.)"}});  // a wrong label: the lemma still counts
  const auto lex = small_lexicon(kLemmas);
  const auto c = thesaurus_from_mythes(dat.path(), lex);
  auto g = groups_of(c);
  EXPECT_NE(g["miza"], 0);
  EXPECT_EQ(g["šiza"], g["miza"]);
  EXPECT_NE(g["radost"], 0);
  EXPECT_NE(g["goditi se"], 0);
  EXPECT_NE(g["hoditi"], 0);
  EXPECT_EQ(g["elektronski naslov"], 0);
  EXPECT_EQ(g["zelo"], 0);
  // By lemma: miza and hoditi. By ending: šiza, radost and goditi se, the last of which is also
  // the one inflecting phrase.
  EXPECT_EQ(c.counts.by_lemma, 2u);
  EXPECT_EQ(c.counts.by_ending, 3u);
  EXPECT_EQ(c.counts.phrases, 1u);
  EXPECT_EQ(c.counts.other_phrases, 1u);
  EXPECT_EQ(c.counts.uninflected, 1u);

  // The reflexive's rules write its space as "~" and reach it from the bare verb as well.
  const auto groups = split(c.source.cross_references, '/');
  // Group numbers start at 1 because 0 means no group, so group 1 is element 0 of the split text.
  const auto& reflexive = groups[static_cast<std::size_t>(g["goditi se"] - 1)];
  // For godim this rule takes off "m" and puts on "ti se", giving goditi se; the one below takes
  // nothing off and appends " se" to goditi.
  EXPECT_NE(reflexive.find("m:ti~se"), std::string::npos) << reflexive;
  EXPECT_NE(reflexive.find(":~se"), std::string::npos) << reflexive;
}

TEST(ThesaurusData, DictionaryFormsChooseAmongParadigmsThatEndAlike) {
  const auto lex = small_lexicon(kLemmas);
  const mythes_file dat(mythes_file::entries{{"radost", "(sam.)"}});
  // radost is the only headword in the file, so the whole rule text is that of its group.
  const auto rules_of_radost = [&](const std::set<std::string>* forms) {
    const auto c = thesaurus_from_mythes(dat.path(), lex, forms);
    return c.source.cross_references;
  };
  // Without forms the commoner paradigm (gost, most) wins; the dictionary's forms vouch for kost's.
  EXPECT_NE(rules_of_radost(nullptr).find("om:"), std::string::npos);
  // These forms fit the pattern of kosti and kostjo: taking "i" from radosti or "jo" from radostjo
  // leaves radost, so both rules have nothing after the colon.
  const std::set<std::string> forms = {"radost", "radosti", "radostjo"};
  EXPECT_EQ(rules_of_radost(&forms), "i: jo:");
}

// The file the writer makes answers inflected queries through the ending rules.
TEST(ThesaurusData, InflectedQueriesFindTheirHeadwordInTheWrittenFile) {
  const mythes_file dat(
      {{"\xb9iza", "(sam.)"}, {"goditi se", "(gl.)"}, {"goditi", "(gl.)"}, {"miza", "(sam.)"}});
  const auto c = thesaurus_from_mythes(dat.path(), small_lexicon(kLemmas));
  const fs::path file =
      fs::temp_directory_path() / ("thesaurus-data-" + std::to_string(getpid()) + ".lex");
  lxt::writer::write_thesaurus(file, c.source);

  auto lock = lxt::lock_thesaurus();
  lxt::install_thesaurus_tables();
  ASSERT_EQ(lxt::thes_open(file.string()), lxt::thes_ok);
  auto find = [](const std::string& utf8) {
    const auto cp = lxt::writer::utf8_to_cp1250(utf8);
    std::vector<unsigned char> key(cp.size() + 1);
    lxt::thes_map_chars(cp.c_str(), key.data());
    return lxt::thes_find(key.data());
  };
  const auto rules = thesaurus_rule_text(file);
  struct query {
    const char* word;
    std::vector<const char*> headwords;  // what the query finds, in any order
  };
  // šizo leads to šiza as mizo does to miza; godim and goditi must each reach both the plain verb
  // and the reflexive.
  const query queries[] = {
      {"šizo", {"šiza"}},
      {"godim", {"goditi", "goditi se"}},
      {"goditi", {"goditi", "goditi se"}},
      {"Mize", {"miza"}},
      {"mizam", {}},  // no rule of theirs ends so
  };
  for (const auto& q : queries) {
    std::vector<long> expected;
    for (const char* h : q.headwords) expected.push_back(find(h));
    auto found = lxt::thesaurus_lookup(rules, lxt::writer::utf8_to_cp1250(q.word));
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected) << q.word;
  }
  // Closed before the file is removed, and while the lock is still held.
  lxt::thes_close();
  fs::remove(file);
}

}  // namespace
}  // namespace data_compiler
