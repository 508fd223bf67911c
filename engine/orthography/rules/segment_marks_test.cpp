/*
 * Checks that flags in a meaning name give one kind by fixed priority, and that names without a
 * readable number give -1.
 */
#include "engine/orthography/rules/segment_marks.hpp"

#include <gtest/gtest.h>

namespace {

TEST(MeaningWarningKind, TakesTheFirstFlagInOrder) {
  struct row {
    const char* name;
    int kind;
  };
  // "a{x}b{4}" gives 0, not -1: the last brace counts, and its flag has no kind.
  const row rows[] = {
      {"beseda{1}", 2},          {"beseda{21}", 2},      {"beseda{22}", 27},
      {"beseda{2}", 28},         {"beseda{40}", 29},     {"beseda{42}", 28},
      {"beseda{8000}", 30},      {"beseda{400000}", 60}, {"beseda{10}", 0},
      {"na (kam)%a{0:0:0}", -1}, {"beseda", -1},         {"a{x}b{4}", 0},
      {"beseda{}", -1},          {nullptr, -1},
  };
  for (const row& r : rows)
    EXPECT_EQ(MeaningWarningKind(r.name), r.kind) << (r.name ? r.name : "(null)");
}

}  // namespace
