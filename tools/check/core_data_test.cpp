// The whole road on the compiled Slovenian core data: the data compiler's output folder is
// given at build time; without it these tests are skipped.
#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/pipeline/engine_test_support.hpp"
#include "tools/check/check_tool.hpp"

namespace {

#ifdef VESKAL_DATA_CORE_DIR
constexpr const char* core_dir = VESKAL_DATA_CORE_DIR "/";
#else
constexpr const char* core_dir = nullptr;
#endif
#ifdef VESKAL_DATA_FULL_DIR
constexpr const char* full_dir = VESKAL_DATA_FULL_DIR "/";
#else
constexpr const char* full_dir = nullptr;
#endif

const char* const slovenian =
    "Danes je lep son\xc4\x8d"
    "en dan, zato smo se odlo\xc4\x8d"
    "ili, da gremo na izlet.\r\n"
    "Cena kosila je bila 12,50 \xe2\x82\xac na osebo &amp; \xc5\xa1"
    "e kar sprejemljivo \xf0\x9f\x98\x80.\r\n\r\n"
    "\xc2\xbbKdaj se vrnemo?\xc2\xab je vpra\xc5\xa1"
    "al Janez, ko se je za\xc4\x8d"
    "elo temniti.\r\n\r\n"
    "Dne 12. 5. 2024 ob 10.30 smo se zbrali pred \xc5\xa1olo v Ljubljani. U\xc4\x8diteljica je "
    "u\xc4\x8d"
    "encem razlo\xc5\xbeila, kako se pi\xc5\xa1"
    "e vejica.\r\n\r\n";

struct CoreDataTest : testing::Test {
  static inline std::unique_ptr<engine_test::started_engine> engine;
  std::size_t saved_slots = lxt::slot_count;

  static void SetUpTestSuite() { engine = engine_test::start_on_core_data(core_dir); }
  static void TearDownTestSuite() { engine.reset(); }
  void SetUp() override {
    if (!engine) GTEST_SKIP() << "no compiled core data";
    ASSERT_EQ(engine->handle().language_index(lxt::slovene_language_pair), 0)
        << engine->handle().warning;
  }
  void TearDown() override { lxt::slot_count = saved_slots; }

