/*
 * Checks the lexical scores on small lexicons built in memory, where words are named by text and
 * turned into codes for the strings. The pair tests go through the scoring of a whole phrase and
 * then read the pair records, the score or the reordered string. The valence test fills the
 * scorer's tables by hand and calls the valence step directly, and the group test reads the group
 * records that a phrase leaves behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/scorer/scorer_test_support.hpp"

namespace {

using scorer_test::lexeme_spec;
using scorer_test::scorer_over;

// A modifier linked to its noun (kind 32); the noun's relations name the modifier.
constexpr const char* modified_noun =
    "(-SFR:(-DSF:(-PRVo:{1;<mod>}[2]),(-JED:(-SAMd:{2;<noun>}[3]))))";

// Gives 0 for a missing record as well, so an expected 0 doesn't tell "no record" from "a record
// worth nothing".
std::int64_t PairValue(const PrAnalizaOcenjevalnik& sc, std::uint32_t x, std::uint32_t y,
                       int kind) {
  for (const auto& p : sc.pairs)
    if (p.first == x && p.second == y && p.kind == kind) return p.value;
  return 0;
}

// Each row gives the noun relations to the modifier, or none, and states the resulting pair value.
// Relation 40 lies 8 above the link kind 32, outside the four distances that score, so it yields
// 0. The last row has no relations and gets its 400 from the two class letters alone.
TEST(LexicalPairs, RelationsOfTheLinkKindScoreThePair) {
  struct row {
    std::vector<std::uint32_t> relations;
    char letters[2];
    std::int64_t pair;
  } rows[] = {
      {{32}, {'p', 'n'}, 10000000},
      {{34}, {'p', 'n'}, 600000},
      {{36}, {'p', 'n'}, -600000},
      {{38}, {'p', 'n'}, -10000000},
      {{32, 32}, {'p', 'n'}, 310000000 + 200000000},
      {{38, 38}, {'p', 'n'}, -310000000},
      {{34, 34}, {'p', 'n'}, 1200000},
      {{40}, {'p', 'n'}, 0},
      {{}, {'C', 'c'}, 400},
  };
  for (const row& r : rows) {
    std::vector<std::pair<std::uint32_t, std::string>> relations;
    for (std::uint32_t k : r.relations) relations.emplace_back(k, "mod");
    scorer_over s({{"mod", r.letters[0]}, {"noun", r.letters[1], 0, relations}});
    std::string node = s.Text(modified_noun);
    const std::int64_t score = s.Phrase(node);
    EXPECT_EQ(PairValue(s.scorer, s.Code("mod"), s.Code("noun"), 32), r.pair) << r.pair;
    // Both words are fixed: the pair counts once for each end.
    EXPECT_EQ(score - PrAnalizaOcenjevalnik::StructuralSum(node.c_str()), 2 * r.pair) << r.pair;
  }
}

// A code's relations are read from the lexicon once and kept; an analysis that reads another
// collection has them read again.
TEST(LexicalPairs, RelationsAreKeptPerCollection) {
  scorer_over s({{"mod", 'p'}, {"noun", 'n', 0, {{32, "mod"}, {36, "mod"}}}});
  const std::uint32_t noun = s.Code("noun");
  EXPECT_EQ(s.scorer.Relations(noun).kinds, (std::vector<std::uint32_t>{32, 36}));
  EXPECT_EQ(s.scorer.Relations(noun).targets.size(), 2u);
  EXPECT_TRUE(s.scorer.Relations(s.Code("mod")).kinds.empty());
  scorer_over other({{"mod", 'p'}, {"noun", 'n', 0, {{38, "mod"}}}});
  // The noun must have the same code in both lexicons; otherwise different lists would not show
  // that the collection was noticed.
  ASSERT_EQ(other.Code("noun"), noun);
  s.analysis.collection = other.collection.operator->();
  EXPECT_EQ(s.scorer.Relations(noun).kinds, (std::vector<std::uint32_t>{38}));
  // Switching back must bring the first lists again, not those last read from the other
  // collection.
  s.analysis.collection = s.collection.operator->();
  EXPECT_EQ(s.scorer.Relations(noun).kinds, (std::vector<std::uint32_t>{32, 36}));
}

// Bit 0x04 costs the weak code points because its word has a second code. Both codes stay in the
// list, and the better one moves to the front.
TEST(LexicalPairs, WeakReadingsLoseWhenTheyHaveRivals) {
  scorer_over s({{"mod", 'p'}, {"weak", 'n', 0x04}, {"strong", 'n'}});
  std::string node =
      s.Text("(-SFR:(-DSF:(-PRVo:{1;<mod>}[2]),(-JED:(-SAMd:{2;<weak>,<strong>}[3]))))");
  s.Phrase(node);
  EXPECT_EQ(node,
            s.Text("(-SFR:(-DSF:(-PRVo:{1;<mod>}[2]),(-JED:(-SAMd:{2;<strong>,<weak>}[3]))))"));
}

TEST(Valence, MentionedButUnfilledSubjectOfARestrictedPredicate) {
  lexeme_spec subject{"subject"};
  lexeme_spec predicate{"predicate", 'g', 0, {{97, "subject"}}};
  auto d = scorer_test::Lexicon({subject, predicate});
  // Of the 59 fixed codes only number 58 is set, to lexeme 0, the subject that the predicate's
  // relation names.
  std::vector<collection_writer::code> fixed(59, collection_writer::code::number(0));
  fixed[58] = collection_writer::code::lexeme(0);
  d.fixed_codes = fixed;
  auto c = collection_test::Open(d);
  PrAnalizaSL analysis(c.operator->());
  PrAnalizaOcenjevalnik sc(&analysis);
  char hex[16];
  // The closing brace is part of the text, as the entry is registered from the code list of a word
  // leaf and not from a whole leaf.
  std::snprintf(hex, sizeof hex, "%x}", static_cast<unsigned>(c->FindMeaning("predicate")));
  const std::string list = hex;
  for (std::uint8_t state : {0x02, 0x03, 0x00}) {
    // Each state starts from a cleared scorer, so the large charge of the first round can't leak
    // into the next two.
    sc.Reset();
    sc.slot_entry[0] = sc.RegisterEntry(list.c_str(), 0, nullptr, nullptr, 0, nullptr);
    sc.FillValenceFlags(0, 1);
    // Only 0x02 has bit 0x02 without 0x01 and draws the charge; 0x03 also has the filled bit, and
    // 0x00 has neither.
    sc.argument_state[0][0] = state;
    sc.ScoreValence(nullptr);
    // Starting from 0 means that an expected 0 says no code was charged at all.
    std::int64_t lowest = 0;
    for (int i = 0; i < sc.code_score_count; ++i)
      lowest = std::min(lowest, sc.code_score_table[static_cast<std::size_t>(i)].value);
    EXPECT_EQ(lowest, state == 0x02 ? -6000000000LL : 0) << int(state);
  }
}

TEST(Groups, ASharedLexemeFlagsTheGroup) {
  // Coordinated nouns of one level: "sad" names the lexeme "fruit" among its related ones.
  struct row {
    std::vector<std::string> nouns;
    int flag;
  } rows[] = {
      {{"apple", "pear", "stone"}, 1},
      {{"apple", "pear", "stone", "rock"}, 0},
  };
  for (const row& r : rows) {
    std::vector<lexeme_spec> specs{{"fruit"}, {"apple"}, {"pear"}, {"stone"}, {"rock"}};
    auto d = scorer_test::Lexicon(specs);
    for (std::size_t i = 1; i < d.lexemes.size(); ++i) {
      d.lexemes[i].third = collection_writer::code::lexeme(i);
      // Only "apple" and "pear" lead to "fruit". With three nouns that is all but one, so the
      // group is flagged; with four nouns two are missing and it is not.
      if (i <= 2) d.lexemes[i].extra = {collection_writer::code::lexeme(0)};
    }
    auto c = collection_test::Open(d);
    PrAnalizaSL analysis(c.operator->());
    PrAnalizaOcenjevalnik sc(&analysis);
    std::string node = "(-SFR:(-DSF:";
    for (std::size_t i = 0; i < r.nouns.size(); ++i) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%x",
                    static_cast<unsigned>(c->FindMeaning(r.nouns[i].c_str())));
      node += std::string(i > 0 ? "," : "") + "(-JED:(-SAMd:{1;" + hex + "}[" + std::to_string(i) +
              "]))";
    }
    node += "))";
    // Scoring takes a writable buffer, so the string is padded with NULs to a fixed size, which
    // doesn't change the text it holds.
    node.resize(5001, '\0');
    sc.ScorePhrase(node.data(), nullptr, nullptr, nullptr, 0);
    ASSERT_EQ(sc.group_count, 1);
    EXPECT_EQ(sc.groups[0].memberCount, static_cast<int>(r.nouns.size()));
    EXPECT_EQ(sc.groups[0].flag, r.flag);
    if (r.flag != 0) {
      EXPECT_EQ(static_cast<std::uint32_t>(sc.groups[0].memberValues[0]), c->FindMeaning("apple"));
      // "stone" is the member without the shared lexeme, so its value is 0 although the group is
      // flagged.
      EXPECT_EQ(sc.groups[0].memberValues[2], 0);
    }
  }
}

}  // namespace
