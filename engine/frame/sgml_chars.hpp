#pragma once
// Character helpers on entity-encoded text: one character is a plain byte or a
// reference "&name;" / "&#x..;" together with the combining-mark references after it.
// All work on NUL-terminated 8-bit strings; a negative len means "to the NUL".
#include <cstddef>
#include <cstdint>
#include <locale>

// Stepping.
int CharLength(const char* text);  // bytes of the character at text, 0 at the NUL
int CombiningRefLength(
    const char* text);  // bytes of a combining-mark reference (at most 8), else 0
int CountChars(const char* text, int len);  // characters starting within len bytes

// Classes: 0 token marker, 1 space, 2 letter or digit, 3 punctuation or symbol,
// 4 final full stop, 5 sentence end or tab.
int CharClass(const char* text);

// Case tests; the counting ones answer the number of characters or 0.
int IsLowerLetter(const char* text);
// A capital A-Z, also as the first letter of an entity name.
int IsCapitalLetter(const char* text);
int HasLowerLetter(const char* text);
int IsAllLower(const char* text, int len);
int CountIfAllCapitals(const char* text, int len);
int CountIfCapitalsOrDigits(const char* text, int len);
int CountIfAllLetters(const char* text, int len);
int IsCapitalised(const char* text, int len);
// Byte offset of the last run of small letters after capitals; -1 when the word ends
// without one, 0 when something neither small nor capital comes before a small letter.
int CapitalPrefixLength(const char* text);
int IsVoiceless(const char* word);
int IsOpeningQuote(const char* text);
int IsClosingQuote(const char* text);

// Case changes in place; currency, quote and other symbol references stay.
void CapitaliseFirst(char* word);
void UppercaseWord(char* word, int len);
void LowercaseEntityWord(char* text);

// Weighted edit distance in tenths of an edit: 0 equal, 100 too different. Letter case
// is folded through loc (the engine passes its settings' locale; entity text is ASCII).
int WordDistance(const char* a, int a_length, const char* b, int b_length,
                 const std::locale& loc = std::locale::classic());
// "?" in either string matches any one byte; at most 18 pattern bytes are compared.
int MatchWildcard(const char* pattern, const char* text);

// Three-way comparisons (-1, 0, 1) of unsigned bytes; they stop when both strings end.
int StrNCmpBytes(const char* a, const char* b, std::size_t n);
int StrNICmpLocale(const char* a, const char* b, std::size_t n, const std::locale& loc);
int StrICmpLocale(const char* a, const char* b, const std::locale& loc);

// Julian day number of the current UTC day (2440588 on 1 January 1970).
std::int32_t TodayJulianDay();
