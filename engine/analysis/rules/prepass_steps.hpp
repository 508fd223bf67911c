#pragma once
// The name steps of the first pre-pass (prepass_names.cpp), run by MarkSpecialTokens
// (prepass.cpp) in their place among its other steps.
#include "engine/analysis/rules/prepass_lists.hpp"
#include "engine/analysis/rules/rule_support.hpp"

namespace analysis::rules {

// Whether token p is a word of the list.
bool in_list(const tokens& t, int p, prepass_list list);

// Names in lower case and capitals that are no names, and entries of two classes on one
// token; `case_blind` leaves only the test of capitalised words inside the sentence.
void mark_capitals_and_names(const tokens& t, bool case_blind);
// Two- and three-word personal names keep only their name readings.
void mark_personal_names(const tokens& t);

}  // namespace analysis::rules
