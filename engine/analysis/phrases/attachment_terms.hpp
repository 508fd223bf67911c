#pragma once
// Small terms the attachment rules share: letter tests on feature letters, set tests on the
// gender and case bit sets, substring tests on node strings.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace analysis {

inline std::size_t at(int i) { return static_cast<std::size_t>(i); }

inline bool one_of(int e, std::initializer_list<int> set) {
  return std::find(set.begin(), set.end(), e) != set.end();
}

inline unsigned char bits(char c) { return static_cast<unsigned char>(c); }

// A letter is unset when it is 0 or "-".
inline bool set_letter(char c) { return c != '\0' && c != '-'; }

// Two letters clash when both are set and differ; two bit sets when both are non-zero and
// share no bit.
inline bool letters_clash(char x, char y) { return set_letter(x) && set_letter(y) && x != y; }
inline bool sets_clash(char x, char y) { return x != 0 && y != 0 && (bits(x) & bits(y)) == 0; }

// Case set 0 or with the nominative bit.
inline bool zero_or_odd(char x) { return x == 0 || (bits(x) & 1) != 0; }

inline bool has(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}
inline bool starts(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Whether the first three agreement letters of two codes fit: gender sets share a bit or one
// is empty, number letters are equal or one is unset, case sets share a bit or one is empty.
inline bool AgreementLettersMatch(const char* a, const char* b) {
  return (a[0] == 0 || b[0] == 0 || (bits(a[0]) & bits(b[0])) != 0) &&
         (!set_letter(a[1]) || !set_letter(b[1]) || a[1] == b[1]) &&
         (a[2] == 0 || b[2] == 0 || (bits(a[2]) & bits(b[2])) != 0);
}

}  // namespace analysis
