/*
 * Runs whole documents through the reader and compares the rewritten text or the message of the
 * error. Two helpers build a new reader for each call: rewrite lets exceptions through, so a
 * document that does not read fails its test, and error_of turns a syntax error into its message.
 * Tests that need the final position or the output left by a cancelled run build readers of their
 * own.
 */
#include "vantil/json/reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using vantil::json::reader;
using vantil::json::string_context;
using vantil::json::syntax_error;

std::string rewrite(const std::string& document,
                    vantil::progress<unsigned long>* progress = nullptr) {
  string_context context;
  reader r(document.data(), 0, document.size(), progress);
  r.read_document(context);
  return r.output;
}

// The message of the syntax error the text between start and end raises, or "" when it reads.
std::string error_of(const std::string& text, std::size_t start = 0,
                     std::size_t end = std::string::npos) {
  string_context context;
  // The default end, npos, is cut down to the size of the text.
  reader r(text.data(), start, std::min(end, text.size()));
  try {
    r.read_document(context);
  } catch (const syntax_error& e) {
    return e.what();
  }
  return "";
}

TEST(JsonReader, WritesCompactJson) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"{\"a\" : [ 1 , 2.5e-3 , true , null ] }", "{\"a\":[1,2.5e-3,true,null]}"},
      {"\r\n\t[ ]\n ", "[]"},
      {"{ }", "{}"},
      {"{\"a\":{\"b\":{}},\"c\":[[],[{}],false]}", "{\"a\":{\"b\":{}},\"c\":[[],[{}],false]}"},
      {"42", "42"},
      {"-0.50E+07", "-0.50E+07"},
      {"\"x\"", "\"x\""},
      {"\"\"", "\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(rewrite(c.in), c.out) << c.in;
}

TEST(JsonReader, StringsTurnFromEntityTextIntoUtf8) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"\"&ccaron;rka\"", "\"\xc4\x8drka\""},
      {"\"a & b &c &unknown; &amp\"", "\"a & b &c &unknown; &amp\""},
      {"\"&#x2c00;\"", "\"\xe2\xb0\x80\""},
      {"\"a\\\"b\\\\c\\/d\\n\\u0001\"", "\"a\\\"b\\\\c\\/d\\n\\u0001\""},
      {"\"\\u0041\\u00e9\"", "\"A\xc3\xa9\""},
      // An escaped surrogate pair is one character.
      {"\"\\ud83d\\ude00!\"", "\"\xf0\x9f\x98\x80!\""},
      {"\"\\uD83D\\uDE00\"", "\"\xf0\x9f\x98\x80\""},
      // Halves without their partner and bytes outside the entity form cannot be converted.
      {"\"\\ud83d.\"", "\"?.\""},
      {"\"\\ude00\\ud83d\"", "\"??\""},
      {"\"a\x80z\"", "\"a?z\""},
      // The encoder reads up to a NUL.
      {"\"ab\\u0000cd\"", "\"ab\""},
  };
  for (const auto& c : cases) EXPECT_EQ(rewrite(c.in), c.out) << c.in;
}

TEST(JsonReader, ObjectKeysAreConvertedToo) {
  EXPECT_EQ(rewrite("{\"&scaron;tevilo\" : 1}"), "{\"\xc5\xa1tevilo\":1}");
}

// The position is where the element was looked for once white space was skipped: in [1 2] the
// comma is sought at offset 3. A string or number that does not match as a whole is reported at
// its start, as for [-].
TEST(JsonReader, SyntaxErrorsGiveTheirPosition) {
  const struct {
    std::string in;
    std::string message;
  } cases[] = {
      {"[1 2]", "Missing array separator at position 3"},
      {"[1", "Missing array separator at position 2"},
      {"[1,]", "Missing or invalid JSON value at position 3"},
      {"[", "Missing or invalid JSON value at position 1"},
      {"", "Missing or invalid JSON value at position 0"},
      {"  \n", "Missing or invalid JSON value at position 3"},
      {"\"abc", "Missing or invalid JSON value at position 0"},
      {"[nul]", "Missing or invalid JSON value at position 1"},
      {"[-]", "Missing or invalid JSON value at position 1"},
      {"{\"a\":}", "Missing or invalid JSON value at position 5"},
      {"{\"a\" 1}", "Missing object key/value separator at position 5"},
      {"{\"a\":1 \"b\":2}", "Missing object separator at position 7"},
      {"{1:2}", "Missing or invalid object key at position 1"},
      {"{\"a\":1, }", "Missing or invalid object key at position 8"},
      {"{\"a\":1", "Missing object separator at position 6"},
      {"[1] x", "Unexpected trailing text in JSON code at position 4"},
      {"1.", "Unexpected trailing text in JSON code at position 1"},
      {"truex", "Unexpected trailing text in JSON code at position 4"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.in), c.message) << c.in;
}

