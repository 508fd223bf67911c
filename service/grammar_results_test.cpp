// Ranges and corrections of grammar errors by change type, over a hand-made check result.
#include <gtest/gtest.h>

#include "service/delegate.hpp"

namespace {

using VexOSX::text_range;
using lxt::check_result;

// "Ana je prisla domov" with tokens Ana(0-3) je(4-6) prisla(7-13) domov(14-19).
const char16_t text[] = u"Ana je prisla domov";
constexpr std::uint64_t text_end = 19;

check_result tokens() {
  check_result r;
  for (auto [s, e] : {std::pair{0, 3}, {4, 6}, {7, 13}, {14, 19}}) {
    check_result::token t;
    t.start = s;
    t.end = e;
    r.tokens.push_back(t);
  }
  r.suggestions = std::u16string(u"\0prišla\0prišel\0\0", 16);
  return r;
}

check_result::error error(int change_type, std::uint64_t first, std::uint64_t end) {
  check_result::error e;
  e.change_type = change_type;
  e.first_token = first;
  e.end_token = end;
  e.suggestion = 1;
  return e;
}

TEST(ErrorRange, DependsOnTheChangeType) {
  struct Case {
    int change_type;
    std::uint64_t first, end;
    text_range expected;
  };
  const Case cases[] = {
      {0, 2, 3, {7, 6}},    // the tokens themselves
      {2, 2, 3, {6, 7}},    // from the end of the token before
      {2, 0, 1, {0, 3}},    // at the first token: from its start
      {15, 1, 3, {3, 10}},
      {12, 1, 2, {4, 3}},   // up to the start of the next token
      {14, 3, 4, {14, 5}},  // the last token: up to the end of the text
      {17, 0, 2, {0, 7}},
      {18, 1, 2, {4, 2}},
  };
  const check_result r = tokens();
  for (const Case& c : cases)
    EXPECT_EQ(VexOSX::error_range(r, error(c.change_type, c.first, c.end), text_end), c.expected)
        << c.change_type << " " << c.first;
}

TEST(ErrorCorrections, DependOnTheChangeType) {
  struct Case {
    int change_type;
    std::uint64_t first, end;
    std::vector<std::u16string> expected;
  };
  const Case cases[] = {
      {1, 2, 3, {u"prišla", u"prišel"}},
      {3, 2, 3, {u"prišla prisla"}},
      {4, 2, 3, {u"prisla prišla"}},
      {5, 2, 3, {u", prisla"}},
      {6, 0, 1, {u"ANA"}},
      {7, 1, 2, {u"Je"}},
      {8, 0, 1, {u"ana"}},
      {9, 1, 2, {u" je"}},
      {10, 1, 2, {u"je"}},
      {11, 1, 2, {u"je "}},
      {13, 0, 1, {u"Ana,"}},
      {14, 1, 2, {u"je "}},
      {14, 3, 4, {u"domov"}},
      {15, 1, 3, {u", je"}},
      {16, 2, 3, {u"\u00A0prisla"}},
      {17, 1, 2, {u"je prišla"}},
      {0, 1, 2, {}},
      {2, 1, 2, {}},
      {18, 1, 2, {}},
  };
  const check_result r = tokens();
  for (const Case& c : cases) {
    const auto e = error(c.change_type, c.first, c.end);
    EXPECT_EQ(VexOSX::error_corrections(r, e, text, text_end, VexOSX::error_range(r, e, text_end)), c.expected)
        << c.change_type << " " << c.first;
  }
}

}  // namespace
