#pragma once
// Three-way comparisons of 8-bit strings (results -1, 0, 1; code units compared unsigned).

#include <cstddef>
#include <locale>

namespace vantil {

// Counted strings, each also ending at a NUL within its count; letters folded through the
// locale's ctype<char> tolower. (The ASCII-only overload is in vantil/strings.hpp.)
int strnicmp(const char* text1, std::size_t count1, const char* text2, std::size_t count2,
             const std::locale& loc);
// The same without case folding.
int strncmp(const char* text1, std::size_t count1, const char* text2, std::size_t count2);
// NUL-terminated strings with only A to Z folded to a to z.
int stricmp(const char* text1, const char* text2);

}  // namespace vantil
