/*
 * Feeds small hand-built token blocks to the Slovene analysis and checks which readings, spans and
 * code orders come out. Some tests pass a table of rows to a support helper, some call Analyse and
 * read its output object, and the others call SetSentence and then ApplySegmentRules themselves
 * and look at the switched-off flags in the input block. Collection subclasses answer the lexicon
 * lookups with fixed lemmas, frames and lexeme relations, so the expected results follow from
 * numbers given here. The table tests use one analysis object for all their rows, so no row may
 * depend on what an earlier one left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/core/analysis_test_support.hpp"

namespace {

using analysis_test::block;
using analysis_test::Readings;
using analysis_test::token_spec;
using strings = std::vector<std::string>;

TEST(SegmentRules, ReadingsTheSegmentExcludes) {
  lxt::engine_settings settings;
  analysis_test::counting_collection collection(&settings);
  PrAnalizaSL analysis(&collection);
  // A row holds its name, the tokens with their readings, the index of the token looked at, and
  // the readings that must be left on it. In a reading the numbers after the tag are the entry and
  // the span, and an expected "@3" means a span of 3. Rows come in pairs where a rule has a limit:
  // "Somei" goes beside a verb reading but stays when it is the only one, while an origin M
  // reading of one token goes even if that leaves the list empty.
  const analysis_test::kept_readings_row rows[] = {
      {"imam is no noun", {{"imam", {{"Somei"}, {"Gppspe--n"}}}}, 0, {"Gppspe--n"}},
      {"imam keeps its only reading", {{"imam", {{"Somei"}}}}, 0, {"Somei"}},
      {"proti is neither adverb nor noun",
       {{"Proti", {{"Rsn"}, {"Sozei"}, {"Dpet"}}}},
       0,
       {"Dpet"}},
      {"je",
       {{"je", {{"Zotmr-------------n"}, {"Gvpste--n-----n"}, {"Gvpste--n"}}}},
       0,
       {"Gvpste--n"}},
      {"particles Lp and abbreviations Ob", {{"to", {{"Lp"}, {"Ob"}, {"Rsn"}}}}, 0, {"Rsn"}},
      {"origin M goes even as the last reading",
       {{"x", {{"Somei-------------M"}}}, {"y", {{"Rsn"}}}},
       0,
       {}},
      {"origin M over three tokens stays",
       {{"x", {{"Somei-------------M", 1, 3}}}, {"y", {{"Rsn"}}}, {"z", {{"Rsn"}}}},
       0,
       {"Somei-------------M@3"}},
      {"a first word is not locative",
       {{"mizi", {{"Sozem"}, {"Sozed"}}}, {"je", {{"Gvpste--n"}}}},
       0,
       {"Sozed"}},
      {"a lone first word may be", {{"mizi", {{"Sozem"}, {"Sozed"}}}}, 0, {"Sozem", "Sozed"}},
  };
  analysis_test::ExpectKeptReadings(analysis, collection, rows);
}

// A reading marked as a form written for another stays where the other is what the word must
// be: a locative pronoun form written for the dative ('w') after a preposition of the dative
// alone, an infinitive written for the supine ('j') right after a verb of motion.
TEST(SegmentRules, AMarkedReadingStaysWhereItIsTheWord) {
  lxt::engine_settings settings;
  class lemmas : public analysis_test::counting_collection {
   public:
    using counting_collection::counting_collection;
    // Entry 8 carries extra text after a semicolon, yet must count as the same verb as entry 7.
    // Entry 9 is the counterexample, a verb that is not one of motion. Readings given without one
    // of these entries get no lemma.
    const char* LemmaOf(std::int32_t entry, const char*, int, int) override {
      return entry == 7 ? "iti" : entry == 8 ? "iti; note" : entry == 9 ? "imeti" : nullptr;
    }
  } collection(&settings);
  PrAnalizaSL analysis(&collection);
  // The sixth letter is the case, m or d, and the closing w is the mark. Listing both readings in
  // each row shows that the word before decides between them.
  const std::vector<analysis_test::reading_spec> njem = {{"Zotmem----s------e"},
                                                         {"Zotmed--n-s------ew"}};
  // Here the third letter differs, n against m, and the closing j is the mark.
  const std::vector<analysis_test::reading_spec> spati = {{"Gpn-----------n"},
                                                          {"Gpm-----------n---j"}};
  // The index is that of the last token, since the word before supplies the evidence. With "ne" in
  // front of "gre" neither form is ruled out, so both readings must stay.
  const analysis_test::kept_readings_row rows[] = {
      {"k njem: the marked dative", {{"k", {{"Dped"}}}, {"njem", njem}}, 1,
       {"Zotmed--n-s------ew"}},
      {"o njem: the locative", {{"o", {{"Dpem"}}}, {"njem", njem}}, 1, {"Zotmem----s------e"}},
      {"a preposition of two cases: the locative",
       {{"na", {{"Dpet"}, {"Dpem"}}}, {"njem", njem}},
       1,
       {"Zotmem----s------e"}},
      {"no preposition: the locative", {{"Pri", {{"Rsn"}}}, {"njem", njem}}, 1,
       {"Zotmem----s------e"}},
      {"grem spati: the marked supine", {{"Grem", {{"Gppspe--n", 7}}}, {"spati", spati}}, 1,
       {"Gpm-----------n---j"}},
      {"a lemma with a note", {{"Gremo", {{"Gppspm--n", 8}}}, {"spati", spati}}, 1,
       {"Gpm-----------n---j"}},
      {"ne gre spati: both",
       {{"ne", {{"Lz"}}}, {"gre", {{"Gppste--n", 7}}}, {"spati", spati}},
       2,
       {"Gpn-----------n", "Gpm-----------n---j"}},
      {"imam spati: no verb of motion, the infinitive",
       {{"Imam", {{"Gppspe--n", 9}}}, {"spati", spati}},
       1,
       {"Gpn-----------n"}},
  };
  analysis_test::ExpectKeptReadings(analysis, collection, rows);
}

// The comma opens a segment of its own in the sentence loop, so the segment is made by hand.
TEST(SegmentRules, JihTakesTheGenderBeforeKiSo) {
  lxt::engine_settings settings;
  analysis_test::counting_collection collection(&settings);
  PrAnalizaSL analysis(&collection);
  block b(collection, {{{"&zcaron;enske", {{"Sozmi"}}},
                        {",", {{"Iv"}}, 1},
                        {"ki", {{"Vd"}}},
                        {"so", {{"Gvpptm--n"}}},
                        {"jih", {{"Zo-mmr"}, {"Zo-zmr"}}}}});
  analysis.SetSentence(b.text.c_str(), &b.data, 0, b.data.token_count);
  // SetSentence comes first, then the segment is cleared and stretched over all five tokens, so
  // that "jih" and the noun before the comma lie in the same segment.
  analysis.segments[0] = {};
  analysis.segments[0].end = b.data.token_count;
  analysis.segment_count = 1;
  analysis.ApplySegmentRules(0);
  // Readings are numbered through the whole block, not per token. The four tokens before "jih"
  // have one each, so 4 is its masculine reading and 5 its feminine one, which matches the z in
  // "Sozmi".
  EXPECT_TRUE(b.data.readings()[4].switched_off());
  EXPECT_FALSE(b.data.readings()[5].switched_off());
}

TEST(SegmentRules, AClauseOpensWithAConjunctionOrRelativePronoun) {
  lxt::engine_settings settings;
  analysis_test::counting_collection collection(&settings);
  PrAnalizaSL analysis(&collection);
  for (const char* first : {"ko", "kar"}) {
    SCOPED_TRACE(first);
    // Readings 0 to 2 belong to the first word and 3 to "pride", so the adverb reading under test
    // is number 2.
    block b(collection,
            {{{first, {{"Vd"}, {"Zz-sei----s"}, {"Rsn"}}}, {"pride", {{"Gppste--n"}}}}});
    analysis.SetSentence(b.text.c_str(), &b.data, 0, b.data.token_count);
    analysis.FindClauseBoundaries();
    // Set by hand after the boundaries are found, so the test does not rest on the value that call
    // leaves.
    analysis.segments[0].clause_flag = 1;
    // Both words go through the same analysis object, so the count starts from zero for each; "ko"
    // must then report one removal and "kar" none.
    analysis.disabled_readings = 0;
    analysis.ApplySegmentRules(0);
    const bool kar = std::string(first) == "kar";
    EXPECT_EQ(b.data.readings()[2].switched_off(), !kar);
    EXPECT_FALSE(b.data.readings()[0].switched_off());
    EXPECT_FALSE(b.data.readings()[1].switched_off());
    EXPECT_EQ(analysis.segments[0].removals, kar ? 0 : 1);
  }
}

// Entry 50 takes the fixed word of entry 77 right after it.
class fixed_word_frames : public analysis_test::counting_collection {
 public:
  using counting_collection::counting_collection;
  int FormFrames(std::int32_t entry, PrFrame* frame) override {
    // An entry without a frame returns -1 and leaves the caller's frame untouched.
    if (entry != 50) return -1;
    *frame = PrFrame{};
    frame->slotCount = 1;
    frame->slotCategory[0] = 5;
    frame->slotLexeme[0] = 77;
    return 0;
  }
};

TEST(SegmentRules, VerbsWithAFixedNextWord) {
  lxt::engine_settings settings;
  fixed_word_frames collection(&settings);
  PrAnalizaSL analysis(&collection);
  const std::vector<std::uint32_t> codes = {1};
  // Expected lists are per token. When entry 77 follows, both verb readings grow from span 1 to 2
  // and cover "prav", whose own list becomes empty. When entry 78 follows, the verb readings go,
  // but the first one stays if nothing else would be left.
  struct row {
    const char* name;
    std::vector<token_spec> tokens;
    std::vector<strings> expected;
  } rows[] = {
      {"the fixed word follows",
       {{"ima", {{"Gppste--n", 50, 1, codes}, {"Gppste--d", 50, 1, codes}, {"Somei", 9}}},
        {"prav", {{"Rsn", 77}}}},
       {{"Gppste--n@2", "Gppste--d@2", "Somei"}, {}}},
      {"it does not",
       {{"ima", {{"Gppste--n", 50, 1, codes}, {"Gppste--d", 50, 1, codes}, {"Somei", 9}}},
        {"nekaj", {{"Rsn", 78}}}},
       {{"Somei"}, {"Rsn"}}},
      {"down to the last reading",
       {{"ima", {{"Gppste--n", 50, 1, codes}, {"Gppste--d", 50, 1, codes}}},
        {"nekaj", {{"Rsn", 78}}}},
       {{"Gppste--n"}, {"Rsn"}}},
      {"a reading without lexicon codes has no frame",
       {{"ima", {{"Gppste--n", 50}}}, {"nekaj", {{"Rsn", 78}}}},
       {{"Gppste--n"}, {"Rsn"}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    block b(collection, {r.tokens});
    PrPodatkiBesedila out;
    // A failed analysis ends the whole test here, before the output is read.
    ASSERT_EQ(analysis.Analyse(b.text.c_str(), &b.data, &out, -1, 0, 0), 0);
    for (std::size_t t = 0; t < r.expected.size(); ++t) {
      EXPECT_EQ(Readings(collection, out, static_cast<int>(t)), r.expected[t]) << t;
    }
  }
}

}  // namespace

// Lexeme of code c is c + 1000; code 20 is related to the lexemes of codes 10 (" ", the
// strongest mark), 11 ("\"") and 12 ("$", a mark against).
class related_codes : public analysis_test::counting_collection {
 public:
  using counting_collection::counting_collection;
  int LexemeInfo(std::uint32_t code, std::uint32_t* first, std::uint8_t* type, char* letter,
                 std::uint32_t* second, std::uint32_t* third, std::uint32_t* last) override {
    counting_collection::LexemeInfo(code, first, type, letter, second, third, last);
    // Written after the base call, so the base cannot overwrite it; callers may pass null for it.
    if (third != nullptr) *third = code + 1000;
    return 0;
  }
  int LexemeCodeLists(std::uint32_t code, std::uint32_t* marks, std::uint32_t* codes,
                      int capacity) override {
    if (code != 20 || capacity < 3) return 0;
    // The two lists run in parallel, and the codes are lexemes, not plain codes: 1010 stands for
    // code 10. The strongest mark comes last, so taking the first match would fail the first row.
    const std::uint32_t m[] = {'$', '"', ' '}, c[] = {1012, 1011, 1010};
    std::copy(m, m + 3, marks);
    std::copy(c, c + 3, codes);
    return 3;
  }
};

TEST(SegmentRules, RelatedNeighboursChooseTheirCodes) {
  lxt::engine_settings settings;
  related_codes collection(&settings);
  PrAnalizaSL analysis(&collection);
  // A chosen code trades places with the first one in its list: 12, 11, 10 becomes 10, 11, 12, not
  // 10, 12, 11. On the noun's side 20 moves ahead of 5. Code 7 has no relation, and 12 has only
  // the mark against, so the last row keeps both orders.
  struct row {
    const char* name;
    std::vector<std::uint32_t> adjective, noun;
    std::vector<std::uint32_t> adjective_out, noun_out;  // code lists in the output
  } rows[] = {
      {"the strongest relation wins", {12, 11, 10}, {5, 20}, {10, 11, 12}, {20, 5}},
      {"a weaker one when it is the only one", {12, 11}, {5, 20}, {11, 12}, {20, 5}},
      {"a mark against chooses nothing", {7, 12}, {5, 20}, {7, 12}, {5, 20}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    block b(collection, {{{"lepa", {{"Ppnzei", 1, 1, r.adjective}}},
                          {"hi&scaron;a", {{"Sozei", 2, 1, r.noun}}}}});
    PrPodatkiBesedila out;
    ASSERT_EQ(analysis.Analyse(b.text.c_str(), &b.data, &out, -1, 0, 0), 0);
    EXPECT_EQ(out.readings()[0].code_list(), r.adjective_out);
    EXPECT_EQ(out.readings()[1].code_list(), r.noun_out);
  }
}
