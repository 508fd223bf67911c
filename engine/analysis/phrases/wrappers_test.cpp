// The wrapped forms a finished constituent gives rise to before it is stored: each row names
// the nodes that must be in the chart afterwards, the constituent's own node among them only
// where it is stored too.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/phrases/phrase_test_support.hpp"

namespace {

using analysis::Constituent;
using phrase_test::Group;

// A collection whose lexicon codes carry the property letters a test gives them.
class lettered_collection : public phrase_test::group_collection {
 public:
  using group_collection::group_collection;
  int LexemeInfo(std::uint32_t code, std::uint32_t* first, std::uint8_t* type, char* letter,
                 std::uint32_t* second, std::uint32_t* third, std::uint32_t* last) override {
    const int r = group_collection::LexemeInfo(code, first, type, letter, second, third, last);
    const auto it = letters.find(code);
    if (letter != nullptr && it != letters.end()) *letter = it->second;
    return r;
  }
  std::map<std::uint32_t, char> letters;
};

struct Wrapping : testing::Test, phrase_test::parsed_sentence {
  std::unique_ptr<Constituent> c = std::make_unique<Constituent>();

  void Start(const char* first_word = "hi&scaron;a") {
    Load(Group("JED", "012t-1------") + "So012\r\n",
         {{first_word, {{"Sozei", 0x2a, 1, {0x41}}}}, {".", {}, 1}});
    a->scorer.reset();
  }
  void Node(const std::string& node, int open) {
    c->nodeLength = 0;
    c->Append(node.c_str(), static_cast<std::uint32_t>(node.size()));
    c->openNodes = static_cast<std::int16_t>(open);
  }
  // Completes C over the first word; answers the nodes stored, in item order.
  std::vector<std::string> Complete() {
    const int before = a->chart_item_count;
    a->CompletePhrase(0, 1, *c, 0, {}, 0, 0);
    std::vector<std::string> nodes;
    for (int n = before; n < a->chart_item_count; ++n) nodes.emplace_back(a->ChartNode(n));
    return nodes;
  }
  const analysis::ChartItem& Last() const {
    return a->chart_items[static_cast<std::size_t>(a->chart_item_count - 1)];
  }
};

TEST_F(Wrapping, ClosingStoresTheConstituent) {
  Start();
  c->state = 3;
  Node("(-X:(-Y:[0]", 2);
  EXPECT_EQ(Complete(), std::vector<std::string>{"(-X:(-Y:[0]"});
}

// Rule A: a lexical element is stored only in its "(-XLEa" form; a text of five characters
// is rewarded there.
TEST_F(Wrapping, LexicalElement) {
  Start();
  c->kind = 0x20;
  auto& f = c->features;
  f[12] = 'b', f[13] = 'q', f[14] = 'a', f[15] = 'X', f[17] = 'p', f[18] = '-', f[19] = '-';
  std::memcpy(c->text.data(), "12345", 6);
  c->textLength = 5;
  auto nodes = Complete();
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].rfind("(-XLEa:{a,a12345,ax,--}", 0), 0u) << nodes[0];
  EXPECT_EQ(nodes[0].substr(nodes[0].size() - 2), "))");
  EXPECT_EQ(Last().state, 200);
  EXPECT_EQ(Last().features[12], 'c');
  EXPECT_GE(Last().score, 1000000000);

  f[19] = '1', f[18] = '2';
  nodes = Complete();
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].rfind("(-XLEa:{a,a12345,ax,--;1,245,px,--}", 0), 0u) << nodes[0];

  f[12] = 'a';  // not a lexical element: nothing at all
  EXPECT_TRUE(Complete().empty());
}

// Rule B: a clause-like nominal without a modifier frame gets the "(-PDOc" pattern wrapper,
// and is stored itself; not when its first word is "kaj".
TEST_F(Wrapping, PatternWrapper) {
  for (const char* word : {"hi&scaron;a", "kaj"}) {
    Start(word);
    c->kind = 1;
    c->flagWord = 2 | 0x80;
    c->variantFlags = 0x20;
    c->features[1] = 'm';
    c->features[2] = 8;
    Node("(-SFR:(-DSF:(-JED:(-SAMm:[0])", 2);
    const auto nodes = Complete();
    if (std::string(word) == "kaj") {
      EXPECT_EQ(nodes, std::vector<std::string>{"(-SFR:(-DSF:(-JED:(-SAMm:[0])"});
      continue;
    }
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0], "(-PDOc:(-SFR:(-DSF:(-JED:(-SAMm:[0]))))");
    EXPECT_EQ(a->chart_items[1].state, 201);
    EXPECT_EQ(a->chart_items[1].score, -1500000);
    EXPECT_EQ(nodes[1], "(-SFR:(-DSF:(-JED:(-SAMm:[0])");
  }
}

// Rule C: a clause-like constituent is wrapped by its agreement letter 13, and stored itself.
TEST_F(Wrapping, LetterWrapper) {
  Start();
  c->kind = 1;
  c->flag3 = 2;
  c->features[12] = 'a';
  Node("(-PRSa:[0]", 1);
  EXPECT_EQ(Complete(), (std::vector<std::string>{"(-PDOa:(-PRSa:[0]))", "(-PRSa:[0]"}));
  EXPECT_EQ(a->chart_items[1].state, 203);
  c->features[13] = 'q';
  EXPECT_EQ(Complete(), std::vector<std::string>{"(-PRSa:[0]"});
}

// Rule D: the lexicon codes are split by the kind their property letter names; mixed kinds
// share one "?" or "!" wrapper, "a" codes keep their own, "x" codes are dropped, and the
// constituent itself is not stored.
TEST_F(Wrapping, SplitByCodeKind) {
  Start();
  lettered_collection letters(&settings);
  letters.letters = {{0x11, 'n'}, {0x12, 'k'}, {0x13, 'a'}, {0x14, 'x'}};
  a->collection = &letters;
  c->kind = 1 | 8;
  c->flagWord = 2;
  Node("(-SFR:(-DSF:(-JED:(-SAMe:{2a;11,12,13,14}[0]<5>)", 2);
  EXPECT_EQ(Complete(),
            (std::vector<std::string>{"(-PDO?:(-SFR:(-DSF:(-JED:(-SAMe:{2a;11,12}[0]<5>))))",
                                      "(-PDOa:(-SFR:(-DSF:(-JED:(-SAMe:{2a;13}[0]<5>))))"}));
  EXPECT_EQ(Last().state, 202);
  EXPECT_EQ(Last().features[12], 'a');

  c->flagWord = 2 | 0x80;  // no mixing: one wrapper per kind
  const auto kinds = Complete();
  ASSERT_EQ(kinds.size(), 3u);
  EXPECT_EQ(kinds[0].substr(0, 7), "(-PDOn:");
  EXPECT_EQ(kinds[1].substr(0, 7), "(-PDOk:");
  EXPECT_EQ(kinds[2].substr(0, 7), "(-PDOa:");

  Node("(-SFR:(-DSF:(-JED:(-SAMe:{2a;14}[0]<5>)", 2);
  EXPECT_TRUE(Complete().empty());
  a->collection = &collection;
}

}  // namespace
