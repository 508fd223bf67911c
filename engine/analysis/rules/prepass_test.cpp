// The first pre-pass on blocks made by hand, for what the core data has no words for:
// proper-name entries beside common ones, multi-token readings, numeral nouns.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/core/analysis_test_support.hpp"

namespace {

using analysis_test::block;
using analysis_test::token_spec;
using strings = std::vector<std::string>;

// Entries from 100 on are of class (entry - 100): 1 and 2 proper names, 4 symbols.
class names_collection : public analysis_test::counting_collection {
 public:
  using counting_collection::counting_collection;
  // Code 101 gives class 1, which passes the name_bits mask (3) in prepass_names.cpp, and code 1
  // gives class 0, an ordinary entry. The class is read straight off the code, so a test picks it
  // by choosing the entry number.
  int EntryClass(std::int32_t code) override { return code >= 100 ? code - 100 : 0; }
  // An entry with no lemma gives null, which lower_case_names takes as an empty text, so its
  // "-sko" and "-ska" exception applies only to entries put into the map. The pointer leads into
  // the map's own string and holds as long as that element is left unchanged.
  const char* LemmaOf(std::int32_t code, const char*, int, int) override {
    const auto it = lemmas.find(code);
    return it == lemmas.end() ? nullptr : it->second.c_str();
  }
  std::map<std::int32_t, std::string> lemmas;
};

// A word needs readings of both entries for most of the name rules to act: lower_case_names, for
// one, leaves a word alone when all its active readings are names.
constexpr std::int32_t common = 1;
constexpr std::int32_t name = 101;

// The members are built in the order declared, and each takes the address of the one before it, so
// settings must come first and analysis last. The test framework builds a new fixture for every
// test, so lemmas set in one test are not seen in another.
struct Prepass : testing::Test {
  lxt::engine_settings settings;
  names_collection collection{&settings};
  PrAnalizaSL analysis{&collection};

  Prepass() { settings.option_bits = lxt::front_option_bits; }

