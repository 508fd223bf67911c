/*
 * Checks the decoding of references first, then the single-character, set, literal and class
 * parsers, and last whole graphs that read numbers, URLs and addresses. Most tests walk a table of
 * inputs, run a parser on each and compare the result and the interval it left behind. Tests that
 * need letters beyond ASCII classified or folded ask for a Slovenian locale and are skipped where
 * it is not installed.
 */
#include "vantil/parser/sgml_parsers.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "vantil/parser/test_graphs.hpp"

namespace vp = vantil::parser;
using vp::match_interval;
using vp::no_hit;
using vp::testing::cut;

namespace {

// The state a failed match must leave, equal to an invalidated interval.
constexpr match_interval none{1, 0};

// The view's size is the limit, so a text may contain a NUL or stop short of one. The interval
// stays in p for the caller to inspect until the next run.
bool run(vp::basic_parser<char>& p, std::string_view text, std::size_t start = 0,
         vp::match_flags flags = 0) {
  return p.match(text.data(), start, text.size(), flags);
}

// The Slovenian locale classifies and cases letters beyond ASCII.
std::optional<std::locale> slovenian() {
  // Systems spell the encoding suffix differently, so both names are tried. An unknown name makes
  // std::locale throw runtime_error, which here just moves on to the next one.
  for (const char* name : {"sl_SI.UTF-8", "sl_SI.utf8"}) {
    try {
      return std::locale(name);
    } catch (const std::runtime_error&) {}
  }
  return std::nullopt;
}

// Expands to several statements, and GTEST_SKIP returns from the enclosing function, so it belongs
// directly in a test body. The optional stays a local variable there because var is a reference
// into it.
#define REQUIRE_SLOVENIAN(var)                                           \
  const auto var##_opt = slovenian();                                    \
  if (!var##_opt) GTEST_SKIP() << "locale sl_SI.UTF-8 is not installed"; \
  const std::locale& var = *var##_opt

// limit is separate from the text's size so that a case can cut a reference short: "&amp;" with
// limit 4 loses its semicolon and yields a bare ampersand.
struct char_case {
  std::string_view text;
  std::size_t limit;
  std::wstring code_points;
  std::size_t next;
};

TEST(SgmlCharCodePoints, ReferencesAndPlainBytes) {
  // Where a reference cannot be resolved, the ampersand stands for itself and next is 1, so the
  // rest is read again as plain characters. The byte 0xE8 gives U+00E8, which also shows that a
  // negative char is not sign-extended.
  const char_case cases[] = {
      {"&ccaron;x", 9, L"\u010d", 8},
      {"&#x2460;", 8, L"\u2460", 8},
      {"&#65;", 5, L"A", 5},
      {"&acaron;", 8, L"a\u030c", 8},
      {"&amp;", 5, L"&", 5},
      {"&amp x;", 7, L"&", 1},    // a blank ends the search for ";"
      {"&a&amp;", 7, L"&", 1},    // so does another ampersand
      {"&unknown;", 9, L"&", 1},  // a name the table lacks
      {"&amp", 4, L"&", 1},       // no ";"
      {"&amp;", 4, L"&", 1},      // the limit cuts the reference
      {"&#0;", 4, L"", 4},        // resolves to no code point
      {"a", 1, L"a", 1},
      {"\xe8", 1, L"\u00e8", 1},
  };
  for (const auto& c : cases) {
    std::array<std::uint32_t, 2> scratch;
    std::size_t next = 0;
    const std::uint32_t* cp =
        vantil::sgml_char_code_points(c.text.data(), 0, c.limit, next, scratch);
    std::wstring got;
    // Relies on a 0 after the last code point, even when there are two as for "&acaron;".
    for (; *cp != 0; ++cp) got += static_cast<wchar_t>(*cp);
    EXPECT_EQ(got, c.code_points) << c.text;
    EXPECT_EQ(next, c.next) << c.text;
  }
}

// The count is in bytes of the entity text: 8 covers "&ccaron;" exactly, while 7 drops the
// semicolon and leaves seven plain characters. A NUL ends the text even inside the count, and null
// gives an empty string.
TEST(SgmlToWstring, DecodesEveryCharacter) {
  EXPECT_EQ(vantil::sgml_to_wstring("0&#x24ea;&#xff10;"), L"0\u24ea\uff10");
  EXPECT_EQ(vantil::sgml_to_wstring("a&amp b&lt;"), L"a&amp b<");
  EXPECT_EQ(vantil::sgml_to_wstring("&ccaron;&scaron;", 8), L"\u010d");
  EXPECT_EQ(vantil::sgml_to_wstring("&ccaron;", 7), L"&ccaron");
  EXPECT_EQ(vantil::sgml_to_wstring("ab\0cd", 5), L"ab");
  EXPECT_EQ(vantil::sgml_to_wstring(nullptr), L"");
}

TEST(SgmlCp, SameCharacterHoweverWritten) {
  vp::sgml_cp minus("&minus;");
  EXPECT_EQ(minus.cp, L"\u2212");
  // The name, the hexadecimal and the decimal form all mean U+2212, since 0x2212 is 8722. The
  // interval has to span the whole spelling, which differs in length.
  for (std::string_view text : {"&minus;", "&#x2212;", "&#8722;"}) {
    ASSERT_TRUE(run(minus, text)) << text;
    EXPECT_EQ(minus.interval, (match_interval{0, text.size()})) << text;
  }
  // The ASCII hyphen is U+002D and so a different character.
  EXPECT_FALSE(run(minus, "-"));
  EXPECT_EQ(minus.interval, none);

  vp::sgml_cp amp("&amp;");
  EXPECT_TRUE(run(amp, "& x"));
  EXPECT_EQ(amp.interval, (match_interval{0, 1}));
  EXPECT_TRUE(run(amp, "&amp;"));
  EXPECT_EQ(amp.interval, (match_interval{0, 5}));
  // An unknown name decodes to its ampersand alone, so the match is one unit long and "bogus;" is
  // left over.
  EXPECT_TRUE(run(amp, "&bogus;"));
  EXPECT_EQ(amp.interval, (match_interval{0, 1}));

  vp::sgml_cp a("a");
  EXPECT_FALSE(run(a, "A"));
  EXPECT_TRUE(run(a, "A", 0, vp::match_case_insensitive));
  EXPECT_FALSE(run(a, "&acaron;"));  // a and a combining caron are another character
  a.invert = true;
  EXPECT_TRUE(run(a, "&acaron;"));
  EXPECT_EQ(a.interval, (match_interval{0, 8}));
  // Inversion does not reach past the end of the text: the view has one unit, but that unit is
  // NUL.
  EXPECT_FALSE(run(a, std::string_view("\0", 1)));
}

// U+010C and U+010D differ in case only, and it is the locale's wide tolower that joins them. The
// last line reaches the capital through a numeric reference.
TEST(SgmlCp, CaseFoldingBeyondAscii) {
  REQUIRE_SLOVENIAN(sl);
  vp::sgml_cp c("&ccaron;", sl);
  EXPECT_FALSE(run(c, "&Ccaron;"));
  EXPECT_TRUE(run(c, "&Ccaron;", 0, vp::match_case_insensitive));
  EXPECT_TRUE(run(c, "&#x10c;", 0, vp::match_case_insensitive));
}

TEST(SgmlCpSet, HitIsAnIndexInCodePoints) {
  vp::sgml_cp_set ones("1&#x2460;&#x2474;&#x2776;&#x2780;&#x278a;&#xff11;");
  EXPECT_EQ(ones.members.size(), 7u);
  ASSERT_TRUE(run(ones, "&#x2460;"));
  // The index counts decoded members and not bytes: the full-width digit is the seventh member,
  // hence 6, although its reference starts far later in the text given to the constructor.
  EXPECT_EQ(ones.hit, 1u);
  EXPECT_EQ(ones.interval, (match_interval{0, 8}));
  ASSERT_TRUE(run(ones, "&#xFF11;"));
  EXPECT_EQ(ones.hit, 6u);
  ASSERT_TRUE(run(ones, "1"));
  EXPECT_EQ(ones.hit, 0u);
  EXPECT_FALSE(run(ones, "2"));
  EXPECT_EQ(ones.hit, no_hit);

  // A two-code-point character matches where it occurs as a run of members.
  vp::sgml_cp_set carons("x&acaron;");
  ASSERT_EQ(carons.members, L"xa\u030c");
  ASSERT_TRUE(run(carons, "&acaron;"));
  EXPECT_EQ(carons.hit, 1u);

  vp::sgml_cp_set letters("aB");
  EXPECT_FALSE(run(letters, "b"));
  // The folded copy of "aB" is "ab", so "b" is found at the index the capital has in members.
  ASSERT_TRUE(run(letters, "b", 0, vp::match_case_insensitive));
  EXPECT_EQ(letters.hit, 1u);

  vp::sgml_cp_set inverted(".,");
  inverted.invert = true;
  // Success of an inverted set means that no member was found, so there is no index to report.
  ASSERT_TRUE(run(inverted, "&hellip;"));
  EXPECT_EQ(inverted.hit, no_hit);
  EXPECT_EQ(inverted.interval, (match_interval{0, 8}));
  EXPECT_FALSE(run(inverted, ","));

  vp::sgml_cp_set zeros("0&#x24ea;");
  EXPECT_FALSE(run(zeros, "&#0;"));  // no code point is no digit

  // A null member list makes an empty set, which matches nothing.
  vp::sgml_cp_set empty(nullptr);
  EXPECT_FALSE(run(empty, "a"));
}

// end is the expected end in units of the text, not of the literal. "&#x10d;rka" ends at 10, seven
// units for the reference and three for the letters. The empty literal matches with the empty
// range [0, 0), which differs from a failure.
TEST(SgmlString, LiteralOverWholeCharacters) {
  struct string_case {
    const char* literal;
    std::string_view text;
    vp::match_flags flags;
    bool matches;
    std::size_t end;
  } cases[] = {
      {"ftp", "ftp://", 0, true, 3},
      {"ftp", "FTP://", 0, false, 0},
      {"ftp", "FTP://", vp::match_case_insensitive, true, 3},
      {"&ccaron;rka", "&#x10d;rka", 0, true, 10},
      {"&#x10d;", "&ccaron;", 0, true, 8},
      {"%25", "&percnt;25x", 0, true, 10},
      {"a", "&acaron;", 0, false, 0},  // the literal would end inside a character
      {"ab", "a", 0, false, 0},
      {"a&amp;b", "a&b", 0, true, 3},
      {"", "xyz", 0, true, 0},
  };
  for (const auto& c : cases) {
    vp::sgml_string p(c.literal);
    ASSERT_EQ(run(p, c.text, 0, c.flags), c.matches) << c.literal << " in " << c.text;
    // A failure must also reset the interval; the parser is new for each case, so this compares
    // with its initial state.
    EXPECT_EQ(p.interval, (c.matches ? match_interval{0, c.end} : none)) << c.literal;
  }
  vp::sgml_string counted("&ccaron;&scaron;", 8);
  EXPECT_EQ(counted.literal, L"\u010d");
}

TEST(SgmlStringBranch, FirstLiteralWins) {
  vp::basic_string_branch<char, vp::sgml_string> schemes("https\0http\0");
  ASSERT_TRUE(run(schemes, "https://"));
  EXPECT_EQ(schemes.hit, 0u);
  EXPECT_EQ(schemes.interval, (match_interval{0, 5}));
  ASSERT_TRUE(run(schemes, "http://"));
  EXPECT_EQ(schemes.hit, 1u);
}

// end is compared for the space parser alone, and just in the cases where it matches.
struct class_case {
  std::string_view text;
  vp::match_flags flags;
  bool space, punct, space_or_punct;
  std::size_t end;
};

TEST(SgmlClasses, SpaceAndPunctuation) {
  REQUIRE_SLOVENIAN(sl);
  const class_case cases[] = {
      // No special case for U+00A0 in the punctuation test: the C library calls it punctuation.
      {"&nbsp;", 0, true, true, true, 6},
      {"\t", 0, true, false, true, 1},
      {"\n", 0, false, false, false, 1},
      {"\n", vp::match_multiline, true, false, true, 1},
      {"\r", vp::match_multiline, true, false, true, 1},
      {"&#x2003;", 0, true, false, true, 8},
      {",", 0, false, true, true, 1},
      {"&quot;", 0, false, true, true, 6},
      {"&hellip;", 0, false, true, true, 8},
      {"a", 0, false, false, false, 1},
      {"&scaron;", 0, false, false, false, 8},
      {"&#0;", 0, false, false, false, 4},
  };
  for (const auto& c : cases) {
    vp::sgml_space_cp space(sl);
    vp::sgml_punct_cp punct(sl);
    vp::sgml_space_or_punct_cp either(sl);
    EXPECT_EQ(run(space, c.text, 0, c.flags), c.space) << c.text;
    EXPECT_EQ(run(punct, c.text, 0, c.flags), c.punct) << c.text;
    EXPECT_EQ(run(either, c.text, 0, c.flags), c.space_or_punct) << c.text;
    if (c.space) {
      EXPECT_EQ(space.interval.end, c.end) << c.text;
    }
    // The inverted parser must give the opposite answer throughout, which includes "&#0;", a
    // character outside every class, and a line feed without match_multiline.
    space.invert = true;
    EXPECT_EQ(run(space, c.text, 0, c.flags), !c.space) << c.text;
  }
}

// not_hyphen and end are read only when the international parser accepts the text; in the other
// rows they are fillers.
struct host_char_case {
  std::string_view text;
  bool scope_id, plain_dns, international_dns, not_hyphen;
  std::size_t end;
};

TEST(SgmlClasses, HostCharacters) {
  REQUIRE_SLOVENIAN(sl);
  // The reference for "A" passes without international because the decoded value is ASCII, whereas
  // the full-width digit needs the locale's classification. Underscore and colon set the scope
  // characters apart from the domain characters.
  const host_char_case cases[] = {
      {"a", true, true, true, true, 1},         {"7", true, true, true, true, 1},
      {"&#x41;", true, true, true, true, 6},    {"-", true, true, true, false, 1},
      {"_", true, false, false, false, 1},      {":", true, false, false, false, 1},
      {"&ccaron;", true, false, true, true, 8}, {"&#xff11;", true, false, true, true, 8},
      {".", false, false, false, false, 0},     {"&percnt;", false, false, false, false, 0},
      {"&#0;", false, false, false, false, 0},
  };
  for (const auto& c : cases) {
    vp::sgml_ipv6_scope_id_char scope(sl);
    vp::sgml_dns_domain_char plain(false, sl), international(true, sl);
    EXPECT_EQ(run(scope, c.text), c.scope_id) << c.text;
    EXPECT_EQ(run(plain, c.text), c.plain_dns) << c.text;
    ASSERT_EQ(run(international, c.text), c.international_dns) << c.text;
    if (c.international_dns) {
      EXPECT_EQ(international.not_hyphen, c.not_hyphen) << c.text;
      EXPECT_EQ(international.interval.end, c.end) << c.text;
    }
  }
}

// end is checked through the path parser, which accepts whatever the other two accept in this
// table.
struct url_char_case {
  std::string_view text;
  bool user, password, path;
  std::size_t end;
};

TEST(SgmlClasses, UrlCharacters) {
  REQUIRE_SLOVENIAN(sl);
  // The rows mark where the classes part: the parenthesis and the colon are refused in a user
  // name, the slash and the at sign in a password as well. Quote, less-than sign and blanks are
  // refused by all three.
  const url_char_case cases[] = {
      {"a", true, true, true, 1},        {"&scaron;", true, true, true, 8},
      {"&amp;", true, true, true, 5},    {"&percnt;", true, true, true, 8},
      {"&dollar;", true, true, true, 8}, {"&lpar;", false, true, true, 6},
      {":", false, true, true, 1},       {"/", false, false, true, 1},
      {"@", false, false, true, 1},      {"&quot;", false, false, false, 0},
      {"&lt;", false, false, false, 0},  {"&nbsp;", false, false, false, 0},
      {" ", false, false, false, 0},
  };
  for (const auto& c : cases) {
    vp::sgml_url_username_char user(sl);
    vp::sgml_url_password_char password(sl);
    vp::sgml_url_path_char path(sl);
    EXPECT_EQ(run(user, c.text), c.user) << c.text;
    EXPECT_EQ(run(password, c.text), c.password) << c.text;
    ASSERT_EQ(run(path, c.text), c.path) << c.text;
    if (c.path) {
      EXPECT_EQ(path.interval.end, c.end) << c.text;
    }
  }
  // The 8-bit class sees only the ampersand of a reference.
  vp::basic_url_path_char<char> plain(sl);
  ASSERT_TRUE(run(plain, "&scaron;"));
  EXPECT_EQ(plain.interval.end, 1u);
}

TEST(SgmlGraph, IntegersOverDigitForms) {
  vp::testing::sgml_graph g;
  const std::string_view text = "&#x2460;2&#xff13;x";
  ASSERT_TRUE(run(*g.integer, text));
  // The circled 1, the plain 2 and the full-width 3 are read as one number. Their spellings take
  // 8, 1 and 8 units, so the match ends at 17, in front of the "x".
  EXPECT_EQ(g.integer->value, 123u);
  EXPECT_EQ(g.integer->interval, (match_interval{0, 17}));
}

TEST(SgmlGraph, UrlsAndAddressesInEntityText) {
  REQUIRE_SLOVENIAN(sl);
  vp::testing::sgml_graph g(sl);
  auto& u = *g.url;

  std::string_view text = "https://&scaron;ola.si/&ccaron;rke?a=1&amp;b=2 naprej";
  ASSERT_TRUE(run(u, text));
  // The blank ends the URL, while "&amp;" counts as an ampersand within the query and is kept in
  // its original spelling, as intervals refer to the undecoded text.
  EXPECT_EQ(cut(text, u.interval), "https://&scaron;ola.si/&ccaron;rke?a=1&amp;b=2");
  EXPECT_EQ(cut(text, u.dns_name->interval), "&scaron;ola.si");
  EXPECT_EQ(cut(text, u.path->query), "a=1&amp;b=2");

  // The quote of a URL written in quotes is no path character.
  text = "http://a.si/x&quot; y";
  ASSERT_TRUE(run(u, text));
  EXPECT_EQ(cut(text, u.interval), "http://a.si/x");

  // Within the brackets the scope separator is "%25", here with its percent sign as a reference.
  // The colon and the port are read after the closing bracket.
  text = "http://[fe80::1&percnt;25en0]:8080/";
  ASSERT_TRUE(run(u, text));
  EXPECT_EQ(cut(text, u.ipv6_address->interval), "fe80::1&percnt;25en0");
  EXPECT_EQ(u.port->value, 8080u);

  text = "FTP://X.SI";
  EXPECT_TRUE(run(u, text, 0, vp::match_case_insensitive));
  EXPECT_TRUE(u.ftp_scheme->matched());

  auto& e = *g.email;
  // The final dot closes the sentence and must stay outside the address.
  text = "ana.&scaron;ola@&scaron;ola.si.";
  ASSERT_TRUE(run(e, text));
  EXPECT_EQ(cut(text, e.interval), "ana.&scaron;ola@&scaron;ola.si");

  // Outside a URL a single percent sign introduces the scope, and the blank ends it.
  text = "fe80::1&percnt;eth0 x";
  ASSERT_TRUE(run(*g.ipv6, text));
  EXPECT_EQ(cut(text, g.ipv6->interval), "fe80::1&percnt;eth0");
}

TEST(SgmlParsers, UnterminatedReferencesStayLinear) {
  // One long would-be reference is scanned once per attempt, not once per character.
  const std::string text = "&" + std::string(300000, 'a');
  vp::testing::sgml_graph g;
  // The ampersand has no semicolon, so it counts as itself and the letters after it as plain path
  // characters, up to the end. Rescanning from each letter would make the work grow with the
  // square of the length and show as a very slow test.
  ASSERT_TRUE(run(*g.path, text));
  EXPECT_EQ(g.path->interval.end, text.size());
  EXPECT_FALSE(run(*g.integer, text));
}

}  // namespace
