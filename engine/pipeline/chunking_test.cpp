#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pipeline/chunking.hpp"
#include "engine/pipeline/pipeline.hpp"
#include "vantil/sl_ctype.hpp"

namespace {

const std::locale& utf16_locale() {
  static const std::locale loc(std::locale::classic(), new std::ctype<char16_t>);
  return loc;
}

std::uint64_t chunk_end(const std::u16string& s, std::uint64_t start, int mode,
                        const std::vector<lxt::marked_span>& spans = {}) {
  lxt::chunk_text t;
  t.text = s.c_str();
  t.start = 0;
  t.end = s.size();
  t.marked_spans = spans.data();
  t.marked_span_count = spans.size();
  t.markers = true;
  return lxt::find_chunk_end(t, start, mode, utf16_locale());
}

std::u16string repeat(const std::u16string& part, int n) {
  std::u16string s;
  for (int i = 0; i < n; ++i) s += part;
  return s;
}

lxt::marked_span span(std::uint64_t start, std::uint64_t end) {
  lxt::marked_span s;
  s.start = start;
  s.end = end;
  return s;
}

TEST(Chunking, LongWordIsCutAtTheUnitLimit) {
  std::u16string s(6000, u'a');
  EXPECT_EQ(chunk_end(s, 0, 2), 5000u);
  s[1000] = u' ';
  EXPECT_EQ(chunk_end(s, 0, 2), 1001u);
  EXPECT_EQ(chunk_end(s, 1001, 2), 6000u);
}

TEST(Chunking, LineFeedModes) {
  const std::u16string s = u"ena\n \t dva\ntri\n\n\n  stiri";
  EXPECT_EQ(chunk_end(s, 0, 0), 7u);  // after the line feed and the white space after it
  EXPECT_EQ(chunk_end(s, 7, 0), 11u);
  EXPECT_EQ(chunk_end(s, 0, 1), 19u);  // only the empty line, with all white space after it
  EXPECT_EQ(chunk_end(s, 0, 2), s.size());
  // A line feed, other white space and a line feed make an empty line too.
  EXPECT_EQ(chunk_end(u"a\n \nb", 0, 1), 4u);
  EXPECT_EQ(chunk_end(u"a\nb\nc", 0, 1), 5u);
}

TEST(Chunking, SentenceLimit) {
  const std::u16string s = repeat(u"A. ", 60);
  EXPECT_EQ(chunk_end(s, 0, 2), 50u * 3 - 1);  // after the 50th full stop
  // Runs of sentence-end marks count once; the scan stops right after the 50th.
  const std::u16string runs = repeat(u"Kaj?! ", 60);
  EXPECT_EQ(chunk_end(runs, 0, 2), 50u * 6 - 2);
  EXPECT_EQ(chunk_end(repeat(u"A. ", 50), 0, 2), 149u);
  EXPECT_EQ(chunk_end(repeat(u"A. ", 49), 0, 2), 147u);  // the text's end
}

TEST(Chunking, WordLimit) {
  const std::u16string s = repeat(u"w ", 1200);
  EXPECT_EQ(chunk_end(s, 0, 2), 2000u);  // 1000 words and the space after the last
  const std::u16string with_stop = u"Prvi. " + repeat(u"w ", 1200);
  EXPECT_EQ(chunk_end(with_stop, 0, 2), 5u);  // back to the last sentence end
}

TEST(Chunking, ZeroUnitEndsTheText) {
  const std::u16string s(u"abc\0def", 7);
  EXPECT_EQ(chunk_end(s, 0, 2), 3u);
}

TEST(Chunking, MarkerAtTheLimitGoesToTheNextBlock) {
  const std::u16string marker = u"\u00121234ABCD\u0013";  // 10 units
  const std::u16string s = std::u16string(4995, u'a') + marker + std::u16string(100, u'b');
  EXPECT_EQ(chunk_end(s, 0, 2), 4995u);
  EXPECT_EQ(chunk_end(s, 4995, 2), s.size());
}

TEST(Chunking, CallersControlUnitsStartNoMarker) {
  // An unterminated marker start would otherwise swallow the rest of the text.
  const std::u16string s = u"\u0012" + std::u16string(9000, u'x');
  EXPECT_EQ(chunk_end(s, 0, 2), 5000u);
  // A stray end unit ends nothing; a start with other units inside starts nothing.
  EXPECT_EQ(chunk_end(u"a\u0013\nb", 0, 0), 3u);
  EXPECT_EQ(chunk_end(u"\u0012ab\nc\u0013", 0, 0), 4u);
  EXPECT_EQ(chunk_end(u"a \u0012A\n.\u0013 b", 0, 0), 5u);
  // A whole marker hides nothing from the limits either: it is taken whole.
  EXPECT_EQ(chunk_end(u"a \u00121F\u0013\nb", 0, 0), 7u);
  // Sentence ends after an unterminated start still count.
  const std::u16string stops = u"\u0012" + repeat(u"A. ", 60);
  EXPECT_EQ(chunk_end(stops, 0, 2), 1u + 50 * 3 - 1);
}

TEST(Chunking, SurrogatePairsAndMarksAreNotSplit) {
  const std::u16string s = std::u16string(4999, u'a') + u"\U0001F600" + u"bbb";
  EXPECT_EQ(chunk_end(s, 0, 2), 4999u);
  const std::u16string marks = std::u16string(4998, u'a') + u"e\u0301\u0301" + u"bbb";
  EXPECT_EQ(chunk_end(marks, 0, 2), 4998u);
  // A run of marks longer than a block is cut at the limit rather than taken whole.
  const std::u16string zalgo = u"e" + std::u16string(9000, u'\u0301');
  EXPECT_EQ(chunk_end(zalgo, 0, 2), 5000u);
}

TEST(Chunking, WhiteSpaceAfterALineFeedStaysWithinTheLimit) {
  const std::u16string s = u"a\n" + std::u16string(9000, u' ') + u"b";
  EXPECT_EQ(chunk_end(s, 0, 0), 5000u);
}

TEST(Chunking, MarkedSpansGoWhole) {
  const std::u16string s(6000, u'a');
  EXPECT_EQ(chunk_end(s, 0, 2, {span(4990, 5020)}), 4990u);
  EXPECT_EQ(chunk_end(s, 4990, 2, {span(4990, 5020)}), 6000u);
  // A span longer than a block is still taken whole.
  EXPECT_EQ(chunk_end(s, 0, 2, {span(0, 5500)}), 5500u);
  // Overlapping spans chain; a line feed inside a span ends nothing.
  std::u16string lines = u"ab\ncd\nef\ngh";
  EXPECT_EQ(chunk_end(lines, 0, 0, {span(1, 4), span(3, 7)}), 9u);
  // A span that starts in the white space after a line feed is not split.
  EXPECT_EQ(chunk_end(u"a\n  b", 0, 0, {span(3, 5)}), 3u);
}

TEST(Chunking, SpansCountAsWords) {
  std::u16string s;
  std::vector<lxt::marked_span> spans;
  for (int i = 0; i < 1200; ++i) {
    spans.push_back(span(s.size(), s.size() + 3));
    s += u"x y ";
  }
  // Each span is one word, and the space after it adds none: 1000 words.
  EXPECT_EQ(chunk_end(s, 0, 2, spans), 4000u);
}

// Cuts a long mixed text block by block and checks what every block must keep.
TEST(Chunking, CutKeepsLimitsAndUnits) {
  std::u16string s;
  for (int i = 0; i < 3000; ++i) {
    s += u"Be\u0301seda \u010d";
    if (i % 7 == 0) s += u"\u00121F\u0013";
    if (i % 11 == 0) s += u"\U0001F600";
    s += (i % 13 == 0) ? u"! " : u" ";
    if (i % 97 == 0) s += u"\n";
    if (i % 301 == 0) s += std::u16string(700, u'q');
  }
  for (int mode : {0, 1, 2}) {
    std::uint64_t pos = 0;
    int blocks = 0;
    while (pos < s.size()) {
      const std::uint64_t end = chunk_end(s, pos, mode);
      ASSERT_GT(end, pos);
      ASSERT_LE(end - pos, 5000u);
      // No block ends inside a marker, a surrogate pair or before a combining mark.
      if (end < s.size()) {
        EXPECT_FALSE(s[end] >= 0xdc00 && s[end] <= 0xdfff);
        EXPECT_NE(s[end], u'\u0301');
        for (std::uint64_t q = end > 20 ? end - 20 : 0; q < end; ++q)
          EXPECT_LE(q + lxt::marker_length(s.c_str(), q, s.size()), end);
      }
      pos = end;
      ++blocks;
    }
    EXPECT_GT(blocks, 5) << mode;
  }
}

// A long document cut on several threads gives the stretches one cut from the start gives:
// with line feeds where the pieces start or none at all, sentences longer than a block, a 0
// unit that ends the text early, and every cutting mode.
TEST(Chunking, DocumentCutOnSeveralThreadsAsOnOne) {
  std::u16string paragraphs;
  for (int i = 0; i < 900; ++i) {
    paragraphs += repeat(u"Beseda ", 5 + i % 13) + u"konec. ";
    paragraphs += i % 5 == 0 ? u"\n\n" : i % 3 == 0 ? u"\n" : u"";
  }
  std::u16string nul_inside = paragraphs;
  nul_inside[nul_inside.size() * 2 / 3] = 0;
  const std::vector<std::u16string> documents = {
      paragraphs,
      repeat(u"a", 70000) + u"\n" + repeat(u"bb ", 30000),  // no line feed where most pieces start
      repeat(repeat(u"dolga poved brez konca ", 400) + u"\n", 12),  // lines longer than a block
      nul_inside,
  };
  for (std::size_t d = 0; d < documents.size(); ++d) {
    const std::u16string& text = documents[d];
    const lxt::chunk_text source{text.c_str(), 0, text.size(), nullptr, 0};
    for (int mode = 0; mode <= 2; ++mode) {
      std::vector<std::pair<std::uint64_t, std::uint64_t>> one;
      for (std::uint64_t pos = 0; pos < text.size() && text[pos] != 0;) {
        std::uint64_t e = lxt::find_chunk_end(source, pos, mode, utf16_locale());
        if (e <= pos || e > text.size()) e = text.size();
        while (e > pos && text.find(u'\0', pos) < e) e = text.find(u'\0', pos);
        one.emplace_back(pos, e);
        pos = e;
      }
      for (std::size_t helpers : {0u, 1u, 3u, 7u})
        EXPECT_EQ(lxt::cut_document(source, mode, utf16_locale(), helpers), one)
            << d << " " << mode << " " << helpers;
    }
  }
}

}  // namespace
