/*
 * Runs FindClauseBoundaries on small hand-tagged sentences and compares the segments, written out
 * as text, with the expected cuts. Token specs give each word its text, its readings and whether
 * it is glued to its neighbour; a block turns them into tagged input, Cut selects a sentence and
 * runs the pass, and Segments renders the records it left in the analysis object. The readings are
 * chosen here, but the clause words come from the word lists the rules look up themselves. The
 * parser of those lists is tested separately at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/core/analysis_test_support.hpp"
#include "engine/analysis/rules/clause_words.hpp"
#include "engine/frame/engine_settings.hpp"

namespace {

using analysis_test::block;
using analysis_test::token_spec;
using D = PrPodatkiBesedila;

// The segment table of the sentence as text: tokens separated by blanks, a boundary written
// "|" (weak) or "||" (strong, the clause flag of the next segment) and the kind of the segment
// it closes.
std::string Segments(const PrAnaliza1& a, const block& b) {
  std::string out;
  for (int k = 0; k < a.segment_count; ++k) {
    const analysis::segment_record& s = a.segments[static_cast<std::size_t>(k)];
    if (k > 0) {
      const analysis::segment_record& before = a.segments[static_cast<std::size_t>(k - 1)];
      // Segments must follow each other without gap or overlap: the token that closes one record
      // also starts the next. The kind is kept in the closed record, the strength in the one after
      // it, so each boundary is put together from two records.
      EXPECT_EQ(before.end, s.start);
      out += s.clause_flag != 0 ? " ||" : " |";
      out += std::to_string(before.continuation);
    }
    for (int t = s.start; t < s.end; ++t) {
      const auto i = static_cast<std::size_t>(a.sentence_start + t);
      if (!out.empty()) out += ' ';
      out += b.text.substr(static_cast<std::size_t>(b.data.token(D::token_start)[i]),
                           static_cast<std::size_t>(b.data.token(D::token_length)[i]));
    }
  }
  return out;
}

// Members are built in declaration order, and each takes the address of the one before, so
// settings must stay first and analysis last.
struct ClauseBoundaries : testing::Test {
  lxt::engine_settings settings;
  analysis_test::counting_collection collection{&settings};
  PrAnalizaSL analysis{&collection};

  // SetSentence has to come first, because the pass reads the sentence range, text and input from
  // the analysis object. The const_cast is allowed because the blocks passed in are not const
  // objects themselves.
  std::string Cut(const block& b, int sentence = 0) {
    analysis.SetSentence(
        b.text.c_str(), const_cast<PrPodatkiBesedila*>(&b.data),
        b.data.sentence(D::sentence_first_token)[static_cast<std::size_t>(sentence)],
        b.data.sentence(D::sentence_token_count)[static_cast<std::size_t>(sentence)]);
    analysis.FindClauseBoundaries();
    return Segments(analysis, b);
  }
};

// The trailing 1 is the token type; any nonzero type sends the token to the glued-punctuation test
// instead of the conjunction and relative-word tests.
const token_spec comma{",", {{"Iv"}}, 1};
token_spec word(const char* text, const char* msd = "Somei") { return {text, {{msd}}}; }
token_spec verb(const char* text) { return {text, {{"Gppspe--n"}}}; }

// In the parenthesis row, "(" opens a segment by its own text, while ")" only sets the carry,
// which gives the next token "c" the default weak boundary. In the two-token row, "x" has span 2,
// one step is left at "in", and so the conjunction test is not reached; with span 1 nothing is
// left and "in" opens a clause.
TEST_F(ClauseBoundaries, BoundaryKinds) {
  // In the row with "s kom", the preposition takes the boundary for both words. Its span of 1 is
  // not counted down when the relative value is 2, so it still covers "kom", which would otherwise
  // open a segment of its own.
  struct row {
    const char* name;
    std::vector<token_spec> tokens;
    const char* expected;
  } rows[] = {
      {"a glued comma opens a segment, the da after it none",
       {verb("Vem"), comma, word("da", "Vd"), verb("pride")},
       "Vem |0 , da ||9 pride"},
      {"a conjunction after a word",
       {verb("Vem"), word("da", "Vd"), verb("pride")},
       "Vem ||0 da ||9 pride"},
      {"kot after ve\u010d",
       {word("ve&ccaron;", "Rsr"), word("kot", "Vd"), word("prej", "Rsn")},
       "ve&ccaron; ||10 kot prej"},
      {"kot after another word",
       {word("lep", "Ppnmei"), word("kot", "Vd"), word("on", "Zotmei")},
       "lep ||0 kot on"},
      {"two finite verbs", {verb("Pridem"), verb("grem")}, "Pridem |6 grem"},
      {"a relative pronoun after a word",
       {verb("Vem"), word("kdo", "Zv-mei"), verb("pride")},
       "Vem |0 kdo ||9 pride"},
      {"a relative pronoun after a glued comma",
       {verb("Vem"), comma, word("kdo", "Zv-mei"), verb("pride")},
       "Vem |0 , kdo ||9 pride"},
      {"a relative pronoun before a comma",
       {verb("Vem"), word("kdo", "Zv-mei"), comma},
       "Vem kdo |0 ,"},
      {"a clitic after a plain word",
       {word("Janez"), word("je", "Gvpste--n"), word("doma", "Rsn")},
       "Janez ||1 je doma"},
      {"clitics stay together",
       {word("Janez"), word("se", "Zp------k"), word("je", "Gvpste--n")},
       "Janez ||1 se je"},
      {"pa before tudi keeps its kind",
       {word("Jaz", "Zop-ei"), word("pa", "Vp"), word("tudi", "Rsn"), verb("pridem")},
       "Jaz ||0 pa tudi ||9 pridem"},
      {"niti before en",
       {word("Tam", "Rsn"), word("niti", "Lr"), word("en", "Kbme")},
       "Tam niti en"},
      {"niti before dva",
       {word("Tam", "Rsn"), word("niti", "Lr"), word("dva", "Kbmd")},
       "Tam ||3 niti dva"},
      {"an opening Ne", {word("Ne", "Lr"), verb("vem")}, "Ne |0 vem"},
      {"kljub temu, da",
       {verb("Pride"), word("kljub", "Dpd"), word("temu", "Zk-sed"), comma, word("da", "Vd")},
       "Pride ||0 kljub temu |0 , da"},
      {"after a glued closing parenthesis",
       {word("hi&scaron;a"), {"(", {{"Io"}}, 1}, word("b"), {")", {{"Io"}}, 1}, word("c")},
       "hi&scaron;a |0 ( b ) |0 c"},
      {"after a colon", {word("a"), {":", {{"Io"}}, 1}, word("b")}, "a : |0 b"},
      {"a two-token reading covers the next word",
       {{"x", {{"Rsn", 1, 2}}}, word("in", "Vp")},
       "x in"},
      {"a one-token reading does not", {{"x", {{"Rsn"}}}, word("in", "Vp")}, "x ||0 in"},
      {"a preposition before a relative pronoun",
       {verb("Vem"), word("s", "Dpo"), word("kom", "Zv-mem"), verb("gre")},
       "Vem |0 s kom ||9 gre"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    block b(collection, {r.tokens});
    EXPECT_EQ(Cut(b), r.expected);
  }
}

TEST_F(ClauseBoundaries, WordsWithoutCaronsOnlyWhenLookUpsAcceptThem) {
  block b(collection, {{verb("Pridem"), word("ce", "Vd"), verb("grem")}});
  EXPECT_EQ(Cut(b), "Pridem ce ||9 grem");
  // The pass builds a new clause_scan on each call and reads the option there, so the change takes
  // effect on the same analysis object. Before it, the "Vd" reading alone did not make "ce" open a
  // clause.
  settings.stage_options[lxt::stage_option_diacritic_tolerant] = 1;
  EXPECT_EQ(Cut(b), "Pridem ||0 ce ||9 grem");
}

// The full stop and "xq" open nothing, so both stay in the segment the comma opened. Glued
// punctuation is skipped when content is judged, which leaves "xq", a word without readings, to
// decide the result.
TEST_F(ClauseBoundaries, ContentOfTheSegments) {
  block b(collection, {{word("a"), comma, {".", {{"Ip"}}, 1}, {"xq", {}}}});
  Cut(b);
  ASSERT_EQ(analysis.segment_count, 2);
  EXPECT_EQ(analysis.segments[0].content, analysis::content_words);
  EXPECT_EQ(analysis.segments[1].content, analysis::content_word_without_readings);
  block punctuation(collection, {{word("a"), comma, {".", {{"Ip"}}, 1}}});
  Cut(punctuation);
  // The count is asserted before indexing because records beyond it are not cleared and may still
  // hold an earlier sentence.
  ASSERT_EQ(analysis.segment_count, 2);
  EXPECT_EQ(analysis.segments[1].content, analysis::content_nothing);
  // A reading of span 0 still lets the content pass move on.
  block zero(collection, {{word("a"), {"b", {{"Rsn", 1, 0}}}, word("c")}});
  Cut(zero);
  EXPECT_EQ(analysis.segments[0].content, analysis::content_words);
}

TEST_F(ClauseBoundaries, AtMost200SegmentsTheLastToTheSentenceEnd) {
  std::vector<token_spec> tokens;
  for (int k = 0; k < 300; ++k) {
    tokens.push_back(word("a"));
    tokens.push_back(comma);
  }
  block b(collection, {tokens});
  Cut(b);
  ASSERT_EQ(analysis.segment_count, 200);
  // Each comma, at the odd positions, opens a segment, so record k starts at 2k - 1 and record 199
  // at 397. It is closed at token 399, which fills the table; its end is then moved to 600 so that
  // the remaining tokens are still covered.
  EXPECT_EQ(analysis.segments[199].start, 397);
  EXPECT_EQ(analysis.segments[199].end, 600);
  // An empty sentence returns early, but only after the count is reset, so the 200 from the
  // previous call must not remain.
  block empty(collection, {{}});
  Cut(empty);
  EXPECT_EQ(analysis.segment_count, 0);
}

TEST(ClauseWordData, TablesAndMalformedLines) {
  const analysis::clause_word_data data("# comment\n\nx: a !B\nx: c | d e\n");
  ASSERT_EQ(data.Table("x").size(), 2u);
  EXPECT_EQ(data.Table("x")[1][1].size(), 2u);
  // Three of the five words are listed, which fits taking only the first cell of each line: "a",
  // "!B" and "c".
  ASSERT_EQ(data.List("x").size(), 3u);
  EXPECT_EQ(data.List("x")[1].text, "!B");
  // The length leaves out the "!" although the text keeps it, since look-ups compare this length
  // with that of the token before they compare the text.
  EXPECT_EQ(data.List("x")[1].length, 1u);
  // An unknown name throws instead of giving an empty list, so a misspelt list name cannot pass as
  // a rule that matches nothing.
  EXPECT_THROW(data.List("y"), std::out_of_range);
  EXPECT_THROW(analysis::clause_word_data("no colon here\n"), analysis::word_data_error);
  EXPECT_THROW(analysis::clause_word_data("x: a | \n"), analysis::word_data_error);
  EXPECT_NO_THROW(analysis::clause_word_data::Compiled().List("clitics"));
}

}  // namespace
