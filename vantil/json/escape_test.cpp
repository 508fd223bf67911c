/*
 * Checks the escaper byte class by byte class, then the ways its input can end.
 */
#include "vantil/json/escape.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonEscape, EscapesEachByteClass) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain text", "plain text"},
      {"a\nb", "a\\nb"},
      {"\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
      {"\"/\\", "\\\"\\/\\\\"},
      {"\x01", "\\u0001"},
      {"\x1f\x0b", "\\u001f\\u000b"},
      {"\x7f", "\x7f"},
      {"\xc4\x8d&ccaron;", "\xc4\x8d&ccaron;"},
  };
  for (const auto& c : cases) {
    std::string out;
    vantil::json_escape(out, c.in.data(), c.in.size());
    EXPECT_EQ(out, c.out) << c.in;
  }
}

TEST(JsonEscape, StopsAtLengthOrNulAndAppends) {
  std::string out = "[";
  // The NUL at offset 2 ends the text before the length of 5 does. The next call is cut by its
  // length, and the one after takes the default length, which leaves the end to the NUL.
  vantil::json_escape(out, "ab\0cd", 5);
  EXPECT_EQ(out, "[ab");
  vantil::json_escape(out, "/xyz", 2);
  EXPECT_EQ(out, "[ab\\/x");
  vantil::json_escape(out, "\"tail\"");
  EXPECT_EQ(out, "[ab\\/x\\\"tail\\\"");
  vantil::json_escape(out, nullptr, 3);
  EXPECT_EQ(out, "[ab\\/x\\\"tail\\\"");
}

}  // namespace
