#pragma once
// The state of one clause evaluation, shared by the evaluation steps and the verb frame walk.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/analysis/core/analysis.hpp"

namespace clauses {

struct evaluation {
  PrAnaliza1& analysis;
  ClauseCandidate& candidate;
  char* type_node;              // the 22-letter node the typing wrote
  std::string work;             // the clause string being rewritten
  std::string result;           // the clause result's string: type node, then nodes
  std::int64_t adjustment = 0;  // score changes of the evaluation
  bool ls_clause = false;       // type letters 5 and 6 "l" "s"
  bool generic_flag = false;    // flag g of the slot tests
  int split_nodes = 0;          // split nodes closed after the clause
  int variant = -1;             // relative-pronoun variant number
  PrFrame frame{};              // private copy of the chosen frame
  std::string node_copy{};      // a node read on its own (kept to reuse its storage)
};

// Steps of the frame walk: 1 when the clause stays, 0 when it is rejected.
int MatchVerbFrame(evaluation& e);

// The top-level nodes of a string of siblings "(..),(..)": start offsets in order.
template <typename F>
void ForEachTopNode(const std::string& s, F&& visit);

bool Bit(std::uint32_t word, int bit);

// The code strtoul(s, nullptr, 16) reads, as 32 bits. The codes of analysis strings are plain
// lower-case digits, read here at once; anything else (spaces, a sign, "0x", a number too long
// for 64 bits) is left to strtoul.
std::uint32_t HexCode(const char* s);

// The first `what` in `s` at or after `from`, or npos, as strstr answers (the strings hold no
// NUL, so as std::string::find does too). The search goes by the pattern's rarest letter.
std::size_t Find(const std::string& s, const char* what, std::size_t from = 0);
// The last `what` in `s` that starts at or before `until`, or npos, as std::string::rfind
// answers (found forwards: the patterns asked for are rare in the string).
std::size_t FindLast(const std::string& s, const char* what,
                     std::size_t until = std::string::npos);

}  // namespace clauses

#include "engine/analysis/strings/analysis_strings.hpp"

namespace clauses {

inline bool Bit(std::uint32_t word, int bit) { return (word >> bit & 1u) != 0; }

inline std::uint32_t HexCode(const char* s) {
  const auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  if (digit(s[0]) < 0 || (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')))
    return static_cast<std::uint32_t>(std::strtoul(s, nullptr, 16));
  std::uint64_t value = 0;
  int n = 0;
  for (; n < 16 && digit(s[n]) >= 0; ++n)
    value = value << 4 | static_cast<std::uint64_t>(digit(s[n]));
  if (n == 16 || (s[n] >= 'A' && s[n] <= 'F'))
    return static_cast<std::uint32_t>(std::strtoul(s, nullptr, 16));
  return static_cast<std::uint32_t>(value);
}

inline std::size_t Find(const std::string& s, const char* what, std::size_t from) {
  if (from > s.size()) return std::string::npos;
  const char* at = FindText(s.c_str() + from, what);
  return at == nullptr ? std::string::npos : static_cast<std::size_t>(at - s.c_str());
}

inline std::size_t FindLast(const std::string& s, const char* what, std::size_t until) {
  std::size_t last = std::string::npos;
  for (std::size_t at = Find(s, what); at != std::string::npos && at <= until;
       at = Find(s, what, at + 1))
    last = at;
  return last;
}

// Whether a personal pronoun of a relative clause opened by a conjunction takes the relative's
// role. "ki" read as the subject (coordination mode 3) leaves its clitics their own places: in
// "odsek, ki jih vsebuje" the clitic is an object of its own, not the antecedent's.
inline bool RelativePronounRole(const ClauseCandidate& c) {
  return c.conjunctionType == 'r' && c.coordinationMode != 3;
}

template <typename F>
void ForEachTopNode(const std::string& s, F&& visit) {
  std::size_t p = 0;
  while (p < s.size() && s[p] == '(') {
    const std::size_t next = p + static_cast<std::size_t>(TagGroupLength(s.c_str() + p, 0));
    if (!visit(p, next)) return;
    p = next;
    if (p < s.size() && s[p] == ',') ++p;
  }
}

}  // namespace clauses
