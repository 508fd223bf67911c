/*
 * Compares 8-bit strings unit by unit and returns -1, 0 or 1. The two counted forms share one loop
 * and differ in the mapping applied to each character; the NUL-terminated form has its own loop
 * and folds ASCII letters without a locale.
 */
#include "vantil/parser/string_compare.hpp"

#include <algorithm>

namespace vantil {
namespace {

template <class Map>
int compare_counted(const char* text1, std::size_t count1, const char* text2, std::size_t count2,
                    Map map) {
  const std::size_t n = std::min(count1, count2);
  for (std::size_t i = 0; i < n; ++i) {
    const auto a = static_cast<unsigned char>(map(text1[i]));
    const auto b = static_cast<unsigned char>(map(text2[i]));
    // Both strings end here, so whatever their counts still cover is ignored. If just one ends,
    // its 0 is the smaller value and the next line decides.
    if (a == 0 && b == 0) return 0;
    if (a != b) return a > b ? 1 : -1;
  }
  // The longer string decides, unless it ends in a NUL right there.
  if (count1 > n && text1[n] != '\0') return 1;
  // "ab" with count 2 equals "ab\0x" with count 4, since text2[2] is NUL.
  if (count2 > n && text2[n] != '\0') return -1;
  return 0;
}

}  // namespace

int strnicmp(const char* text1, std::size_t count1, const char* text2, std::size_t count2,
             const std::locale& loc) {
  const auto& ctype = std::use_facet<std::ctype<char>>(loc);
  return compare_counted(text1, count1, text2, count2,
                         [&ctype](char c) { return ctype.tolower(c); });
}

int strncmp(const char* text1, std::size_t count1, const char* text2, std::size_t count2) {
  return compare_counted(text1, count1, text2, count2, [](char c) { return c; });
}

int stricmp(const char* text1, const char* text2) {
  auto fold = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
  };
  for (;; ++text1, ++text2) {
    const unsigned char a = fold(*text1);
    const unsigned char b = fold(*text2);
    if (a != b) return a > b ? 1 : -1;
    // a equals b at this point, so both strings end together and neither is read past its NUL.
    if (a == 0) return 0;
  }
}

}  // namespace vantil
