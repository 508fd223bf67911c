/*
 * Checks the tag table and the analysis parser against a small table held in the source. The
 * helpers build the table, split blank-separated tags and pad expected strings to full length, so
 * the cases can stay short. Covered are filled templates, tag strings without a row, malformed
 * tables and the splitting of analyses.
 */
#include "tools/data_compiler/tag_map.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace data_compiler {
namespace {

// Columns are separated by real tabs, which the loader needs. "mf" carries two letters, so it
// yields two readings.
const char* kTable = R"(# version 7
[values]
G	ma	m
G	mi	m
G	f	z
G	mf	mz
N	sg	e
N	pl	m
C	nom	i
C	gen	r
C	acc	t
D	comp	p
F	ind	n
F	def	d
[shapes]
n $G $N $C	SoGNC--YE
adj $G $N $C $F	PkoGNCF-Y
adj $D $G $N $C $F	PkDGNCF-Y
prn $G $N $C	Zk-GNC
abbr	Sa-eC---e
num	!drop
)";

tag_map table() {
  std::istringstream in(kTable);
  return tag_map::load(in, "test");
}

std::vector<std::string> tags(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

std::string pad(std::string m) {
  m.resize(19, '-');
  return m;
}

TEST(TagMap, FillsTemplatesFromTags) {
  const auto t = table();
  EXPECT_EQ(t.version(), 7);
  struct row {
    const char* tags;
    std::vector<std::string> msds;
  };
  // The order of the expected strings matters, as whole vectors are compared. C unbound gives i,
  // r, t, the order in which the value rows introduce them.
  const row cases[] = {
      // Animacy of nouns from ma/mi, only in the masculine singular accusative.
      {"n ma sg acc", {"Somet--de"}},
      {"n mi sg acc", {"Somet--ne"}},
      {"n ma sg nom", {"Somei---e"}},
      {"n f pl gen", {"Sozmr---m"}},
      // Definiteness only in the masculine singular nominative; degree "o" by default.
      {"adj ma sg nom def", {"Pkomeid"}},
      {"adj f sg nom ind", {"Pkozei"}},
      {"adj comp ma sg nom ind", {"Pkpmein"}},
      // Adjective animacy without ma/mi is left for the forms to settle.
      {"adj mf sg acc ind", {"Pkomet--?", "Pkozet"}},
      // So is theirs with ma/mi: the analyser gives adjectives both for either form.
      {"adj ma sg acc ind", {"Pkomet--?"}},
      {"adj mi sg acc ind", {"Pkomet--?"}},
      // A variable the tags do not bind takes each of its letters.
      {"abbr", {"Sa-ei---e", "Sa-er---e", "Sa-et---e"}},
      {"num", {}},
  };
  for (const auto& c : cases) {
    const auto got = t.map(tags(c.tags));
    // An empty list still counts as a value, so the dropped "num" passes here and is then compared
    // with no strings.
    ASSERT_TRUE(got.has_value()) << c.tags;
    std::vector<std::string> want;
    for (const auto& m : c.msds) want.push_back(pad(m));
    EXPECT_EQ(*got, want) << c.tags;
  }
}

TEST(TagMap, TagStringsWithoutRowAreReported) {
  auto t = table();
  // One tag too few, a tag unknown to G, and a tag string of a length and content no row has.
  EXPECT_FALSE(t.map(tags("n ma sg")).has_value());
  EXPECT_FALSE(t.map(tags("n xx sg nom")).has_value());
  EXPECT_FALSE(t.map(tags("vblex inf")).has_value());
  EXPECT_FALSE(t.map_cached(tags("vblex inf")).has_value());
  // f, sg and gen give z, e and r; animacy stays "-" outside the masculine, and the last letter
  // repeats the number.
  EXPECT_EQ(*t.map_cached(tags("n f sg gen")), std::vector<std::string>{pad("Sozer---e")});
}

TEST(TagMap, MalformedTablesAreRefused) {
  // In turn: a value row with two fields, an undeclared variable, a template over 19 letters, and
  // a table without shapes.
  for (const char* text : {"[values]\nG\tm\n[shapes]\nn\tSo\n", "[shapes]\nn $Q\tSo\n",
                           "[shapes]\nn\tSo-----------------------\n", "[values]\nG\tm\tm\n"}) {
    std::istringstream in(text);
    EXPECT_THROW(tag_map::load(in, "bad"), std::runtime_error) << text;
  }
}

TEST(Analysis, PartsTagsAndTails) {
  auto a = parse_analysis("William<np><ant><ma>+pos<adj><mi><sg><acc>");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->lemma, "William");
  EXPECT_EQ(a->second_lemma, "pos");
  EXPECT_EQ(tag_string(a->tags), "np ant ma + adj mi sg acc");

  a = parse_analysis("študija<n><f><pl><gen># izvedljivosti");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->lemma, "študija izvedljivosti");
  EXPECT_EQ(tag_string(a->tags), "n f pl gen");

  a = parse_analysis("km/h<abbr>");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->lemma, "km/h");

  // In turn: no text, no tag, no lemma, a third part, and an unclosed tag.
  for (const char* bad : {"", "lemma", "<n>", "a<n>+b<n>+c<n>", "a<n"})
    EXPECT_FALSE(parse_analysis(bad)) << bad;
}

}  // namespace
}  // namespace data_compiler
