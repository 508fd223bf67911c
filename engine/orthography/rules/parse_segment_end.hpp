#pragma once
// The parse rules that run once per segment after the walk, in this order: a possessive made
// superfluous by a dative pronoun (kind 96), a comma between a place name and a date that make
// a block of their own (5), a missing final punctuation mark (175) and an exclamation mark
// after an imperative sentence (159).
#include "engine/orthography/rules/parse_pass.hpp"

void CheckSegmentEnd(ParsePass& pass);

void CheckPlaceAndDate(const ParsePass& pass);
void CheckFinalPunctuation(const ParsePass& pass);
void CheckImperativeExclamation(const ParsePass& pass);