  static std::u16string document(int copies) {
    std::string text;
    for (int i = 0; i < copies; ++i) text += slovenian;
    return check_tool::from_utf8(text);
  }
  static lxt::check_result check(const std::u16string& text, std::size_t workers,
                                 vantil::progress<unsigned long>* progress = nullptr) {
    lxt::slot_count = workers;
    lxt::gram_checker checker(lxt::loaded_languages.at(0));
    return check_tool::check_document(checker, text, progress);
  }
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The long text gives, byte for byte, the findings veskal-check gave when they were stored
// (-c -f -w 3); a change meant to alter them writes them again with tools/check/golden/update.
TEST_F(CoreDataTest, LongTextGivesTheStoredResult) {
  const std::string golden = VESKAL_SOURCE_DIR "/tools/check/golden/";
  const std::u16string text = check_tool::from_utf8(read_file(golden + "long_text.txt"));
  const std::string expected = read_file(golden + "long_text.json");
  lxt::slot_count = 3;
  lxt::gram_checker checker(lxt::loaded_languages.at(0));
  checker.consistency_requested = true;
  const std::string json =
      check_tool::findings_json(check_tool::check_document(checker, text), text);
  if (json == expected) return;
  const auto at = static_cast<std::size_t>(
      std::mismatch(json.begin(), json.end(), expected.begin(), expected.end()).first -
      json.begin());
  const std::size_t from = at < 200 ? 0 : at - 200;
  ADD_FAILURE() << "the result differs from byte " << at << " on; stored:\n"
                << expected.substr(from, 400) << "\n\ngiven:\n"
                << json.substr(from, 400);
}

TEST_F(CoreDataTest, OneWorkerAndEightGiveTheSameResult) {
  const std::u16string text = document(4);
  const lxt::check_result one = check(text, 1);
  EXPECT_EQ(one, check(text, 8));
  ASSERT_GT(one.tokens.size(), 100u);
  std::size_t known = 0;
  for (const auto& t : one.tokens) known += t.token_class == lxt::token_known_word ? 1 : 0;
  EXPECT_GT(known, one.tokens.size() / 2);  // most words are in the lexicon
}

TEST_F(CoreDataTest, OffsetsMapBackToTheText) {
  const std::u16string text = document(2);
  const lxt::check_result r = check(text, 2);
  std::u16string joined, expected;
  for (const auto& t : r.tokens) {
    ASSERT_LT(t.start, t.end);
    ASSERT_LE(t.end, text.size());
    EXPECT_FALSE(text[t.start] >= 0xdc00 && text[t.start] < 0xe000) << t.start;
    joined += text.substr(t.start, t.end - t.start);
  }
  for (char16_t c : text) {
    if (c != u' ' && c != u'\r' && c != u'\n') expected += c;
  }
  EXPECT_EQ(joined, expected);
}

TEST_F(CoreDataTest, CancellationGivesOperationCancelled) {
  engine_test::cancel_after progress(2);
  try {
    check(document(8), 2, &progress);
    FAIL() << "not cancelled";
  } catch (const vantil::user_cancelled& e) {
    EXPECT_STREQ(e.what(), "operation cancelled");
  }
}

TEST_F(CoreDataTest, AFailingWorkerReachesTheCaller) {
  lxt::slot_count = 4;
  lxt::gram_checker checker(lxt::loaded_languages.at(0));
  checker.language_pair[0] = 0;  // the other slots cannot be built
  try {
    check_tool::check_document(checker, document(4));
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "unsupported language pair");
  }
}

// Ordinary sentences get full parses: per sentence, the parts its full analysis strings
// ("*(-POV:...") must hold, and whether every one of its segments has one. A foreign sentence
// gets none.
struct parse_row {
  const char* text;  // UTF-8
  std::vector<std::string> parts;  // empty: no full analysis at all
  bool whole;                      // every segment fully parsed
};

const std::vector<parse_row>& parse_rows() {
  static const std::vector<parse_row> rows = {
      {"Janez bere knjigo.", {"*(-POV:(-STAg", "(1OSB:", "(2PR4:", "(0PVD:"}, true},
      {"Vidim hi\xc5\xa1o.", {"*(-POV:(-STAg", "(2PR4:", "(-NOZne-p:"}, true},
      {"Hi\xc5\xa1"
       "a je velika.",
       {"*(-POV:(-STAg", "(1OSB:", "(-POD:"},
       true},
      // A focusing particle before the predicate, also in a relative clause.
      {"Hi\xc5\xa1"
       "a je tudi lepa.",
       {"*(-POV:(-STAg", "(1OSB:", "(-POD:(-PFR:(-DPF:(-PRVo:", "[3]"},
       true},
      {"To je miza, ki je tudi lepa.", {"*(-POV:(-STAr-", "(-VEZoq-:", "(-POD:(-PFR:"}, true},
      {"Jutri gremo v mesto.", {"*(-POV:(-STAg", "(-PZV:(-PRE:"}, true},
      // A dependent clause opened by its subordinator before the comma, the main clause after
      // it.
      {"Ker je pri\xc5\xa1"
       "el domov, se je razveselila.",
       {"*(-POV:(-STAd", "(-VEZod-:", "(0PVD:(-GGL:", "[2]", "*(-POV:(-STAg", "(-GSE", "(-LOCkp:"},
       true},
      // Relative clauses opened by "ki" with the clitic in the object role: the noun phrase
      // before the comma keeps its role and refers to the clause, and the clitic carries that
      // noun phrase as its antecedent, without the clause itself.
      {"To je lepa hi\xc5\xa1"
       "a, ki jo je zgradil o\xc4\x8d"
       "e.",
       {"*(-POV:(-STAg",
        "(2PR1:(-SFR:(-DSF:(-PFR:(-DPF:(-PRVo:", "[3]<fdc>)),(-PFR:(-DPF:(-PLO:(-ODVr:(@1.0))",
        "*(-POV:(-STAr2", "(-VEZor-:", "(2PR4:(-SFR:(-DSF:(-JED:(-OSZnezt:[6]),(-ORI:",
        "(-ORI:(-SFR:(-DSF:(-PFR:(-DPF:(-PRVo:", "[/]<1a7c>))),(-JED:(-SAMe:", "[/]<fdc>)))))"},
       true},
      // The main clause around a relative clause on its subject.
      {"Knjiga, ki jo berem, je dobra.",
       {"*(-POV:(-STAg", "(1OSB:(-SFR:(-DSF:(-JED:(-SAMe:",
        "[0]<fdc>)),(-PFR:(-DPF:(-PLO:(-ODVr:(@1.0", "*(-POV:(-STAr2", "(-VEZor-:",
        "(2PR4:(-SFR:(-DSF:(-JED:(-OSZnezt:[3]),(-ORI:(-SFR:(-DSF:(-JED:(-SAMe:", "[/]<fdc>)))"},
       true},
      {"Vidim hi\xc5\xa1"
       "o, ki jo je zgradil o\xc4\x8d"
       "e.",
       {"(2PR4:(-SFR:(-DSF:(-JED:(-SAMe:", "[1]<1108>)),(-PFR:(-DPF:(-PLO:(-ODVr:(@1.0))",
        "*(-POV:(-STAr2",
        "(2PR4:(-SFR:(-DSF:(-JED:(-OSZnezt:[4]),(-ORI:(-SFR:(-DSF:(-JED:(-SAMe:", "[/]<1108>)))"},
       true},
      // "ki" as the subject beside a clitic object of its own: the antecedent goes to the
      // subject, not to the clitic.
      {"Fant, ki jo ima rad, je pri\xc5\xa1"
       "el.",
       {"(1OSB:(-SFR:(-DSF:(-JED:(-SAMe:", "[0]<e74>)),(-PFR:(-DPF:(-PLO:(-ODVr:(@1.0",
        "*(-POV:(-STAr-", "(-VEZoq-:", "(2PR4:(-SFR:(-DSF:(-JED:(-OSZnezt:[3])",
        "(1OSB:(-SFR:(-DSF:(-JED:(-NOZnemt:[4]),(-ORI:(-SFR:(-DSF:(-JED:(-SAMe:"},
       true},
      // A genitive attribute stays with its head: the antecedent is the whole noun phrase.
      {"Izberite obseg celic, ki ga \xc5\xbe"
       "elite.",
       {"(2PR4:(-SFR:(-DSF:(-JED:(-SAMe:", ")),(-SFR:(-DSF:(-JED:(-SAMm:",
        "[2]<1130>)))),(-PFR:(-DPF:(-PLO:(-ODVr:(@1.0", "*(-POV:(-STAr2", "(-VEZor-:",
        "(-OSZnemt:[5]),(-ORI:(-SFR:(-DSF:(-JED:(-SAMe:", "[/]<e88>)),(-SFR:(-DSF:(-JED:(-SAMm:"},
       true},
      // A name takes its relative clause as a common noun does.
      {"Glavno mesto je Ljubljana, ki le\xc5\xbe"
       "i ob reki.",
       {"[3]<de8>)),(-PFR:(-DPF:(-PLO:(-ODVr:(@1.0", "*(-POV:(-STAr-",
        "(1OSB:(-SFR:(-DSF:(-JED:(-NOZne-t:[6]),(-ORI:(-SFR:(-DSF:(-JED:(-SAMe:"},
       true},
      // One clause over both segments: the second belongs to the first one's analysis.
      {"Ne bom \xc5\xa1"
       "el.",
       {"*(-POV:(-STAg-nppr-vn", "(-GNE:"},
       false},
      {"Janez, pridi!", {"*(-POV:(-STC:(-ZVA:", "*(-POV:(-STAg", "(-LOCkk:"}, true},
      // A finite verb alone, with its subject, with the future auxiliary, and negated.
      {"De\xc5\xbe"
       "uje.",
       {"*(-POV:(-STAg", "(0PVD:(-GGL:", "(-LOCkp:[1])", "(-OSB:(-SFR:"},
       true},
      {"Janez spi.",
       {"*(-POV:(-STAg", "(1OSB:(-SFR:(-DSF:(-JED:(-SAMe:", "(0PVD:(-GGL:", "(-LOCkp:[2])"},
       true},
      {"Bom \xc5\xa1"
       "el.",
       {"*(-POV:(-STAg-nppr", "(*PVD:(-GPO:[0])", "(0PVD:(-GGL:", "(-LOCkp:[2])"},
       true},
      // "Ne" opening a sentence ends a segment of its own; one clause covers both.
      {"Ne vem.",
       {"*(-POV:(-STAg-n-ps-vn", "(*PVD:(-GNE:[0])", "(0PVD:(-GGL:", "(-LOCkp:[2])"},
       false},
      {"This is an English sentence with many words.", {}, false},
  };
  return rows;
}

template <const char* const* Dir>
struct ParsesOn : testing::Test {
  static inline std::unique_ptr<engine_test::started_engine> engine;
  std::size_t saved_slots = lxt::slot_count;

