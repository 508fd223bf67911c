// Ranges and corrections of grammar errors by change type, over a hand-made check result.
#include <gtest/gtest.h>

#include "server/api/catalogue.hpp"
#include "service/delegate.hpp"
#include "service/text.hpp"

namespace {

using lxt::check_result;
using VexOSX::text_range;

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
      {0, 2, 3, {7, 6}},                        // the tokens themselves
      {2, 2, 3, {6, 7}},                        // from the end of the token before
      {2, 0, 1, {0, 3}},                        // at the first token: from its start
      {15, 1, 3, {3, 10}}, {12, 1, 2, {4, 3}},  // up to the start of the next token
      {14, 3, 4, {14, 5}},                      // the last token: up to the end of the text
      {17, 0, 2, {0, 7}},  {18, 1, 2, {4, 2}},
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
    EXPECT_EQ(VexOSX::error_corrections(r, e, text, text_end, VexOSX::error_range(r, e, text_end)),
              c.expected)
        << c.change_type << " " << c.first;
  }
}

// Two paragraphs of one sentence each: "Ana je" (tokens 0-1) and "prisla domov" (2-3).
check_result two_paragraphs() {
  check_result r = tokens();
  r.sentences = {{0, 2}, {2, 4}};
  r.paragraphs = {{0, 1}, {1, 2}};
  return r;
}

constexpr int some_kind = 5;

struct prefix_flag {
  explicit prefix_flag(bool on) { VexOSX::rule_description_prefix = on; }
  ~prefix_flag() { VexOSX::rule_description_prefix = false; }
};

TEST(ParagraphResults, OneResultPerParagraphWithTheErrorsThatOverlapIt) {
  check_result r = two_paragraphs();
  r.errors = {error(1, 2, 3), error(0, 1, 3)};  // prisla; je..prisla across both paragraphs
  for (auto& e : r.errors) e.kind = some_kind;
  std::vector<VexOSX::checking_result> results;
  VexOSX::append_paragraph_results(results, r, text, text_end, 100, 1060);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].range, (text_range{100, 6}));
  EXPECT_EQ(results[1].range, (text_range{107, 12}));
  // The first paragraph has only the error that reaches into it; ranges relative to it.
  ASSERT_EQ(results[0].details.size(), 1u);
  EXPECT_EQ(results[0].details[0].range, (text_range{4, 9}));
  ASSERT_EQ(results[1].details.size(), 2u);
  EXPECT_EQ(results[1].details[0].range, (text_range{0, 6}));
  EXPECT_EQ(results[1].details[0].corrections, (std::vector<std::u16string>{u"prišla", u"prišel"}));
  EXPECT_TRUE(results[1].details[1].corrections.empty());
}

TEST(ParagraphResults, ParagraphWithoutErrorsStillGivesAResult) {
  std::vector<VexOSX::checking_result> results;
  VexOSX::append_paragraph_results(results, two_paragraphs(), text, text_end, 0, 1060);
  ASSERT_EQ(results.size(), 2u);
  for (const auto& result : results) {
    EXPECT_EQ(result.type, VexOSX::result_type::grammar);
    EXPECT_TRUE(result.details.empty());
  }
}

TEST(ParagraphResults, DescriptionsAreShortNamesWithTheOptionalPrefix) {
  const std::u16string name = VexOSX::from_wide(VexStr::find_rule_text(1060, some_kind).first);
  ASSERT_FALSE(name.empty());
  struct Case {
    bool prefix;
    std::uint16_t ui_language;  // languages without texts of their own get the Slovenian ones
    std::u16string expected;
  };
  const Case cases[] = {
      {false, 1060, name},
      {true, 1060, u"Veskal: " + name},
      {false, 1033, name},
      {true, 2048, u"Veskal: " + name},
  };
  check_result r = two_paragraphs();
  r.errors = {error(0, 0, 1)};
  r.errors[0].kind = some_kind;
  for (const Case& c : cases) {
    prefix_flag flag(c.prefix);
    std::vector<VexOSX::checking_result> results;
    VexOSX::append_paragraph_results(results, r, text, text_end, 0, c.ui_language);
    ASSERT_EQ(results[0].details.size(), 1u);
    EXPECT_EQ(results[0].details[0].user_description, c.expected)
        << c.prefix << " " << c.ui_language;
  }
}

}  // namespace
