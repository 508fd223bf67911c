/*
 * Checks the entity table, its sequence index and the conversions both ways. The table tests walk
 * every record, and the helper maps work out expected names and sequences by a linear pass, so an
 * error in a binary search cannot hide in its own expectation. The conversion tests run literal
 * cases through encode and decode, which wrap the append functions with an explicit length. Some
 * names belong to two records, so encoding and then decoding need not give back the same units;
 * the test over every table entry allows for that.
 */
#include "vantil/sgml.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string_view>

#include "vantil/utf16.hpp"

namespace {

using vantil::sgml_entities;
using vantil::sgml_entity_count;

std::string encode(const std::u16string& text) {
  std::string out;
  vantil::utf16_to_sgml_append(out, text.data(), text.size());
  return out;
}

// The length comes from the view, so a case given as a C string ends at its first NUL.
std::u16string decode(std::string_view text) {
  return vantil::sgml_to_utf16(text.data(), text.size());
}

std::u16string units_of(const std::uint32_t* cps) {
  std::u16string out;
  for (; *cps != 0; ++cps) vantil::append_utf16(out, *cps);
  return out;
}

std::u16string sequence_of(std::size_t record) {
  return units_of(sgml_entities[record].code_points);
}

// Independent of the binary searches: the first record in table order wins.
std::map<std::u16string, std::string> first_name_by_sequence() {
  std::map<std::u16string, std::string> m;
  // emplace leaves an existing key alone. As the table is sorted by name, the name kept for a
  // sequence is also the first in byte order.
  for (std::size_t i = 0; i < sgml_entity_count; ++i)
    m.emplace(sequence_of(i), sgml_entities[i].name);
  return m;
}

// The decoding counterpart: for a name held by two records it keeps the sequence of the earlier
// one, which is what a lower-bound search by name must return.
std::map<std::string, std::u16string> first_sequence_by_name() {
  std::map<std::string, std::u16string> m;
  for (std::size_t i = 0; i < sgml_entity_count; ++i)
    m.emplace(sgml_entities[i].name, sequence_of(i));
  return m;
}

TEST(SgmlTable, RecordsAndDuplicateNames) {
  std::map<std::string, int> count;
  int two_code_points = 0;
  for (std::size_t i = 0; i < sgml_entity_count; ++i) {
    const auto& e = sgml_entities[i];
    ++count[e.name];
    EXPECT_EQ(e.code_points[2], 0u) << e.name;
    if (e.code_points[1] != 0) ++two_code_points;
    if (i > 0) {
      EXPECT_LE(std::strcmp(sgml_entities[i - 1].name, e.name), 0) << e.name;
    }
  }
  int doubled = 0;
  for (const auto& [name, n] : count) {
    // A name may stand in two records at most; the totals below pin how many do, so a change to
    // the table has to change them too.
    EXPECT_LE(n, 2) << name;
    if (n == 2) ++doubled;
  }
  EXPECT_EQ(doubled, 134);
  EXPECT_EQ(two_code_points, 524);
}

// Pins which meaning a doubled name decodes to. "odot" gives U+2299, although "o" with U+0307 is
// also written "&odot;".
TEST(SgmlTable, FirstRecordOfADoubledName) {
  const struct {
    const char* name;
    std::u16string first;
  } cases[] = {
      {"aacute", u"\u00e1"},  {"Ccaron", u"\u010c"},
      {"ldot", u"\u22d6"},    {"odot", u"\u2299"},
      {"sdot", u"\u22c5"},    {"tdot", u"\u20db"},
      {"xcirc", u"\u25cb"},   {"apos", u"'"},
      {"loz", u"\u25ca"},     {"inodot", u"\u0131"},
      {"Ocaron", u"\u01d1"},  {"gacute", u"\u01f5"},
      {"acaron", u"a\u030c"}, {"Zuml", u"Z\u0308"},
      {"ybring", u"y\u032f"}, {"schwadgrave", u"\u0259\u030f"},
  };
  const auto by_name = first_sequence_by_name();
  for (const auto& c : cases) EXPECT_EQ(by_name.at(c.name), c.first) << c.name;
}

TEST(SgmlTable, IndexOrdersBySequenceThenRecord) {
  std::set<std::uint16_t> seen;
  for (std::size_t i = 0; i < sgml_entity_count; ++i) {
    const auto r = vantil::sgml_entity_index[i];
    // Has to stop the test, since r is used as a subscript into the table below.
    ASSERT_LT(r, sgml_entity_count);
    seen.insert(r);
    if (i == 0) continue;
    const auto p = vantil::sgml_entity_index[i - 1];
    const auto& a = sgml_entities[p].code_points;
    const auto& b = sgml_entities[r].code_points;
    // Two slots are enough because the third is 0 in every record. Equal sequences must keep
    // ascending record numbers, or the encoder would pick a later name.
    const bool ordered = a[0] != b[0] ? a[0] < b[0] : a[1] != b[1] ? a[1] < b[1] : p < r;
    EXPECT_TRUE(ordered) << sgml_entities[p].name << " / " << sgml_entities[r].name;
  }
  // With every value in range, as many distinct values as records means that the index is a
  // permutation: none is missing or repeated.
  EXPECT_EQ(seen.size(), sgml_entity_count);
}

// Every record's sequence encodes to the name that sorts first among the records
// with that sequence, and every name decodes to its first record.
TEST(SgmlRoundTrip, EveryTableEntry) {
  const auto names = first_name_by_sequence();
  const auto sequences = first_sequence_by_name();
  for (std::size_t i = 0; i < sgml_entity_count; ++i) {
    const auto& e = sgml_entities[i];
    const std::u16string seq = sequence_of(i);
    const std::string expected_name = names.at(seq);
    // Restates the encoder's rule for a lone ASCII character: it stays a byte unless it is one of
    // the four that are written by name.
    const bool plain = seq.size() == 1 && seq[0] < 0x80 &&
                       std::u16string_view(u"\"$%&").find(seq[0]) == std::u16string_view::npos;
    EXPECT_EQ(encode(seq),
              plain ? std::string(1, static_cast<char>(seq[0])) : "&" + expected_name + ";")
        << e.name;
    EXPECT_EQ(decode("&" + std::string(e.name) + ";"), sequences.at(e.name)) << e.name;
    // A name that is first for both its sequence and itself comes back unchanged.
    if (expected_name == e.name && sequences.at(e.name) == seq) {
      // Leaves out cases such as "o" with U+0307, which encodes to "&odot;" but decodes to U+2299.
      EXPECT_EQ(decode(encode(seq)), seq) << e.name;
    }
  }
}

// Where a sequence has several names the first in byte order is expected, and capitals sort before
// small letters. The rows for U+2C00 and U+0080 have no name and show the fallback: lower-case
// hexadecimal without leading zeros.
TEST(SgmlEncode, TellingNames) {
  const struct {
    char16_t unit;
    const char* text;
  } cases[] = {
      {u'\u00a8', "&Dot;"},
      {u'\u00bd', "&frac12;"},
      {u'\\', "\\"},
      {u'\u03b1', "&agr;"},
      {u'\u03b2', "&b.beta;"},
      {u'\u0391', "&Agr;"},
      {u'\u03c9', "&ohgr;"},
      {u'\u2018', "&lsquo;"},
      {u'\u201a', "&lsquor;"},
      {u'\u201c', "&ldquo;"},
      {u'\u201e', "&bdquo;"},
      {u'\u2026', "&hellip;"},
      {u'\u2032', "&prime;"},
      {u'\u2248', "&ap;"},
      {u'\u2264', "&le;"},
      {u'\u25a1', "&squ;"},
      {u'\u25cb', "&cir;"},
      {u'"', "&quot;"},
      {u'$', "&dollar;"},
      {u'%', "&percnt;"},
      {u'&', "&amp;"},
      {u'<', "<"},
      {u'\'', "'"},
      {u'\u00a0', "&nbsp;"},
      {u'\u02bc', "&apos;"},
      {u'\u010d', "&ccaron;"},
      {u'\u2c00', "&#x2c00;"},
      {u'\u0080', "&#x80;"},
  };
  for (const auto& c : cases) EXPECT_EQ(encode(std::u16string(1, c.unit)), c.text) << int(c.unit);
  // The backslash has names, but a plain ASCII byte alone stays itself.
  EXPECT_STREQ(vantil::sgml_entity_name(u"\\", 1), "bsol");
}

// A cluster is named as a whole or else taken apart. "c" with U+030C is a known pair, but a
// further U+0301 makes three code points, which no record holds, so even the caron comes out as a
// number. In "ab" with U+0308 only "b" belongs to the cluster, hence "a&buml;c".
TEST(SgmlEncode, CombiningClusters) {
  const struct {
    std::u16string text;
    const char* sgml;
  } cases[] = {
      {u"C\u030c", "&Ccaron;"},
      {u"\u010c", "&Ccaron;"},
      {u"a\u030c", "&acaron;"},
      {u"a\u0301\u0302", "a&#x301;&#x302;"},
      {u"c\u030c\u0301", "c&#x30c;&#x301;"},
      {u"(\u0301", "&lpar;&#x301;"},
      {u"'\u0301", "&apos;&#x301;"},
      {u"o\u0307", "&odot;"},
      {u"\u0259\u030f", "&schwadgrave;"},
      {u"\u0301", "&#x301;"},
      {u"\u0301a", "&#x301;a"},
      {u"x\u20db", "x&tdot;"},
      {u"e\u1dc4", "e&#x1dc4;"},
      {u"e\ufe20", "e&#xfe20;"},
      {u"ab\u0308c", "a&buml;c"},
      {u"\u00e9\u0301", "&eacute;&#x301;"},
      {u"\U0001F600\u0301", "&#x1f600;&#x301;"},
      {u"\xd83d\u0301", "&#xd83d;&#x301;"},
      {u"za\u010dnimo \u0161e \u017eogo", "za&ccaron;nimo &scaron;e &zcaron;ogo"},
  };
  for (const auto& c : cases) EXPECT_EQ(encode(c.text), c.sgml) << c.sgml;
}

TEST(SgmlEncode, SurrogatesAndLimits) {
  EXPECT_EQ(encode(u"\U0001F600"), "&#x1f600;");
  EXPECT_EQ(encode(u"\U0010FFFF"), "&#x10ffff;");
  // A lone surrogate is written with its own number. Decoding does not restore it, since a
  // surrogate number reads back as U+FFFD.
  EXPECT_EQ(encode(u"\xd83d"), "&#xd83d;");
  EXPECT_EQ(encode(u"\xd83dx"), "&#xd83d;x");
  EXPECT_EQ(encode(u"\xde00\xd83d"), "&#xde00;&#xd83d;");

  std::string out = "pre";
  vantil::utf16_to_sgml_append(out, u"abc", 0);
  EXPECT_EQ(out, "pre");
  // The count covers all five units, but the NUL in third place ends the text after "ab".
  vantil::utf16_to_sgml_append(out, u"ab\0c\u010d", 5);
  EXPECT_EQ(out, "preab");
  vantil::utf16_to_sgml_append(out, u"\u010dx", static_cast<std::size_t>(-1));
  EXPECT_EQ(out, "preab&ccaron;x");
  // A count that ends inside a cluster cuts the cluster there.
  out.clear();
  vantil::utf16_to_sgml_append(out, u"c\u030c", 1);
  EXPECT_EQ(out, "c");
}

// Covers three outcomes: resolved, kept as text, and decoded to nothing. "&#65abc;" gives "A"
// because the number ends at the first non-digit, "&#abc;" has no digits and vanishes, and "&#;"
// is no number at all and stays. U+FFFE passes, as it is still a scalar value.
TEST(SgmlDecode, References) {
  const struct {
    const char* sgml;
    std::u16string text;
  } cases[] = {
      {"&Ccaron;", u"\u010c"},
      {"&acaron;", u"a\u030c"},
      {"&odot;", u"\u2299"},
      {"&ldot;&sdot;&tdot;&xcirc;", u"\u22d6\u22c5\u20db\u25cb"},
      {"&apos;", u"'"},
      {"&loz;", u"\u25ca"},
      {"&b.beta;", u"\u03b2"},
      {"&nbsp;x&amp;y", u"\u00a0x&y"},
      {"&AMP;", u"&AMP;"},
      {"&amp", u"&amp"},
      {"&amp x", u"&amp x"},
      {"&;", u"&;"},
      {"&", u"&"},
      {"&amp&lt;", u"&amp<"},
      {"&&amp;", u"&&"},
      {"&am\tp;", u"&am\tp;"},
      {"&nosuchname;", u"&nosuchname;"},
      {"&averyveryverylongname;", u"&averyveryverylongname;"},
      {"&#65;", u"A"},
      {"&#x41;", u"A"},
      {"&#X41;", u"A"},
      {"&#65abc;", u"A"},
      {"&#x0x41;", u"A"},
      {"&#x;", u""},
      {"&#0;", u""},
      {"&#abc;", u""},
      {"&#+;", u""},
      {"&#;", u"&#;"},
      {"&#x1f600;", u"\U0001F600"},
      {"&#x10ffff;", u"\U0010FFFF"},
      {"&#xfffe;", u"\ufffe"},
      {"a&#x301;b", u"a\u0301b"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.sgml), c.text) << c.sgml;
}

// References that name no Unicode scalar value become U+FFFD instead of truncated units.
TEST(SgmlDecode, InvalidNumericReferencesGiveReplacementCharacter) {
  // A minus sign is enough by itself: "&#-0;" and "&#-;" give U+FFFD, where "&#0;" would give
  // nothing. 4294967296 is one past the 32-bit range, and 55357 is the surrogate 0xD83D in
  // decimal.
  const char* cases[] = {"&#x110000;", "&#xffffffff;", "&#4294967296;", "&#99999999999;",
                         "&#-5;",      "&#-0;",        "&#-;",          "&#x-41;",
                         "&#xd800;",   "&#xdfff;",     "&#55357;",      "&#-99999999999;"};
  for (const char* c : cases) EXPECT_EQ(decode(c), u"\ufffd") << c;
  // A pair written as two references stays two replacements: each half is alone.
  EXPECT_EQ(decode("&#xd83d;&#xde00;"), u"\ufffd\ufffd");
}

TEST(SgmlDecode, LimitsAndAppend) {
  std::u16string out = u"x";
  vantil::sgml_to_utf16_append(out, "abc", 0);
  EXPECT_EQ(out, u"x");
  // Four bytes end the text at "a&am", so no ";" is found within the limit and the "&" stays
  // literal.
  vantil::sgml_to_utf16_append(out, "a&amp;b", 4);
  EXPECT_EQ(out, u"xa&am");
  out.clear();
  vantil::sgml_to_utf16_append(out, "a&amp;\0b", 8);
  EXPECT_EQ(out, u"a&");
  out.clear();
  vantil::sgml_to_utf16_append(out, "&ccaron;a", static_cast<std::size_t>(-1));
  EXPECT_EQ(out, u"\u010da");
  // Bytes above 0x7F are not part of the form; they come through as the unit of that value.
  EXPECT_EQ(decode("\xe8"), u"\u00e8");
}

TEST(SgmlLookup, EntityName) {
  EXPECT_STREQ(vantil::sgml_entity_name(u"\u010d", 1), "ccaron");
  // The pair and the single U+010D share the name "ccaron", which decodes to the single character.
  EXPECT_STREQ(vantil::sgml_entity_name(u"c\u030c", 2), "ccaron");
  EXPECT_STREQ(vantil::sgml_entity_name(u"\u0259\u0300", 2), "schwagrave");
  EXPECT_EQ(vantil::sgml_entity_name(u"c", 1), nullptr);
  // The NUL cuts the sequence down to "c", which has no name; the caron after it is not seen.
  EXPECT_EQ(vantil::sgml_entity_name(u"c\0\u030c", 3), nullptr);
  EXPECT_STREQ(vantil::sgml_entity_name(u"\u010d\0x", 3), "ccaron");
  EXPECT_EQ(vantil::sgml_entity_name(u"c\u030c\u0301", 3), nullptr);
  EXPECT_EQ(vantil::sgml_entity_name(u"\U0001F600", 2), nullptr);
  EXPECT_EQ(vantil::sgml_entity_name(u"", 0), nullptr);
}

TEST(SgmlLookup, CodePoints) {
  std::array<std::uint32_t, 2> scratch{};
  const std::uint32_t* cps = vantil::sgml_entity_code_points("ccaron", 6, scratch);
  ASSERT_NE(cps, nullptr);
  EXPECT_EQ(cps[0], 0x10Du);
  EXPECT_EQ(cps[1], 0u);
  // A name is answered from the table itself, so the result does not depend on scratch.
  EXPECT_NE(cps, scratch.data());

  cps = vantil::sgml_entity_code_points("acaron;junk", 6, scratch);
  ASSERT_NE(cps, nullptr);
  EXPECT_EQ(cps[0], 0x61u);
  EXPECT_EQ(cps[1], 0x30Cu);
  // Reading a third slot is valid only because cps points to a table record; scratch has just two.
  EXPECT_EQ(cps[2], 0u);

  cps = vantil::sgml_entity_code_points("#x2c00", 6, scratch);
  // A numeric result lives in scratch, so another numeric call with the same array overwrites it.
  EXPECT_EQ(cps, scratch.data());
  EXPECT_EQ(scratch[0], 0x2C00u);
  EXPECT_EQ(scratch[1], 0u);

  // Length 2 asks for "am", which must not match as a prefix of "amp"; in the next line a NUL ends
  // the name before len does.
  EXPECT_EQ(vantil::sgml_entity_code_points("amp", 2, scratch), nullptr);
  EXPECT_NE(vantil::sgml_entity_code_points("amp\0x", 5, scratch), nullptr);
  EXPECT_EQ(vantil::sgml_entity_code_points("", 0, scratch), nullptr);
  EXPECT_EQ(vantil::sgml_entity_code_points("#", 1, scratch), nullptr);
}

TEST(SgmlRoundTrip, SlovenianText) {
  const std::u16string text =
      u"\u201eKo\u010dija \u0161est ko\u0161ev \u017eita\u201c \u2013 je rekel \u2026 "
      u"\u00bbDa!\u00ab "
      u"Cena: 5 $ (20 %) & \u20ac 3,50; \"narekovaj\" \U0001F600 \u010c\u0160\u017d";
  const std::string sgml = encode(text);
  for (char c : sgml) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  EXPECT_EQ(sgml.find('"'), std::string::npos);
  // Exact equality holds because each name chosen for this text decodes to the same character;
  // text with "o" and U+0307 would not come back unchanged.
  EXPECT_EQ(decode(sgml), text);
}

}  // namespace
