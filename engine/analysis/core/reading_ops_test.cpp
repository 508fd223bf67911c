/*
 * Checks word tests, the switching off of readings, feature unification, node codes and the
 * property cache, largely through tables of rows and comparisons with direct calls. The tests of
 * tokens and readings build a small block, make it the current sentence through Use and then read
 * the marks from the block itself, because the analysis changes its input in place. Kept node
 * codes are compared with a fresh GetNodeFeatures call, so no expected code is written out. The
 * counting collection shows which cache lookups really reached it.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <string>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/core/analysis_test_support.hpp"

namespace {

using analysis_test::block;
using analysis_test::reading_spec;
using analysis_test::token_spec;
using D = PrPodatkiBesedila;

// The members must stay in this order, because the collection takes the address of the settings
// and the analysis that of the collection.
struct ReadingOps : testing::Test {
  lxt::engine_settings settings;
  analysis_test::counting_collection collection{&settings};
  PrAnalizaSL analysis{&collection};

  // The block's one sentence is the analysis object's current sentence.
  void Use(block& b) { analysis.SetSentence(b.text.c_str(), &b.data, 0, b.data.token_count); }
  // Item 1 gets `node`, the way a stored item changes the chart; `bump` gives it a new version.
  void StoreItemNode(const std::string& node, bool bump) {
    // The node goes to the first free byte of the pool with its ending null, and item 1 is pointed
    // at it. An earlier node stays where it was, so the item changes by its offset and not by
    // overwritten text.
    const int offset = analysis.node_pool_used;
    std::memcpy(analysis.node_pool.data() + offset, node.c_str(), node.size() + 1);
    analysis.node_pool_used += static_cast<int>(node.size()) + 1;
    analysis.chart_items[1].nodeOffset = offset;
    // The count is one past the last index: items 0 and 1 exist from now on.
    analysis.chart_item_count = 2;
    if (bump) ++analysis.chart_version;
  }
  static std::vector<bool> Off(const block& b, int token) {
    std::vector<bool> out;
    const int first = b.data.token(D::token_first_reading)[static_cast<std::size_t>(token)];
    for (int k = 0; k < b.data.token(D::token_reading_count)[static_cast<std::size_t>(token)]; ++k)
      out.push_back(b.data.readings()[static_cast<std::size_t>(first + k)].switched_off());
    return out;
  }
};

TEST_F(ReadingOps, TokenIs) {
  block b(collection,
          {{{"Vas", {}}, {"VAS", {}}, {"12abc", {}}, {"&Ccaron;aka", {}}, {"!Vas", {}}}});
  Use(b);
  // In a literal row the '!' belongs to the word, so "!Vas" matches token 4 but not token 0.
  // Without the literal flag it asks for exact case, so it matches "Vas" and not "VAS".
  struct row {
    int position;
    const char* word;
    bool literal;
    bool expected;
  } rows[] = {
      {0, "!Vas", false, true},  {1, "!Vas", false, false},       {0, "vas", false, true},
      {1, "vas", false, true},   {1, "va", false, false},         {2, "#", false, true},
      {0, "#", false, false},    {3, "&ccaron;aka", false, true}, {3, "!&ccaron;aka", false, false},
      {4, "!Vas", true, true},   {0, "!Vas", true, false},        {0, "Vas", true, true},
      {-1, "vas", false, false}, {5, "vas", false, false},
  };
  for (const row& r : rows) {
    EXPECT_EQ(analysis.TokenIs(r.position, r.word, r.literal), r.expected)
        << r.position << " " << r.word;
  }
  settings.option_bits |= 0x10;  // word tests ignore case
  // With the option set, even the exact form accepts "VAS".
  EXPECT_TRUE(analysis.TokenIs(1, "!Vas"));
}

TEST_F(ReadingOps, SwitchingReadingsOff) {
  // A row gives the readings of one token, the call to make, the marks expected afterwards in
  // reading order, and how far the counter rises. A reading whose last field is true starts
  // switched off.
  struct row {
    const char* name;
    std::vector<reading_spec> readings;
    // The lambdas capture nothing, so they convert to this plain function pointer.
    void (*operation)(PrAnalizaSL&);
    std::vector<bool> off;
    int counted;
  } rows[] = {
      {"two active: the first goes",
       {{"Somei"}, {"Sometn"}},
       [](PrAnalizaSL& a) { a.DisableReading(0, 0); },
       {true, false},
       1},
      {"last active reading stays",
       {{"Somei"}, {"Sometn", 1, 1, {}, true}},
       [](PrAnalizaSL& a) { a.DisableReading(0, 0); },
       {false, true},
       0},
      {"one reading stays",
       {{"Somei"}},
       [](PrAnalizaSL& a) { a.DisableReading(0, 0); },
       {false},
       0},
      {"a reading already off is not counted again",
       {{"Somei", 1, 1, {}, true}, {"Sometn"}, {"Rsn"}},
       [](PrAnalizaSL& a) { a.DisableReading(0, 0); },
       {true, false, false},
       0},
      {"reading outside the token",
       {{"Somei"}, {"Sometn"}},
       [](PrAnalizaSL& a) { a.DisableReading(0, 2); },
       {false, false},
       0},
      {"by MSD may leave none",
       {{"Somei"}, {"Sometn", 1, 1, {}, true}},
       [](PrAnalizaSL& a) { a.DisableReadingsByMsd(0, "Somei"); },
       {true, true},
       1},
      {"by MSD: every active one with it",
       {{"Somei", 1}, {"Somei", 2}, {"Rsn"}},
       [](PrAnalizaSL& a) { a.DisableReadingsByMsd(0, "Somei"); },
       {true, true, false},
       2},
      {"by an MSD no reading has",
       {{"Somei"}},
       [](PrAnalizaSL& a) { a.DisableReadingsByMsd(0, "Gp-ste-n"); },
       {false},
       0},
      {"position outside the sentence",
       {{"Somei"}, {"Sometn"}},
       [](PrAnalizaSL& a) { a.DisableReading(1, 0); },
       {false, false},
       0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Every row needs its own block, since the operation marks the readings in place.
    block b(collection, {{{"dan", r.readings}}});
    Use(b);
    // The counter belongs to the analysis object that all rows share, so it has to start from 0
    // each time.
    analysis.disabled_readings = 0;
    r.operation(analysis);
    EXPECT_EQ(Off(b, 0), r.off);
    EXPECT_EQ(analysis.disabled_readings, r.counted);
  }
}

TEST_F(ReadingOps, ReadingsOfASharedLemma) {
  const std::int32_t imeti = 42;
  analysis.shared_lemma_codes[7] = imeti;
  analysis.shared_lemma_codes[4] = 0;  // a lemma the collection lacks
  // The third reading has entry 0, the same value as slot 4 of the lemma codes, so it would go off
  // if 0 were treated as an entry.
  block b(collection, {{{"imeti", {{"Gp-n", imeti}, {"Somei", imeti + 1}, {"K----a", 0}}}}});
  Use(b);
  analysis.disabled_readings = 0;
  analysis.DisableReadingsOfLemma(0, 7);
  EXPECT_EQ(Off(b, 0), (std::vector<bool>{true, false, false}));
  analysis.DisableReadingsOfLemma(0, 8);  // no such lemma
  analysis.DisableReadingsOfLemma(0, 4);  // matches nothing, not the readings without an entry
  EXPECT_EQ(Off(b, 0), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(analysis.disabled_readings, 1);
}

TEST(FeatureUnification, Table) {
  // The strings are read by position, from 0. Where a has a case letter at 7, its position 2 keeps
  // the '-' even if b holds bits there, because the cross link has settled that position already.
  struct row {
    const char* a;
    const char* b;
    int length;
    bool agrees;
    const char* unified;  // A afterwards, when it agrees
  } rows[] = {
      // Position 2 holds case sets: 4 and 6 share 4; 4 and 8 share nothing.
      {"-\x04\x04", "-\x04\x06", 3, true, "-\x04\x04"},
      {"-\x04\x04", "-\x04\x08", 3, false, nullptr},
      {"-\x04@", "-\x04\x03", 3, true, "-\x04@"},
      {"-\x04@", "-\x04\x40", 3, true, "-\x04@"},
      {"\x01", "\x06", 1, false, nullptr},
      {"\x03", "\x06", 1, true, "\x02"},
      // Position 3: person letters.
      {"---D", "---d", 4, true, "---d"},
      {"---D", "---D", 4, true, "---d"},
      {"---D", "---S", 4, false, nullptr},
      {"----", "---P", 4, true, "---P"},
      {"---p", "---P", 4, true, "---p"},
      {"---x", "----", 4, true, "---x"},
      // Cross links: A[6] against B[1], A[7]'s case against B[2].
      {"------e----", "-d---------", 11, false, nullptr},
      {"------e----", "-e---------", 11, true, "------e----"},
      {"-------r---", "--\x04--------", 11, false, nullptr},
      {"-------R---", "--\x80--------", 11, true, "-------R---"},
      {"-------A---", "--\x01-----", 8, true, "-------A---"},
      {"-------A---", "--\x02-----", 8, false, nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.a) + " / " + r.b);
    // Eleven positions and an ending null byte: the full-length rows can still be compared as
    // strings, and shorter ones are filled with zeros, which count as unset.
    char a[12] = {};
    std::strncpy(a, r.a, 11);
    char b[12] = {};
    std::strncpy(b, r.b, 11);
    EXPECT_EQ(PrAnaliza1::UnifyFeatures(a, b, r.length), r.agrees);
    // A refused pair may leave a partly changed, so its content is compared only after agreement.
    if (r.agrees) {
      EXPECT_STREQ(a, r.unified);
    }
  }
}

TEST_F(ReadingOps, LanguageSwitchesAndChartReferences) {
  // The value at index k belongs to switch k, so the 21 entries cover 0 to 20.
  const int expected[] = {0, 1, 0, 0, 10, 4, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 1, 0};
  for (int k = 0; k <= 20; ++k) EXPECT_EQ(analysis.LanguageSwitch(k), expected[k]) << k;
  EXPECT_EQ(analysis.LanguageSwitch(-1), 0);
  // The qualified call goes past the override to the base class, which answers 0 where PrAnalizaSL
  // answers 10.
  EXPECT_EQ(static_cast<PrAnaliza1&>(analysis).PrAnaliza1::LanguageSwitch(4), 0);

  char code[kPositionalCodeSize] = {};
  // No item stands behind these references: 7 lies beyond the new chart, and the last two carry no
  // number.
  for (const char* reference : {"(-#7)", "(n#0#7)", "(-#)", "(-#x)"}) {
    EXPECT_EQ(analysis.GetNodeFeatures(reference, code, &collection, 0, 0, 0), -1) << reference;
  }
}

// The kept codes answer as GetNodeFeatures does, also for a reference whose item changes.
TEST_F(ReadingOps, ChartNodeCodesFollowTheChart) {
  using answer = std::pair<bool, std::array<char, 16>>;
  // The answer starts as all zeros, so bytes that neither way of reading writes compare equal.
  const auto direct = [&](const char* node) {
    answer r{};
    r.first = analysis.GetNodeFeatures(node, r.second.data(), &collection, 0, 0, 0) >= 0;
    return r;
  };
  const auto kept = [&](const char* node) {
    answer r{};
    r.first = analysis.ChartNodeCode(node, r.second);
    return r;
  };
  const auto store = [&](const std::string& node) { StoreItemNode(node, true); };
  const char* clause = "(-CLEv:(-x))";
  const char* other = "(-ODVa:(-x))";
  // The two nodes must differ in their codes, or an outdated answer would go unnoticed below.
  ASSERT_NE(direct(clause), direct(other));
  // clause and "(-#1)" come up twice, with other nodes in between, so a kept answer can be met
  // again. Item 1 is not stored yet, and both ways must agree on that too.
  for (const char* node : {clause, other, "(-#1)", "(-#)", clause, "(-#1)"})
    EXPECT_EQ(kept(node), direct(node)) << node;
  store(clause);
  EXPECT_EQ(kept("(-#1)"), direct(clause));
  // The same question at the same chart version, where a kept code may answer.
  EXPECT_EQ(kept("(-#1)"), direct(clause));
  // The reference text stays the same while its item moves to another node; the raised chart
  // version is the sign that a code kept for it is out of date.
  store(other);
  EXPECT_EQ(kept("(-#1)"), direct(other));
  EXPECT_EQ(kept(clause), direct(clause));
}

// The evaluation's kept codes answer as GetNodeFeatures does; a reference is read afresh each
// time, since the search changes items without a new chart version.
TEST_F(ReadingOps, EvaluationNodeCodesFollowTheChart) {
  const auto direct = [&](const char* node) {
    // This buffer starts with '-' and not with zeros, since the whole array is compared, including
    // places that GetNodeFeatures leaves alone.
    std::array<char, 20> code;
    code.fill('-');
    analysis.GetNodeFeatures(node, code.data(), &collection, 0, 0, -1);
    return code;
  };
  const auto store = [&](const std::string& node) { StoreItemNode(node, false); };
  const char* clause = "(-CLEv:(-x))";
  const char* other = "(-ODVa:(-x))";
  ASSERT_NE(direct(clause), direct(other));
  for (const char* node : {clause, other, clause, "(-#1)", "", other})
    EXPECT_EQ(analysis.EvaluationNodeCode(node), direct(node)) << node;
  store(clause);
  EXPECT_EQ(analysis.EvaluationNodeCode("(-#1)"), direct(clause));
  store(other);
  EXPECT_EQ(analysis.EvaluationNodeCode("(-#1)"), direct(other));
}

TEST_F(ReadingOps, ConstructionAndDocumentReset) {
  EXPECT_EQ(analysis.GetStatus(), 0);
  EXPECT_EQ(analysis.builtin_msds[0], collection.MsdCode("K----a"));
  EXPECT_EQ(analysis.builtin_msds[4], collection.MsdCode("Kvzetr"));
  EXPECT_EQ(analysis.default_genders, (std::array<char, 2>{'s', 'm'}));
  // Unused slots carry generation 0, so at 1 the new object's cache already counts as empty and is
  // ready for lookups.
  EXPECT_EQ(analysis.properties.generation(), 1u);
  EXPECT_EQ(analysis.node_pool_used, analysis::node_pool_first_free);
  EXPECT_EQ(analysis.chart_item_count, 1);

  int kind = 3;
  for (LemmaMemory& m : analysis.memories) {
    m.Add(kind, "(-SFR:(-DSF:(-JED:(-SAMo:[2]))))");
    // Without Commit the totals would be 0 and Find would return null anyway, so the check after
    // the reset would prove nothing.
    m.Commit();
  }
  EXPECT_EQ(analysis.ResetDocument(), 0);
  for (LemmaMemory& m : analysis.memories) {
    EXPECT_EQ(m.count(), 0);
    EXPECT_EQ(m.Find(0, 3, '-', '-', '-', '-', nullptr), nullptr);
  }
}

TEST(PropertyCache, CachesPerGenerationUpToThreeQuarters) {
  analysis_test::counting_collection collection;
  property_cache cache;
  // A default cache stands at generation 0, as its unused slots do, and they would all pass for
  // filled ones.
  cache.Reset();
  EXPECT_EQ(cache.Lookup(42, &collection).value1, 42u);
  EXPECT_EQ(cache.Lookup(42, &collection).byte2, 'n');
  // Two lookups and one query: the second was answered from the slot.
  EXPECT_EQ(collection.queries, 1);

  // Codes of 0 or less never reach the collection.
  for (std::uint32_t code : {0u, 0x80000000u, 0xffffffffu}) {
    const lexeme_properties& p = cache.Lookup(code, &collection);
    EXPECT_EQ(p.value1, 0u);
    EXPECT_EQ(p.byte2, '-');
  }
  EXPECT_EQ(collection.queries, 1);

  // The loop watches fill() and not the code, because 42 already holds a place. It ends after code
  // 6242, so 900001 below is a new code.
  for (std::uint32_t code = 100; cache.fill() < property_cache::fill_limit; ++code)
    cache.Lookup(code, &collection);
  const int before = collection.queries;
  EXPECT_EQ(cache.Lookup(42, &collection).value1, 42u);  // still cached
  const lexeme_properties& first = cache.Lookup(900001, &collection);
  EXPECT_EQ(first.value1, 900001u);
  cache.Lookup(900002, &collection);
  EXPECT_EQ(first.value1, 900002u);  // the scratch slot, overwritten by the next miss
  EXPECT_EQ(collection.queries, before + 2);

  cache.Reset();
  EXPECT_EQ(cache.fill(), 0);
  cache.Lookup(42, &collection);
  // Two queries went to the scratch slot, and the third is for 42, whose slot the Reset made
  // stale.
  EXPECT_EQ(collection.queries, before + 3);
}

TEST(PropertyCache, AWrappingGenerationEmptiesEverySlot) {
  analysis_test::counting_collection collection;
  // Two steps from 0: the first Reset reaches 0xffffffff, and the second passes over 0 and lands
  // on 1.
  property_cache cache(0xfffffffeu);
  cache.Reset();
  EXPECT_EQ(cache.generation(), 0xffffffffu);
  cache.Lookup(42, &collection);
  cache.Reset();
  EXPECT_EQ(cache.generation(), 1u);
  cache.Lookup(42, &collection);
  // One code, two queries: the slot filled before the wrap no longer counts as current.
  EXPECT_EQ(collection.queries, 2);
}

}  // namespace
