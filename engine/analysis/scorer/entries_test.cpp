/*
 * Runs the entry walk on short hand-written strings and checks the entries, links and argument
 * states it leaves in the scorer. Collect turns a pattern into node text, resets the scorer,
 * registers the predicate in slot 0 when asked and then walks; EntryOf and Linked search the
 * resulting tables. Cases with chart references set up their items through Item before calling
 * Collect.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/analysis/scorer/scorer_test_support.hpp"

namespace {

using scorer_test::scorer_over;

struct walk : scorer_over {
  walk() : scorer_over({{"pred", 'g'}, {"a", 'n'}, {"pre", 'r'}, {"mod", 'p'}}) {}

  // Walks `pattern` with slot 0 holding the predicate's entry when `with_slot`.
  void Collect(const std::string& pattern, bool with_slot, char marker = 0) {
    // Both strings are members because entries can point into them after Collect returns.
    text = Text(pattern);
    predicate = Hex("pred") + "}";
    scorer.Reset();
    if (with_slot)
      scorer.slot_entry[0] =
          scorer.RegisterEntry(predicate.c_str(), 0, nullptr, nullptr, 0, nullptr);
    scorer.CollectEntries(text.c_str(), 0, 0, marker);
  }
  int EntryOf(const std::string& name) const {
    for (int i = 0; i < scorer.entry_count; ++i) {
      const auto& e = scorer.entries[static_cast<std::size_t>(i)];
      if (e.codeCount > 0 && scorer.codes[static_cast<std::size_t>(e.firstCode)] ==
                                 const_cast<walk*>(this)->Code(name))
        return i;
    }
    return -1;
  }
  bool Linked(int from, int to, int kind, int weight = 0) const {
    for (int i = 0; i < scorer.link_count; ++i) {
      const auto& l = scorer.links[static_cast<std::size_t>(i)];
      if (static_cast<int>(l.from) == from && static_cast<int>(l.to) == to && l.kind == kind &&
          l.weight == weight)
        return true;
    }
    return false;
  }
  std::string text, predicate;
};

constexpr const char* noun = "(-SFR:(-DSF:(-JED:(-SAMd:{1;<a>}[3]))))";

TEST(EntryWalk, ReferencedItemWithCodeList) {
  walk w;
  const std::string item = w.Text(noun);
  // The last argument is the offset just behind the ";", which makes the walk register the item
  // without reading its string.
  w.Item(1, item, 0, 0, static_cast<int>(item.find(';') + 1));
  w.Collect("(-PDO-:(-#1))", false);
  ASSERT_EQ(w.scorer.entry_count, 1);
  const auto& e = w.scorer.entries[0];
  EXPECT_EQ(e.walker, 1);
  EXPECT_EQ(e.chartItem, 1);
  EXPECT_EQ(e.alternativeSet, 1);
}

TEST(EntryWalk, LinksOfPrepositionsModifiersAndArguments) {
  walk w;
  // A preposition heads the level its noun opens.
  w.Collect("(-PZV:(-PRE:{1;<pre>}[2]),(-SFR:(-DSF:(-JED:(-SAMd:{2;<a>}[3])))))", false);
  EXPECT_TRUE(w.Linked(w.EntryOf("pre"), w.EntryOf("a"), 40));
  // A modifier links to the noun after it.
  w.Collect("(-SFR:(-DSF:(-PRVo:{1;<mod>}[2]),(-JED:(-SAMd:{2;<a>}[3]))))", false);
  EXPECT_TRUE(w.Linked(w.EntryOf("mod"), w.EntryOf("a"), 32));
  // An object marked "1" fills argument position 0 of the predicate.
  w.Collect("(1PDL:(-SFR:(-DSF:(-PRVo:{1;<mod>}[2]))))", true);
  // 96 is 88 + 8 * 1 for argument position 1, and weight 1 stands for slot 0.
  EXPECT_TRUE(w.Linked(w.scorer.slot_entry[0], w.EntryOf("mod"), 96, 1));
  // 0x02 from the "1PDL" node, joined with 0x07 from the modifier, which has codes.
  EXPECT_EQ(w.scorer.argument_state[0][0], 0x07);
}

TEST(EntryWalk, FinalLinkFromTheMarker) {
  walk w;
  w.Collect(noun, true, '3');
  ASSERT_GT(w.scorer.link_count, 0);
  const auto& last = w.scorer.links[static_cast<std::size_t>(w.scorer.link_count - 1)];
  EXPECT_EQ(last.kind, 112);
  EXPECT_EQ(static_cast<int>(last.to), w.scorer.slot_entry[2]);
  EXPECT_EQ(static_cast<int>(last.from), w.scorer.slot_entry[0]);
}

TEST(EntryWalk, NestedReferencesEndTheWalkPastNineteen) {
  // Item i refers to item i + 1 and the last one holds the noun. With 20 items the last reference
  // finds 19 frames on the stack, so the noun is not reached: the predicate's entry stays alone
  // and the final link is left out.
  for (int chain : {19, 20}) {
    walk w;
    for (int i = 1; i < chain; ++i) w.Item(i, "(-#" + std::to_string(i + 1) + ")");
    w.Item(chain, w.Text(noun));
    w.Collect("(-#1)", true, '3');
    const bool final_link =
        w.scorer.link_count > 0 &&
        w.scorer.links[static_cast<std::size_t>(w.scorer.link_count - 1)].kind == 112;
    EXPECT_EQ(final_link, chain == 19) << chain;
    EXPECT_EQ(w.scorer.entry_count, chain == 19 ? 2 : 1) << chain;
  }
}

}  // namespace
