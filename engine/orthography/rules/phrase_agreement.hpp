#pragma once
// Phrase rules on the nodes of a parse, before the comma families see a node: the negated
// auxiliary (kind 150), negation with an accusative object (4), no-break spaces in a date
// (128), "eden" in "eden od" (179), collective numerals with plural-only nouns (180), the case
// after a decimal number (142) and a missing auxiliary verb (84).
class ParsePass;
class ParseNode;

// 1 when the node is taken as handled (no other rule looks at it), else 0.
int CheckPhraseAgreement(ParsePass& pass, const ParseNode& node);
