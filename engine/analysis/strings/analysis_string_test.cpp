/*
 * Checks the bracketed analysis notation in both directions: reading nodes and whole segment
 * strings, and building them with a chained writer. The reading tests walk tables of rows that
 * include cut-off and empty text, because a reader has to stop at the NUL. Written text is fed
 * back to the readers, FindTagInGroup among them, so both sides must agree on offsets and
 * brackets. The rest covers the writer's size limit, storage in an output pool and the label and
 * category tables.
 */
#include "engine/analysis/strings/analysis_string.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/strings/labels.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/frame/text_data.hpp"

namespace {

using namespace analysis_string;

TEST(AnalysisString, FixedOffsetReadsStopAtTheEnd) {
  struct row {
    const char* s;
    std::size_t offset;
    char expected;
  } rows[] = {
      {"(-OSZpemp:", 5, 'p'}, {"(-OSZ", 5, '\0'}, {"(-OSZ", 9, '\0'}, {"", 0, '\0'}, {"(", 3, '\0'},
  };
  for (const row& r : rows) EXPECT_EQ(at(r.s, r.offset), r.expected) << r.s << " @" << r.offset;
  EXPECT_EQ(at(nullptr, 0), '\0');
  EXPECT_TRUE(has_at("*(-POV:(-STC:", 7, "(-STC"));
  // The text ends inside the compared prefix here, and before offset 7 in the next case; both must
  // give false without reading on.
  EXPECT_FALSE(has_at("*(-POV:(-ST", 7, "(-STC"));
  EXPECT_FALSE(has_at("*(-", 7, "(-STC"));
}

TEST(AnalysisString, NodeViews) {
  struct row {
    const char* s;
    bool valid;
    char marker;
    // Empty when the text ends before three label characters, as in "(-OS"; "#12" is still
    // returned although the node is not valid.
    const char* label;
    // The character right after the label, at offset 5: a code letter, or the colon or bracket
    // when there is none.
    char letter1;
    // Runs through the matching close, so "rest" is left out of the 17; a node that never closes
    // counts up to the NUL.
    std::size_t length;
    bool closed;
  } rows[] = {
      {"(-SFR:(-DSF:(-JED:(-SAMo:{1a;3b}[4]<5e1>))))", true, '-', "SFR", ':', 44, true},
      {"(*PVD:(-GPO:[2]))rest", true, '*', "PVD", ':', 17, true},
      {"(-OSZpemp;[])", true, '-', "OSZ", 'p', 13, true},
      {"(0PDOo:(-PRF:", true, '0', "PDO", 'o', 13, false},
      {"(-PR4:(-ZBR:()))", true, '-', "PR4", ':', 16, true},
      {"(-#12)", false, '-', "#12", ')', 6, true},
      {"(-OS", false, '-', "", '\0', 4, false},
      {"", false, '\0', "", '\0', 0, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.s);
    const node n(r.s);
    EXPECT_EQ(n.valid(), r.valid);
    EXPECT_EQ(n.marker(), r.marker);
    EXPECT_EQ(n.label(), r.label);
    EXPECT_EQ(n.letter(1), r.letter1);
    EXPECT_EQ(n.length(), r.length);
    EXPECT_EQ(n.closed(), r.closed);
  }
  // letter(n) lies at offset 4 + n, so 16 is the last code position, offset 20, and 17 is the
  // colon.
  EXPECT_EQ(node("(-STAg-nppr-vt-------:)").letter(16), '-');
  EXPECT_EQ(node("(-STAg-nppr-vt-------:)").letter(17), ':');
}

TEST(AnalysisString, SegmentStringsAndTheirKinds) {
  struct row {
    const char* s;
    segment_analysis kind;
    root_kind root;
    // Only closed alternatives count: the row cut off at "(-STA" gives 1, and its root still comes
    // from the complete first one.
    std::size_t alternatives;
  } rows[] = {
      {"*(-POV:(-STC:(-OSB:[1])))&(-POV:(-STAg-nppr-vt-------:[1]))", segment_analysis::full,
       root_kind::sentence, 2},
      {"*(-POV:(=STAg-nppr-vt-------:[1]))", segment_analysis::full, root_kind::clause, 1},
      {"*(-POV:(-STC:(-OSB:[1])))&(-POV:(-STA", segment_analysis::full, root_kind::sentence, 1},
      {"*(-POV:(-ST", segment_analysis::full, root_kind::none, 0},
      {"/(-STC:(-SFR:[3]))/(-STC:(-PRF:[4]))", segment_analysis::chart, root_kind::none, 0},
      {"(GPsdnpem;PP[0;1];OS[])", segment_analysis::verb_form, root_kind::none, 0},
      {"?", segment_analysis::other, root_kind::none, 0},
      {"", segment_analysis::none, root_kind::none, 0},
      {nullptr, segment_analysis::none, root_kind::none, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.s ? r.s : "null");
    EXPECT_EQ(classify_segment(r.s), r.kind);
    EXPECT_EQ(classify_root(r.s), r.root);
    EXPECT_EQ(alternatives(r.s).size(), r.alternatives);
  }
}

TEST(AnalysisString, WrittenStringsReadBack) {
  writer w;
  const int tokens[] = {14};
  const std::uint32_t codes[] = {0x3b, 0x3c};
  // The optional third argument goes between label and colon. Word and lexeme codes are written in
  // hexadecimal, token numbers in decimal.
  w.open('-', "SFR")
      .open('-', "DSF")
      .open('-', "JED")
      .open('-', "SAM", "o")
      .word(0x1a2f, codes, tokens, 0x5e1);
  EXPECT_EQ(w.open_nodes(), 4);
  w.close_all();
  EXPECT_EQ(w.str(), "(-SFR:(-DSF:(-JED:(-SAMo:{1a2f;3b,3c}[14]<5e1>))))");
  EXPECT_EQ(node(w.str().c_str()).length(), w.str().size());
  // Three openings of six bytes each come first, so the match is at 18; 0 would mean not found.
  EXPECT_EQ(FindTagInGroup(w.str().c_str(), "(-SAMo", nullptr, nullptr, nullptr), 18);

  // Each tree is wrapped in its own "(-POV:...)" here, and alternatives() gives it back with that
  // wrapper but without the joining "&".
  const std::string segment =
      segment_string(std::vector<std::string>{"(-STC:" + w.str() + ")", "(-STAdnn-------------:)"});
  const auto alts = alternatives(segment.c_str());
  ASSERT_EQ(alts.size(), 2u);
  EXPECT_EQ(alts[1], "(-POV:(-STAdnn-------------:))");
  EXPECT_EQ(classify_root(segment.c_str()), root_kind::sentence);

  const int none[] = {0};
  const int items[] = {0, 7};
  writer refs;
  refs.open('-', "PR4")
      .tokens({})
      .comma()
      .tokens_elsewhere()
      .comma()
      .chart_reference('n', items)
      .close();
  // An empty list writes "[]", while a list holding token 0 writes "[0]". "[/]" differs from both:
  // ParseTagNumbers returns -1 for a slash without numbers.
  refs.tokens(std::span<const int>(none, 1));
  EXPECT_EQ(refs.str(), "(-PR4:[],[/],(n#0#7))[0]");
}

TEST(AnalysisString, AWriteOverTheLimitIsRefusedWhole) {
  // Two six-byte openings fill the limit exactly, so a single further byte overflows and leaves
  // the text as it was.
  writer w(12);
  w.open('-', "SFR").open('-', "DSF");
  EXPECT_EQ(w.str(), "(-SFR:(-DSF:");
  w.raw("x");
  EXPECT_TRUE(w.overflowed());
  EXPECT_EQ(w.str(), "(-SFR:(-DSF:");
  w.close_all();  // refused as well once overflowed
  EXPECT_EQ(w.open_nodes(), 2);
}

TEST(AnalysisString, StoredInTheOutputPool) {
  PrPodatkiBesedila out;
  ASSERT_EQ(out.Reset(2, 2, 2), 0);
  const int offset = store(out, "*(-POV:(-STC:))");
  // An assertion that ends the test, since the offset is used to fetch the string next.
  ASSERT_GT(offset, 0);
  EXPECT_STREQ(out.String(offset), "*(-POV:(-STC:))");
}

TEST(AnalysisStringLabels, NodeAndCategoryLabels) {
  struct row {
    const char* label;
    bool node;
    // 0 stands for no category, which is why the reverse lookup below is made for nonzero codes
    // only.
    std::uint8_t category;
    bool category_only;
  } rows[] = {
      {"POV", true, 0, false},  {"STA", true, 0, false},  {"PR4", true, 0, false},
      {"PRV", true, 1, false},  {"PRS", true, 2, false},  {"JED", true, 3, false},
      {"DPR", false, 4, true},  {"DXL", false, 27, true}, {"PCP", false, 28, true},
      {"MED", true, 16, false}, {"PDX", false, 50, true}, {"PRX", false, 0, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(find_label(r.label).has_value(), r.node);
    EXPECT_EQ(category_code(r.label), r.category);
    EXPECT_EQ(is_category_only(r.label), r.category_only);
    if (r.category != 0) {
      EXPECT_EQ(category_label(r.category), r.label);
    }
  }
  // The count of code positions after the label: the 16 read in NodeViews, and for OSZ offsets 5
  // to 8, of which the phrase reader uses 6 to 8.
  EXPECT_EQ(find_label("STA")->letters, 16);
  EXPECT_EQ(find_label("OSZ")->letters, 4);
  EXPECT_EQ(category_label(0), "");
  EXPECT_EQ(category_label(51), "");
  // The category-only labels are exactly those the label tables never write.
  int category_only = 0;
  for (std::uint8_t c = 1; c <= 50; ++c)
    category_only += is_category_only(category_label(c)) ? 1 : 0;
  EXPECT_EQ(category_only, 22);
  for (const label_info& l : node_labels()) EXPECT_EQ(find_label(l.name)->name, l.name);
}

}  // namespace
