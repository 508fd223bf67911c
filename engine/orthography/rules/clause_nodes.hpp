#pragma once
// Clause nodes ("STA") of the parse: a node with its predicate's features sets the clause
// state that later phrase rules read; a node with the clause's type letters drives the rules
// of an imperative in a dependent clause (kind 86), a missing negation (73), a subject in an
// infinitive clause (106) and the commas between main clauses (131, 5, 132).
#include "engine/orthography/rules/parse_pass.hpp"

class ClauseNodes final : public NodeRules {
 public:
  NodeOutcome CheckNode(ParsePass& pass, const ParseNode& node) const override;
};
