// Whole sentences through the phrase records, the phrase search, clause combination, clause
// typing and evaluation: each row is a sentence and the nodes that one filed clause of a
// given span must hold, on the core data of this build and on the full data users run (those
// rows run when the build names a compiled full data folder).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/phrases/phrase_listing.hpp"

namespace phrase_tool {
namespace {

enum class data { core, full };

std::unique_ptr<grammar> Load(const char* folder) {
  const auto file = std::filesystem::path(folder) / "PRSLSL.MPZ";
  return std::filesystem::exists(file) ? std::make_unique<grammar>(file.string()) : nullptr;
}

grammar* Grammar(data d) {
  static const std::unique_ptr<grammar> core = []() -> std::unique_ptr<grammar> {
#ifdef VESKAL_DATA_CORE_DIR
    return Load(VESKAL_DATA_CORE_DIR);
#else
    return nullptr;
#endif
  }();
  static const std::unique_ptr<grammar> full = []() -> std::unique_ptr<grammar> {
#ifdef VESKAL_FULL_DATA_DIR
    return Load(VESKAL_FULL_DATA_DIR);
#else
    return nullptr;
#endif
  }();
  return d == data::core ? core.get() : full.get();
}

// The filed clauses of a one-sentence text as "start-end text", without the lexicon codes
// ("{...}" and "<...>").
std::vector<std::string> Clauses(data d, const char* utf8) {
  const auto sentences = Analyse(*Grammar(d), utf8);
  EXPECT_EQ(sentences.size(), 1u) << utf8;
  std::vector<std::string> out;
  if (sentences.empty()) return out;
  for (const clause& c : sentences.front().clauses) {
    std::string text;
    char close = 0;
    for (const char ch : c.text) {
      if (close != 0) {
        if (ch == close) close = 0;
      } else if (ch == '{' || ch == '<') {
        close = ch == '{' ? '}' : '>';
      } else {
        text += ch;
      }
    }
    out.push_back(std::to_string(c.start) + "-" + std::to_string(c.end) + " " + text);
  }
  return out;
}

// Whether one of the clauses spans `span` ("start-end") and holds every node.
bool HasClause(const std::vector<std::string>& clauses, const std::string& span,
               const std::vector<std::string>& nodes) {
  return std::any_of(clauses.begin(), clauses.end(), [&](const std::string& k) {
    return k.starts_with(span + " ") &&
           std::all_of(nodes.begin(), nodes.end(),
                       [&](const std::string& n) { return k.find(n) != std::string::npos; });
  });
}

struct sentence_case {
  const char* sentence;
  const char* span;
  std::vector<std::string> nodes;  // of one typed clause with that span
};

// Every clause a row names is typed ("(-STA" + its letters) and holds its subject, predicate
// and complement nodes; the final punctuation closes it.
const std::vector<sentence_case>& Sentences() {
  static const std::vector<sentence_case> cases = {
      // Subject and object from the chart take their roles; the implicit subject of the verb's
      // person shares the subject's.
      {"Janez bere knjigo.",
       "0-4",
       {"(-STAg-", "(1OSB:(-SFR:(-DSF:(-JED:(-SAMe:[0]", "(0PVD:(-GGL:[1])",
        "(2PR4:(-SFR:(-DSF:(-JED:(-SAMe:[2]", "(-LOCkp:[3])",
        "(1OSB:(-SFR:(-DSF:(-JED:(-NOZnemt:[1]"}},
      // The subject left to the verb's person; the object from the chart.
      {"Vidim hišo.",
       "0-3",
       {"(-STAg-", "(0PVD:(-GGL:[0])", "(2PR4:(-SFR:(-DSF:(-JED:(-SAMe:[1]", "(-LOCkp:[2])",
        "(-JED:(-NOZne-p:[0]"}},
      {"Janez spi.",
       "0-3",
       {"(-STAg-", "(1OSB:(-SFR:(-DSF:(-JED:(-SAMe:[0]", "(0PVD:(-GGL:[1])", "(-LOCkp:[2])"}},
      // The future: the auxiliary and the participle.
      {"Bom šel.", "0-3", {"(-STAg-nppr", "(*PVD:(-GPO:[0])", "(0PVD:(-GGL:[1])", "(-LOCkp:[2])"}},
      // An auxiliary, an adverb and a past participle.
      {"Ana je včeraj kupila nov avto.",
       "0-7",
       {"(-STA", "(1OSB:", "(*PVD:(-GPO:[1])", "(-PDOc:", "(0PVD:(-GGL:[3])",
        "(2PR4:", "(-LOCkp:[6])"}},
      // The subordinate clause after the comma, opened by its conjunction.
      {"Vem, da prideš.", "1-5", {"(-STAd", "(-LOCzv:[1])", "(-VEZodi:[2])", "(0PVD:(-GGL:[3])"}},
      // The main clause behind the relative clause.
      {"Knjiga, ki sem jo prebral, je dobra.",
       "6-10",
       {"(-STA", "(0PVD:(-GGL:[7])", "(-LOCkp:[9])"}},
      // A yes-no question: the question particle and the question mark.
      {"Ali prideš jutri?", "0-4", {"(-STAv-", "(*VPRvb:[0])", "(0PVD:(-GGL:[1])", "(-LOCkv:[3])"}},
      // A modal with its infinitive in one verb group.
      {"Moram iti domov.", "0-4", {"(-STA", "(0PVD:(-GGL:[0,1])", "(-PDOs:", "(-LOCkp:[3])"}},
      // The negated future.
      {"Ne bom šel.", "0-4", {"(-STA", "(*PVD:(-GNE:[0])", "(*PVD:(-GPO:[1])", "(0PVD:(-GGL:[2])"}},
      // Imperative after a vocative.
      {"Janez, pridi!", "1-4", {"(-STA", "(0PVD:(-GGL:[2])", "(-LOCkk:[3])"}},
      // A prepositional phrase from the chart takes the frame's adverbial role.
      // Adverbs of place and of time open a clause before the auxiliary as "včeraj" does.
      {"Tam je padla.", "0-4", {"(-STA", "(-PDOs:", "(*PVD:(-GPO:[1])", "(0PVD:(-GGL:[2])"}},
      {"Zunaj so ostali.", "0-4", {"(-STA", "(-PDOs:", "(*PVD:(-GPO:[1])", "(0PVD:(-GGL:[2])"}},
      {"Pozimi je padla.", "0-4", {"(-STA", "(-PDOc:", "(*PVD:(-GPO:[1])", "(0PVD:(-GGL:[2])"}},
      {"Jutri gremo v mesto.", "0-5", {"(-STA", "(0PVD:(-GGL:[1])", "(4PDO-:(-PZV:(-PRE:[2])"}},
      // A predicative.
      {"Hiša je velika.", "0-4", {"(-STA", "(1OSB:", "(0PVD:(-GGL:[1])", "(-POD:", "(-LOCkp:[3])"}},
      // The reflexive particle and the auxiliary after a subordinate clause.
      {"Ker je prišel domov, se je razveselila.",
       "4-9",
       {"(-STA", "(*PVD:(-GSEe:[5])", "(*PVD:(-GPO:[6])", "(0PVD:(-GGL:[7])"}},
      // Relative clauses opened by "ki": the clitic after it gives the clause its role (the
      // digit after the relative type letter). With a subject of its own ...
      {"To je lepa hiša, ki jo je zgradil oče.",
       "4-11",
       {"(-STAr2", "(-VEZor-:[5])", "(2PR4:(-SFR:(-DSF:(-JED:(-OSZnezt:[6])",
        "(1OSB:(-SFR:(-DSF:(-JED:(-SAMe:[9])"}},
      // The noun phrase before it refers to the relative clause and keeps its role.
      {"To je lepa hiša, ki jo je zgradil oče.",
       "0-11",
       {"(2PR1:(-SFR:(-DSF:(-PFR:(-DPF:(-PRVo:[2]))),(-JED:(-SAMe:[3])),(-PFR:(-DPF:(-PLO:(-ODVr:("
        "@"}},
      {"Knjiga, ki jo berem, je dobra.", "0-5", {"(-JED:(-SAMe:[0])),(-PFR:(-DPF:(-PLO:(-ODVr:(@"}},
      // ... and without one, between the parts of the main clause.
      {"Knjiga, ki jo berem, je dobra.",
       "1-5",
       {"(-STAr2", "(-VEZor-:[2])", "(2PR4:(-SFR:(-DSF:(-JED:(-OSZnezt:[3])", "(0PVD:(-GGL:[4])"}},
      // "ki" as the subject of its clause: no role digit.
      {"Fant, ki je prišel, je moj brat.",
       "1-5",
       {"(-STAr-", "(-VEZoq-:[2])", "(*PVD:(-GPO:[3])", "(0PVD:(-GGL:[4])"}},
      // ... also beside a clitic object of its own, which then takes no relative's role.
      {"Fant, ki jo ima rad, je prišel.",
       "1-6",
       {"(-STAr-", "(-VEZoq-:[2])", "(2PR4:(-SFR:(-DSF:(-JED:(-OSZnezt:[3])", "(0PVD:(-GGL:[4])"}},
      // A subject "ki" is in the third person: with a verb in the first only the clitic can
      // stand in the relative's place.
      {"Knjiga, ki sem jo prebral, je dobra.",
       "1-6",
       {"(-STAr2", "(-VEZor-:[2])", "(2PR4:(-SFR:(-DSF:(-JED:(-OSZnezt:[4])"}},
      // ... and "sem" after "ki" stays that verb, whatever gender the clitic has: read as the
      // adverb "hither" it would leave the participle without its auxiliary.
      {"Avto, ki sem jo kupil, je nov.",
       "1-6",
       {"(-STAr2", "(-VEZor-:[2])", "(*PVD:(-GPO:[3])", "(2PR4:(-SFR:(-DSF:(-JED:(-OSZnezt:[4])"}},
      // An abbreviation with a case ending is the noun the relative clause hangs on.
      {"Navede lastnosti URL-ja, ki je priložen.",
       "0-8",
       {"(-JED:(-SAMe:[2])),(-PFR:(-DPF:(-PLO:(-ODVr:(@"}},
      // A verb also used with "se" takes an object clitic and a subject after it.
      {"Zbudil me je telefon.", "0-5", {"(-STA", "(2PR4:", "(*PVD:(-GPO:[2])", "(1OSB:"}},
      // A quantity adverb before a comparative adverb.
      {"Otroci vstanejo malo pozneje.", "0-5", {"(-STA", "(0PVD:(-GGL:[1])", "(-LOCkp:[4])"}},
      // A time phrase in the accusative stands as an adverbial of time, beside a verb of
      // another person than its noun's.
      {"Vsak dan hodim v šolo.",
       "0-6",
       {"(-STA", "(-PDOc:(-PRF:(-PRS-:[0,1])", "(0PVD:(-GGL:[2])"}},
      {"Deževalo je tri dni zapored.",
       "0-6",
       {"(-STA", "(0PVD:(-GGL:[0])", "(-PDOc:(-PRF:(-PRS-:[2,3])", "(-LOCkp:[5])"}},
      // A quantity word with its genitive is the subject.
      {"Prišlo je veliko ljudi.", "0-5", {"(-STA", "(1OSB:", "(-PRVo:[2])", "(-SAMm:[3])"}},
      // Digits, and a cardinal from five left undeclined, head the phrase of a preposition.
      {"Izraz je višji od 255.", "0-6", {"(-STA", "(-PZV:(-PRE:[3])", "(-STSga", "(-LOCkp:[5])"}},
      {"Razlika je večja od deset metrov.",
       "0-7",
       {"(-STA", "(-PZV:(-PRE:[3])", "(-SAMm:[5])", "(-LOCkp:[6])"}},
      // A question word as the object of a past tense.
      {"Kdo je to naredil?",
       "0-5",
       {"(-STA", "(*PVD:(-GPO:[1])", "(0PVD:(-GGL:[3])", "(-LOCkv:[4])"}},
  };
  return cases;
}

class ClauseResults : public ::testing::TestWithParam<data> {
 protected:
  void SetUp() override {
    if (Grammar(GetParam()) == nullptr) GTEST_SKIP() << "no compiled data of this kind here";
  }
};

TEST_P(ClauseResults, SentencesGiveTypedClauses) {
  for (const sentence_case& c : Sentences()) {
    const auto found = Clauses(GetParam(), c.sentence);
    EXPECT_FALSE(found.empty()) << c.sentence;
    EXPECT_TRUE(HasClause(found, c.span, c.nodes))
        << c.sentence << " " << c.span << ": " << ::testing::PrintToString(found);
  }
}

// Every segment of a sentence of two or three clauses gets a typed clause of exactly its span,
// the segments before the last as well as the last: a clause from a segment's start ends at
// its segment's end, not only at the sentence's.
TEST_P(ClauseResults, EverySegmentGetsItsClause) {
  const struct {
    const char* sentence;
    std::vector<sentence_case> clauses;  // one per segment, in order
  } rows[] = {
      {"Ker je prišel domov, se je razveselila.",
       {{"", "0-4", {"(-STAd", "(-VEZod-:[0])", "(0PVD:(-GGL:[2])"}},
        {"", "4-9", {"(-STA", "(-LOCzv:[4])", "(0PVD:(-GGL:[7])", "(-LOCkp:[8])"}}}},
      {"To je lepa hiša, ki jo je zgradil oče.",
       {{"", "0-4", {"(-STA", "(0PVD:(-GGL:[1])"}},
        {"", "4-11", {"(-STAr2", "(-LOCzv:[4])", "(0PVD:(-GGL:[8])", "(-LOCkp:[10])"}}}},
      {"Rekel je, da pride jutri.",
       {{"", "0-2", {"(-STA", "(0PVD:(-GGL:[0])", "(*PVD:(-GPO:[1])"}},
        {"", "2-7", {"(-STAd", "(-VEZodi:[3])", "(0PVD:(-GGL:[4])", "(-LOCkp:[6])"}}}},
      {"Janez bere knjigo, Ana pa piše pismo.",
       {{"", "0-3", {"(-STAg", "(1OSB:", "(0PVD:(-GGL:[1])", "(2PR4:"}},
        {"", "3-9", {"(-STAg", "(1OSB:", "(0PVD:(-GGL:[6])", "(2PR4:", "(-LOCkp:[8])"}}}},
      {"Ko sem prišel domov, sem videl, da mama kuha.",
       {{"", "0-4", {"(-STAd", "(-VEZod-:[0])", "(*PVD:(-GPO:[1])", "(0PVD:(-GGL:[2])"}},
        {"", "4-7", {"(-STA", "(*PVD:(-GPO:[5])", "(0PVD:(-GGL:[6])"}},
        {"", "7-12", {"(-STAd", "(-VEZodi:[8])", "(0PVD:(-GGL:[10])", "(-LOCkp:[11])"}}}},
      {"Vem, da prideš, ker te čakam.",
       {{"", "0-1", {"(-STA", "(0PVD:(-GGL:[0])"}},
        {"", "1-4", {"(-STAd", "(-VEZodi:[2])", "(0PVD:(-GGL:[3])"}},
        {"", "4-9", {"(-STAd", "(-VEZod-:[5])", "(0PVD:(-GGL:[7])", "(-LOCkp:[8])"}}}},
  };
  for (const auto& row : rows) {
    const auto sentences = Analyse(*Grammar(GetParam()), row.sentence);
    ASSERT_EQ(sentences.size(), 1u) << row.sentence;
    const sentence& s = sentences.front();
    ASSERT_EQ(s.segments.size(), row.clauses.size()) << row.sentence;
    const auto found = Clauses(GetParam(), row.sentence);
    for (std::size_t k = 0; k < row.clauses.size(); ++k) {
      const sentence_case& c = row.clauses[k];
      EXPECT_EQ(std::to_string(s.segments[k].first) + "-" + std::to_string(s.segments[k].second),
                c.span)
          << row.sentence;
      EXPECT_TRUE(HasClause(found, c.span, c.nodes))
          << row.sentence << " " << c.span << ": " << ::testing::PrintToString(found);
    }
  }
}

// Clause results from a finite verb alone: with and without the negation particle.
TEST_P(ClauseResults, NegatedVerbGivesBothClauses) {
  const auto found = Clauses(GetParam(), "Ne vem");
  EXPECT_TRUE(HasClause(found, "0-2", {"(-STA", "(*PVD:(-GNE:[0])", "(0PVD:(-GGL:[1]))"}))
      << ::testing::PrintToString(found);
  EXPECT_TRUE(HasClause(found, "1-2", {"(-STA", "(0PVD:(-GGL:[1]))"}))
      << ::testing::PrintToString(found);
}

// A weather verb takes no subject: its clause is filed, and its frame leaves the implicit
// subject without a role.
TEST_P(ClauseResults, SubjectlessVerbsHeadTheirClause) {
  const std::vector<sentence_case> cases = {
      {"Dežuje.", "0-2", {"(-STA", "(0PVD:(-GGL:[0])", "(-LOCkp:[1])", "(-OSB:(-SFR"}},
      {"Včeraj je deževalo.",
       "0-4",
       {"(-STA", "(-PDOc:", "(*PVD:(-GPO:[1])", "(0PVD:(-GGL:[2])", "(-LOCkp:[3])",
        "(-OSB:(-SFR"}},
  };
  for (const sentence_case& c : cases) {
    const auto found = Clauses(GetParam(), c.sentence);
    EXPECT_TRUE(HasClause(found, c.span, c.nodes))
        << c.sentence << " " << c.span << ": " << ::testing::PrintToString(found);
  }
}

// "se" in the clause: a verb flagged for it needs it, and a verb whose frame serves both its
// uses (no flag) keeps it as well.
TEST_P(ClauseResults, ReflexiveWordMeetsTheFrame) {
  const std::vector<sentence_case> cases = {
      {"Janez se smeji.", "0-4", {"(-STA", "(1OSB:", "(*PVD:(-GSEe:[1])", "(0PVD:(-GGL:[2])"}},
      {"Smejal se je.", "0-4", {"(-STA", "(*PVD:(-GSEe:[1])", "(*PVD:(-GPO:[2])"}},
      {"Zdi se mi.", "0-4", {"(-STA", "(*PVD:(-GSEe:[1])", "(3PR3:"}},
      {"Bojim se psa.", "0-4", {"(-STA", "(*PVD:(-GSEe:[1])", "(2PR2:"}},
      // A verb without the flag, used with "se".
      {"Cene so se zvišale.", "0-5", {"(-STA", "(*PVD:(-GSEe:[2])"}},
      // Flagged verbs with an object: a genitive, a phrase with "s".
      {"Veselim se počitnic.", "0-4", {"(-STA", "(*PVD:(-GSEe:[1])", "(2PR2:"}},
      {"Ukvarjam se s športom.", "0-5", {"(-STA", "(*PVD:(-GSEe:[1])", "PDO"}},
  };
  for (const sentence_case& c : cases) {
    const auto found = Clauses(GetParam(), c.sentence);
    EXPECT_TRUE(HasClause(found, c.span, c.nodes))
        << c.sentence << " " << c.span << ": " << ::testing::PrintToString(found);
  }
  // The flagged verb without its word makes no whole clause.
  for (const std::string& k : Clauses(GetParam(), "Smejal je.")) EXPECT_FALSE(k.starts_with("0-3")) << k;
}

TEST_P(ClauseResults, TwoFiniteVerbsWithoutAJoiningWordMakeNoClause) {
  for (const std::string& k : Clauses(GetParam(), "Vem vem"))
    EXPECT_FALSE(k.starts_with("0-2")) << k;
}

// Segments of a text that one typed clause spans whole, and all segments.
std::pair<int, int> ParsedSegments(data d, const std::string& utf8) {
  const segment_share share = SegmentShare(Analyse(*Grammar(d), utf8));
  return {static_cast<int>(share.parsed), static_cast<int>(share.segments)};
}

// A fixed sample of prose: no sentence may lose a parsed segment when groups, frames or words
// are added. Each data profile has its column ("parsed/segments"); the table is rewritten only
// on purpose (VESKAL_REWRITE_PARSE_TABLE set), never to make a failure pass.
TEST_P(ClauseResults, TheParseTableDoesNotGetWorse) {
  const auto path =
      std::filesystem::path(VESKAL_SOURCE_DIR) / "tools/phrases/testdata/parse_table.tsv";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  const bool rewrite = std::getenv("VESKAL_REWRITE_PARSE_TABLE") != nullptr;
  const std::size_t column = GetParam() == data::core ? 0 : 1;
  std::ostringstream table;
  std::string line;
  int rows = 0, parsed_rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') {
      table << line << "\n";
      continue;
    }
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
    ASSERT_EQ(fields.size(), 3u) << "core, full and the sentence: " << line;
    const auto [parsed, all] = ParsedSegments(GetParam(), fields[2]);
    ++rows;
    parsed_rows += parsed > 0;
    const std::string now = std::to_string(parsed) + "/" + std::to_string(all);
    if (!rewrite && fields[column] != "-") {
      const int before = std::stoi(fields[column]);
      EXPECT_GE(parsed, before) << "parsed segments " << now << ", were " << fields[column]
                                << ": " << fields[2];
    }
    fields[column] = now;
    table << fields[0] << "\t" << fields[1] << "\t" << fields[2] << "\n";
  }
  EXPECT_GE(rows, 40);
  EXPECT_GT(parsed_rows, 0);
  if (rewrite) std::ofstream(path) << table.str();
}

INSTANTIATE_TEST_SUITE_P(Data, ClauseResults, ::testing::Values(data::core, data::full),
                         [](const ::testing::TestParamInfo<data>& i) {
                           return i.param == data::core ? "core" : "full";
                         });

}  // namespace
}  // namespace phrase_tool