TEST(JsonReader, NulEndsTheDocument) {
  // The explicit length keeps the NUL and the text after it in the string.
  const std::string document("[1]\0trailing", 12);
  EXPECT_EQ(rewrite(document), "[1]");
}

TEST(JsonReader, ReadsBetweenPositionAndEnd) {
  const std::string text = "xx[1, 2]yy";
  string_context context;
  // Offsets count from the start of the text, not from the starting position, so reading from 2 to
  // 8 ends at 8. With the end at 9 the first y comes into view and is trailing text.
  reader r(text.data(), 2, 8);
  r.read_document(context);
  EXPECT_EQ(r.output, "[1,2]");
  EXPECT_EQ(r.position, 8u);
  EXPECT_EQ(error_of(text, 2, 9), "Unexpected trailing text in JSON code at position 8");
}

TEST(JsonReader, NestingIsBounded) {
  const auto nested = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  const std::size_t limit = reader::max_depth;
  EXPECT_EQ(rewrite(nested(limit)), nested(limit));
  // The permitted brackets fill the offsets 0 to limit - 1, so the one too many stands at offset
  // limit. Objects count towards the same depth as arrays, as the next check shows.
  EXPECT_EQ(error_of(nested(limit + 1)),
            "JSON value nested too deeply at position " + std::to_string(limit));
  EXPECT_EQ(error_of(std::string(limit, '[') + "{\"a\":1}"),
            "JSON value nested too deeply at position " + std::to_string(limit));
  // Far deeper than any stack would take.
  EXPECT_NE(error_of(std::string(1000000, '[')), "");
}

class recording_progress : public vantil::progress<unsigned long> {
 public:
  void set_text(std::string_view) override {}
  void set_range(unsigned long, unsigned long) override {}
  void set(unsigned long value) override { values.push_back(value); }
  void show(bool) override {}
  // The old value is compared, then lowered: 0 cancels at the first call, 4 at the fifth, and the
  // default -1 moves away from 0.
  bool cancel() override { return cancel_after-- == 0; }

  std::vector<unsigned long> values;
  int cancel_after = -1;
};

TEST(JsonReader, ReportsProgressAndStopsWhenCancelled) {
  recording_progress progress;
  const std::string document = "[1, [2], {\"a\": 3}] ";
  EXPECT_EQ(rewrite(document, &progress), "[1,[2],{\"a\":3}]");
  ASSERT_FALSE(progress.values.empty());
  EXPECT_EQ(progress.values.back(), document.size());
  // Equal neighbours are allowed: next_member and parse_value both report offset 1 for the first
  // element.
  for (std::size_t i = 1; i < progress.values.size(); ++i)
    EXPECT_LE(progress.values[i - 1], progress.values[i]);

  recording_progress cancelling;
  cancelling.cancel_after = 0;
  string_context context;
  reader r(document.data(), 0, document.size(), &cancelling);
  EXPECT_THROW(
      {
        try {
          r.read_document(context);
        } catch (const vantil::user_cancelled& e) {
          EXPECT_STREQ(e.what(), "operation cancelled");
          // Thrown on so that EXPECT_THROW sees it after the message has been checked.
          throw;
        }
      },
      vantil::user_cancelled);
  EXPECT_EQ(r.output, "");

  // Cancelled inside the array, before its second element.
  recording_progress later;
  // The four calls that pass are those for the array, its first step, the value 1 and the step to
  // the second element, which then writes the comma. The fifth, for [2], cancels.
  later.cancel_after = 4;
  reader r2(document.data(), 0, document.size(), &later);
  EXPECT_THROW(r2.read_document(context), vantil::user_cancelled);
  EXPECT_EQ(r2.output, "[1,");
}

}  // namespace
