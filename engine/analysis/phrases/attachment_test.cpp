// The attachment step on chart items made by hand: each case attaches one item to one
// constituent and names the node that must appear in the chart (or that nothing is stored).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/phrases/attachment.hpp"
#include "engine/analysis/phrases/phrase_test_support.hpp"

namespace {

using analysis::ChartItem;
using analysis::Constituent;

// Feature letters 1-6 (gender and case as bit sets) and agreement letter 17.
struct item_letters {
  char gender = 0, number = 0, cases = 0, person = 0, l6 = 0, l17 = 0;
};

void SetLetters(std::array<char, 20>& f, const item_letters& l) {
  f[0] = l.gender;
  f[1] = l.number;
  f[2] = l.cases;
  f[3] = l.person;
  f[5] = l.l6;
  f[16] = l.l17;
}

struct Attaching : testing::Test, phrase_test::parsed_sentence {
  std::unique_ptr<Constituent> c = std::make_unique<Constituent>();

  // Four words; no word groups, so the searches started from the attached forms find nothing.
  void SetUp() override {
    Load("", {{"hi&scaron;a", {{"Sozei"}}},
              {"mojega", {{"Ps-mer"}}},
              {"brata", {{"Somer"}}},
              {".", {}, 1}});
    a->scorer.reset();
  }

  void Make(int category, const std::string& node, int open, const item_letters& l = {}) {
    c->category = static_cast<std::uint8_t>(category);
    c->nodeLength = 0;
    c->Append(node.c_str(), static_cast<std::uint32_t>(node.size()));
    c->openNodes = static_cast<std::int16_t>(open);
    SetLetters(c->features, l);
  }

  // A finished item over [start, end) with its node in the node pool and single-token cells.
  int Item(int start, int end, const std::string& node, ChartItem it) {
    const int n = a->chart_item_count++;
    if (static_cast<std::size_t>(n) >= a->chart_items.size()) a->chart_items.resize(n + 1);
    it.start = start;
    it.end = end;
    it.last = std::max(start + 1, end);
    it.elements = end - start;
    it.nodeOffset = a->node_pool_used;
    std::memcpy(a->node_pool.data() + a->node_pool_used, node.c_str(), node.size() + 1);
    a->node_pool_used += static_cast<int>(node.size()) + 1;
    it.cellOffset = a->phrase_cells_used;
    for (int q = start; q < it.last; ++q) a->phrase_cells[a->phrase_cells_used++] = -1;
    a->chart_items[static_cast<std::size_t>(n)] = it;
    return n;
  }
  static ChartItem Nominal(const item_letters& l, std::uint16_t flag_word = 2,
                           std::int16_t open = 2) {
    ChartItem it;
    it.flagWord = flag_word;
    it.openNodes = open;
    SetLetters(it.features, l);
    return it;
  }

