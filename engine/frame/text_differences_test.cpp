/*
 * Checks the difference list through its public interface: storage and growth, both text formats
 * and the comparison of sample groups. Most tests fill a list with add_all or Add and compare
 * offsets, counters or whole output strings. The expected sizes follow from the growth steps of
 * 100 records and 500 pool bytes, so changing those steps means changing these numbers. The
 * SameVariant tests also depend on exact WordDistance results, which are asserted before the table
 * of cases is run.
 */
#include "engine/frame/text_differences.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/frame/sgml_chars.hpp"

namespace {

// The arguments of one Add call in their order, so that tests can list records as braces.
struct Record {
  std::uint32_t paragraph;
  int kind;
  int word;
  int length;
  const char* text;
};

// ASSERT_EQ returns from the enclosing function, which must therefore be void. A failure ends this
// helper but not the test that called it.
void add_all(PrRazlikeBesedila& d, std::initializer_list<Record> records) {
  for (const Record& r : records)
    ASSERT_EQ(d.Add(r.paragraph, r.kind, r.word, r.length, r.text), 0);
}

std::string lines_of(const PrRazlikeBesedila& d) {
  std::string out;
  d.WriteConsistencyText(out);
  return out;
}

// One pool byte counts as used from the start, the zero at offset 0 that stands for the empty
// text.
TEST(TextDifferences, StartsEmpty) {
  PrRazlikeBesedila d;
  EXPECT_EQ(d.count(), 0);
  EXPECT_EQ(d.capacity(), 100);
  EXPECT_EQ(d.pool_size(), 500);
  EXPECT_EQ(d.pool_used(), 1);
  for (int k = 0; k < variant_kind::count; ++k) EXPECT_EQ(d.kind_count(k), 0);
}

TEST(TextDifferences, EqualTextsShareOneEntry) {
  PrRazlikeBesedila d;
  add_all(d, {{3, 7, 10, 1, "kdor koli"},
              {4, 8, 2, 2, nullptr},
              {5, 7, 20, 1, "kdor koli"},
              {6, 9, 1, 1, ""}});
  EXPECT_EQ(d.count(), 4);
  EXPECT_EQ(d.text_offset(0), 1);
  EXPECT_EQ(d.text_offset(2), 1);
  // "kdor koli" has 9 characters and a terminating zero, 10 bytes after the reserved first one.
  // The repeated text adds nothing.
  EXPECT_EQ(d.pool_used(), 1 + 10);
  EXPECT_STREQ(d.text(2), "kdor koli");
  // No text and the empty text are the same: offset 0, no text.
  EXPECT_EQ(d.text_offset(1), 0);
  EXPECT_EQ(d.text(1), nullptr);
  EXPECT_EQ(d.text_offset(3), 0);
  // Records without a text count towards their kind as well, as the kinds 8 and 9 show.
  EXPECT_EQ(d.kind_count(7), 2);
  EXPECT_EQ(d.kind_count(8), 1);
  EXPECT_EQ(d.kind_count(9), 1);
}

TEST(TextDifferences, RecordArraysGrowByHundred) {
  PrRazlikeBesedila d;
  // The first 100 records fill the initial arrays and the 101st makes them grow. The loop below
  // then checks that the earlier values survived the move.
  for (int i = 0; i < 101; ++i)
    ASSERT_EQ(d.Add(static_cast<std::uint32_t>(i), 2, i, 1, i % 2 ? "vi" : nullptr), 0);
  EXPECT_EQ(d.capacity(), 200);
  EXPECT_EQ(d.count(), 101);
  for (int i = 0; i < 101; ++i) {
    EXPECT_EQ(d.word(i), i);
    EXPECT_EQ(d.paragraph(i), static_cast<std::uint32_t>(i));
    EXPECT_EQ(d.text(i) != nullptr, i % 2 == 1);
  }
}

TEST(TextDifferences, PoolGrowsUntilTheTextFits) {
  PrRazlikeBesedila d;
  // 1 + 498 + 1 is exactly the pool: no growth.
  const std::string fits(498, 'a');
  ASSERT_EQ(d.Add(0, 3, 0, 1, fits.c_str()), 0);
  EXPECT_EQ(d.pool_size(), 500);
  EXPECT_EQ(d.pool_used(), 500);
  // A text longer than one step of 500 still fits after the growth.
  const std::string long_text(1200, 'b');
  ASSERT_EQ(d.Add(0, 3, 1, 1, long_text.c_str()), 0);
  // 500 bytes used plus 1200 and a zero make 1701, which takes three more steps of 500.
  EXPECT_EQ(d.pool_size(), 2000);
  // The comparison with a std::string covers the length too, so a missing terminating zero would
  // show here.
  EXPECT_EQ(d.text(1), long_text);
  EXPECT_EQ(d.text(0), fits);
}

TEST(TextDifferences, KindOutsideTheCountersIsRefused) {
  PrRazlikeBesedila d;
  EXPECT_EQ(d.Add(0, 15, 0, 1, "x"), -1);
  EXPECT_EQ(d.Add(0, -1, 0, 1, "x"), -1);
  EXPECT_EQ(d.count(), 0);
  // The refused text "x" must not reach the pool either, because the kind is checked first.
  EXPECT_EQ(d.pool_used(), 1);
  // 14 and 0 are the two ends of the accepted range.
  EXPECT_EQ(d.Add(0, 14, 0, 1, nullptr), 0);
  EXPECT_EQ(d.Add(0, 0, 0, 1, nullptr), 0);
}

TEST(TextDifferences, ResetEmptiesRecordsButKeepsKindCounts) {
  PrRazlikeBesedila d;
  add_all(d, {{1, 11, 0, 1, "rasel"}, {1, 12, 4, 1, "rastel"}});
  d.Reset();
  EXPECT_EQ(d.count(), 0);
  EXPECT_EQ(d.pool_used(), 1);
  EXPECT_EQ(d.kind_count(11), 1);
  EXPECT_EQ(lines_of(d), "");
  // The pool starts over: the old text is stored again from offset 1.
  ASSERT_EQ(d.Add(2, 12, 0, 1, "rastel"), 0);
  EXPECT_EQ(d.text_offset(0), 1);
  // One record from before the Reset and one after it.
  EXPECT_EQ(d.kind_count(12), 2);
}

// The largest paragraph must come out unsigned while the word keeps its minus sign. The record
// without a text ends in a tab right before the line feed, and entities are written as they stand.
TEST(TextDifferences, ConsistencyLines) {
  PrRazlikeBesedila d;
  add_all(d, {{0, 7, 12, 1, "kar koli"},
              {4294967295u, 2, -3, 2, nullptr},
              {7, 10, 5, 1, "vodja&scaron;"}});
  EXPECT_EQ(lines_of(d),
            "0\t7\t12\t1\tkar koli\n"
            "4294967295\t2\t-3\t2\t\n"
            "7\t10\t5\t1\tvodja&scaron;\n");
}

TEST(TextDifferences, ConsistencyLinesRoundTrip) {
  PrRazlikeBesedila d;
  add_all(d, {{0, 7, 12, 1, "kar koli"},
              {4294967295u, 2, -3, 2, nullptr},
              {7, 1, 5, 2, "Janez\tNovak"},  // the text is the rest of the line, tabs and all
              {7, 1, 9, 2, "Janez\tNovak"},
              {9, 12, 0, 1, "&scaron;\"\\"}});
  // The expected strings are not spelled out here; the second list is compared with the first,
  // field by field and then as text.
  const std::string text = lines_of(d);
  PrRazlikeBesedila back;
  ASSERT_EQ(back.AddConsistencyText(text), 0);
  ASSERT_EQ(back.count(), d.count());
  for (int i = 0; i < d.count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.paragraph(i), d.paragraph(i));
    EXPECT_EQ(back.kind(i), d.kind(i));
    EXPECT_EQ(back.word(i), d.word(i));
    EXPECT_EQ(back.length(i), d.length(i));
    // Offsets agree because both lists meet the texts in the same order: "kar koli" at 1,
    // "Janez\tNovak" at 10 and the last one at 22. The repeated name shares its entry in both.
    EXPECT_EQ(back.text_offset(i), d.text_offset(i));
  }
  for (int k = 0; k < variant_kind::count; ++k) EXPECT_EQ(back.kind_count(k), d.kind_count(k));
  EXPECT_EQ(lines_of(back), text);
}

