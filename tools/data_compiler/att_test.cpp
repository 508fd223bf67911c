/*
 * Runs the reader on a small text with an epsilon path, a cyclic section and a plain one, and on
 * two lines it must refuse.
 */
#include "tools/data_compiler/att.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace data_compiler {
namespace {

// Section 0: "ab" -> "a<n>", "ac" -> "a<v>" through ε; section 1 cycles; section 2: "x".
const char* kText =
    "0\t1\ta\ta\t0.0\t\n"
    "1\t2\tb\t<n>\t0.0\t\n"
    "1\t3\tc\tε\t0.0\t\n"
    "3\t2\tε\t<v>\t0.0\t\n"
    "2\t0.0\n"
    "--\n"
    "0\t1\t1\t1\t0.0\n"
    "1\t0\t2\t2\t0.0\n"
    "1\t0.0\n"
    "--\n"
    "0\t1\tx\tx\t0.0\n"
    "1\t0.0\n";

TEST(Att, PathsOfAcyclicSections) {
  std::istringstream in(kText);
  const auto r = read_att_paths(in);
  EXPECT_EQ(r.sections, 3);
  // The skipped section keeps its number, so the one after it is still section 2.
  EXPECT_EQ(r.skipped_sections, std::vector<int>{1});
  std::vector<std::string> got;
  for (const auto& p : r.paths)
    got.push_back(std::to_string(p.section) + " " + p.form + " " + p.analysis);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"0 ab a<n>", "0 ac a<v>", "2 x x"}));
}

TEST(Att, BadLinesAreRefused) {
  // Three fields are too many for a final state and too few for an arc.
  std::istringstream in("0\t1\ta\n");
  EXPECT_THROW(read_att_paths(in), std::runtime_error);
  std::istringstream words("zero\t1\ta\ta\n");
  EXPECT_THROW(read_att_paths(words), std::runtime_error);
}

}  // namespace
}  // namespace data_compiler
