#pragma once
// The arrays of the text data and the error list are indexed by int token, reading and segment
// numbers; `at` turns one (never negative) into a subscript.
#include <cstddef>

constexpr std::size_t at(int i) { return static_cast<std::size_t>(i); }
