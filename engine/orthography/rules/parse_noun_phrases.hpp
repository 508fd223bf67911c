#pragma once
// Noun phrases and agreement in the parse: definite adjective forms after determiners,
// possessives, ordinals and in names (kinds 92, 94, 99, 93), a surname before the first name
// (16), a first name that does not agree with the surname (17), the gender of a compound
// subject's predicate (120), a doubled comparative (102), hyphenated adjectives (138), a company
// name before its noun (76), a comma before a comparison phrase (82) and "kateri" where "ki"
// will do (105).
#include "engine/orthography/rules/parse_pass.hpp"

class NounPhrases final : public NodeRules {
 public:
  NodeOutcome CheckNode(ParsePass& pass, const ParseNode& node) const override;
};
