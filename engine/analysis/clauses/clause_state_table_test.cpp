/*
 * Checks the state automaton against a second, hand-written copy of its hundred rows, then probes
 * the lookups at and beyond their limits. The first test parses each row's compact transition text
 * into fourteen columns and compares them with the table's row, along with mask and class. The
 * second test covers states without a row, columns outside 1..14 and the language bit. A change to
 * the table data has to be made in the copy here too, or the first test fails.
 */
#include "engine/analysis/clauses/clause_state_table.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using analysis::ClauseStateAllows;
using analysis::ClauseStateRow;

// Every row as the grammar writes it: state, language mask, class, "column>state" pairs.
struct expected_row {
  int state;
  std::uint32_t mask;
  int stateClass;
  const char* next;
};

// Turns the pair text into next states by column, with 0 for columns not listed. For "7>4,9>12"
// the first pass finds '>' at 1 and the comma at 3 and stores 4 at index 6. The second starts at
// 4, finds no further comma and stores 12 at index 8. An empty text gives all zeros.
std::array<int, 14> Columns(const std::string& text) {
  std::array<int, 14> out{};
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t gt = text.find('>', at);
    std::size_t comma = text.find(',', gt);
    // The last pair has no comma after it, so it runs to the end of the text.
    if (comma == std::string::npos) comma = text.size();
    // Columns count from 1 and the array from 0. The checked access throws on a column outside
    // 1..14, so a mistyped pair cannot pass unnoticed.
    out.at(static_cast<std::size_t>(std::stoi(text.substr(at, gt - at)) - 1)) =
        std::stoi(text.substr(gt + 1, comma - gt - 1));
    at = comma + 1;
  }
  return out;
}

