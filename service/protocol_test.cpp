// Requests that cannot be answered as asked get error answers before the engine is asked.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "service/protocol.hpp"

namespace {

using json = nlohmann::json;

TEST(Protocol, BadRequestsGetErrorAnswers) {
  struct Case {
    std::string line;
    const char* code;
  };
  // Each request has one fault, because handlers do not fix the order in which they read several
  // fields. A null word counts as missing, 1.5 is a number but not an unsigned integer, and the
  // range without a length is reported by its inner field. The name "learn" fails because the
  // table knows only didLearnWord.
  const Case cases[] = {
      {"", "malformed"},
      {"{\"method\":", "malformed"},
      {"\"text\"", "malformed"},
      {R"({"method":7})", "bad_field"},
      {R"({"method":"learn"})", "unknown_method"},
      {R"({"method":"suggestGuesses","language":"sl"})", "missing_field"},
      {R"({"method":"suggestGuesses","word":null,"language":"sl"})", "missing_field"},
      {R"({"method":"findMisspelledWord","string":"x","language":"sl","countOnly":"yes"})",
       "bad_field"},
      {R"({"method":"findMisspelledWord","string":"x","language":"sl","userWords":"x"})",
       "bad_field"},
      {R"({"method":"suggestCompletions","string":"x","language":"sl","range":{"location":1}})",
       "missing_field"},
      {R"({"method":"recordResponse","response":1.5,"correction":"a","word":"b","language":"sl"})",
       "bad_field"},
      {R"({"method":"checkString","string":"x","types":1,"orthography":"sl"})", "bad_field"},
  };
  VexOSX::VexSpellServerDelegate delegate;
  for (const Case& c : cases) {
    // Parsing is a check in itself: an answer that is not JSON throws and fails the test.
    const json answer = json::parse(VexOSX::answer_request(delegate, c.line));
    EXPECT_EQ(answer["error"]["code"], c.code) << c.line;
    EXPECT_TRUE(answer["error"]["message"].is_string()) << c.line;
  }
}

TEST(Protocol, ErrorAnswersEchoTheRequestId) {
  VexOSX::VexSpellServerDelegate delegate;
  // An object with an array inside shows that the whole id value comes back, not just a string or
  // number.
  const json answer =
      json::parse(VexOSX::answer_request(delegate, R"({"id":{"n":[1]},"method":"none"})"));
  EXPECT_EQ(answer["id"], json({{"n", {1}}}));
}

}  // namespace