TEST(TextDifferences, ReadingLines) {
  PrRazlikeBesedila d;
  // Mixes both line endings, blank lines of either kind, an empty text and a last line without a
  // line feed.
  EXPECT_EQ(d.AddConsistencyText("3\t7\t1\t1\tkdor koli\r\n\n\r\n4\t8\t2\t2\t\n5\t3\t0\t1\tti"), 0);
  // Writing evens this out: each record ends in a plain line feed and the blank lines are gone.
  EXPECT_EQ(lines_of(d), "3\t7\t1\t1\tkdor koli\n4\t8\t2\t2\t\n5\t3\t0\t1\tti\n");
  EXPECT_EQ(d.AddConsistencyText(""), 0);
  EXPECT_EQ(d.count(), 3);

  PrRazlikeBesedila bad;
  // The second line has only two tabs, which stops the reading, so the valid third line is not
  // added.
  EXPECT_EQ(bad.AddConsistencyText("1\t2\t3\t4\tvi\n1\t2\t3\n1\t2\t3\t4\tvi\n"), -1);
  EXPECT_EQ(bad.count(), 1);  // the record before the bad line stays
  PrRazlikeBesedila wrong_kind;
  // Four tabs are present here; the line fails because Add refuses kind 99.
  EXPECT_EQ(wrong_kind.AddConsistencyText("1\t99\t3\t4\t\n"), -1);
  EXPECT_EQ(wrong_kind.count(), 0);
}

