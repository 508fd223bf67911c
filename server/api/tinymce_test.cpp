// The TinyMCE spellchecker endpoint end to end: the server on a free port of 127.0.0.1, the
// engine on the core data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/api/api_test_support.hpp"
#include "server/api/core_engine_test_support.hpp"
#include "server/api/tinymce.hpp"

namespace {

using namespace VexStr;
using namespace VexStr::api_testing;
using json = http::json;

// Each test gets a new fixture and with it a new server, so nothing carries over from one test to
// the next.
class TinyMCESpell : public core_engine_suite {
 protected:
  VexStr::testing::reply spell(const std::string& body) {
    return server.post("tinymce/v4/spell", body, {}, "application/json");
  }
  // The answer to a well-formed request, its status checked.
  std::string answer(const json& words, const char* id = "c0") {
    // Both nested lists become JSON objects because every element is a pair that starts with a
    // string.
    json q = {{"method", "spellcheck"}, {"params", {{"lang", "sl"}, {"words", words}}}};
    // A null id leaves the key out altogether, which lets a test ask for an answer without "id".
    if (id) q["id"] = id;
    const VexStr::testing::reply r = spell(q.dump());
    // EXPECT, not ASSERT: the fatal form works only in functions that return void, and this one
    // returns the body.
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.header("content-type"), "application/json");
    return r.body;
  }

  test_server server;
};

TEST_F(TinyMCESpell, MisspelledWordsWithSuggestionsInRequestOrder) {
  // The empty string, null and 7 must neither fail the request nor appear in the result. The
  // repeated "hisa" must be answered twice.
  const json words = {"To", "je", "preizkos", "hisa", "", nullptr, 7, "hiša", "hisa"};
  const std::string body = answer(words);
  // Duplicate keys stay: the text is checked as written, and then parsed member by member.
  EXPECT_EQ(body.find("{\"id\":\"c0\",\"result\":{\"preizkos\":[\"preizkus\"],\"hisa\":["), 0u)
      << body;
  std::vector<std::string> keys;
  std::vector<json> lists;
  // Depth counts the open containers: "id" and "result" are keys at depth 1, the words inside
  // "result" at depth 2. At array_end the depth is again that of the word's key, and parsed holds
  // its complete suggestion list.
  json::parser_callback_t collect = [&](int depth, json::parse_event_t event, json& parsed) {
    if (depth == 2 && event == json::parse_event_t::key) keys.push_back(parsed);
    if (depth == 2 && event == json::parse_event_t::array_end) lists.push_back(parsed);
    return true;
  };
  // The parsed object holds a repeated key only once, so the callback is what sees both "hisa"
  // members.
  EXPECT_TRUE(json::parse(body, collect).is_object());
  EXPECT_EQ(keys, (std::vector<std::string>{"preizkos", "hisa", "hisa"}));
  // Fatal, because the next lines index lists[1] and lists[2].
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(lists[1], lists[2]);
  EXPECT_NE(std::find(lists[1].begin(), lists[1].end(), "hiša"), lists[1].end()) << body;
}

TEST_F(TinyMCESpell, CorrectWordsGiveAnEmptyResult) {
  EXPECT_EQ(answer({"To", "je", "hiša"}), "{\"id\":\"c0\",\"result\":{}}");
  // No words and no id: the answer then has no "id" member either.
  EXPECT_EQ(answer(json::array(), nullptr), "{\"result\":{}}");
  // The method is a keyword in any letter case.
  const VexStr::testing::reply r = spell(
      R"({"id":"x","method":"SpellCheck","params":{"lang":"sl-SI","words":["je"]},"other":1})");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "{\"id\":\"x\",\"result\":{}}");
}

TEST_F(TinyMCESpell, BadRequests) {
  struct bad_case {
    std::string body;
    int status;
    const char* text;  // null: any text
  };
  // Where the text is null only the status is fixed: a string in place of the words array, cut-off
  // JSON, and a body whose single word alone fills max_spell_body, so that the JSON around it goes
  // over the limit.
  std::vector<bad_case> cases = {
      {"", 400, "Missing valid body parameter 'requestBody'"},
      {"null", 400, "Missing valid body parameter 'requestBody'"},
      {R"({"params":{"lang":"sl","words":[]}})", 400,
       "Unsupported \"method\" parameter. Must be \"spellcheck\""},
      {R"({"method":"check","params":{"lang":"sl","words":[]}})", 400,
       "Unsupported \"method\" parameter. Must be \"spellcheck\""},
      {R"({"method":"spellcheck"})", 400, "Missing \"params\" parameter"},
      {R"({"method":"spellcheck","params":{"words":[]}})", 400,
       "Missing \"params.lang\" parameter"},
      {R"({"method":"spellcheck","params":{"lang":"sl"}})", 400,
       "Missing \"params.words\" parameter"},
      {R"({"method":"spellcheck","params":{"lang":"en","words":[]}})", 400,
       "Unsupported or unknown language"},
      {R"({"method":"spellcheck","params":{"lang":"xx","words":[]}})", 400,
       "Unsupported or unknown language"},
      {R"({"method":"spellcheck","params":{"lang":"sl","words":"hisa"}})", 400, nullptr},
      {R"({"method":"spellcheck","params":{"lang":"sl","words":[)", 400, nullptr},
      {"{\"method\":\"spellcheck\",\"params\":{\"lang\":\"sl\",\"words\":[\"" +
           std::string(TinyMCE::max_spell_body, 'a') + "\"]}}",
       413, nullptr},
  };
  json many = json::array();
  // The <= gives one word more than the limit. The expected text spells out 10000, so it has to
  // change together with max_spell_words.
  for (std::size_t i = 0; i <= TinyMCE::max_spell_words; ++i) many.push_back("je");
  cases.push_back(
      {json{{"method", "spellcheck"}, {"params", {{"lang", "sl"}, {"words", many}}}}.dump(), 413,
       "Too many words: at most 10000 in one request"});
  for (const bad_case& c : cases) {
    // The cut keeps the oversized bodies out of the failure messages.
    SCOPED_TRACE(c.body.substr(0, 80));
    const VexStr::testing::reply r = spell(c.body);
    EXPECT_EQ(r.status, c.status);
    if (c.text) {
      EXPECT_EQ(r.body, c.text);
    }
  }
}

TEST_F(TinyMCESpell, ManyAndLongWords) {
  json words = json::array();
  // i % 500 is 0 for 0, 500, 1000, 1500, 2000 and 2500, so "hisa" is sent six times among the
  // correct words.
  for (int i = 0; i < 3000; ++i) words.push_back(i % 500 ? "hiša" : "hisa");
  words.push_back(std::string(5000, 'x'));
  const std::string body = answer(words);
  const json result = json::parse(body)["result"];
  EXPECT_FALSE(result.contains("hiša"));
  std::size_t asked = 0;
  // Counted in the text, since parsing would merge the equal keys. The ++at moves past the start
  // of the last match, or find would return the same place again.
  for (std::size_t at = 0; (at = body.find("\"hisa\":[", at)) != std::string::npos; ++at) ++asked;
  EXPECT_EQ(asked, 6u);
}

}  // namespace
