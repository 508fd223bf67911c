#pragma once
// Agreement of a relative clause with the noun it is attached to (kind 125): the relative
// pronoun and, for a participle, the auxiliaries of the clause take the noun's gender and
// number. The clause is often a segment of its own, named by a segment reference "n.m".
#include <string_view>

#include "engine/orthography/rules/parse_pass.hpp"

// Checks the clause that `reference` (the text after an '@') names against the noun phrase
// node `phrase` (a "DSF" node).
void CheckRelativeAgreement(ParsePass& pass, const ParseNode& phrase, std::string_view reference);

// The relative clauses linked inside a noun phrase node ("DSF"), each handed to
// CheckRelativeAgreement.
void CheckRelativeClausesOf(ParsePass& pass, const ParseNode& phrase);

// The dispatch row of noun phrases that hands their relative clauses on; it never takes the
// node, so the noun-phrase rules still see it.
class RelativeClauses final : public NodeRules {
 public:
  NodeOutcome CheckNode(ParsePass& pass, const ParseNode& node) const override {
    CheckRelativeClausesOf(pass, node);
    return NodeOutcome::passed;
  }
};
