#pragma once
// Pronouns that refer back to the subject, read from the parse: a possessive or personal
// pronoun where the reflexive one is due (kinds 50, 51), a reflexive possessive where a plain
// one is due (137), a plural verb of polite address (49) and, after the walk, a possessive made
// superfluous by a dative pronoun (96).
#include "engine/orthography/rules/parse_pass.hpp"

// Nodes "SVP" of the possessive-phrase layout, "OSZ" and "OSB".
class PossessivePronouns final : public NodeRules {
 public:
  NodeOutcome CheckNode(ParsePass& pass, const ParseNode& node) const override;
};

// Whether an "SVP" node is a possessive phrase: its owner pronoun at node[25].
bool PossessiveLayout(const ParseNode& node);

// After the walk (kind 96).
void CheckSuperfluousPossessive(ParsePass& pass);