  // The active readings of every token after `step` on the one sentence of the block.
  template <class Step>
  std::vector<strings> Run(const std::vector<token_spec>& tokens, Step&& step) {
    // The block must outlive the step and the reading of its results: the analysis works on it
    // through pointers, and the step switches readings off in b.data itself.
    block b(collection, {tokens});
    // The one sentence starts at token 0 and takes in all the tokens, so a position in the
    // sentence is also the index in the block.
    analysis.SetSentence(b.text.c_str(), &b.data, 0, static_cast<int>(tokens.size()));
    // The index of the sentence within the block, which SetSentence is not given.
    analysis.input_sentence = 0;
    step(analysis);
    std::vector<strings> out;
    for (int t = 0; t < b.data.token_count; ++t) {
      strings active;
      // The strings are made after the step, so an MSD code that the step replaced shows its new
      // form, as with the "Z" set on a region name. Switched-off readings are still among them and
      // are left out below.
      const auto all = analysis_test::Readings(collection, b.data, t);
      // The readings of all tokens lie in one array. After "je" with one reading, those of the
      // second token start at 1, so its k = 0 and 1 look at elements 1 and 2.
      const int first =
          b.data.token(PrPodatkiBesedila::token_first_reading)[static_cast<std::size_t>(t)];
      for (std::size_t k = 0; k < all.size(); ++k) {
        if (!b.data.readings()[static_cast<std::size_t>(first) + k].switched_off())
          active.push_back(all[k]);
      }
      // A token without active readings still adds an empty list, which keeps the index in the
      // result equal to the token's index.
      out.push_back(active);
    }
    return out;
  }
  std::vector<strings> Prepassed(const std::vector<token_spec>& tokens) {
    return Run(tokens, [](PrAnalizaSL& a) { a.MarkSpecialTokens(); });
  }
};

// `token` counts from 0 and must lie within `tokens`, as the result is indexed without a check.
// `expected` holds the active readings in their order, with "@2" or "@3" on one that covers more
// tokens.
struct row {
  const char* name;
  std::vector<token_spec> tokens;
  int token;
  strings expected;
};

TEST_F(Prepass, NamesAndCapitals) {
  // Every reading with the entry `name` shares this lemma, but the region exception also asks for
  // "r" or "k" as the second MSD letter. "Srzet---e" therefore stays and gets "Z" as letter 19,
  // while "Simei---e" is switched off as usual.
  collection.lemmas[name] = "Primorsko";
  // Put first so that the tested word stands at position 1: capitalised_names skips position 0,
  // where a capital says nothing about a name.
  const token_spec je{"je", {{"Gvpste--n"}}};
  const row rows[] = {
      {"a lower-case word loses its name reading",
       {je, {"jure", {{"Somei", common}, {"Simei---e", name}}}},
       1,
       {"Somei"}},
      {"unless it is listed as a name",
       {je, {"bled", {{"Somei", common}, {"Snmei---e", name}}}},
       1,
       {"Somei", "Snmei---e"}},
      {"a word that is only a name keeps it",
       {je, {"jure", {{"Simei---e", name}}}},
       1,
       {"Simei---e"}},
      {"a multi-token name stays on otok",
       {je, {"otok", {{"Somei", common}, {"Snmei---e", name, 2}}}, {"x", {{"Rsn"}}}},
       1,
       {"Somei", "Snmei---e@2"}},
      {"a region in -sko stays as an ordinary noun",
       {je, {"primorsko", {{"Pkozet", common}, {"Srzet---e", name}}}},
       1,
       {"Pkozet", "Srzet---e---------Z"}},
      {"a capitalised word inside the sentence is a name",
       {je, {"Jure", {{"Somei", common}, {"Simei---e", name}}}},
       1,
       {"Simei---e"}},
      {"unless it is listed as no name",
       {je, {"Otok", {{"Somei", common}, {"Snmei---e", name}}}},
       1,
       {"Somei", "Snmei---e"}},
      {"the exact case of a list word counts",
       {je, {"OTOK", {{"Somei", common}, {"Snmei---e", name}}}},
       1,
       {"Somei", "Snmei---e"}},
      {"a first name and a surname make a name",
       {{"Janez", {{"Simei---e", name}, {"Somei", common}}},
        {"Novak", {{"Smmei---e", name}, {"Pkomein", common}}},
        je},
       0,
       {"Simei---e"}},
      {"a listed word starts no name",
       {{"Bo", {{"Simei---e", name}, {"Gvppte--n", common}}},
        {"Novak", {{"Smmei---e", name}, {"Pkomein", common}}},
        je},
       0,
       {"Simei---e", "Gvppte--n"}},
  };
  // Each row gets a block of its own, so readings switched off in one row do not carry over to the
  // next.
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Prepassed(r.tokens)[static_cast<std::size_t>(r.token)], r.expected);
  }
}

