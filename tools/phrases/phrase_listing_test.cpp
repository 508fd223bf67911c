// The word groups of the core data on real sentences: each family gives the phrase records
// it is written for (label, first token + span, agreement and descriptor letters).
#include "tools/phrases/phrase_listing.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>

#include "engine/analysis/core/work_areas.hpp"

namespace phrase_tool {
namespace {

grammar* CoreGrammar() {
  static const std::unique_ptr<grammar> g = []() -> std::unique_ptr<grammar> {
#ifdef VESKAL_DATA_CORE_DIR
    const auto file = std::filesystem::path(VESKAL_DATA_CORE_DIR) / "PRSLSL.MPZ";
    if (std::filesystem::exists(file)) return std::make_unique<grammar>(file.string());
#endif
    return nullptr;
  }();
  return g.get();
}

class CoreGroups : public ::testing::Test {
 protected:
  void SetUp() override {
    if (CoreGrammar() == nullptr) GTEST_SKIP() << "no compiled core data in this build";
  }
  // The one sentence of `utf8`.
  static sentence One(const char* utf8) {
    auto s = Analyse(*CoreGrammar(), utf8);
    EXPECT_EQ(s.size(), 1u) << utf8;
    return s.empty() ? sentence{} : s.front();
  }
  // "LABEL start+span agreement descriptor" of each record.
  static std::vector<std::string> Keys(const sentence& s) {
    std::vector<std::string> keys;
    for (const record& r : s.records) {
      keys.push_back(r.label + " " + std::to_string(r.start) + "+" + std::to_string(r.tokens) +
                     " " + r.agreement + " " + r.descriptor);
    }
    return keys;
  }
};

struct family_case {
  const char* family;
  const char* sentence;
  std::vector<std::string> records;  // among the sentence's records
};

TEST_F(CoreGroups, EachFamilyGivesItsRecords) {
  const family_case cases[] = {
      {"common noun, accusative", "Berem knjigo.", {"JED 1+1 zett-e------ --------"}},
      {"given name, copula, adverb",
       "Janez je doma.",
       {"JED 0+1 meit-e------ ---i----", "GPO 1+1 -e-t-------- nsb-----",
        "PRS 2+1 ------------ --s-----"}},
      {"preposition with its case, noun",
       "Živim v mestu.",
       {"PRE 1+1 --m--------- --------", "JED 2+1 semt-e------ --------",
        "GOS 0+1 -e-p-------- nsn-----"}},
      {"demonstrative head, adjective, noun",
       "To je lepa hiša.",
       {"JED 0+1 seit-e------ k-------", "PRV 2+1 zei--e------ o-------",
        "JED 3+1 zeit-e------ --------"}},
      {"cardinal, participle, auxiliary",
       "Videl sem dva psa.",
       {"PRV 2+1 mdt--------- o----g--", "JED 3+1 mdtt-d------ --------",
        "GDE 0+1 me---------- l-------", "GPO 1+1 -e-p-------- nsb-----"}},
      {"numeral from five governs a genitive plural",
       "Prišlo jih je pet.",
       {"JED 3+1 meit-emr---- G-------", "PRV 3+1 mei---mr---- o----g--"}},
      {"date and clock time",
       "Prišel je 17. maja 2023 ob 10.30.",
       {"DXD 2+1 ------------ --------", "DXM 3+1 ------------ aE------",
        "DXL 4+1 ------------ a--a----", "PRE 5+1 --m--------- --------",
        "DXC 6+1 ------------ aaa-----"}},
      {"number and unit",
       "Kupil je 5 kg moke.",
       {"PCP 2+1 ------------ -g------", "SCP 3+1 mmrt-m------ --------"}},
      {"coordination, reflexive clitic",
       "Janez in Marija se smejita.",
       {"VEZ 1+1 ------------ v-i-----", "JED 2+1 zeit-e------ ---i----",
        "GSE 3+1 ------------ e-------"}},
      {"conditional, second auxiliary, personal pronoun",
       "To bi bil on.",
       {"GPO 1+1 ------------ -gb-----", "GDB 2+1 me---------- l-------",
        "JED 3+1 meit-e------ o-------"}},
      {"relative clause with a clitic",
       "Hiša, ki jo je zgradil Janez, je lepa.",
       {"LOC 1+1 ------------ zv-----v", "VEZ 2+1 ------------ zoq-----",
        "VEZ 2+1 ------------ zor-----", "GDE 5+1 me---------- l-------"}},
      {"modal and infinitive, subordinator",
       "Moram iti domov, ker je pozno.",
       {"GVE 0+2 -e-p-------- --bn----", "PRS 2+1 ------------ --s-----",
        "VEZ 4+1 ------------ zod-----"}},
      {"da and the final mark",
       "Vem, da prideš.",
       {"VEZ 2+1 ------------ zodi----", "GOS 3+1 -e-d-------- nsd-----",
        "LOC 4+1 ------------ k------p"}},
      {"given name and surname", "Prišel je Janez Novak.", {"JED 2+2 meit-e------ ---m-i--"}},
      {"interrogative head and question mark",
       "Kdo je prišel?",
       {"JED 0+1 meit-e------ e-------", "LOC 3+1 ------------ k------v"}},
  };
  for (const auto& c : cases) {
    const auto keys = Keys(One(c.sentence));
    for (const auto& want : c.records) {
      EXPECT_THAT(keys, ::testing::Contains(want)) << c.family << ": " << c.sentence;
    }
  }
}

// Openers and levels come with the records: "ki" and "da" open a clause, the comma of a
// list is phrase-level, the clause-opening comma is not. Only bit 0 is the level: the
// segment analysis marks records it has used in the higher bits.
TEST_F(CoreGroups, OpenersAndLevels) {
  const sentence s = One("Vem, da je Janez, Peter in Marija.");
  bool da_opens = false, list_comma = false, clause_comma = false;
  for (const record& r : s.records) {
    da_opens |= r.label == "VEZ" && r.descriptor == "zodi----" && r.opener == 1;
    list_comma |= r.label == "VEZ" && r.descriptor == "v-----v-" && (r.flags & 1) == 1 && r.start == 5;
    clause_comma |= r.label == "LOC" && r.descriptor == "zv-----v" && (r.flags & 1) == 0 && r.start == 1;
  }
  EXPECT_TRUE(da_opens);
  EXPECT_TRUE(list_comma);
  EXPECT_TRUE(clause_comma);
}

// A 40-token news sentence stays well inside the record limit, and every word of it gets a
// record.
TEST_F(CoreGroups, ANewsSentenceStaysInsideTheLimits) {
  const sentence s =
      One("Vlada je v četrtek na seji v Ljubljani sprejela predlog zakona o javnih financah, ki ga "
          "bo državni zbor "
          "obravnaval 17. maja 2023, minister pa je dejal, da se bodo plače javnih uslužbencev "
          "povečale za 5 odstotkov.");
  ASSERT_GE(s.tokens.size(), 40u);
  EXPECT_LT(s.records.size(), static_cast<std::size_t>(analysis::phrase_record_capacity) / 4);
  const coverage c = Coverage({s});
  EXPECT_EQ(c.covered, c.words);
}

// A noun followed by a genitive noun becomes one chart item: the attribute joins its head
// through the alternatives group of its readings.
TEST_F(CoreGroups, AGenitiveAttributeJoinsItsHead) {
  const sentence s = One("Knjiga brata je na mizi.");
  bool joined = false;
  for (const chart_item& c : s.chart) {
    joined =
        joined ||
        (c.start == 0 && c.end == 2 && c.node.find("(-JED:(-SAMe:") != std::string::npos &&
         c.node.find("[0]<") != std::string::npos && c.node.find(")),(-#") != std::string::npos);
  }
  EXPECT_TRUE(joined);
}

// Chart items are counted by the tokens they span.
TEST(Coverage, SpanHistogram) {
  sentence s;
  s.chart = {{1, 0, 1, 0, "a"}, {2, 1, 3, 0, "b"}, {3, 0, 3, 0, "c"}, {4, 2, 3, 0, "d"}};
  const coverage c = Coverage({s, s});
  EXPECT_EQ(c.spans, (std::map<int, long>{{1, 4}, {2, 2}, {3, 2}}));
}

// A segment counts when one typed clause has exactly its span: a clause of another span, a
// sentence analysis or an embedded constituent text does not count.
TEST(SegmentShare, CountsSegmentsSpannedByOneTypedClause) {
  sentence s;
  s.segments = {{0, 4}, {4, 7}, {7, 11}};
  s.clauses = {{0, 4, 0, "(-STAg-:(0PVD)"},   // the first segment
               {4, 11, 0, "(-STAd-:(0PVD)"},  // two segments at once
               {4, 7, 0, "(-STC:(-OSB)"},     // a sentence analysis
               {7, 11, 0, "(-SFR:(-DSF)"}};   // not a clause
  EXPECT_TRUE(SegmentHasClause(s, {0, 4}));
  EXPECT_FALSE(SegmentHasClause(s, {4, 7}));
  EXPECT_FALSE(SegmentHasClause(s, {7, 11}));
  sentence last;
  last.segments = {{0, 3}};
  last.clauses = {{0, 3, 0, "(-STAg-:"}};
  const segment_share share = SegmentShare({s, last});
  EXPECT_EQ(share.segments, 4);
  EXPECT_EQ(share.parsed, 2);
  EXPECT_EQ(share.inner, 2);
  EXPECT_EQ(share.inner_parsed, 1);
}

// The node of a chart item without its word parts ("{entry;codes}", "[tokens]", "<msd>");
// values such as "{5}" or "{a,a17,be,a-2023}" stay.
std::string Shape(const std::string& node) {
  std::string out;
  for (std::size_t i = 0; i < node.size(); ++i) {
    const char c = node[i];
    const char close = c == '[' ? ']' : c == '<' ? '>' : c == '{' ? '}' : '\0';
    const std::size_t end = close != '\0' ? node.find(close, i) : std::string::npos;
    const bool word = end != std::string::npos &&
                      (c != '{' || node.substr(i, end - i).find(';') != std::string::npos);
    if (word) {
      i = end;
      continue;
    }
    out += c;
  }
  return out;
}

struct node_case {
  const char* sentence;
  int start, end;     // the chart item's tokens
  const char* shape;  // its node without word parts; null: no item over these tokens
};

// Every node family on real sentences: an item over the tokens with this node, or none for
// the rows the builders must refuse. A failing row lists the sentence's chart items.
class CoreNodes : public CoreGroups, public ::testing::WithParamInterface<node_case> {};

TEST_P(CoreNodes, ChartItemsOfTheFamily) {
  const node_case& row = GetParam();
  const sentence s = One(row.sentence);
  std::vector<std::string> shapes;
  for (const chart_item& k : s.chart)
    if (k.start == row.start && k.end == row.end) shapes.push_back(Shape(k.node));
  std::ostringstream built;
  Write({s}, built);
  if (row.shape == nullptr) {
    EXPECT_THAT(shapes, ::testing::IsEmpty()) << built.str();
  } else {
    EXPECT_THAT(shapes, ::testing::Contains(std::string(row.shape))) << built.str();
  }
}

INSTANTIATE_TEST_SUITE_P(
    NounHeads, CoreNodes,
    ::testing::Values(
        node_case{"Velika hiša stoji.", 0, 2, "(-SFR:(-DSF:(-PFR:(-DPF:(-PRVo:))),(-JED:(-SAMe:))"},
        node_case{"On pride.", 0, 1, "(-SFR:(-DSF:(-JED:(-OSZnemt:))"},
        node_case{"Kdo je prišel?", 0, 1, "(-SFR:(-DSF:(-JED:(-SAZeem:))"},
        node_case{"Hiša, ki jo je zgradil oče.", 3, 4, "(-SFR:(-DSF:(-JED:(-OSZnezt:))"},
        node_case{"Vem, kateri pride.", 2, 3, "(-SFR:(-DSF:(-JED:(-PRZem:))"},
        // Adjective and noun disagree: no item over both.
        node_case{"To je velik hiša.", 2, 4, nullptr}));

INSTANTIATE_TEST_SUITE_P(
    Modifiers, CoreNodes,
    ::testing::Values(node_case{"Živim v veliki hiši.", 2, 4,
                                "(-SFR:(-DSF:(-PFR:(-DPF:(-PRVo:))),(-JED:(-SAMe:))"},
                      node_case{"Videl sem dva psa.", 2, 4,
                                "(-SFR:(-DSF:(-PFR:(-DPF:(-STVgb:{2}))),(-JED:(-SAMd:))"},
                      node_case{"To je moja hiša.", 2, 4,
                                "(-SFR:(-DSF:(-PFR:(-DPF:(-PZAso:))),(-JED:(-SAMe:))"},
                      // A preposition alone is no item: its noun phrase attaches to it.
                      node_case{"Živim v veliki hiši.", 1, 2, nullptr}));

INSTANTIATE_TEST_SUITE_P(Joining, CoreNodes,
                         ::testing::Values(node_case{"To je hiša, ki jo je zgradil oče.", 2, 4,
                                                     "(-SFR:(-DSF:(-JED:(-SAMe:)),(-LOCvv:))"},
                                           node_case{"Ne Janez, ampak Peter.", 1, 3,
                                                     "(-SFR:(-DSF:(-JED:(-SAMe:)),(-LOCvv:))"},
                                           // A comma with no member before it joins nothing.
                                           node_case{"To je hiša, ki jo je zgradil oče.", 3, 4,
                                                     nullptr}));

INSTANTIATE_TEST_SUITE_P(
    AdverbsAndParticles, CoreNodes,
    ::testing::Values(
        node_case{"Včeraj sem šel v mesto.", 0, 1, "(-PRF:(-PRS-:)"},
        node_case{"Prišel je že Janez.", 2, 4, "(-SFR:(-DSF:(-CLNf:),(-JED:(-SAMe:))"},
        node_case{"Ne Janez, ampak Peter.", 0, 2, "(-SFR:(-DSF:(-CLNn:),(-JED:(-SAMe:))"},
        node_case{"Niti Janez niti Peter ni prišel.", 2, 4, "(-SFR:(-DSF:(-CLNn:),(-JED:(-SAMe:))"},
        // A particle alone is no item.
        node_case{"Prišel je že Janez.", 2, 3, nullptr}));

INSTANTIATE_TEST_SUITE_P(
    DatesUnitsNames, CoreNodes,
    ::testing::Values(
        node_case{"Prišel je 17. maja 2023 ob 10.30.", 2, 5, "(-PDOc:(-XLEa:{a,a17,be,a-2023}))"},
        node_case{"Prišel je 17. maja 2023 ob 10.30.", 6, 7, "(-PDOc:(-XLEc:{a,e-10,e30,---}))"},
        node_case{"Kupil je 5 kg moke.", 2, 4,
                  "(-PDOc:(-SFR:(-DSF:(-PFR:(-DPF:(-STVgb:{5}))),(-JED:(-SAMm:)))))"},
        node_case{"Janez Novak je prišel.", 0, 2, "(-SFR:(-DSF:(-JED:(-SAMe:(-IMPm:(-SAMe:))))"},
        // Minutes past 59 make no time.
        node_case{"Prišel je ob 10.75.", 3, 4, nullptr}));

struct label_case {
  const char* sentence;
  const char* record;      // "LABEL start+span"
  const char* descriptor;  // the record's descriptor letters, or null for any
};

// Every label the phrase search and clause combination read gets a record from a sentence of
// its own. GDX has none: the lexicon carries no two-part verbs whose second part it would match.
TEST_F(CoreGroups, EveryLabelGivesItsRecord) {
  const label_case cases[] = {
      {"To je lepa hiša.", "PRV 2+1", "o-------"},
      {"Janez je doma.", "PRS 2+1", nullptr},
      {"Berem knjigo.", "JED 1+1", "--------"},
      {"Prišel je gospod Janez Novak.", "DPR 3+2", "im------"},
      {"V skladu z zakonom je to prav.", "PRE 0+3", "--------"},
      {"Celo Janez je prišel.", "CLN 0+1", "f-------"},
      {"Okoli pet ljudi je prišlo.", "CLE 0+1", "g-------"},
      {"Janez in Marija se smejita.", "VEZ 1+1", "v-i-----"},
      {"Kdo je prišel?", "LOC 3+1", "k------v"},
      {"Je večji kot Janez.", "PRP 2+1", "k-------"},
      {"Dela kot učitelj.", "PRD 1+1", "q-------"},
      {"Janez (in Peter) je prišel.", "POU 1+1", "-------l"},
      {"Kod gre?", "VPR 0+1", "vp------"},
      {"Vem, da prideš.", "GOS 3+1", nullptr},
      {"Ne vem.", "GNE 0+1", nullptr},
      {"Oh, ne.", "MED 0+1", nullptr},
      {"Janez je moral iti domov.", "GVE 2+2", "--b-----"},
      {"Začel je delati.", "GND 2+1", "n-------"},
      {"Janez je doma.", "GPO 1+1", nullptr},
      {"Videl sem dva psa.", "GDE 0+1", "l-------"},
      {"Začel je delati.", "GNL 2+1", "n-------"},
      {"Hiša, zgrajena leta 1900, je lepa.", "IGP 2+1", "t-------"},
      {"Bil je tam od 5. do 7. maja.", "DXP 3+2", "o-------"},
      {"Jih je pet?", "OPR 0+1", nullptr},
      {"Prišel je 17. maja 2023.", "DXM 3+1", "aE------"},
      {"Prišel je 17. maja 2023.", "DXD 2+1", nullptr},
      {"Prišel je 17. maja 2023.", "DXL 4+1", nullptr},
      {"Kupil je 5 kg moke.", "PCP 2+1", nullptr},
      {"Prosim, pridi.", "CLK 0+1", "c-------"},
      {"Iti domov je bilo težko.", "IGR 0+1", "--------"},
      {"Iti domov je bilo težko.", "IGS 0+1", "n-------"},
      {"Pustil ga je spati.", "GPR 0+1", nullptr},
      {"Janez in Marija se smejita.", "GSE 3+1", "e-------"},
      {"Kupil je 5 kg moke.", "SCP 3+1", nullptr},
      {"Naredil je to zame.", "PPO 3+2", nullptr},
      {"Glede na to, da dežuje, ostanem doma.", "PPD 0+2", nullptr},
      {"Prišel je 17.5.2023.", "DXT 2+1", nullptr},
      {"Prišel je zjutraj ob 10.30 uri.", "DXE 2+1", "az------"},
      {"To bi bil on.", "GDB 2+1", "l-------"},
      {"Prišel je zjutraj ob 10.30 uri.", "DXN 5+1", "u-------"},
      {"Prišel je zjutraj ob 10.30 uri.", "DXC 4+1", nullptr},
      {"Treba je iti.", "PVP 0+1", nullptr},
      {"Začel je delati.", "GNP 2+1", "n-------"},
      {"Pridem lahko jutri.", "GPT 1+1", nullptr},
      {"Šel je spat.", "GNT 2+1", "a-------"},
      {"To je zelo lepa hiša.", "DPS 2+1", nullptr},
      {"Šel je spat.", "IGM 2+1", nullptr},
      {"Hvala za pomoč.", "NOS 0+1", nullptr},
      {"Preberi stran 5.", "PDX 1+2", "nab-----"},
  };
  for (const auto& c : cases) {
    const sentence s = One(c.sentence);
    bool found = false;
    for (const record& r : s.records) {
      const std::string at =
          r.label + " " + std::to_string(r.start) + "+" + std::to_string(r.tokens);
      found =
          found || (at == c.record && (c.descriptor == nullptr || r.descriptor == c.descriptor));
    }
    std::ostringstream built;
    Write({s}, built);
    EXPECT_TRUE(found) << c.record << " " << (c.descriptor ? c.descriptor : "") << " in "
                       << c.sentence << "\n"
                       << built.str();
  }
}

// The broad families on the words they are written for: multi-word prepositions and
// subordinators, comparison, paired conjunctions and verb chains.
TEST_F(CoreGroups, BroadFamiliesGiveTheirRecords) {
  const family_case cases[] = {
      {"multi-word preposition with the case it governs",
       "Na podlagi zakona je to prav.",
       {"PRE 0+2 --r--------- --------"}},
      {"subordinator over a comma",
       "Ostal je, kljub temu, da dežuje.",
       {"VEZ 3+4 ------------ zod-----"}},
      {"comparison clause",
       "Naredil je tako, kot je rekel.",
       {"VEZ 4+1 ------------ zok-----", "VEZ 2+3 ------------ zok-----"}},
      {"paired conjunction",
       "Niti Janez niti Peter ni prišel.",
       {"VEZ 0+1 ------------ v-i--v--", "VEZ 2+1 ------------ v-i--d--"}},
      {"motion verb and supine", "Pride pogledat.", {"GVE 0+2 -e-t-------- --bn----"}},
      {"relative adverb inside a phrase",
       "Hiša, kjer živim, je lepa.",
       {"PRS 2+1 ------------ v-------"}},
      {"yes-no question opener", "Ali prideš?", {"VPR 0+1 ------------ vb------"}},
      {"modal and phase verbs with an infinitive",
       "Smem iti, namerava oditi, neha deževati.",
       {"GVE 0+2 -e-p-------- --bn----", "GVE 3+2 -e-t-------- --bn----",
        "GVE 6+2 -e-t-------- --bn----"}},
      {"participle of a modal verb", "Ni smel iti.", {"GVE 1+2 me---------- --b-----"}},
      {"participle of a phase verb", "Je nehal delati.", {"GVE 1+2 me---------- --b-----"}},
      {"motion verbs with a supine",
       "Stopi pogledat, je skočil kupit.",
       {"GVE 0+2 -e-t-------- --bn----", "GVE 4+2 me---------- --b-----"}},
      {"one-word subordinators", "Pridem, čeravno dežuje.", {"VEZ 2+1 ------------ zod-----"}},
      {"two-word subordinators",
       "Pridem, brž ko morem, razen kadar dežuje.",
       {"VEZ 2+2 ------------ zod-----", "VEZ 6+2 ------------ zod-----"}},
      {"relative adverbs of place",
       "Mesto, kamor grem, je tam, koder hodim.",
       {"PRS 2+1 ------------ v-------", "VPR 2+1 ------------ ap------",
        "VPR 8+1 ------------ ap------"}},
      {"interrogative adverb of origin", "Odkod si?", {"VPR 0+1 ------------ vp------"}},
  };
  for (const auto& c : cases) {
    const auto keys = Keys(One(c.sentence));
    for (const auto& want : c.records) {
      EXPECT_THAT(keys, ::testing::Contains(want)) << c.family << ": " << c.sentence;
    }
  }
}

// A fixed sample of prose: no sentence may lose covered words or words inside multi-token
// chart items when groups are added, and the records stay within the limit. The table is
// rewritten only on purpose (VESKAL_REWRITE_PHRASE_TABLE set), never to make a failure pass.
TEST_F(CoreGroups, TheSampleDoesNotGetWorse) {
  const auto path =
      std::filesystem::path(VESKAL_SOURCE_DIR) / "tools/phrases/testdata/regression_sentences.tsv";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  const bool rewrite = std::getenv("VESKAL_REWRITE_PHRASE_TABLE") != nullptr;
  std::ostringstream table;
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') {
      table << line << "\n";
      continue;
    }
    std::istringstream fields(line);
    long covered = 0, inside = 0;
    std::size_t records = 0;
    std::string text;
    fields >> covered >> inside >> records;
    fields.ignore(1);
    std::getline(fields, text);
    const auto sentences = Analyse(*CoreGrammar(), text);
    const coverage c = Coverage(sentences);
    std::size_t now = 0;
    for (const sentence& s : sentences) {
      now += s.records.size();
      EXPECT_LT(s.records.size(), static_cast<std::size_t>(analysis::phrase_record_capacity))
          << text;
    }
    ++rows;
    table << c.covered << "\t" << c.in_long_items << "\t" << now << "\t" << text << "\n";
    if (rewrite) continue;
    EXPECT_GE(c.covered, covered) << "covered words: " << text;
    EXPECT_GE(c.in_long_items, inside) << "words inside chart items: " << text;
  }
  EXPECT_GE(rows, 40);
  if (rewrite) std::ofstream(path) << table.str();
}

TEST(Grammar, AFileWithoutGroupsIsRefused) {
  EXPECT_THROW(grammar("/nonexistent/PRSLSL.MPZ"), std::runtime_error);
}

}  // namespace
}  // namespace phrase_tool
