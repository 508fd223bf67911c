#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/phrases/phrase_test_support.hpp"

namespace {

using analysis_test::block;
using analysis_test::reading_spec;
using analysis_test::token_spec;
using phrase_test::Group;

// A record as "LABEL start+span agreement descriptor fFoOsS rR,R": the set letters 0, 2 and 8
// in braces as numbers, NUL letters as "_".
std::string Describe(const analysis::PhraseRecord& r) {
  std::string s(analysis::LabelOfCategory(r.category));
  if (s.empty()) s = "?" + std::to_string(r.category);
  s += " " + std::to_string(r.start) + "+" + std::to_string(r.tokenCount) + " ";
  for (int k = 0; k < 20; ++k) {
    const char c = r.features[static_cast<std::size_t>(k)];
    if (k == 12) s += ' ';
    if (k == 0 || k == 2 || k == 8) {
      s += "{" + std::to_string(static_cast<unsigned char>(c)) + "}";
    } else {
      s += c == '\0' ? '_' : c;
    }
  }
  s += " f" + std::to_string(r.flags) + "o" + std::to_string(r.opener) + "s" +
       std::to_string(r.sameLemmaCount) + " r";
  for (int k = 0; k < r.wordCount; ++k)
    s += (k > 0 ? "," : "") + std::to_string(r.readings[static_cast<std::size_t>(k)]);
  if (r.disabled != 0) s += " off";
  return s;
}

struct Matcher : testing::Test {
  lxt::engine_settings settings;
  phrase_test::group_collection collection{&settings};

