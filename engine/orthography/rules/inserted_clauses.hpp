#pragma once
// The segment-opening rules of the parse-rules pass: the commas around a dependent clause
// inserted right after a coordinating (kinds 111, 112, 113) or a subordinating conjunction
// (kinds 141, 111, 112), and a relative clause the analysis attached to no noun (kind 139).
class ParsePass;

void CheckCoordinatedInsertedClause(ParsePass& pass);
void CheckSubordinatedInsertedClause(ParsePass& pass);
void CheckUnattachedRelativeClause(ParsePass& pass);