  static void SetUpTestSuite() { engine = engine_test::start_on_core_data(*Dir); }
  static void TearDownTestSuite() { engine.reset(); }
  void SetUp() override {
    if (!engine) GTEST_SKIP() << "no compiled data";
    lxt::slot_count = 1;
  }
  void TearDown() override { lxt::slot_count = saved_slots; }

  void ExpectParses() {
    lxt::gram_checker checker(lxt::loaded_languages.at(0));
    for (const parse_row& row : parse_rows()) {
      const auto segments =
          check_tool::analyse_document(checker, check_tool::from_utf8(row.text));
      const std::string listing = check_tool::analysis_listing(segments);
      std::string full;
      bool whole = !segments.empty();
      for (const auto& s : segments) {
        if (s.full()) full += s.analysis;
        whole = whole && s.full();
      }
      EXPECT_EQ(whole, row.whole) << listing;
      EXPECT_EQ(full.empty(), row.parts.empty()) << listing;
      for (const std::string& part : row.parts)
        EXPECT_NE(full.find(part), std::string::npos) << part << "\n" << listing;
    }
  }
};

using ParsesOnCoreData = ParsesOn<&core_dir>;
using ParsesOnFullData = ParsesOn<&full_dir>;
TEST_F(ParsesOnCoreData, OrdinarySentences) { ExpectParses(); }
TEST_F(ParsesOnFullData, OrdinarySentences) { ExpectParses(); }

}  // namespace
