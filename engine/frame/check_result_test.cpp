/*
 * Checks how analysed blocks become one result whose indices hold across blocks and texts, and how
 * that result is then merged, moved through an offset map and exported. The fixture keeps one
 * block over a small collection of MSD strings; its helpers write tokens, sentences, paragraphs
 * and errors into the block, and append runs append_block on it and returns the result. Tokens
 * come before the sentence that counts them, because words takes the current token count as the
 * sentence's first token. The tests without the fixture fill a check_result by hand or call the
 * text, flag and position functions directly.
 */
#include "engine/frame/check_result.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/frame/block_data.hpp"
#include "engine/frame/error_catalogue.hpp"
#include "engine/lexicon/collection/collection_test_support.hpp"

namespace {

using D = PrPodatkiBesedila;
using lxt::check_result;

collection_writer::collection descriptions() {
  collection_writer::collection c;
  // The third string fills 19 places: "Somei", 13 dashes and an x in the last place. A token whose
  // only reading has it is expected to be class 2, while plain "Somei" makes a word known.
  c.msds = {std::string(19, '-'), "Somei", "Somei-------------x", "Sozei"};
  return c;
}

// A block filled by hand as the stages would leave it after remap_positions, over a
// collection that knows three MSD strings.
struct CheckResultTest : testing::Test {
  // Must stay above known and guessed: members are initialised in declaration order, and both
  // codes are looked up in the opened collection.
  collection_test::opened_ptr collection = collection_test::Open(descriptions());
  lxt::block_data block;
  lxt::engine_settings settings;
  std::string text = std::string(100, 'a');
  lxt::msd_code known = collection->MsdCode("Somei");
  lxt::msd_code guessed = collection->MsdCode("Somei-------------x");

  void SetUp() override {
    block.reset();
    // A fatal failure here keeps the test body from running on a block whose error list was not
    // set up.
    ASSERT_EQ(block.errors.Reset(0, 10), 0);
  }