TEST(TextDifferences, VariantGroups) {
  PrRazlikeBesedila d;
  add_all(d, {{1, 7, 4, 1, "kdor koli"}, {2, 3, 0, 1, nullptr}, {3, 2, 6, 1, "vi"}});
  std::string out;
  // Only kind 7 has a record, so there is no warning, yet the other variant is still listed with
  // an empty sample array.
  d.WriteVariantsJson(out, "koli", "skupaj", 7, "narazen", 8);
  EXPECT_EQ(out,
            "{\"type\":\"koli\",\"warning\":false,\"variant\":["
            "{\"name\":\"skupaj\",\"samples\":[{\"paragraph\":1,\"word\":4,\"length\":1,\"change\":"
            "\"kdor koli\"}]},"
            "{\"name\":\"narazen\",\"samples\":[]}]}");

  // A group with no record is not written at all; nor is its separator.
  std::string before = out;
  // Here `out` ends with "}", so a separator written too early would show up in the comparison.
  d.WriteVariantsJson(out, "rasel/rastel", "rasel", 11, "rastel", 12);
  EXPECT_EQ(out, before);

  // The text ends with "[", so the first group gets no comma. The second call finds no record of
  // kinds 4 to 6 and leaves the text as it is.
  out = "{\"block\":[";
  d.WriteVariantsJson(out, "tikanje/vikanje", "tikanje", 3, "vikanje", 2);
  d.WriteVariantsJson(out, "oseba", "prva", 4, "druga", 5, "tretja", 6);
  EXPECT_EQ(out,
            "{\"block\":[{\"type\":\"tikanje\\/vikanje\",\"warning\":true,\"variant\":["
            "{\"name\":\"tikanje\",\"samples\":[{\"paragraph\":2,\"word\":0,\"length\":1}]},"
            "{\"name\":\"vikanje\",\"samples\":[{\"paragraph\":3,\"word\":6,\"length\":1,"
            "\"change\":\"vi\"}]}]}");

  // A third variant with records is enough for the group; a second one makes it a warning.
  PrRazlikeBesedila persons;
  add_all(persons, {{0, 6, 1, 1, nullptr}});
  out.clear();
  persons.WriteVariantsJson(out, "oseba", "prva", 4, "druga", 5, "tretja", 6);
  EXPECT_EQ(out,
            "{\"type\":\"oseba\",\"warning\":false,\"variant\":[{\"name\":\"prva\",\"samples\":[]},"
            "{\"name\":\"druga\",\"samples\":[]},{\"name\":\"tretja\",\"samples\":"
            "[{\"paragraph\":0,\"word\":1,\"length\":1}]}]}");
  // Kind 4 joins kind 6, which brings the number of variants in use to two.
  ASSERT_EQ(persons.Add(0, 4, 0, 1, nullptr), 0);
  out.clear();
  persons.WriteVariantsJson(out, "oseba", "prva", 4, "druga", 5, "tretja", 6);
  EXPECT_NE(out.find("\"warning\":true"), std::string::npos);
}

