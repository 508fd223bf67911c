// Answers of the service as the provider reads them: only the expected answer to the request
// counts; anything else is no answer.
#include <gtest/gtest.h>

#include <string>

#include "service/enchant/answers.hpp"

namespace {

using namespace VexOSX::enchant;

// Parses the line again before comparing, so the test does not depend on the order in which the
// keys are written.
TEST(ProviderAnswers, RequestLinesCarryMethodIdAndFields) {
  const nlohmann::json request = nlohmann::json::parse(
      request_line("suggestGuesses", {{"word", "hiša"}, {"language", "sl"}}, 7));
  EXPECT_EQ(request,
            (nlohmann::json{
                {"method", "suggestGuesses"}, {"id", 7}, {"word", "hiša"}, {"language", "sl"}}));
  // The byte C5 opens a two-byte character that never ends, so writing the line must throw instead
  // of sending broken text.
  EXPECT_THROW(request_line("suggestGuesses", {{"word", "\xC5"}}, 1), nlohmann::json::exception);
}

TEST(ProviderAnswers, MisspelledWordAnswers) {
  // The difference between units and bytes is what makes the case with length 5 fail: it would fit
  // a count of bytes, but not one of units.
  const std::string word = "hiša";  // 4 UTF-16 units, 5 bytes
  struct Case {
    const char* name;
    std::string line;
    // Three outcomes are told apart: true for misspelled, false for a word found correct, and no
    // value when the line is not a usable answer.
    std::optional<bool> expected;
  };
  // Most cases differ from a good answer in one point. The largest 64-bit location with length 1
  // would wrap to 0 if the two were added, so it guards the form of the bounds test. The not-found
  // case shows that its location is accepted although it lies far past the word.
  const Case cases[] = {
      {"found", R"({"result":{"range":{"location":0,"length":4},"wordCount":0},"id":3})", true},
      {"not found",
       R"({"result":{"range":{"location":9223372036854775807,"length":0},"wordCount":1},"id":3})",
       false},
      {"range past the word", R"({"result":{"range":{"location":1,"length":4}},"id":3})",
       std::nullopt},
      {"range counted in bytes", R"({"result":{"range":{"location":0,"length":5}},"id":3})",
       std::nullopt},
      {"empty range", R"({"result":{"range":{"location":0,"length":0}},"id":3})", std::nullopt},
      {"location beyond every length",
       R"({"result":{"range":{"location":18446744073709551615,"length":1}},"id":3})", std::nullopt},
      {"negative location", R"({"result":{"range":{"location":-1,"length":4}},"id":3})",
       std::nullopt},
      {"location as text", R"({"result":{"range":{"location":"0","length":4}},"id":3})",
       std::nullopt},
      {"no range", R"({"result":{"wordCount":0},"id":3})", std::nullopt},
      {"another request's answer", R"({"result":{"range":{"location":0,"length":4}},"id":2})",
       std::nullopt},
      {"no id", R"({"result":{"range":{"location":0,"length":4}}})", std::nullopt},
      {"error answer", R"({"error":{"code":"bad_field","message":"x"},"id":3})", std::nullopt},
      {"result not an object", R"({"result":[],"id":3})", std::nullopt},
      {"not JSON", "hello", std::nullopt},
      {"cut short", R"({"result":{"range":{"location":0,)", std::nullopt},
      {"not an object", "[1,2]", std::nullopt},
      {"empty line", "", std::nullopt},
  };
  // Every line is read as the answer to request 3, and the case's name is printed when one fails.
  for (const Case& c : cases) EXPECT_EQ(read_misspelled(c.line, 3, word), c.expected) << c.name;
}

TEST(ProviderAnswers, GuessAnswers) {
  using list = std::vector<std::string>;
  // One byte over the limit, so the test fails if the comparison is loosened by one.
  const std::string long_word(max_word_bytes + 1, 'a');
  std::string many = R"({"result":{"guesses":[)";
  // The loop includes max_guesses itself and so writes 1025 entries, one more than allowed. The
  // comma is left out before the first.
  for (std::size_t i = 0; i <= max_guesses; ++i) many += std::string(i ? "," : "") + "\"a\"";
  many += R"(]},"id":1})";
  struct Case {
    const char* name;
    std::string line;
    std::optional<list> expected;
  };
  // The zero character is valid JSON and is refused only by the check on each guess, while the
  // lone surrogate already fails in the parser. The overlong line holds a good answer plus a
  // filler field, so its length alone is the reason for refusal. An empty list is expected as a
  // value, not as a missing answer.
  const Case cases[] = {
      {"guesses", R"({"result":{"guesses":["hiša","hisa"]},"id":1})", list{"hiša", "hisa"}},
      {"escaped", R"({"result":{"guesses":["hi\u0161a"]},"id":1})", list{"hiša"}},
      {"none", R"({"result":{"guesses":[]},"id":1})", list{}},
      {"not UTF-8", "{\"result\":{\"guesses\":[\"hi\xC5\"]},\"id\":1}", std::nullopt},
      {"lone surrogate", R"({"result":{"guesses":["\ud800"]},"id":1})", std::nullopt},
      {"zero character", R"({"result":{"guesses":["hi\u0000sa"]},"id":1})", std::nullopt},
      {"empty guess", R"({"result":{"guesses":[""]},"id":1})", std::nullopt},
      {"guess too long", R"({"result":{"guesses":[")" + long_word + R"("]},"id":1})", std::nullopt},
      {"too many guesses", many, std::nullopt},
      {"not a list", R"({"result":{"guesses":"hiša"},"id":1})", std::nullopt},
      {"number in the list", R"({"result":{"guesses":["hiša",1]},"id":1})", std::nullopt},
      {"no guesses", R"({"result":{},"id":1})", std::nullopt},
      {"line too long",
       R"({"result":{"guesses":["hiša"]},"id":1,"x":")" + std::string(max_answer_line, 'x') + "\"}",
       std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(read_guesses(c.line, 1), c.expected) << c.name;
}

TEST(ProviderAnswers, AcknowledgementsNeedTheirOwnId) {
  EXPECT_TRUE(read_acknowledged(R"({"result":{},"id":5})", 5));
  // Well formed but for request 4, so a late answer to an earlier request is not taken for this
  // one.
  EXPECT_FALSE(read_acknowledged(R"({"result":{},"id":4})", 5));
  EXPECT_FALSE(read_acknowledged(R"({"error":{"code":"missing_field"},"id":5})", 5));
  // At 100000 bytes the line is under the length limit and reaches the parser, which must report
  // failure on the deep nesting instead of running out of stack.
  EXPECT_FALSE(read_acknowledged(std::string(100000, '['), 5));
}

}  // namespace
