#pragma once
// The future tense of "biti" with a superfluous -l participle: "bom bil" (kind 133).
class ParsePass;

// Runs once per parsed segment, before the walk. Always 0.
int CheckFutureTense(ParsePass& pass);