TEST_F(Prepass, MultiTokenReadingsAndNumbers) {
  const std::vector<std::uint32_t> code = {5};
  const token_spec maju{"maju", {{"Somem"}}};
  // The first two rows run the same sentence and look at different tokens: the three-token reading
  // of "v" removes "Dpem", and "mesecu" keeps just its first reading. The third row changes only
  // the middle word to "letu", and both readings of "v" stay.
  const row rows[] = {
      {"v mesecu counts as a multi-token unit",
       {{"v", {{"Rsn", common, 3, code}, {"Dpem"}}}, {"mesecu", {{"Somem"}, {"Somed"}}}, maju},
       0,
       {"Rsn@3"}},
      {"its covered words keep one reading",
       {{"v", {{"Rsn", common, 3, code}, {"Dpem"}}}, {"mesecu", {{"Somem"}, {"Somed"}}}, maju},
       1,
       {"Somem"}},
      {"another three-word adverb does not",
       {{"v", {{"Rsn", common, 3, code}, {"Dpem"}}}, {"letu", {{"Somem"}, {"Somed"}}}, maju},
       0,
       {"Rsn@3", "Dpem"}},
      {"a multi-token noun covers the one-token readings",
       {{"kmetijska", {{"Sozei---e", common, 2, code}, {"Pvzei"}}},
        {"zadruga", {{"Sozei---e"}, {"Gppste"}}}},
       0,
       {"Sozei---e@2"}},
      {"a fixed expression keeps its words' readings",
       {{"na", {{"Sozei---e", common, 2, code}, {"Dpem"}}}, {"primer", {{"Somei"}}}},
       0,
       {"Sozei---e@2", "Dpem"}},
      {"a numeral noun after a number",
       {{"5", {{"K----a"}}}, {"milijonov", {{"Sqmmr---m"}, {"Sommr---m"}}}},
       1,
       {"Sqmmr---m", "Sommr---m"}},
      {"a numeral noun at the start of a sentence",
       {{"milijonov", {{"Sqmmr---m"}, {"Sommr---m"}}}, {"ljudi", {{"Sommr"}}}},
       0,
       {"Sommr---m"}},
      {"a preposition before a glued comma",
       {{"grem", {{"Gppspe"}}}, {"na", {{"Dpem"}, {"Rsn"}}}, {",", {{"Iv"}}, 1}, {"x", {{"Rsn"}}}},
       1,
       {"Rsn"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Prepassed(r.tokens)[static_cast<std::size_t>(r.token)], r.expected);
  }
}

TEST_F(Prepass, HomographRulesOnLettersAndPronouns) {
  // Calls the homograph rules alone, without MarkSpecialTokens before them, so they meet the
  // readings exactly as the rows give them.
  const auto homographs = [](PrAnalizaSL& a) { a.ApplyHomographRules(); };
  const token_spec comma{",", {{"Iv"}}, 1};
  const token_spec ki{"ki", {{"Vdednd"}}};
  // In the pronoun rows letter 4 of the reading is compared with the gender of the noun before the
  // comma: after the feminine "sestri", "Zotmdt" goes and "Zotzdt" stays.
  const row rows[] = {
      {"a) keeps its noun",
       {{"to", {{"Rsn"}}}, {"a", {{"Vpepnd"}, {"Skmei"}}}, {")", {{"Iz"}}, 1}},
       1,
       {"Vpepnd", "Skmei"}},
      {"a before a word loses it",
       {{"to", {{"Rsn"}}}, {"a", {{"Vpepnd"}, {"Skmei"}}}, {"ne", {{"Lr"}}}},
       1,
       {"Vpepnd"}},
      {"a before a glued ? loses it",
       {{"to", {{"Rsn"}}}, {"a", {{"Vpepnd"}, {"Skmei"}}}, {"?", {{"Iq"}}, 1}},
       1,
       {"Vpepnd"}},
      // A feminine antecedent: the masculine reading is the last one, with nothing to change
      // places with; it stays where it is.
      {"jih whose masculine reading is its last",
       {{"ženske", {{"Sozmi---m"}}},
        comma,
        ki,
        {"jih",
         {{"Zotzmr--d-s------m"},
          {"Zotzmt--d-s------m"},
          {"Zotsmr--d-s------m"},
          {"Zotmmr--d-s------m"}}},
        {"je", {{"Gvpste--n"}}}},
       3,
       {"Zotzmr--d-s------m", "Zotzmt--d-s------m", "Zotmmr--d-s------m"}},
      {"ju after a dual noun",
       {{"sestri", {{"Sozdi---d"}}},
        comma,
        ki,
        {"ju", {{"Zotmdt--d-s------m"}, {"Zotzdt--d-s------m"}}},
        {"je", {{"Gvpste--n"}}}},
       3,
       {"Zotzdt--d-s------m"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Run(r.tokens, homographs)[static_cast<std::size_t>(r.token)], r.expected);
  }
}

TEST_F(Prepass, ZaAtASentenceEndIsJudgedByTheNextSentence) {
  const auto za_keeps_its_adverb = [&](const std::vector<std::vector<token_spec>>& sentences) {
    block b(collection, sentences);
    // The sentence is cut at two tokens while the block may hold a third, so the rule has to look
    // past the sentence's end to find the next word.
    analysis.SetSentence(b.text.c_str(), &b.data, 0, 2);
    analysis.input_sentence = 0;
    analysis.ApplyHomographRules();
    // Element 2 is the "Rsn" reading of "za": "grem" has one reading at 0, and "Dpet" is at 1.
    // Adding or reordering readings in grem_za would shift this index.
    return !b.data.readings()[2].switched_off();
  };
  const std::vector<token_spec> grem_za = {{"grem", {{"Gppspe"}}}, {"za", {{"Dpet"}, {"Rsn"}}}};
  EXPECT_TRUE(za_keeps_its_adverb({grem_za, {{",", {{"Iv"}}, 1}}}));
  EXPECT_FALSE(za_keeps_its_adverb({grem_za, {{"njim", {{"Zotmeo"}}}}}));
  EXPECT_FALSE(za_keeps_its_adverb({grem_za}));  // the block's last token has no next one
}

}  // namespace
