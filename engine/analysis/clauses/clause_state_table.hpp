#pragma once
// The clause-state table: the automaton that drives an embedded construction inside a
// clause. A candidate's clauseState is 0 while no construction is open, a table state 1..99
// while one is, or one of the special states 200 and 201 (no row; every column passes). The
// pieces that advance a construction look up their column in the row of the current state:
// a non-zero entry is the next state, 0 forbids the piece there.
#include <array>
#include <cstdint>
#include <optional>

namespace analysis {

// What combination may close a construction into, by the row's class.
enum class clause_state_class : std::uint8_t {
  open = 0,            // not closed
  infinitive = 1,      // constituent category 10
  participle = 2,      // 13, 16, 21 or 27
  nested = 3,          // not closed
  gerund = 4,          // 18, 25 or 29
  reserved = 5,        // (no row has it)
  adverbial = 6,       // states 22..27: 12
  participle_end = 7,  // 14, 17, 22 or 28
  conjunction = 8,     // 31
  closing = 9,         // state 98: 31
};

struct clause_state_row {
  std::uint32_t languageMask = 0;  // bit n: usable by the analysis of language index n
  clause_state_class stateClass = clause_state_class::open;
  std::array<std::uint8_t, 14> next{};  // columns 1..14 at [0..13]

  // The next state for column `column` (1..14); 0 when the piece is not allowed.
  std::uint8_t Next(int column) const {
    return column >= 1 && column <= 14 ? next[static_cast<std::size_t>(column - 1)] : 0;
  }
  bool DeadEnd() const;
  bool Slovene() const { return (languageMask & 1u) != 0; }
};

inline constexpr int clause_state_rows = 100;
inline constexpr int clause_state_special = 200;  // 200 and 201: no row, every column passes

// The row of table state `state` (0..99); nothing for a state outside the table.
std::optional<clause_state_row> ClauseStateRow(int state);

// Whether `state` may take the piece of `column`: the special states take every piece, a
// table state a piece whose column is non-zero, any other state none.
bool ClauseStateAllows(int state, int column);

}  // namespace analysis
