#pragma once
// Numbers, dates and clock times as the parse describes them: a numeral and a word written as
// one compound (kind 144), impossible calendar dates (101), clock times (122) and the no-break
// spaces of long numbers (170).
#include <cstddef>

#include "engine/orthography/rules/parse_pass.hpp"

// Nodes "XLE" (dates and times) and "STV" with letters "ga" (numbers).
class NumberNodes final : public NodeRules {
 public:
  NodeOutcome CheckNode(ParsePass& pass, const ParseNode& node) const override;
};

// The numeral list whose "}{" begins at `pos` (kind 144).
void CheckNumeralCompound(ParsePass& pass, std::size_t pos);

// Whether no calendar has the date; a part not given is -1 and passes every test that needs it.
bool ImpossibleDate(int day, int month, long year);