  // The records of the one-sentence block under the groups.
  std::vector<std::string> Records(const std::string& groups,
                                   const std::vector<token_spec>& tokens) {
    EXPECT_TRUE(collection.SetGroups(groups)) << groups;
    block b(collection, {tokens});
    analysis = std::make_unique<PrAnalizaSL>(&collection);
    analysis->SetSentence(b.text.c_str(), &b.data, 0, b.data.token_count);
    analysis->BuildPhraseRecords(0, b.data.token_count);
    std::vector<std::string> out;
    for (int i = 0; i < analysis->phrase_record_count; ++i)
      out.push_back(Describe(analysis->phrase_records[static_cast<std::size_t>(i)]));
    return out;
  }
  std::unique_ptr<PrAnalizaSL> analysis;
};

const std::string noun_head = Group("JED", "012t-1------") + "So012\r\n";

struct matcher_case {
  const char* name;
  std::string groups;
  std::vector<token_spec> tokens;
  std::vector<std::string> records;
};

class MatcherCases : public Matcher, public testing::WithParamInterface<matcher_case> {};

TEST_P(MatcherCases, Records) {
  EXPECT_EQ(Records(GetParam().groups, GetParam().tokens), GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, MatcherCases,
    testing::Values(
        // Every active reading that fits the pattern gives a record; the digits carry the
        // reading's letters into the templates.
        matcher_case{"bindings",
                     noun_head,
                     {{"hi&scaron;a", {{"Sozei"}, {"Sozer", 1, 1, {}, true}, {"Sozet"}, {"Ggnn"}}}},
                     {"JED 0+1 {2}e{1}t-e--{0}--- -------- f1o0s1 r0",
                      "JED 0+1 {2}e{8}t-e--{0}--- -------- f1o0s1 r2"}},
        // A digit used twice must find the same letter; "-" passes and leaves the binding.
        matcher_case{"agreement between words",
                     Group("JED", "0-1---------") + "P??0?1\r\nSo0?1\r\n",
                     {{"lepa", {{"Ppnzei"}, {"Ppn-et"}}},
                      {"hi&scaron;a", {{"Sozei"}, {"Sozet"}, {"Somet"}}}},
                     {"JED 0+2 {2}-{1}-----{0}--- -------- f1o0s2 r0,2",
                      "JED 0+2 {2}-{8}-----{0}--- -------- f1o0s2 r1,3",
                      "JED 0+2 {1}-{8}-----{0}--- -------- f1o0s2 r1,4"}},
        // A word given by its text matches a punctuation token only; the same-lemma count
        // starts again after it.
        matcher_case{"text item",
                     Group("LOC", "------------", "zv-----v") + "!,\r\n" +
                         Group("VEZ", "------------", "zodi----") + "!,\r\nVd\r\n",
                     {{",", {}, 1}, {"da", {{"Vd"}}}, {",", {{"Vd"}}, 0}},
                     {"VEZ 0+2 {0}-{0}-----{0}--- zodi---- f0o1s1 r-1,0",
                      "LOC 0+1 {0}-{0}-----{0}--- zv-----v f0o0s0 r-1"}},
        // A lemma item takes only readings of its entry; its text after ":" is a pattern on them.
        matcher_case{"lemma items",
                     Group("VPR", "------------", "o-------") + "*ki+Z*\r\n" +
                         Group("VPR", "--0---------", "p-------") + "*ki+Z*\r\nZo???0\r\n" +
                         Group("VEZ", "------------", "zodi----") + "*da+V*:Vd\r\n",
                     {{"ki", {{"Zz", 77}, {"Zz", 90}}},
                      {"jo", {{"Zotzet"}}},
                      {"da", {{"Vd", 78}, {"Vp", 78}}}},
                     {"VPR 0+2 {0}-{8}-----{0}--- p------- f0o1s2 r0,2",
                      "VPR 0+1 {0}-{0}-----{0}--- o------- f0o1s1 r0",
                      "VEZ 2+1 {0}-{0}-----{0}--- zodi---- f0o1s1 r3"}},
        // A reading over two tokens moves the next word on by two; one that runs past the
        // sentence is passed over.
        matcher_case{"multi-token readings",
                     Group("PRE", "--0---------") + "Dp0\r\nSo\r\n",
                     {{"glede", {{"Dpt", 1, 2}, {"Dpr"}}},
                      {"na", {{"Dpt"}}},
                      {"to", {{"Sosei"}, {"Sosed", 1, 2}}}},
                     {"PRE 0+3 {0}-{8}-----{0}--- -------- f1o0s2 r0,3",
                      "PRE 1+2 {0}-{8}-----{0}--- -------- f1o0s2 r2,3"}},
        // PRE "z" records of one word that differ only in letter 8 fold into one, with the
        // union of both sets; so do those that differ only in genitive, dative and
        // instrumental bits of letter 2. Other PRE records never fold.
        matcher_case{"preposition merging by letter 8",
                     Group("PRE", "--0-----1---", "z-------") + "Dz01\r\n" +
                         Group("PRE", "--0-----1---") + "Dz01\r\n",
                     {{"z", {{"Dzrd", 5}, {"Dzrn", 5}}}},
                     {"PRE 0+1 {0}-{2}-----{3}--- z------- f1o0s1 r0",
                      "PRE 0+1 {0}-{2}-----{1}--- -------- f1o0s1 r0",
                      "PRE 0+1 {0}-{2}-----{2}--- -------- f1o0s1 r1"}},
        matcher_case{"preposition merging by case",
                     Group("PRE", "--0---------", "z-------") + "Dz0\r\n",
                     {{"z", {{"Dzr", 5}, {"Dzd", 5}, {"Dzt", 5}, {"Dzo", 5}, {"Dzi", 5}}}},
                     {"PRE 0+1 {0}-{38}-----{0}--- z------- f1o0s1 r0",
                      "PRE 0+1 {0}-{8}-----{0}--- z------- f1o0s1 r2",
                      "PRE 0+1 {0}-{1}-----{0}--- z------- f1o0s1 r4"}},
        // Different entries never merge.
        matcher_case{"no merge across entries",
                     Group("PRE", "--0---------", "z-------") + "Dz0\r\n",
                     {{"z", {{"Dzr", 5}, {"Dzd", 6}}}},
                     {"PRE 0+1 {0}-{2}-----{0}--- z------- f1o0s1 r0",
                      "PRE 0+1 {0}-{4}-----{0}--- z------- f1o0s0 r1"}},
        // Longer spans first, then the lower reading of word 1; a month record makes the
        // time adverb at its position wait.
        matcher_case{"order and month names",
                     Group("PRS", "------------", "--0-----") + "R0\r\n" +
                         Group("DXM", "------------", "a-------") + "R?\r\nSo\r\n",
                     {{"maja", {{"Rc"}, {"Rn"}}}, {"leta", {{"Sosei"}}}},
                     {"DXM 0+2 {0}-{0}-----{0}--- a------- f1o0s2 r0,2",
                      "DXM 0+2 {0}-{0}-----{0}--- a------- f1o0s2 r1,2",
                      "PRS 0+1 {0}-{0}-----{0}--- --c----- f1o0s1 r0 off",
                      "PRS 0+1 {0}-{0}-----{0}--- --n----- f1o0s1 r1"}}),
    [](const testing::TestParamInfo<matcher_case>& info) {
      std::string n = info.param.name;
      for (char& c : n)
        if (c == ' ' || c == '-') c = '_';
      return n;
    });

// Which records are phrase-level (flag 1, or 4), which open a clause, which carry a frame.
TEST_F(Matcher, LevelOpenerAndFrame) {
  struct row {
    const char* label;
    const char* descriptor;
    int flags, opener, frame;
  } rows[] = {
      {"PRV", "--------", 1, 0, 0}, {"PRV", "--p--r--", 0, 1, 1}, {"PRS", "v-------", 1, 1, 0},
      {"PRS", "--q-----", 0, 0, 1}, {"JED", "e-------", 1, 1, 0}, {"JED", "r-------", 1, 1, 0},
      {"VEZ", "z-------", 0, 1, 0}, {"VEZ", "v----v--", 1, 1, 1}, {"VEZ", "s-------", 1, 1, 0},
      {"LOC", "v-------", 1, 0, 0}, {"LOC", "vy------", 0, 0, 0}, {"LOC", "vx-----l", 4, 0, 0},
      {"POU", "------e-", 0, 0, 0}, {"POU", "-------l", 1, 0, 0}, {"DXL", "--------", 1, 0, 0},
      {"CLE", "--------", 1, 0, 0}, {"DPS", "--------", 1, 0, 0}, {"GOS", "--------", 0, 0, 1},
      {"GPO", "--------", 0, 0, 0}, {"VPR", "--------", 0, 1, 0}, {"IGR", "-n------", 0, 0, 0},
      {"XYZ", "--------", 0, 0, 0},
  };
  for (const row& r : rows) {
    const auto records =
        Records(Group(r.label, "------------", r.descriptor) + "G\r\n",
                {{"dela", {{"Ggnste", phrase_test::group_collection::frame_entry, 1, {21}}}}});
    ASSERT_EQ(records.size(), 1u) << r.label << r.descriptor;
    const analysis::PhraseRecord& p = analysis->phrase_records[0];
    EXPECT_EQ(p.flags, r.flags) << r.label << r.descriptor;
    EXPECT_EQ(p.opener, r.opener) << r.label << r.descriptor;
    EXPECT_EQ(p.hasFrame, r.frame) << r.label << r.descriptor;
    EXPECT_EQ(p.lexemeFlags, r.frame != 0 ? 42u : 0u) << r.label << r.descriptor;
    EXPECT_EQ(p.frame.lemmaCode, r.frame != 0 ? 500u : 0u) << r.label << r.descriptor;
  }
}

// The frame of the last word for GND and GNL, of word 2 for GVE "b"; an entry without a
// frame leaves none.
TEST_F(Matcher, FrameWord) {
  const std::vector<token_spec> tokens = {{"mora", {{"Ggnste", 9}}}, {"delati", {{"Ggnn", 500}}}};
  for (const auto& [label, descriptor, frame] :
       std::vector<std::tuple<std::string, std::string, int>>{{"GND", "--------", 1},
                                                              {"GVE", "--b-----", 1},
                                                              {"GVE", "--------", 0},
                                                              {"GOS", "--------", 0}}) {
    Records(Group(label, "------------", descriptor) + "G\r\nG\r\n", tokens);
    ASSERT_EQ(analysis->phrase_record_count, 1) << label;
    EXPECT_EQ(analysis->phrase_records[0].hasFrame, frame) << label << descriptor;
  }
}

// The record area holds 7000 records; matching stops there.
TEST_F(Matcher, RecordLimit) {
  std::vector<reading_spec> many(100, reading_spec{"Sosei"});
  const auto records =
      Records(Group("JED") + "S\r\nS\r\n" + Group("JED") + "S\r\n", {{"a", many}, {"b", many}});
  EXPECT_EQ(records.size(), 7000u);
  EXPECT_EQ(analysis->phrase_records[6999].readings[0], 69);
  EXPECT_EQ(analysis->phrase_records[6999].readings[1], 199);
}

// Group names cut short read as NUL letters; labels outside the table give category 0.
TEST(GroupNames, SplitAndCategories) {
  PrWordGroup g;
  std::string name = "JED01";
  std::copy(name.begin(), name.end(), g.name.begin());
  const analysis::group_name n = analysis::SplitGroupName(g);
  EXPECT_EQ(n.label, "JED");
  EXPECT_EQ(n.agreement[1], '1');
  EXPECT_EQ(n.agreement[2], '\0');
  EXPECT_EQ(n.descriptor[0], '\0');
  EXPECT_EQ(analysis::CategoryOfLabel("PDX"), analysis::phrase_category::PDX);
  EXPECT_EQ(analysis::CategoryOfLabel("JE"), analysis::phrase_category::none);
  EXPECT_EQ(analysis::CategoryOfLabel("jed"), analysis::phrase_category::none);
  EXPECT_EQ(analysis::LabelOfCategory(25), "DXM");
  EXPECT_EQ(analysis::LabelOfCategory(51), "");
  EXPECT_EQ(analysis::CaseBits('K'), 6);
  EXPECT_EQ(analysis::GenderBits('C'), 6);
  EXPECT_EQ(analysis::DefinitenessBits('A'), 3);
}

}  // namespace