TEST(TextDifferences, JsonStringsAreEscaped) {
  PrRazlikeBesedila d;
  add_all(d, {{1, 9, 2, 1, "a\"b\\c/d\ne\tf\x01"}});
  std::string out;
  d.WriteVariantsJson(out, "druga \"mo&scaron;ka\"", "mo\\&scaron;ka", 9, "&zcaron;enska\n", 10);
  EXPECT_EQ(out,
            "{\"type\":\"druga \\\"mo&scaron;ka\\\"\",\"warning\":false,\"variant\":["
            "{\"name\":\"mo\\\\&scaron;ka\",\"samples\":[{\"paragraph\":1,\"word\":2,\"length\":1,"
            "\"change\":\"a\\\"b\\\\c\\/d\\ne\\tf\\u0001\"}]},"
            "{\"name\":\"&zcaron;enska\\n\",\"samples\":[]}]}");
}

TEST(TextDifferences, SamplesOfOneKind) {
  PrRazlikeBesedila d;
  // The record of kind 4 lies between the two of kind 5, so skipping it must not leave a stray
  // comma.
  add_all(d, {{4294967295u, 5, -1, 2, nullptr}, {1, 4, 0, 1, nullptr}, {2, 5, 3, 1, "smo"}});
  std::string out;
  d.WriteSamplesJson(out, 5);
  EXPECT_EQ(out,
            "\"samples\":[{\"paragraph\":4294967295,\"word\":-1,\"length\":2},"
            "{\"paragraph\":2,\"word\":3,\"length\":1,\"change\":\"smo\"}]");
}

TEST(TextDifferences, SameVariant) {
  using Group = PrRazlikeBesedila::SampleGroup;
  // In the first two cases the word lists differ on purpose: with equal keys only the labels
  // decide. The other cases have different keys, so there the words decide and the labels have no
  // effect.
  const struct {
    const char* what;
    Group a;
    Group b;
    bool same;
  } cases[] = {
      {"same key, same label",
       {"Janez Novak", {"Janez", "Novak"}, "k"},
       {"Janez Novak", {"Janez"}, "k"},
       false},
      {"same key, labels differ",
       {"Janez Novak", {"Janez"}, "k"},
       {"janez novak", {"x"}, "k"},
       true},
      {"one word at distance 10", {"a", {"Ana", "miza"}, "1"}, {"b", {"Ana", "mize"}, "2"}, true},
      {"two words at distance 10",
       {"a", {"Ana", "miza", "kosa"}, "1"},
       {"b", {"Ana", "mize", "kose"}, "2"},
       false},
      {"nothing changed", {"a", {"Ana", "miza"}, "1"}, {"b", {"miza", "Ana"}, "2"}, false},
      {"one word at distance 13",
       {"a", {"Ana", "abc"}, "1"},
       {"b", {"Ana", "abcd", "Ana"}, "2"},
       false},
      {"fewer words compared with more",
       {"a", {"Ana", "abc", "Ana"}, "1"},
       {"b", {"Ana", "abcd"}, "2"},
       true},
      {"no words", {"a", {}, "1"}, {"b", {"Ana"}, "2"}, false},
  };
  // The distances the cases rely on.
  ASSERT_EQ(WordDistance("miza", 4, "mize", 4), 10);
  // The distance depends on the direction: going to the longer word costs 13 and going back 12.
  // The limit in SameVariant is 12, so the direction measured decides the result.
  ASSERT_EQ(WordDistance("abc", 3, "abcd", 4), 13);
  ASSERT_EQ(WordDistance("abcd", 4, "abc", 3), 12);
  for (const auto& c : cases) {
    // The description is printed on failure, since the loop alone would not tell which case it
    // was.
    EXPECT_EQ(PrRazlikeBesedila::SameVariant(c.a, c.b), c.same) << c.what;
  }
}

// On a tie in the number of words the second group's words are measured against the first.
TEST(TextDifferences, SameVariantTieMeasuresTheSecondGroup) {
  using Group = PrRazlikeBesedila::SampleGroup;
  // The names refer to the length of the word; both groups hold one word, which makes the tie.
  const Group shorter{"a", {"abc"}, "1"};
  const Group longer{"b", {"abcd"}, "2"};
  EXPECT_FALSE(PrRazlikeBesedila::SameVariant(longer, shorter));  // "abc" to "abcd": 13
  EXPECT_TRUE(PrRazlikeBesedila::SameVariant(shorter, longer));   // "abcd" to "abc": 12
}

}  // namespace
