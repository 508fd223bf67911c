#pragma once
// The segment marking pass (segment_marks.cpp): what its tests read of it.

// The pending kind the warning flags of a meaning name ask for ("...{22}": the hexadecimal
// number after the last '{'): 2, 27, 28, 29, 30 or 60; 0 for flags without one of them;
// -1 when the name carries no flags, so that the entry's warning class decides.
int MeaningWarningKind(const char* name);
