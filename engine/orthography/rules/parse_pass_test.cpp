// The frame of the parse-rules pass: which nodes the walk hands to the dispatch table, and that
// damaged or truncated analysis strings give no finding and no read past their end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/orthography/rules/parse_pass.hpp"
#include "engine/orthography/rules/parse_rules_test_support.hpp"

namespace {

using checker_test::CoreDataChecker;
using checker_test::families_with;
using parse_test::ParsedChecker;
using parse_test::SegmentParse;

// Notes the labels of the nodes the table hands it, with the list countdown they came with.
class Seen final : public NodeRules {
 public:
  NodeOutcome CheckNode(ParsePass& pass, const ParseNode& node) const override {
    nodes.push_back(std::string(1, node[2]) + node[3] + node[4] + "/" +
                    std::to_string(pass.countdown));
    return NodeOutcome::handled;
  }
  static inline std::vector<std::string> nodes;
};

const Seen seen;
const NodeRow every_node[] = {
    {"STA", nullptr, &seen}, {"PR4", nullptr, &seen}, {"GGL", nullptr, &seen},
    {"OSB", nullptr, &seen}, {"PLO", nullptr, &seen}, {"LOC", nullptr, &seen},
    {"PR5", nullptr, &seen}, {"ORI", nullptr, &seen}, {"GPO", nullptr, &seen},
};

// The pass over the table of `every_node`, in place of the checker's own.
class WalkOnly final : public RuleFamily {
 public:
  void CheckSegment(PassScope& pass) const override {
    if (pass.parsed) result = ParseRulesPass::CheckCommas(pass, ParseRuleTable{every_node});
  }
  static inline int result = 0;
};
const WalkOnly walk_only;

class WalkChecker final : public ParsedChecker {
 public:
  WalkChecker(PrZbirka0* c, std::vector<SegmentParse> parses) : ParsedChecker(c, parses, {0}, {}) {
    list_ = families_with<ParseRulesPass>(families, &walk_only, true);
    families = list_;
  }

 private:
  std::vector<const RuleFamily*> list_;
};

struct Walk {
  const char* case_name;
  std::string analysis;
  std::vector<std::string> nodes;  // label/countdown in the order the table saw them
};

std::ostream& operator<<(std::ostream& out, const Walk& w) { return out << w.case_name; }

class ParsePassWalk : public CoreDataChecker, public testing::WithParamInterface<Walk> {};

TEST_P(ParsePassWalk, HandsTheTableTheNodesOfTheMainAnalysis) {
  const Walk& w = GetParam();
  Seen::nodes.clear();
  findings("Ne vidim hišo.", [&](PrZbirka0* c) {
    return std::make_unique<WalkChecker>(c, std::vector<SegmentParse>{{0, w.analysis}});
  });
  EXPECT_EQ(Seen::nodes, w.nodes);
}

INSTANTIATE_TEST_SUITE_P(
    Frame, ParsePassWalk,
    testing::Values(
        Walk{"nodes_in_order",
             "*(-POV:(-STAg-nbpp-tt-------:(-OSB:[0]),(*PVD:(-GGL:[1])),(-PR4:[2]),(-LOCk:[3])))",
             {"STA/0", "OSB/0", "GGL/0", "PR4/0", "LOC/0"}},
        Walk{"an_ampersand_ends_the_walk",
             "*(-POV:(-STAg-nbpp-tt-------:(-OSB:[0])))&(-POV:(-STAg-nbpp-tt-------:(-PR4:[2])))",
             {"STA/0", "OSB/0"}},
        Walk{"an_ori_node_is_skipped_whole",
             "*(-POV:(-STAg-nbpp-tt-------:(-ORI:(-PR4:[2]),(-OSB:[0])),(-GGL:[1])))",
             {"STA/0", "GGL/0"}},
        // The countdown starts at the group length of the first list node and falls by one
        // per node; the list node inside does not restart it.
        Walk{"a_list_counts_down_its_nodes",
             "*(-POV:(-PLO:(-PR5:[0]),(-PLO:(-PR5:[1])),(-PR5:[2])))",
             {"PLO/46", "PR5/45", "PLO/44", "PR5/43", "PR5/42"}},
        // A node the phrase agreement rules take ("STA" with "[/]" answers 1) goes no further.
        Walk{"a_node_the_phrase_rules_took_is_not_dispatched",
             "*(-POV:(-STAd--b------------:(-OSB:[/]),(-GGL:[1])))",
             {"OSB/0", "GGL/0"}},
        Walk{"a_truncated_string_ends_the_walk", "*(-POV:(-STAg-nbpp-tt-------:(-OS",
             {"STA/0"}},
        Walk{"a_string_of_one_star", "*", {}},
        Walk{"labels_cut_at_the_end", "*(-POV:(-PR", {}}));

// Strings cut anywhere, and node offsets read past the end: no finding of the parse rules, and
// (under the sanitizers) no read past the string.
class ParsePassDamaged : public CoreDataChecker {};

TEST_F(ParsePassDamaged, ANodeCutOffGivesNoFinding) {
  const std::string whole =
      "*(-POV:(-STAg-nbpp-tt-------:(-OSB:[0]),(*PVD:(-GNE:[0]),(-GPO!:[1]),(-GGL:[2])),"
      "(-PR4;[3]),(-LOCk:[4])))";
  struct Node {
    int kind;
    std::string text;
  };
  const Node nodes[] = {{150, "(-GPO!:[1])"}, {4, "(-PR4;[3])"}};
  for (std::size_t cut = 1; cut < whole.size(); cut += 3) {
    const std::string analysis = whole.substr(0, cut);
    const auto found = findings("Ne sem bil hišo.", parse_test::parsed({{0, analysis}}, {0}));
    for (const Node& n : nodes) {
      const bool whole_node = cut >= whole.find(n.text) + n.text.size();
      EXPECT_EQ(checker_test::has_kind(found, n.kind), whole_node) << analysis;
    }
  }
}

}  // namespace
