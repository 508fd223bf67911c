#pragma once
// Marks on the verb forms of one stretch between conjunctions of a segment without a full
// parse (run by the reading selection).
#include "engine/orthography/checker/rule_family.hpp"

// The stretch of words [start, end) of the current segment.
void MarkStretchVerbs(const PassScope& pass, int start, int end);