TEST(ClauseStateTable, EveryRowAsWritten) {
  const expected_row rows[] = {
      {0, 0x0, 0, ""},
      {1, ~0u, 0, "1>2,2>3,3>48,4>28,5>68,6>68,7>16,8>46,9>20,10>18,13>84"},
      {2, ~0u, 0, "2>3,3>48,4>28,5>68,6>68,7>78,13>84"},
      {3, ~0u, 1, "7>4,9>12,10>9,12>79"},
      {4, ~0u, 1, "7>5,10>6"},
      {5, ~0u, 1, "7>15,10>8"},
      {6, 0x403, 1, "7>7"},
      {7, 0x403, 1, ""},
      {8, 0x403, 1, ""},
      {9, 0x403, 1, "7>10"},
      {10, 0x403, 1, "7>11"},
      {11, 0x403, 1, ""},
      {12, 0x403, 1, "7>13"},
      {13, 0x403, 1, "7>14"},
      {14, 0x403, 1, ""},
      {15, ~0u, 1, ""},
      {16, 0x1, 0, "2>22,3>40,4>96,7>17,12>84"},
      {17, 0x1, 0, "2>23,3>41"},
      {18, 0x401, 0, "2>24,3>42,5>70,7>19"},
      {19, 0x1, 0, "2>25,3>43"},
      {20, 0x1, 0, "2>26,3>44,7>21"},
      {21, 0x1, 0, "2>27,3>45"},
      {22, 0x401, 6, ""},
      {23, 0x1, 6, ""},
      {24, 0x1, 6, ""},
      {25, 0x1, 6, ""},
      {26, 0x1, 6, ""},
      {27, 0x1, 6, ""},
      {28, ~0u, 0, "7>29,8>32,10>37"},
      {29, ~0u, 3, "7>30"},
      {30, ~0u, 3, "7>31"},
      {31, ~0u, 3, ""},
      {32, ~0u, 3, "7>33,10>35"},
      {33, ~0u, 3, "7>34"},
      {34, ~0u, 3, ""},
      {35, 0x403, 3, "7>36"},
      {36, 0x403, 3, ""},
      {37, 0x403, 3, "7>38"},
      {38, 0x403, 3, "7>39"},
      {39, 0x403, 3, ""},
      {40, 0x1, 7, ""},
      {41, 0x1, 7, ""},
      {42, 0x1, 7, "11>65"},
      {43, 0x1, 7, ""},
      {44, 0x1, 7, "11>64"},
      {45, 0x1, 7, ""},
      {46, 0x401, 0, "3>47,13>97"},
      {47, 0x1, 7, ""},
      {48, ~0u, 0, "7>49,8>56,9>61,10>51,11>63"},
      {49, ~0u, 2, "7>50"},
      {50, ~0u, 2, ""},
      {51, 0x403, 2, "7>52,8>54"},
      {52, 0x403, 2, "7>53"},
      {53, 0x403, 2, ""},
      {54, 0x403, 2, "7>55"},
      {55, 0x403, 2, ""},
      {56, ~0u, 2, "7>57,10>59"},
      {57, ~0u, 2, "7>58"},
      {58, ~0u, 2, ""},
      {59, 0x403, 2, "7>60"},
      {60, 0x403, 2, ""},
      {61, 0x1, 2, "7>62"},
      {62, 0x1, 2, ""},
      {63, 0x1, 7, "7>66"},
      {64, 0x1, 7, ""},
      {65, 0x1, 7, ""},
      {66, ~0u, 2, "7>67"},
      {67, ~0u, 0, ""},
      {68, ~0u, 0, "7>69,8>76,9>72,10>70,12>99"},
      {69, ~0u, 4, ""},
      {70, 0x401, 4, "7>71"},
      {71, 0x401, 4, ""},
      {72, 0x1, 4, "7>73,10>74"},
      {73, 0x1, 4, ""},
      {74, 0x1, 4, "7>75"},
      {75, 0x1, 4, ""},
      {76, ~0u, 4, "7>77"},
      {77, 0x4, 4, ""},
      {78, 0x403, 0, "2>3,3>48"},
      {79, 0x403, 1, "7>80"},
      {80, 0x403, 1, "7>81"},
      {81, 0x403, 1, ""},
      {82, ~0u, 8, "14>98"},
      {83, ~0u, 8, "14>98"},
      {84, ~0u, 8, "7>85,8>88,10>93,11>82,12>83,14>98"},
      {85, ~0u, 8, "7>86,14>98"},
      {86, ~0u, 8, "7>87,14>98"},
      {87, ~0u, 8, "14>98"},
      {88, ~0u, 8, "7>89,10>91,14>98"},
      {89, ~0u, 8, "7>90,14>98"},
      {90, ~0u, 8, "14>98"},
      {91, 0x403, 8, "7>92,14>98"},
      {92, 0x403, 8, "14>98"},
      {93, 0x403, 8, "7>94,8>91,14>98"},
      {94, 0x403, 8, "7>95,14>98"},
      {95, 0x403, 8, "14>98"},
      {96, 0x1, 3, "7>29,8>32,10>37"},
      {97, 0x400, 8, "7>89,10>91,14>98"},
      {98, 0x400, 9, ""},
      {99, 0x400, 4, ""},
  };
  ASSERT_EQ(std::size(rows), 100u);
  for (const expected_row& e : rows) {
    SCOPED_TRACE(e.state);
    const auto row = ClauseStateRow(e.state);
    // Fatal on purpose: the lines below dereference the optional.
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->languageMask, e.mask);
    EXPECT_EQ(static_cast<int>(row->stateClass), e.stateClass);
    const std::array<int, 14> next = Columns(e.next);
    // Compares all fourteen columns, so a transition in the table that the copy does not list
    // fails as well.
    for (int c = 1; c <= 14; ++c) EXPECT_EQ(row->Next(c), next.at(c - 1)) << "column " << c;
  }
}

TEST(ClauseStateTable, LookupsOutsideTheTable) {
  EXPECT_FALSE(ClauseStateRow(-1).has_value());
  EXPECT_FALSE(ClauseStateRow(100).has_value());
  EXPECT_FALSE(ClauseStateRow(200).has_value());
  // The special states take every piece; a state without a row takes none.
  EXPECT_TRUE(ClauseStateAllows(200, 7));
  EXPECT_TRUE(ClauseStateAllows(201, 1));
  // 150 lies between the last table state, 99, and the first special one, 200.
  EXPECT_FALSE(ClauseStateAllows(150, 1));
  // State 1 has a row, so these two calls reach the column check in Next, which answers 0 instead
  // of indexing outside the array.
  EXPECT_FALSE(ClauseStateAllows(1, 0));
  EXPECT_FALSE(ClauseStateAllows(1, 15));
  // State 7 can only be closed; state 5 takes none of the phrase columns but 7 and 10.
  EXPECT_TRUE(ClauseStateRow(7)->DeadEnd());
  EXPECT_FALSE(ClauseStateRow(5)->DeadEnd());
  for (int c : {2, 3, 4, 5, 11, 13, 14}) EXPECT_FALSE(ClauseStateAllows(5, c));
  // The states a Slovene analysis may not use.
  for (int s : {0, 77, 97, 98, 99}) EXPECT_FALSE(ClauseStateRow(s)->Slovene()) << s;
  // State 96 has mask 0x1, the Slovene bit alone.
  EXPECT_TRUE(ClauseStateRow(96)->Slovene());
}

}  // namespace
