// The spelling pass over a check result.
#include <gtest/gtest.h>

#include "server/api/api_test_support.hpp"
#include "server/api/check_answer.hpp"
#include "server/api/check_passes.hpp"

namespace {

using namespace VexStr;
using namespace std::string_literals;

// One engine with a six-word list serves the whole suite, while each test gets a speller of its
// own.
class SpellingPass : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine = new api_testing::test_engine({"miza", "mize", "mizo", "mizi", "je", "lepa"});
  }
  static void TearDownTestSuite() {
    delete engine;
    engine = nullptr;
  }
  void SetUp() override {
    // GoogleTest runs SetUpTestSuite first, so the test engine exists by the time this handle is
    // acquired. The local name hides the static member.
    lxt::engine_handle engine = lxt::engine_handle::acquire();
    const std::string folder = lxt::dictionary_folder;
    speller =
        std::make_unique<lxt::spell_checker>(lxt::slovene_language_pair, std::move(engine), folder);
  }

  // A result whose tokens are the given ranges of the text.
  static lxt::check_result tokens(
      std::initializer_list<std::pair<std::uint64_t, std::uint64_t>> ranges) {
    lxt::check_result r;
    for (const auto& [start, end] : ranges) {
      lxt::check_result::token t;
      t.start = start;
      t.end = end;
      r.tokens.push_back(t);
    }
    return r;
  }

  static api_testing::test_engine* engine;
  std::unique_ptr<lxt::spell_checker> speller;
};
api_testing::test_engine* SpellingPass::engine = nullptr;

TEST_F(SpellingPass, UnknownWordsBecomeErrorsWithTheirSuggestions) {
  const std::u16string text = u"mizq je xqzvw";
  lxt::check_result r = tokens({{0, 4}, {5, 7}, {8, 13}});
  // Five units, NULs included: the s suffix keeps the length, where a plain literal would end at
  // its first NUL.
  r.suggestions = u"\0old\0"s;  // an earlier error's suggestions stay
  check_spelling(*speller, r, text.c_str());
  ASSERT_EQ(r.errors.size(), 2u);

  const auto& known = r.errors[0];
  EXPECT_EQ(known.kind, spelling_error_kind);
  EXPECT_EQ(known.first_token, 0u);
  EXPECT_EQ(known.end_token, 1u);
  EXPECT_EQ(known.level, spelling_error_level);
  EXPECT_EQ(known.change_type, 1);
  // The old text fills 0 to 4, the pass adds a NUL at 5, and the list starts at 6.
  EXPECT_EQ(known.suggestion, 6u);  // after the old list and one NUL
  EXPECT_EQ(r.suggestions[5], u'\0');
  // Each suggestion ends with a NUL.
  EXPECT_EQ(r.suggestions.substr(known.suggestion, 5), u"miza\0"s);
  EXPECT_EQ(r.suggestions.back(), u'\0');

  // Token 1, "je", is in the word list, so the second error belongs to token 2. It has no
  // suggestions, and both fields below keep their defaults.
  const auto& unknown = r.errors[1];
  EXPECT_EQ(unknown.first_token, 2u);
  EXPECT_EQ(unknown.change_type, 0);
  EXPECT_EQ(unknown.suggestion, 0u);
}

TEST_F(SpellingPass, ATokenStartingWhereTheOneBeforeStartsIsSpelledOnce) {
  const std::u16string text = u"xqzvw";
  // The comparison is with the token just before, and ends are ignored: the third token is skipped
  // because of the second, though it is shorter and the second was itself skipped.
  lxt::check_result r = tokens({{0, 5}, {0, 5}, {0, 3}});
  check_spelling(*speller, r, text.c_str());
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].first_token, 0u);
}

TEST_F(SpellingPass, AWordThatCannotBeCheckedIsSkipped) {
  const std::u16string text = u"miza xqzvw";
  // End 3 before start 4 gives a word of length 0. The exception is caught inside the pass, so the
  // next token is still judged.
  lxt::check_result r = tokens({{4, 3}, {5, 10}});  // the first is empty: the speller refuses it
  check_spelling(*speller, r, text.c_str());
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].first_token, 1u);
}

TEST_F(SpellingPass, AWordThatComesBackSharesItsFirstSuggestionList) {
  const std::u16string text = u"mizq je mizq mizq";
  // Tokens 0, 2 and 3 are the same word, so three errors must point at one offset.
  lxt::check_result r = tokens({{0, 4}, {5, 7}, {8, 12}, {13, 17}});
  check_spelling(*speller, r, text.c_str());
  ASSERT_EQ(r.errors.size(), 3u);
  const std::u16string once = r.suggestions;
  for (const auto& e : r.errors) {
    EXPECT_EQ(e.change_type, 1);
    EXPECT_EQ(e.suggestion, r.errors[0].suggestion);
  }
  // The list is in the text once.
  EXPECT_EQ(r.suggestions.find(u"miza"), r.suggestions.rfind(u"miza"));

  // A second result of the same request gets the list in its own suggestion text.
  spelling_pass pass(*speller);
  lxt::check_result first = tokens({{0, 4}});
  // The second result takes its verdict from the cache, but the table of offsets is new for each
  // call, so its text equals the one from the separate run above.
  lxt::check_result second = tokens({{8, 12}, {13, 17}});
  pass.check(first, text.c_str());
  pass.check(second, text.c_str());
  EXPECT_EQ(first.suggestions, once);
  EXPECT_EQ(second.suggestions, once);
  ASSERT_EQ(second.errors.size(), 2u);
  EXPECT_EQ(second.errors[1].suggestion, second.errors[0].suggestion);
}

// Answers cancel from the given poll on.
struct cancel_after : vantil::progress<unsigned long> {
  explicit cancel_after(int polls) : left(polls) {}
  void set_text(std::string_view) override {}
  void set_range(unsigned long, unsigned long) override {}
  void set(unsigned long) override {}
  void show(bool) override {}
  // With left at 2 the calls see 2, 1 and 0, so the third is the first to answer true.
  bool cancel() override { return left-- <= 0; }
  int left;
};

TEST_F(SpellingPass, ACancelBetweenWordsStopsThePassAndKeepsWhatWasFound) {
  const std::u16string text = u"xqzvw mizq yqq";
  lxt::check_result r = tokens({{0, 5}, {6, 10}, {11, 14}});
  // Two polls let "xqzvw" and "mizq" through, and the third stops the pass before "yqq".
  cancel_after progress(2);
  EXPECT_THROW(check_spelling(*speller, r, text.c_str(), &progress), vantil::user_cancelled);
  // Errors are appended to the caller's result as they are found, so both survive the throw.
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_EQ(r.errors[1].first_token, 1u);
}

}  // namespace
