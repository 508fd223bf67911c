/*
 * Pins the element tables and the name lookup down from outside: codes for names, name ordering,
 * element groups, end-tag rules and which element may hold which. The lookup test goes both ways,
 * from names to fixed codes and from each code back through its name. The numeric codes and group
 * sizes are literal, so renumbering elements or moving one between groups has to be matched here.
 * Tests share no state and can run in any order.
 */
#include "vantil/html/elements.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vh = vantil::html;

namespace {

std::int32_t code_of(const std::u16string& name) {
  return vh::element_code(name.data(), name.size());
}

TEST(ElementCode, Lookup) {
  // The last rows guard near misses. U+0100 and U+0101 have low bytes 0 and 1, so a lookup that
  // cut units to bytes would see a NUL or a control character, and "pp" shows that a matching
  // prefix is not enough.
  struct code_case {
    std::u16string name;
    std::int32_t code;
  } cases[] = {
      {u"a", 1},     {u"body", 15},    {u"BODY", 15},     {u"p", 73},      {u"xmp", 105},
      {u"h1", 39},   {u"h6", 44},      {u"Meta", 63},     {u"script", 82}, {u"style", 88},
      {u"code", 21}, {u"comment", 24}, {u"frameset", 38}, {u"abbr", 2},    {u"xyz", -1},
      {u"", -1},     {u"b\u0101", -1}, {u"\u0100", -1},   {u"pp", -1},     {u"tbody", 92},
      {u"th", 96},   {u"thead", 97},
  };
  for (const auto& c : cases) EXPECT_EQ(code_of(c.name), c.code);
  // The name ends at its length or at a NUL.
  EXPECT_EQ(vh::element_code(u"pre", 1), 73);
  EXPECT_EQ(vh::element_code(u"p\0re", 4), 73);
  // Every name finds its own code.
  for (std::int32_t code = 1; code <= vh::element_count; ++code) {
    // Names are widened unit by unit through the iterator pair, which is right for ASCII names
    // only.
    const std::string name = vh::element_name(code);
    EXPECT_EQ(code_of(std::u16string(name.begin(), name.end())), code) << name;
  }
}

TEST(CompareName, ExactAndFolded) {
  EXPECT_EQ(vh::compare_name(u"abc", 3, "abc"), 0);
  // Exact order is by unit value: 'A' is 0x41 and 'a' is 0x61, so the text sorts first.
  EXPECT_EQ(vh::compare_name(u"Abc", 3, "abc"), -1);
  EXPECT_EQ(vh::compare_name_icase(u"Abc", 3, "aBC"), 0);
  EXPECT_EQ(vh::compare_name(u"abcd", 4, "abc"), 1);  // longer with an equal prefix
  EXPECT_EQ(vh::compare_name(u"ab", 2, "abc"), -1);
  EXPECT_EQ(vh::compare_name(u"ab\0x", 4, "ab"), 0);  // both hold NUL
  // U+0161 has the low byte 0x61, 'a', which would sort before 'z'; the result 1 needs the whole
  // unit compared.
  EXPECT_EQ(vh::compare_name(u"\u0161", 1, "z"), 1);
  // '[' is 0x5B and '{' is 0x7B, 0x20 apart like a capital and its small letter, so folding by
  // that bit alone would make them equal.
  EXPECT_EQ(vh::compare_name_icase(u"[", 1, "{"), -1);  // only letters fold
}

TEST(ElementTraits, GroupsAndRules) {
  int inline_count = 0, block_count = 0;
  for (std::int32_t c = 1; c <= vh::element_count; ++c) {
    // The predicates count as 0 or 1, so the totals catch a group change in an element that has no
    // check of its own below.
    inline_count += vh::element_traits::is_inline(c);
    block_count += vh::element_traits::is_block(c);
  }
  EXPECT_EQ(inline_count, 45);
  EXPECT_EQ(block_count, 27);
  EXPECT_TRUE(vh::element_traits::is_inline(vh::text_element));
  EXPECT_FALSE(vh::element_traits::is_inline(vh::unknown_element));
  EXPECT_TRUE(vh::element_traits::is_fontstyle(vh::code::blink));
  EXPECT_TRUE(vh::element_traits::is_phrase(vh::code::xmp));
  EXPECT_TRUE(vh::element_traits::is_pre_exclusion(vh::code::img));
  EXPECT_FALSE(vh::element_traits::is_pre_exclusion(vh::code::b));
  EXPECT_EQ(vh::end_tag_rule(vh::code::p), vh::end_tag_optional);
  EXPECT_EQ(vh::end_tag_rule(vh::code::br), vh::end_tag_forbidden);
  EXPECT_EQ(vh::end_tag_rule(vh::code::div), vh::end_tag_required);
  // Codes outside the table, 0 below the first and 106 just above xmp at 105, get the strictest
  // rule.
  EXPECT_EQ(vh::end_tag_rule(0), vh::end_tag_required);
  EXPECT_EQ(vh::end_tag_rule(106), vh::end_tag_required);
  EXPECT_TRUE(vh::is_empty_element(vh::code::rt));
}

TEST(ContentModel, MayContain) {
  namespace c = vh::code;
  // Rows often come in contrasting pairs: table refuses tr but takes tbody, which takes tr, and dt
  // refuses div where dd takes it.
  struct model_case {
    std::int32_t parent, child;
    bool may;
  } cases[] = {
      {c::p, c::b, true},
      {c::p, c::p, false},
      {c::p, c::div, false},
      {c::b, c::p, false},
      {c::h1, c::em, true},
      {c::a, c::a, false},
      {c::a, c::img, true},
      {c::label, c::label, false},
      {c::nobr, c::wbr, true},
      {c::address, c::p, true},
      {c::address, c::div, false},
      {c::object, c::param, true},
      {c::div, c::table, true},
      {c::li, c::ul, true},
      {c::body, c::ins, true},
      {c::button, c::a, false},
      {c::button, c::span, true},
      {c::ul, c::li, true},
      {c::ul, c::p, false},
      {c::dl, c::dd, true},
      {c::select, c::option, true},
      {c::optgroup, c::option, true},
      {c::tbody, c::tr, true},
      {c::tr, c::td, true},
      {c::table, c::tr, false},
      {c::table, c::tbody, true},
      {c::fieldset, c::legend, true},
      {c::form, c::form, false},
      {c::frameset, c::noframes, true},
      {c::head, c::title, true},
      {c::head, c::p, false},
      {c::html, c::body, true},
      {c::map, c::area, true},
      {c::map, c::span, false},
      {c::noframes, c::body, true},
      {c::noframes, c::noframes, false},
      {c::pre, c::img, false},
      {c::pre, c::em, true},
      {c::colgroup, c::col, true},
      {c::script, c::b, false},
      {c::option, c::b, false},
      {c::title, c::b, false},
      {c::listing, c::b, false},
      {vh::unknown_element, c::div, true},
      {c::td, c::div, true},
      {c::dt, c::div, false},
      {c::dd, c::div, true},
      {c::applet, c::div, true},
  };
  // All rows fail at the same source line, so the message prints both codes to tell which one it
  // was.
  for (const auto& m : cases)
    EXPECT_EQ(vh::may_contain(m.parent, m.child), m.may) << m.parent << " " << m.child;
}

}  // namespace