  // Takes a first sentence and a count, as the block stores them; the result holds a half-open
  // range instead, so (1, 1) over a base of 5 sentences becomes {6, 7}.
  void paragraph(int first, int count) {
    D& a = block.analysed;
    a.paragraph(D::paragraph_first_sentence)[a.paragraph_count] = first;
    a.paragraph(D::paragraph_sentence_count)[a.paragraph_count] = count;
    a.AddParagraph();
  }
  void sentence(int first, int count, const char* analysis = nullptr) {
    D& a = block.analysed;
    a.sentence(D::sentence_first_token)[a.sentence_count] = first;
    a.sentence(D::sentence_token_count)[a.sentence_count] = count;
    a.sentence(D::sentence_analysis)[a.sentence_count] = analysis ? a.AddString(analysis) : 0;
    ASSERT_EQ(a.AddSentence(), 0);
  }
  // A token at [start, start + length) with the readings given as {MSD code, span}.
  void token(int start, int length, int type,
             std::vector<std::pair<lxt::msd_code, int>> readings = {}) {
    D& a = block.analysed;
    const int t = a.token_count;
    a.token(D::token_start)[t] = start;
    a.token(D::token_length)[t] = length;
    a.token(D::token_type)[t] = type;
    // Taken before the loop below advances reading_count, so it names this token's first reading,
    // or an empty range at that place if there are none.
    a.token(D::token_first_reading)[t] = a.reading_count;
    a.token(D::token_reading_count)[t] = static_cast<int>(readings.size());
    for (auto [msd, span] : readings) {
      PrReading& r = a.readings()[static_cast<std::size_t>(a.reading_count++)];
      // reading_count has already been increased, so entries run 101, 102 and so on through the
      // block, which lets a test tell which reading it got.
      r.entry = 100 + a.reading_count;
      r.msd = msd;
      r.span = span;
    }
    a.AddToken();
  }
  // Words of the given lengths with one space between, all known, in one sentence.
  void words(std::vector<int> lengths) {
    // Positions restart at 0 in each call, so sentences made by two calls overlap in the text.
    // Only the token numbers go on, which is enough for tests of indices.
    int at = 0;
    const int first = block.analysed.token_count;
    for (int n : lengths) {
      token(at, n, 0, {{known, 1}});
      at += n + 1;
    }
    sentence(first, static_cast<int>(lengths.size()));
  }
  void error(int kind, int first, int count, const char* suggestion = nullptr) {
    block.errors.AddError(kind, 1, first, count, ChangeNumber(ErrorChangeType::replace), suggestion,
                          settings, text.c_str(), block.analysed);
  }
  // Works on a copy, so the caller's result stays as it was. A test that looks at what remains
  // after a throw has to call append_block on its own object.
  check_result append(check_result r = {}, std::uint64_t start = 0) {
    r.append_block(start, block, collection.operator->());
    return r;
  }
};

// Each vector starts with a different size, so an index moved by the wrong base shows up. With 7
// tokens and 2 errors in front, the block's token 2 becomes 9 and its error 0 becomes 2; the codes
// {7, 8} land at 4 to 6, and the next reading gets the empty range 6 to 6.
TEST_F(CheckResultTest, IndicesFollowThoseAlreadyInTheResult) {
  check_result before;
  before.sentences.resize(5);
  before.tokens.resize(7);
  before.errors.resize(2);
  before.readings.resize(3);
  before.codes.resize(4);
  words({3, 2});
  words({4});
  paragraph(0, 1);
  paragraph(1, 1);
  block.errors.sentence_count = 2;
  block.errors.sentence_first_error()[1] = 0;
  block.errors.sentence_error_count()[1] = 1;
  error(12, 2, 1);
  block.analysed.readings()[0].set_codes(std::vector<std::uint32_t>{7, 8});

  const check_result r = append(before, 1000);
  ASSERT_EQ(r.paragraphs.size(), 2u);
  EXPECT_EQ(r.paragraphs[0], (check_result::paragraph{5, 6}));
  EXPECT_EQ(r.paragraphs[1], (check_result::paragraph{6, 7}));
  ASSERT_EQ(r.sentences.size(), 7u);
  EXPECT_EQ(r.sentences[5],
            (check_result::sentence{7, 9, 2, 2, 0}));  // no errors: empty at the base
  EXPECT_EQ(r.sentences[6], (check_result::sentence{9, 10, 2, 3, 0}));
  ASSERT_EQ(r.errors.size(), 3u);
  EXPECT_EQ(r.errors[2].kind, 12);
  EXPECT_EQ(r.errors[2].first_token, 9u);
  EXPECT_EQ(r.errors[2].end_token, 10u);
  EXPECT_EQ(r.errors[2].suggestion, 0u);
  ASSERT_EQ(r.tokens.size(), 10u);
  EXPECT_EQ(r.tokens[7], (check_result::token{1000, 1003, 3, 4, lxt::token_known_word}));
  EXPECT_EQ(r.tokens[9], (check_result::token{1000, 1004, 5, 6, lxt::token_known_word}));
  ASSERT_EQ(r.readings.size(), 6u);
  EXPECT_EQ(r.readings[3], (check_result::reading{101, known, 1, 4, 6}));
  EXPECT_EQ(r.readings[4], (check_result::reading{102, known, 1, 6, 6}));
  EXPECT_EQ(r.codes, (std::vector<std::int32_t>{0, 0, 0, 0, 7, 8}));
}

// One known reading outweighs a guess, and a known MSD still counts with the switched-off bit set.
// A word with no readings gets class 2, like one with only guesses.
TEST_F(CheckResultTest, TokenClasses) {
  token(0, 4, 0, {{guessed, 1}});  // only an ending guess
  token(5, 4, 0, {{guessed, 1}, {known, 1}});
  token(9, 1, 1);   // a comma
  token(11, 3, 0);  // no readings
  token(15, 3, 0, {{known | lxt::msd_switched_off, 1}});
  sentence(0, 5);
  const check_result r = append();
  std::vector<int> classes;
  for (const auto& t : r.tokens) classes.push_back(t.token_class);
  EXPECT_EQ(classes, (std::vector<int>{2, 0, 1, 2, 0}));
  // A token without readings has an empty range where the previous one ended.
  EXPECT_EQ(r.tokens[3].first_reading, 3u);
  EXPECT_EQ(r.tokens[3].end_reading, 3u);
}

// The span of 4 from token 0 covers tokens 0 to 3, the comma included. The comma keeps class 1,
// and token 4 lies outside and stays guessed.
TEST_F(CheckResultTest, AMultiWordReadingMakesEveryWordItCoversKnown) {
  token(0, 3, 0, {{guessed, 1}, {known, 4}});
  token(4, 3, 0, {{guessed, 1}});
  token(7, 1, 1);
  token(9, 3, 0, {{guessed, 1}});
  token(13, 3, 0, {{guessed, 1}});
  sentence(0, 5);
  const check_result r = append();
  std::vector<int> classes;
  for (const auto& t : r.tokens) classes.push_back(t.token_class);
  EXPECT_EQ(classes, (std::vector<int>{0, 0, 1, 0, 2}));
}

// A short list ends at its first zero, a list of five has no zero to end it, and a longer one goes
// in through set_codes. The counts 2, 5 and 7 put the third list at 7 to 14.
TEST_F(CheckResultTest, CodeListsOfReadings) {
  token(0, 3, 0, {{known, 1}, {known, 1}, {known, 1}});
  sentence(0, 1);
  auto r = block.analysed.readings();
  r[0].codes = {7, 8, 0, 0, 0};
  r[1].codes = {1, 2, 3, 4, 5};
  r[2].set_codes(std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7});
  const check_result c = append();
  EXPECT_EQ(c.readings[0].end_code - c.readings[0].first_code, 2u);
  EXPECT_EQ(c.readings[1].end_code - c.readings[1].first_code, 5u);
  EXPECT_EQ(c.readings[2].first_code, 7u);
  EXPECT_EQ(c.readings[2].end_code, 14u);
  EXPECT_EQ(c.codes, (std::vector<std::int32_t>{7, 8, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 6, 7}));
}

