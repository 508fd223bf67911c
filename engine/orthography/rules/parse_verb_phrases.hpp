#pragma once
// Verb phrases, participles and the links between clauses in the parse: the comma around a
// vocative (kind 80), a perfective verb after a phase verb (98), commas around infinitive and
// participle phrases (5, 6, 117, 146), commas in enumerations (83, 107), a comma before a
// comparison (82) and commas between enumerated dependent clauses linked across segments
// (123, 124, 5).
#include "engine/orthography/rules/parse_pass.hpp"

class VerbPhrases final : public NodeRules {
 public:
  NodeOutcome CheckNode(ParsePass& pass, const ParseNode& node) const override;
};
