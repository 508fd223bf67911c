/*
 * Checks the host parsers mostly through tables of text, expected outcome and expected matched
 * prefix. A host_graph supplies each parser with its parts wired up; most tests build a fresh one,
 * while some match twice on the same graph to show that a later match clears what an earlier one
 * left. Failed matches are checked as closely as successful ones, since intervals and values must
 * return to their reset state.
 */
#include "vantil/parser/host.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "vantil/parser/test_graphs.hpp"

namespace vp = vantil::parser;
using vp::match_interval;

namespace {

// The state of an interval after invalidate(): start lies beyond end, which sets it apart from an
// empty match such as {1, 1}.
constexpr match_interval none{1, 0};

// The limit is the size of the view, so no terminator is needed, and no match flags are set.
bool run(vp::basic_parser<char>& p, std::string_view text, std::size_t start = 0) {
  return p.match(text.data(), start, text.size(), 0);
}

// The marker for an invalid interval keeps a failed match from looking like an empty one.
std::string_view cut(std::string_view text, const match_interval& i) {
  return i.valid() ? text.substr(i.start, i.end - i.start) : std::string_view("<none>");
}

TEST(DnsDomainChar, LabelCharacters) {
  vp::basic_dns_domain_char<char> plain;
  for (char c : std::string_view("az09AZ")) {
    EXPECT_TRUE(run(plain, std::string(1, c))) << c;
    EXPECT_TRUE(plain.not_hyphen);
  }
  EXPECT_TRUE(run(plain, "-"));
  EXPECT_FALSE(plain.not_hyphen);
  // "\xe8" stands for the bytes from 0x80 up, which are refused whatever the locale.
  for (std::string_view c : {".", "_", " ", "\xe8", "&"}) EXPECT_FALSE(run(plain, c)) << c;
}

// For cases that do not match, name is ignored and the interval must be invalid.
struct dns_case {
  std::string_view text;
  bool absolute;
  bool matches;
  std::string_view name;
};

// The pairs that differ only in absolute show its whole effect: the dot after the last good label
// is in or out of the name, as with "a. b" giving "a." or "a".
TEST(DnsName, LabelsAndDots) {
  const dns_case cases[] = {
      {"www.example.com, more", false, true, "www.example.com"},
      {"www.example.com.", false, true, "www.example.com"},
      {"www.example.com.", true, true, "www.example.com."},
      {"a. b", false, true, "a"},
      {"a. b", true, true, "a."},
      {"-abc", false, false, ""},
      {"abc-.com", false, true, "abc"},
      {"a-b.c", false, true, "a-b.c"},
      {"a--b", false, true, "a--b"},
      {"abc--", false, true, "abc"},
      {"ab.-cd", false, true, "ab"},
      {"ab.-cd", true, true, "ab."},
      {"a..b", false, true, "a"},
      {"1.2.3", false, true, "1.2.3"},
      {".com", false, false, ""},
      {"", false, false, ""},
      {"xn--bcher-kva.example", false, true, "xn--bcher-kva.example"},
  };
  for (const auto& c : cases) {
    vp::testing::host_graph g(c.absolute);
    ASSERT_EQ(run(*g.dns, c.text), c.matches) << c.text;
    EXPECT_EQ(cut(c.text, g.dns->interval), c.matches ? c.name : "<none>") << c.text;
  }
}

// Each label takes two units with its dot, so 127 labels end at 254, or at 253 when the last dot
// is left out. The remaining three labels are not read.
TEST(DnsName, AtMost127Labels) {
  std::string text;
  for (int i = 0; i < 130; ++i) text += "a.";
  vp::testing::host_graph relative(false), absolute(true);
  ASSERT_TRUE(run(*relative.dns, text));
  EXPECT_EQ(relative.dns->interval.end, 127u * 2 - 1);
  ASSERT_TRUE(run(*absolute.dns, text));
  EXPECT_EQ(absolute.dns->interval.end, 127u * 2);
}

TEST(DnsName, StopsAtTheLimitAndAtNul) {
  vp::testing::host_graph g;
  // The explicit length keeps the NUL and the two units after it in the view; without it the view
  // would stop at the NUL.
  const std::string_view text("abc.def\0gh", 10);
  // The limit falls inside the second label and simply cuts it, giving "abc.d".
  EXPECT_TRUE(g.dns->match(text.data(), 0, 5, 0));
  EXPECT_EQ(g.dns->interval, (match_interval{0, 5}));
  EXPECT_TRUE(g.dns->match(text.data(), 0, text.size(), 0));
  EXPECT_EQ(g.dns->interval, (match_interval{0, 7}));
  EXPECT_FALSE(g.dns->match(text.data(), 3, 3, 0));
}

// value is compared for failed cases too, so it must be 0 there.
struct ipv4_case {
  std::string_view text;
  bool matches;
  std::string_view address;
  std::uint32_t value;
};

TEST(Ipv4Address, DottedDecimal) {
  const ipv4_case cases[] = {
      {"192.168.1.1", true, "192.168.1.1", 0xC0A80101},
      {"1.2.3.4.5", true, "1.2.3.4", 0x01020304},
      {"0.0.0.0", true, "0.0.0.0", 0},
      {"255.255.255.255", true, "255.255.255.255", 0xFFFFFFFF},
      {"010.0001.1.1", true, "010.0001.1.1", 0x0A010101},
      {"1.2.3.2555", true, "1.2.3.255", 0x010203FF},
      {"1.2.3.256", true, "1.2.3.25", 0x01020319},
      {"256.1.1.1", false, "", 0},
      {"1.2.3", false, "", 0},
      {"1.2.3.", false, "", 0},
      {"1..2.3", false, "", 0},
      {".1.2.3.4", false, "", 0},
      {"a.b.c.d", false, "", 0},
  };
  for (const auto& c : cases) {
    vp::testing::host_graph g;
    ASSERT_EQ(run(*g.ipv4, c.text), c.matches) << c.text;
    EXPECT_EQ(g.ipv4->value, c.value) << c.text;
    if (!c.matches) {
      for (const auto& comp : g.ipv4->components) EXPECT_EQ(comp, none);
      continue;
    }
    EXPECT_EQ(cut(c.text, g.ipv4->interval), c.address) << c.text;
  }
}

TEST(Ipv4Address, ComponentIntervals) {
  vp::testing::host_graph g;
  ASSERT_TRUE(run(*g.ipv4, "192.168.1.1"));
  const match_interval expected[] = {{0, 3}, {4, 7}, {8, 9}, {10, 11}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g.ipv4->components[i], expected[i]) << i;
  // Three components are read before this match fails, and even the first must be invalid again.
  EXPECT_FALSE(run(*g.ipv4, "1.2.3"));
  EXPECT_EQ(g.ipv4->components[0], none);
}

// The value of a failed case is all zeros, which the empty braces give.
struct ipv6_case {
  std::string_view text;
  bool matches;
  std::string_view address;
  std::array<std::uint16_t, 8> value;
};

// These graphs have no scope id. "1::2::3" shows where a second double colon ends the match, and
// "1::2:3:4:5:6:7:8" a double colon that elides nothing, as eight groups are already there.
TEST(Ipv6Address, GroupsAndCompression) {
  const ipv6_case cases[] = {
      {"1:2:3:4:5:6:7:8", true, "1:2:3:4:5:6:7:8", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"::1", true, "::1", {0, 0, 0, 0, 0, 0, 0, 1}},
      {"::", true, "::", {}},
      {"fe80::", true, "fe80::", {0xfe80, 0, 0, 0, 0, 0, 0, 0}},
      {"FE80::1:2", true, "FE80::1:2", {0xfe80, 0, 0, 0, 0, 0, 1, 2}},
      {"1::2:3", true, "1::2:3", {1, 0, 0, 0, 0, 0, 2, 3}},
      {"2001:db8::ff00:42:8329",
       true,
       "2001:db8::ff00:42:8329",
       {0x2001, 0xdb8, 0, 0, 0, 0xff00, 0x42, 0x8329}},
      {"000000001::", true, "000000001::", {1, 0, 0, 0, 0, 0, 0, 0}},
      {"1::2::3", true, "1::2:", {1, 0, 0, 0, 0, 0, 0, 2}},
      {"1::2: x", true, "1::2:", {1, 0, 0, 0, 0, 0, 0, 2}},
      {"1:2:3:4:5:6:7:8::", true, "1:2:3:4:5:6:7:8", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"1::2:3:4:5:6:7:8", true, "1::2:3:4:5:6:7:8", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"1:2:3:4:5:6:7:8:9", true, "1:2:3:4:5:6:7:8", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"12345::", false, "", {}},
      {":1::", false, "", {}},
      {"1:2:3", false, "", {}},
      {"1:2:3:4:5:6:7:", false, "", {}},
      {"g::", false, "", {}},
      {"", false, "", {}},
  };
  for (const auto& c : cases) {
    vp::testing::host_graph g(false, false, false);
    ASSERT_EQ(run(*g.ipv6, c.text), c.matches) << c.text;
    EXPECT_EQ(g.ipv6->value, c.value) << c.text;
    if (!c.matches) {
      for (const auto& group : g.ipv6->groups) EXPECT_EQ(group, none);
      continue;
    }
    EXPECT_EQ(cut(c.text, g.ipv6->interval), c.address) << c.text;
  }
}

// In "::1" the second colon is at 1, so seven groups sit at {1, 1}; in "a:b::c" it is at 4. The
// groups that were read keep their own text positions after being moved to the end.
TEST(Ipv6Address, ElidedGroupsSitAtTheSecondColon) {
  vp::testing::host_graph g(false, false, false);
  ASSERT_TRUE(run(*g.ipv6, "::1"));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(g.ipv6->groups[i], (match_interval{1, 1})) << i;
  EXPECT_EQ(g.ipv6->groups[7], (match_interval{2, 3}));

  ASSERT_TRUE(run(*g.ipv6, "a:b::c"));
  EXPECT_EQ(g.ipv6->groups[0], (match_interval{0, 1}));
  EXPECT_EQ(g.ipv6->groups[1], (match_interval{2, 3}));
  for (int i = 2; i < 7; ++i) EXPECT_EQ(g.ipv6->groups[i], (match_interval{4, 4})) << i;
  EXPECT_EQ(g.ipv6->groups[7], (match_interval{5, 6}));
}

TEST(Ipv6Address, ScopeId) {
  const std::string_view text = "fe80::1%eth0 x";
  vp::testing::host_graph scoped;
  ASSERT_TRUE(run(*scoped.ipv6, text));
  EXPECT_EQ(cut(text, scoped.ipv6->interval), "fe80::1%eth0");
  EXPECT_EQ(cut(text, scoped.ipv6->scope_id->interval), "eth0");

  vp::testing::host_graph unscoped(false, false, false);
  ASSERT_TRUE(run(*unscoped.ipv6, text));
  EXPECT_EQ(cut(text, unscoped.ipv6->interval), "fe80::1");

  // The same graph held "eth0" a moment ago; an address without a scope must clear it.
  ASSERT_TRUE(run(*scoped.ipv6, "fe80::1 x"));
  EXPECT_FALSE(scoped.ipv6->scope_id->matched());
}

TEST(Ipv6Address, InvalidateResetsEverything) {
  vp::testing::host_graph g;
  ASSERT_TRUE(run(*g.ipv6, "fe80::1%en0"));
  g.ipv6->invalidate();
  EXPECT_EQ(g.ipv6->interval, none);
  EXPECT_EQ(g.ipv6->value, (std::array<std::uint16_t, 8>{}));
  EXPECT_FALSE(g.ipv6->scope_id->matched());
  for (const auto& group : g.ipv6->groups) EXPECT_EQ(group, none);
}

// No time is measured; a quadratic scan would show as a very slow test. The zeros alone fail as
// IPv4 because no separator follows the first component.
TEST(HostParsers, LongInputsStayLinear) {
  // Long runs must neither overflow nor take long: values are bounded, leading zeros are free.
  const std::string zeros(200000, '0');
  vp::testing::host_graph g;
  EXPECT_FALSE(run(*g.ipv4, zeros));
  EXPECT_TRUE(run(*g.ipv4, zeros + "1." + zeros + "." + zeros + "." + zeros + "7"));
  EXPECT_EQ(g.ipv4->value, 0x01000007u);
  EXPECT_TRUE(run(*g.ipv6, zeros + "::" + zeros));
  // The second label starts with a hyphen, so the name ends after the first label and the run of
  // hyphens is not scanned.
  EXPECT_TRUE(run(*g.dns, std::string(200000, 'a') + "." + std::string(200000, '-')));
  EXPECT_EQ(g.dns->interval.end, 200000u);
}

}  // namespace