// The entity becomes one unit, so the first suggestion takes 0, three units and 0. The next text
// therefore starts at 6, after its own leading zero. The error without a suggestion adds nothing.
TEST_F(CheckResultTest, SuggestionsAreSurroundedByZeroUnits) {
  words({4, 4, 4});
  error(12, 0, 1, "&ccaron;aj");
  error(13, 1, 1);
  error(14, 2, 1, "x");
  const check_result r = append();
  EXPECT_EQ(r.errors[0].suggestion, 1u);
  EXPECT_EQ(r.errors[1].suggestion, 0u);
  EXPECT_EQ(r.errors[2].suggestion, 6u);
  // The length is given because the text contains zero units, at which a plain literal would be
  // cut off.
  EXPECT_EQ(r.suggestions, std::u16string(u"\0\u010daj\0\0x\0", 8));
}

TEST_F(CheckResultTest, WithoutMsdStringsTheBlockFailsAndEarlierBlocksStay) {
  words({3});
  check_result r = append();
  EXPECT_THROW(r.append_block(0, block, nullptr), std::invalid_argument);
  EXPECT_EQ(r.paragraphs.size(), 0u);
  EXPECT_GE(r.tokens.size(), 1u);
  EXPECT_EQ(r.readings.size(), 1u);
}

// The word field is read as signed: with 40 tokens in front, 3 becomes 43 and -1 becomes 39. The
// length after it is unchanged.
TEST_F(CheckResultTest, ConsistencyLinesMoveByTheTokenBase) {
  check_result before;
  before.tokens.resize(40);
  block.consistency_text = "1\t2\t3\t1\t\n4\t5\t-1\t2\tx\n";
  EXPECT_EQ(append(before).consistency_text, "1\t2\t43\t1\t\n4\t5\t39\t2\tx\n");
}

