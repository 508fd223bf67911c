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

#include "engine/pipeline/engine_test_support.hpp"
#include "tools/check/check_tool.hpp"

namespace {

#ifdef VESKAL_DATA_CORE_DIR
constexpr const char* core_dir = VESKAL_DATA_CORE_DIR "/";
#else
constexpr const char* core_dir = nullptr;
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

}  // namespace