  // Attaches item k at its end; answers the numbers of the items stored by the step.
  std::vector<int> AttachItem(int k, int record = 0) {
    const int before = a->chart_item_count;
    const auto& it = a->chart_items[static_cast<std::size_t>(k)];
    a->AttachChartItem(it.end, *c, k, record, 0, 0, k);
    std::vector<int> made;
    for (int n = before; n < a->chart_item_count; ++n) made.push_back(n);
    return made;
  }
  std::string Node(int n) const { return a->ChartNode(n); }
  const ChartItem& At(int n) const { return a->chart_items[static_cast<std::size_t>(n)]; }
};

// Two singular nouns joined by "in" make a dual; a singular reading is offered beside it,
// 4,000,000 lower, with the conjunction written "(-VEZne".
TEST_F(Attaching, TwoSingularNounsCoordinateToADual) {
  const std::string left = "(-SFR:(-DSF:(-JED:(-SAMe:[0])),(-VEZni:[1]),(-DSF:";
  Make(37, left, 3, {2, 'e', 1, 't', 'e'});
  c->flagWord = 2;
  for (int i = 0; i < 6; ++i) c->savedFeatures[static_cast<std::size_t>(i)] = c->features[i];
  const int k = Item(2, 3, "(-SFR:(-DSF:(-JED:(-SAMe:[2]))", Nominal({2, 'e', 1, 't', 'e'}));

  const auto made = AttachItem(k);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(Node(made[0]), left + "(-JED:(-SAMe:[2]))");
  EXPECT_EQ(At(made[0]).features[1], 'd');
  EXPECT_EQ(At(made[0]).features[0], 2);
  EXPECT_EQ(At(made[0]).features[5], 'd');
  EXPECT_EQ(At(made[0]).mark, 1);
  EXPECT_EQ(Node(made[1]), "(-SFR:(-DSF:(-JED:(-SAMe:[0])),(-VEZne:[1]),(-DSF:(-JED:(-SAMe:[2]))");
  EXPECT_EQ(At(made[1]).features[1], 'e');
  EXPECT_EQ(At(made[1]).score, At(made[0]).score - 4000000);
}

// Without the "in" node the singular reading rewrites the comma coordinator and costs twice.
TEST_F(Attaching, SingularReadingOfACommaCoordination) {
  const std::string left = "(-SFR:(-DSF:(-JED:(-SAMe:[0])),(-LOCvv:[1]),(-DSF:";
  Make(44, left, 3);
  c->flagWord = 2;
  c->savedFeatures = {4, 'e', 1, 't', 0, 'e'};
  const int k = Item(2, 3, "(-SFR:(-DSF:(-JED:(-SAMe:[2]))", Nominal({4, 'e', 1, 't', 'e'}));
  const auto made = AttachItem(k);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(At(made[0]).features[0], 1);  // two neuters make a masculine dual
  EXPECT_EQ(At(made[0]).features[1], 'd');
  EXPECT_NE(Node(made[1]).find("(-LOCev:"), std::string::npos);
  EXPECT_EQ(At(made[1]).features[0], 4);
  EXPECT_EQ(At(made[1]).score, At(made[0]).score - 8000000);
  EXPECT_EQ(At(made[1]).itemFlags & 0x10, 0x10);
}

TEST_F(Attaching, CoordinationRefusals) {
  struct row {
    const char* what;
    item_letters saved, item;
    const char* node;
  } rows[] = {
      {"first and second person",
       {0, 'e', 1, 'D'},
       {0, 'e', 1, 'P'},
       "(-SFR:(-DSF:(-JED:(-X:[2]))"},
      {"cases that share nothing",
       {0, 'e', 1, 't'},
       {0, 'e', 8, 't'},
       "(-SFR:(-DSF:(-JED:(-X:[2]))"},
      {"a unit node", {0, 'e', 1, 't'}, {0, 'e', 1, 't'}, "(-SFR:(-CLE:(-X:[2]))"},
      {"a relative pronoun", {0, 'e', 1, 't'}, {0, 'e', 1, 't'}, "(-SFR:(-DSF:(-JED:(-PRZ:[2]))"},
  };
  for (const row& r : rows) {
    Make(37, "(-SFR:(-DSF:(-JED:(-SAMe:[0])),(-VEZni:[1]),(-DSF:", 3);
    c->flagWord = 2;
    c->savedFeatures = {r.saved.gender, r.saved.number, r.saved.cases, r.saved.person};
    const int k = Item(2, 3, r.node, Nominal(r.item));
    EXPECT_TRUE(AttachItem(k).empty()) << r.what;
  }
}

// A preposition takes its object: the object follows the preposition's open frame; a neuter
// direct case unifies with a genitive object and keeps its own case set.
TEST_F(Attaching, PrepositionTakesItsObject) {
  const std::string pre = "(-PZV:(-PRE:[1]";
  Make(10, pre, 2, {4, 0, 8});
  c->flag2 = 0x10;
  c->flagWord = 4;
  ChartItem object = Nominal({4, 'e', 2, 't'}, 0, 0);
  object.flag2 = 2;
  const int k = Item(2, 3, "(-SFR:(-DSF:(-JED:(-SAMe:[2])))", object);
  const auto made = AttachItem(k);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(Node(made[0]), pre + ",(-SFR:(-DSF:(-JED:(-SAMe:[2])))");
  EXPECT_EQ(At(made[0]).features[2], 8);
  EXPECT_EQ(At(made[0]).flag2 & 0x12, 0);
  EXPECT_EQ(At(made[0]).flag3 & 1, 1);
  EXPECT_EQ(At(made[0]).flagWord & 2, 2);

  // A clause-like object is wrapped as a predicate with its role digits turned to letters.
  ChartItem clause;
  clause.state = 10;
  clause.flag2 = 2;
  const int k2 = Item(2, 3, "(2PR4:[2])", clause);
  const auto wrapped = AttachItem(k2);
  ASSERT_EQ(wrapped.size(), 1u);
  EXPECT_EQ(Node(wrapped[0]), pre + ",(-PFR:(-DPF:(-IGPdy-d:(CPR4:[2]))))");

  // With any other open count than two the object is refused.
  c->openNodes = 3;
  EXPECT_TRUE(AttachItem(k).empty());
}

// An apposition after its comma joins the nominal before it.
TEST_F(Attaching, AppositionJoinsWithItsComma) {
  const std::string left = "(-SFR:(-DSF:(-JED:(-SAMe:[0])),(-LOCvv:[1])";
  Make(5, left, 0, {1, 'e', 1, 't'});
  c->flagWord = 2;
  ChartItem apposition = Nominal({1, 'e', 1, 't'}, 2, 0);
  apposition.itemFlags = 2;
  const int k = Item(2, 3, "(-SFR:(-DSF:(-JED:(-SAMe:[2])))", apposition);
  const auto made = AttachItem(k);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(Node(made[0]), left + ",(-SFR:(-DSF:(-JED:(-SAMe:[2])))");
  EXPECT_EQ(At(made[0]).score, 640000000);
  EXPECT_EQ(At(made[0]).category, 5);
  EXPECT_EQ(At(made[0]).frameWord & 2, 2);

  // A plural after a singular is refused after a comma of that kind.
  ChartItem plural = apposition;
  plural.features[1] = 'm';
  EXPECT_TRUE(AttachItem(Item(2, 3, "(-SFR:(-DSF:(-JED:(-SAMm:[2])))", plural)).empty());
}

// A genitive attribute follows its head after a comma; a capitalised nominative joins behind
// "(-SIP:"; a lower-case one is refused.
TEST_F(Attaching, ComplementRule) {
  const std::string head = "(-SFR:(-DSF:(-JED:(-SAMe:[0])";
  const std::string attribute = "(-SFR:(-DSF:(-PFR:(-DPF:(-PZAs:[1])),(-JED:(-SAMe:[2])))";
  Make(10, head, 2, {2, 'e', 1, 't'});
  c->kind = 1;
  c->flagWord = 2 | 0x10;
  const auto made = AttachItem(Item(1, 3, attribute, Nominal({1, 'e', 2, 't'}, 2, 0)));
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(Node(made[0]), head + "," + attribute);
  EXPECT_EQ(At(made[0]).score, 50000);
  EXPECT_EQ(At(made[0]).frameByte, 1);

  const std::string lower = "(-SFR:(-DSF:(-JED:(-SAMe:[1])))";
  EXPECT_TRUE(AttachItem(Item(1, 2, lower, Nominal({1, 'e', 1, 't'}, 2, 0))).empty());
}

// A capitalised nominative joins a closed noun head behind "(-SIP:"; a head left open for a
// relative clause takes no name ("Novak Janez" stays a name pair).
TEST_F(Attaching, CapitalisedNominativeJoinsBehindSip) {
  Load("", {{"hi&scaron;a", {{"Sozei"}}}, {"Janez", {{"Slmei"}}}, {".", {}, 1}});
  a->scorer.reset();
  const std::string head = "(-SFR:(-DSF:(-JED:(-SAMe:[0])";
  const std::string name = "(-SFR:(-DSF:(-JED:(-SAMe:[1])))";
  for (const bool open : {false, true}) {
    Make(10, head, 2, {2, 'e', 1, 't'});
    c->kind = 1;
    c->flagWord = 2 | 0x10;
    c->flag2 = open ? 0 : 1;
    const auto made = AttachItem(Item(1, 2, name, Nominal({1, 'e', 1, 't'}, 2, 0)));
    if (open) {
      EXPECT_TRUE(made.empty());
      continue;
    }
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(Node(made[0]), head + ",(-SIP:" + name + ")");
    EXPECT_EQ(At(made[0]).score, 50000 - 100000);
  }
}

// A nominalised clause becomes the head of a noun phrase, and the record it stood for is
// marked.
TEST_F(Attaching, NominalisedClauseBecomesANounPhrase) {
  a->phrase_records[0] = analysis::PhraseRecord{};
  a->phrase_record_count = 1;
  ChartItem clause;
  clause.state = 18;
  clause.features[1] = 'e';
  const int k = Item(1, 3, "(-STAr:(1OSB:[1]),(-X:[2]))", clause);
  const auto made = AttachItem(k, 0);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(Node(made[0]), "(-SFR:(-DSF:(-JED:(-IGSea:(-STAr:(BOSB:[1]),(-X:[2]))))");
  EXPECT_EQ(At(made[0]).score, 5000000);
  EXPECT_EQ(At(made[0]).openNodes, 2);
  EXPECT_EQ(At(made[0]).features[10], 'n');
  EXPECT_EQ(a->phrase_records[0].flags & 4, 4);

  // A predicate state that no rule takes leaves nothing.
  for (int state : {15, 26, 29, 30, 34, 106}) {
    clause.state = static_cast<std::uint8_t>(state);
    EXPECT_TRUE(AttachItem(Item(1, 3, "(-STAr:)", clause)).empty()) << state;
  }
}

// A finite verb form opens the predicate frame after its subject; one that does not agree is
// attached only as a participle ("r" in its node), at the cost its disagreement names.
TEST_F(Attaching, PredicateOpensTheFrame) {
  const std::string subject = "(-SFR:(-DSF:(-JED:(-SAMe:[0])";
  const auto make_subject = [&](char number) {
    Make(11, subject, 2, {2, number, 1, 't'});
    c->kind = 1;
    c->flagWord = 4 | 2;
  };
  make_subject('e');
  ChartItem verb;
  verb.state = 10;
  SetLetters(verb.features, {2, 'e', 0, 't'});
  auto made = AttachItem(Item(1, 2, "(-GPOa:(1X:[1]))", verb));
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(Node(made[0]), subject + ",(-PFR:(-DPF:(-IGPay2a:(-GPOa:(BX:[1]))))");
  EXPECT_EQ(At(made[0]).score, -20000000 + 200000 - 168000000);
  EXPECT_EQ(At(made[0]).category, 9);
  EXPECT_EQ(At(made[0]).openNodes, 3);

  make_subject('m');
  SetLetters(verb.features, {1, 'm', 0, 't'});
  EXPECT_TRUE(AttachItem(Item(1, 2, "(-GPOa:[1])", verb)).empty());
  made = AttachItem(Item(1, 2, "(-GPOr:[1])", verb));
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(Node(made[0]), subject + ",(-PFR:(-DPF:(-IGPay2a;(-GPOr:[1])))");
  EXPECT_EQ(At(made[0]).score, -20000000 + 200000 - 168000000 - 10501000);
}

// Coordinated clause elements merge their wrapper letters: "?" with "!" gives "!"; "y" takes
// only "y", and "k" joins no plain letter.
TEST_F(Attaching, ClauseElementsMergeTheirLetters) {
  struct row {
    char mine, theirs;
    const char* node;  // "" when refused
  } rows[] = {
      {'?', '!', "(-PDO!:(-X:[0]),(-Y:[1]))"},
      {'a', 'a', "(-PDOa:(-X:[0]),(-Y:[1]))"},
      {'?', 'n', "(-PDOn?(-X:[0]),(-Y:[1]))"},
      {'y', 'a', ""},
      {'a', 'k', ""},
      {'?', 'k', ""},
  };
  for (const row& r : rows) {
    const std::string mine = std::string("(-PDO") + r.mine + ":(-X:[0])";
    Make(23, mine, 0);
    c->state = 202;
    c->features[12] = r.mine;
    ChartItem other;
    other.state = 202;
    other.features[12] = r.theirs;
    const auto made = AttachItem(Item(1, 2, std::string("(-PDO") + r.theirs + ":(-Y:[1]))", other));
    if (*r.node == '\0') {
      EXPECT_TRUE(made.empty()) << r.mine << r.theirs;
      continue;
    }
    ASSERT_EQ(made.size(), 1u) << r.mine << r.theirs;
    EXPECT_EQ(Node(made[0]), r.node);
    EXPECT_EQ(At(made[0]).score, 40000000);
  }
  // An item in a closing state needs "c" on the constituent.
  Make(23, "(-PDOa:(-X:[0])", 0);
  c->state = 202;
  c->features[12] = 'a';
  ChartItem closing;
  closing.state = 3;
  EXPECT_TRUE(AttachItem(Item(1, 2, "(-PDOc:(-Y:[1]))", closing)).empty());
}

// A list after a governing numeral takes the next member; a member whose gender the numeral
// does not name costs 200,000.
TEST_F(Attaching, ListContinuation) {
  const std::string numeral = "(-SFR:(-DSF:(-JED:(-STSgbz:{5})";
  for (const auto& [gender, score] : {std::pair{2, 0}, std::pair{1, -200000}}) {
    Make(52, numeral, 2);
    const std::string member = "(-SFR:(-DSF:(-JED:(-SAMm:[1])))";
    const auto made =
        AttachItem(Item(1, 2, member, Nominal({static_cast<char>(gender), 'm', 2, 't'}, 2, 0)));
    ASSERT_EQ(made.size(), 1u) << gender;
    EXPECT_EQ(Node(made[0]), numeral + "," + member);
    EXPECT_EQ(At(made[0]).score, score);
    EXPECT_EQ(At(made[0]).flagWord & 2, 2);
  }
}

// A full personal pronoun ("njim", "jaz") is a preposition's object ("z njim", "kot jaz"), but
// continues no list after a numeral.
TEST_F(Attaching, FullPronounAfterAPrepositionOnly) {
  const std::string pronoun = "(-SFR:(-DSF:(-JED:(-OSZnemt:[2])))";
  const ChartItem full = Nominal({1, 'e', 32, 't'}, 0x1002, 0);
  Make(7, "(-PZV:(-PRE:[1])", 1, {0, 0, 32});
  auto made = AttachItem(Item(2, 3, pronoun, full));
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(Node(made[0]), "(-PZV:(-PRE:[1])," + pronoun);

  Make(52, "(-SFR:(-DSF:(-JED:(-STSgbz:{5})", 2);
  EXPECT_TRUE(AttachItem(Item(1, 2, pronoun, full)).empty());
}

// Items that are deleted, or whose chart references come back to themselves, are refused
// without a loop.
TEST_F(Attaching, RefusedItems) {
  Make(37, "(-SFR:(-DSF:(-JED:(-SAMe:[0])),(-VEZni:[1]),(-DSF:", 3);
  c->flagWord = 2;
  c->savedFeatures = {2, 'e', 1, 't'};
  ChartItem deleted = Nominal({2, 'e', 1, 't'});
  deleted.state = analysis::state_deleted;
  EXPECT_TRUE(AttachItem(Item(2, 3, "(-SFR:(-DSF:(-JED:(-X:[2]))", deleted)).empty());

  const int self = a->chart_item_count;
  EXPECT_TRUE(AttachItem(Item(2, 3, "(-#" + std::to_string(self) + ")", Nominal({2, 'e', 1, 't'})))
                  .empty());
  const int first = a->chart_item_count;
  Item(2, 3, "(-#" + std::to_string(first + 1) + ")", Nominal({2, 'e', 1, 't'}));
  Item(2, 3, "(-#" + std::to_string(first) + ")", Nominal({2, 'e', 1, 't'}));
  EXPECT_TRUE(AttachItem(first).empty());
}

// The chart may grow while the step completes its forms: the step keeps its own copy of the
// item and reaches the chart by number.
TEST_F(Attaching, ChartGrowsUnderTheStep) {
  Make(37, "(-SFR:(-DSF:(-JED:(-SAMe:[0])),(-VEZni:[1]),(-DSF:", 3);
  c->flagWord = 2;
  c->savedFeatures = {2, 'e', 1, 't', 0, 'e'};
  const int k = Item(2, 3, "(-SFR:(-DSF:(-JED:(-SAMe:[2]))", Nominal({2, 'e', 1, 't', 'e'}));
  a->chart_items.resize(static_cast<std::size_t>(a->chart_item_count));
  a->chart_items.shrink_to_fit();
  const auto made = AttachItem(k);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(At(made[1]).features[1], 'e');
}

}  // namespace