// Null and empty give 0; other strings give at least 1. The letter after STA selects further bits,
// and an unknown letter, or a string ending right there, falls back to 1.
TEST(SentenceFlags, FromTheAnalysisString) {
  struct Case {
    const char* analysis;
    int flags;
  } cases[] = {
      {nullptr, 0},
      {"", 0},
      {"*(-POV:(-STC:...", 3},
      {"*(-POV:(=STAd...b...", 23 | 0xe0},
      {"*(-POV:(-STAa...p", 13 | 0x20},
      {"*(-POV:(-STAv", 7},
      {"*(-POV:(-STAx...q", 1},
      {"*(-POV:(-STA", 1},
      {"*(-POV:(-XYZa", 1},
      {"(-NEK:x", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lxt::sentence_flags(c.analysis), c.flags) << (c.analysis ? c.analysis : "null");
}

// A last line without a newline is copied without one, and the number may grow a digit, as 99999 +
// 1 does.
TEST(AppendText, AddsTheBaseToTheWordField) {
  std::string target = "old\n";
  check_result::append_text(target, "1\t2\t3\t1\t\n", 40);
  EXPECT_EQ(target, "old\n1\t2\t43\t1\t\n");
  check_result::append_text(target, "7\t8\t9\t1\ty", 0);
  EXPECT_EQ(target, "old\n1\t2\t43\t1\t\n7\t8\t9\t1\ty");
  target.clear();
  check_result::append_text(target, "5\t6\t99999\t1\tz\n", 1);
  EXPECT_EQ(target, "5\t6\t100000\t1\tz\n");
}

// With {10, 5} and {20, 15}, 7 moves by 5 to 12, while 3 lies before the first pair and stays 3,
// being less than 10. With {2, 5}, 4 becomes 2.
TEST(MapPosition, CasesOfTheMap) {
  const lxt::offset_pair two[] = {{10, 5}, {20, 15}};
  const lxt::offset_pair one[] = {{2, 5}};
  const lxt::offset_pair shared[] = {{10, 5}, {12, 5}};
  struct Case {
    std::uint64_t position;
    int bias;
    const lxt::offset_pair* map;
    std::size_t n;
    std::uint64_t expected;
  } cases[] = {
      {5, 0, two, 2, 10},    {7, 0, two, 2, 12},    {3, 0, two, 2, 3},
      {30, 0, two, 2, 35},   {15, 1, two, 2, 20},   {4, 0, one, 1, 2},
      {5, 1, shared, 2, 12}, {5, 0, shared, 2, 10}, {9, 0, nullptr, 0, 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lxt::map_position(c.position, c.bias, c.map, c.n), c.expected)
        << c.position << " bias " << c.bias;
  }
}

// Two pairs share source 5, so a start there goes to 12 and an end to 10. An empty map leaves
// positions alone.
TEST(RemapOffsets, StartsTakeTheLastPairAndEndsTheFirst) {
  check_result r;
  r.tokens = {{5, 5, 0, 0, 0}, {0, 5, 0, 0, 0}};
  const lxt::offset_pair map[] = {{10, 5}, {12, 5}};
  r.remap_offsets(map, 2);
  EXPECT_EQ(r.tokens[0].start, 12u);
  EXPECT_EQ(r.tokens[0].end, 10u);
  EXPECT_EQ(r.tokens[1].start, 0u);
  EXPECT_EQ(r.tokens[1].end, 10u);
  r.remap_offsets(nullptr, 0);
  EXPECT_EQ(r.tokens[0].start, 12u);
}

// Word 10 with length 2 runs from the start of token 10 to the end of token 11, giving 100 and
// 110. Length 0 gives the start twice.
TEST(ExportText, WordsBecomeTextPositions) {
  check_result r;
  r.tokens.resize(12);
  r.tokens[10] = {100, 104, 0, 0, 0};
  r.tokens[11] = {105, 110, 0, 0, 0};
  r.consistency_text = "3\t7\t10\t2\tx\n3\t7\t10\t0\tx\n3\t7\t11\t1\t\n";
  r.export_text();
  EXPECT_EQ(r.consistency_text, "3\t7\t100\t110\tx\n3\t7\t100\t100\tx\n3\t7\t105\t110\t\n");
}

// With two tokens, word 5 is out of range, word 1 with length 2 runs past the end, and -1 and a
// line without fields name no token. The good line after them must still be exported.
TEST(ExportText, LinesNamingMissingTokensAreLeftOut) {
  check_result r;
  r.tokens.resize(2);
  r.tokens[1] = {4, 6, 0, 0, 0};
  r.consistency_text = "1\t2\t5\t1\tx\n1\t2\t1\t2\ty\n1\t2\t-1\t1\tz\nbroken\n1\t2\t1\t1\tw\n";
  r.export_text();
  EXPECT_EQ(r.consistency_text, "1\t2\t4\t6\tw\n");
}

// The second part's suggestion offset 1 moves past 9 units to 10, but 0 stays 0 because it means
// none. Token positions are not moved, and suppressed counts are added up.
TEST(Merge, AppendsWithEveryIndexRebased) {
  check_result a;
  a.paragraphs = {{0, 1}};
  a.sentences = {{0, 2, 0, 1, 1}};
  a.tokens = {{0, 3, 0, 1, 0}, {4, 6, 1, 1, 1}};
  a.readings = {{5, 6, 1, 0, 2}};
  a.codes = {1, 2};
  a.errors = {{12, 0, 1, 1, 2, 1}};
  a.suggestions = std::u16string(u"\0abcdefg\0", 9);
  a.suppressed = {1, 0, 0, 0, 0, 0, 2};
  a.consistency_text = "0\t2\t0\t1\tx\n";

  check_result b = a;
  b.suggestions = std::u16string(u"\0z\0", 3);
  b.errors.push_back({13, 1, 2, 1, 0, 0});
  a.merge(b);
  EXPECT_EQ(a.paragraphs[1], (check_result::paragraph{1, 2}));
  EXPECT_EQ(a.sentences[1], (check_result::sentence{2, 4, 1, 2, 1}));
  EXPECT_EQ(a.tokens[2], (check_result::token{0, 3, 1, 2, 0}));
  EXPECT_EQ(a.tokens[3], (check_result::token{4, 6, 2, 2, 1}));
  EXPECT_EQ(a.readings[1], (check_result::reading{5, 6, 1, 2, 4}));
  EXPECT_EQ(a.codes, (std::vector<std::int32_t>{1, 2, 1, 2}));
  EXPECT_EQ(a.errors[1].suggestion, 10u);
  EXPECT_EQ(a.errors[1].first_token, 2u);
  EXPECT_EQ(a.errors[2].suggestion, 0u);
  EXPECT_EQ(a.errors[2].end_token, 4u);
  EXPECT_EQ(a.suggestions.size(), 12u);
  EXPECT_EQ(a.suppressed, (std::array<std::uint64_t, 7>{2, 0, 0, 0, 0, 0, 4}));
  EXPECT_EQ(a.consistency_text, "0\t2\t0\t1\tx\n0\t2\t2\t1\tx\n");
}

// Merging many parts at once, with pool threads or without, gives what merging them one
// after the other gives; empty parts take no room.
TEST(Merge, AllAtOnceAsOneAfterTheOther) {
  // Six of the 40 parts stay empty, and the other 34 hold at least 17,000 tokens together. Codes
  // and readings carry the part number, so data copied to the wrong place breaks the comparison.
  std::vector<check_result> parts(40);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    check_result& r = parts[i];
    if (i % 7 == 3) continue;             // empty
    const std::uint64_t n = 500 + i % 4;  // enough tokens in all to merge on several threads
    for (std::uint64_t t = 0; t < n; ++t) {
      r.tokens.push_back({t * 5, t * 5 + 4, t, t + 1, static_cast<int>(t % 3)});
      r.readings.push_back(
          {static_cast<std::int32_t>(i), static_cast<std::uint32_t>(t), 1, t * 2, t * 2 + 2});
      r.codes.insert(r.codes.end(), {static_cast<std::int32_t>(i), static_cast<std::int32_t>(t)});
    }
    r.sentences = {{0, n, 0, i % 2, 1}};
    r.paragraphs = {{0, 1}};
    if (i % 2 == 1) {
      r.suggestions = std::u16string(u"\0s", 2) + static_cast<char16_t>(u'a' + i % 26) + u'\0';
      r.errors = {{static_cast<int>(i), 0, n, 1, 1, 1}};
    }
    r.suppressed[i % 7] = i;
    r.consistency_text = "7\t2\t" + std::to_string(n - 1) + "\t1\tx\n";
  }
  check_result one_by_one;
  for (const check_result& r : parts) one_by_one.merge(r);
  std::vector<const check_result*> pointers;
  for (const check_result& r : parts) pointers.push_back(&r);
  // Runs from no helpers to more helpers than parts; the result must not depend on the number.
  for (std::size_t helpers : {0u, 1u, 3u, 64u}) {
    EXPECT_EQ(check_result::merge_all(pointers, helpers), one_by_one) << helpers;
  }
  EXPECT_EQ(check_result::merge_all({}, 3), check_result{});
}

}  // namespace
