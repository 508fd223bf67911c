#pragma once
// Commas at the punctuation nodes ("LOC") of the parse: missing commas around an apposition
// or an inserted phrase (kinds 160, 5, 115, 143), superfluous commas before "kot" and before a
// closing adverbial (82, 129), before an ellipsis (100), after a coordinating conjunction (116),
// and after the subject or the adverbial that opens a sentence (89, 74).
#include "engine/orthography/rules/parse_pass.hpp"

class PunctuationCommas final : public NodeRules {
 public:
  NodeOutcome CheckNode(ParsePass& pass, const ParseNode& node) const override;
};
