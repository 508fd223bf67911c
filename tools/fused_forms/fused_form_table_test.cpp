// Deriving the fused-form table from its source and a lexicon.
#include "tools/fused_forms/fused_form_table.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <stdexcept>

namespace fused_forms {
namespace {

// Goes through ReadSource under the name "parts.txt", so an error from it begins with "parts.txt:"
// and the line number, the prefix the refusal test looks for.
std::vector<form_source> Read(const std::string& text) {
  std::istringstream in(text);
  return ReadSource(in, "parts.txt");
}

// A small lexicon: word -> MSDs of its readings.
msd_lookup Lexicon(std::map<std::string, std::vector<std::string>> words) {
  // The map is moved into the closure, so the lookup owns its words and outlives this call. An
  // unknown word gives an empty list, which DeriveRows turns into an error.
  return [words = std::move(words)](const std::string& w) {
    const auto it = words.find(w);
    return it == words.end() ? std::vector<std::string>{} : it->second;
  };
}

TEST(FusedFormSource, ReadsFormsPartsAndClassesAsEntityText) {
  const auto forms = Read(
      "# comment\n\n"
      "čezme\t0\tčez\tDpet\tmene\tZop-et\tbound\t#čéz|me\n"
      "daso\t-1\tda\tVd\tso\tG?pstm\tsecond\r\n"
      "alpa\t-1\tali\tVp\tpa\tVp\tfirst\n");
  ASSERT_EQ(forms.size(), 3u);
  EXPECT_EQ(forms[0].line, 3);
  EXPECT_EQ(forms[0].form, "&ccaron;ezme");
  EXPECT_EQ(forms[0].parts[0].text, "&ccaron;ez");
  EXPECT_EQ(forms[0].parts[1].pattern, "Zop-et");
  EXPECT_EQ(forms[0].accented, "#&ccaron;&eacute;z|me");
  EXPECT_EQ(forms[0].whole, whole_msd::bound);
  EXPECT_EQ(forms[1].kind, -1);
  // This source line ends in CR LF; the CR has to be dropped first, or the last cell would match
  // none of bound, first and second.
  EXPECT_EQ(forms[1].whole, whole_msd::second);
  EXPECT_EQ(forms[1].parts[1].pattern, "G?pstm");
  // With seven cells instead of eight the accented spelling stays empty.
  EXPECT_EQ(forms[1].accented, "");
  EXPECT_EQ(forms[2].whole, whole_msd::first);
}

TEST(FusedFormSource, RefusesMalformedLinesNamingThem) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"zame\t0\tza\tDpet\tmene\tZop-et", "7 or 8"},
      {"zame\t1\tza\tDpet\tmene\tZop-et\tbound", "class"},
      {"zame\tx\tza\tDpet\tmene\tZop-et\tbound", "class"},
      {"zame\t0\t\tDpet\tmene\tZop-et\tbound", "without text"},
      {"zame\t0\tza\t\tmene\tZop-et\tbound", "pattern"},
      {"zame\t0\tza\tDp*t\tmene\tZop-et\tbound", "pattern"},
      {"zame\t0\tza\tDpet\tmene\tZop-et-------------X\tbound", "pattern"},
      {"zame\t0\tza\tDpet\tmene\tZop-et\twhole", "bound, first or second"},
      {"daso\t-1\tda\tVd\tso\tG\tbound", "pronoun"},
      {"\t0\tza\tDpet\tmene\tZop-et\tbound", "without a form"},
  };
  for (const auto& c : cases) {
    try {
      // The comment line in front puts the malformed line at 2, so the prefix checked below also
      // shows that skipped lines count.
      Read("# first\n" + std::string(c.line) + "\n");
      ADD_FAILURE() << c.line << " was accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("parts.txt:2: "), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(FusedFormMsd, BoundFormAndPatterns) {
  EXPECT_EQ(BoundMsd("Zop-et--n-s------e-"), "Zop-et--z-r--------");
  // Only letters 9, 11 and 18 are rewritten: "nos" becomes "zor" with its middle letter kept, and
  // letter 18 is "-" already.
  EXPECT_EQ(BoundMsd("Zp---t--nos--------"), "Zp---t--zor--------");
  // The right length but not a "Z" MSD; the next one starts with "Z" but has 6 letters instead of
  // 19.
  EXPECT_THROW(BoundMsd("Dpet---------------"), std::runtime_error);
  EXPECT_THROW(BoundMsd("Zop-et"), std::runtime_error);
  EXPECT_TRUE(PatternMatches("Zot?et", "Zotmet--n-s------e-"));
  EXPECT_TRUE(PatternMatches("Zot?et", "Zotset--n-s------e-"));
  // "?" stands for the fourth letter only; the sixth, "r" against "t", still has to agree.
  EXPECT_FALSE(PatternMatches("Zot?et", "Zotmer--n-s------e-"));
  EXPECT_FALSE(PatternMatches("Dpet---------------X", "Dpet---------------"));
}

TEST(FusedFormRows, OneRowPerPairOfMatchingReadings) {
  const auto lexicon = Lexicon({{"za", {"Dpeo---------------", "Dpet---------------"}},
                                {"njega",
                                 {"Zotmer--n-s------e-", "Zotmet--n-s------e-",
                                  "Zotset--n-s------e-", "Zotmet--n-s------e-"}},
                                {"da", {"Vdednd-------------", "Lb-----------------"}},
                                {"so", {"Gvpstm--n----------", "Gppstm--n----------"}}});
  const auto rows = DeriveRows(Read("zanj\t0\tza\tDpet\tnjega\tZot?et\tbound\n"
                                    "daso\t-1\tda\tVd\tso\tG\tsecond\n"
                                    "dala\t-1\tda\tVd\tso\tG\tfirst\n"),
                               lexicon);
  // Each form gives 1 x 2 rows: one reading of the first part fits its pattern, and two distinct
  // ones of the second.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].form, "zanj");
  EXPECT_EQ(rows[0].lemma, "zanj");
  EXPECT_EQ(rows[0].msd, "Zotmet--z-r--------");
  EXPECT_EQ(rows[0].part_msds,
            (std::vector<std::string>{"Dpet---------------", "Zotmet--n-s------e-"}));
  EXPECT_EQ(rows[1].msd, "Zotset--z-r--------");  // the repeated reading gives no third row
  EXPECT_EQ(rows[2].parts, (std::vector<std::string>{"da", "so"}));
  EXPECT_EQ(rows[2].kind, -1);
  EXPECT_EQ(rows[2].msd, "Gvpstm--n----------");
  EXPECT_EQ(rows[3].msd, "Gppstm--n----------");
  // With "first" the MSD comes from "da", so the last two rows share it and differ only in the MSD
  // of their second part.
  EXPECT_EQ(rows[4].msd, "Vdednd-------------");
  EXPECT_EQ(rows[5].msd, "Vdednd-------------");
  EXPECT_EQ(rows[5].part_msds[1], "Gppstm--n----------");
}

TEST(FusedFormRows, RefusesAPartWithoutReadingAndTooManyRows) {
  const auto lexicon = Lexicon({{"za", {"Dpet---------------"}}});
  EXPECT_THROW(DeriveRows(Read("zanj\t0\tza\tDpet\tnjega\tZot?et\tbound\n"), lexicon),
               std::runtime_error);
  // Here the word is known, but its only reading does not match the pattern, which is refused just
  // like an unknown word.
  EXPECT_THROW(DeriveRows(Read("zanj\t0\tza\tDpeo\tza\tD\tsecond\n"), lexicon), std::runtime_error);
  std::vector<std::string> many;
  // "a" to "m" gives 13 distinct MSDs, so none is dropped as a repeat and 1 x 13 exceeds the limit
  // of 12. Their short length does no harm, as "second" copies the MSD without calling BoundMsd.
  for (char c = 'a'; c <= 'm'; ++c) many.push_back(std::string("Sozei---") + c);
  const auto wide = Lexicon({{"za", {"Dpet---------------"}}, {"hisa", many}});
  EXPECT_THROW(DeriveRows(Read("zahisa\t0\tza\tDpet\thisa\tS\tsecond\n"), wide),
               std::runtime_error);
  // The first lexicon holds its own copy of the list; dropping one entry leaves 12, the largest
  // count accepted.
  many.pop_back();
  const auto twelve = Lexicon({{"za", {"Dpet---------------"}}, {"hisa", many}});
  EXPECT_EQ(DeriveRows(Read("zahisa\t0\tza\tDpet\thisa\tS\tsecond\n"), twelve).size(), 12u);
}

TEST(FusedFormTable, WritesThirteenCellsPerRowAfterTheHeader) {
  table_row r;
  r.form = r.lemma = "zame";
  r.msd = "Zop-et--z-r--------";
  r.parts = {"za", "mene"};
  r.part_msds = {"Dpet---------------", "Zop-et--n-s------e-"};
  std::ostringstream out;
  WriteTable(out, {r});
  std::istringstream in(out.str());
  std::string line, last;
  int rows = 0;
  while (std::getline(in, line)) {
    ASSERT_FALSE(line.empty());
    if (line[0] != '#') ++rows, last = line;
  }
  EXPECT_EQ(rows, 1);
  // Unused cells are still written: the empty accented spelling shows as two tabs in a row, and
  // parts and part MSDs are each padded to four, hence the two tabs at the end.
  EXPECT_EQ(last,
            "zame\tzame\tZop-et--z-r--------\t\t0\tza\tmene\t\t\tDpet---------------\tZop-et--n-s--"
            "----e-\t\t");
}

}  // namespace
}  // namespace fused_forms
