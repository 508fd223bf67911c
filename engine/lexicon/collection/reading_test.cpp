/*
 * Checks how a reading stores its code list and what happens to it on copy and move. The cases
 * cover lists below, at and above the five inline codes and a list cut by a 0. The copy tests want
 * separate arrays with equal contents, while the move test wants the very same array.
 */
#include "engine/lexicon/collection/reading.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using codes = std::vector<std::uint32_t>;

TEST(PrReading, CodeListKeepsFiveInlineAndTheRestInItsOwnArray) {
  struct Case {
    codes given, kept;
    bool extra;
  } cases[] = {
      {{}, {}, false},
      {{7, 8}, {7, 8}, false},
      {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, false},
      {{1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7}, true},
      {{1, 2, 0, 4, 5, 6, 7}, {1, 2}, false},  // a 0 ends the list
  };
  for (const auto& c : cases) {
    PrReading r;
    r.set_codes(codes{9, 9, 9, 9, 9, 9, 9, 9});  // replaced, not merged
    r.set_codes(c.given);
    EXPECT_EQ(r.code_list(), c.kept);
    EXPECT_EQ(r.code_count(), c.kept.size());
    EXPECT_EQ(r.more_codes != nullptr, c.extra);
    // With fewer than five codes the 0 that ends the list is inside the record.
    if (c.kept.size() < PrReading::inline_codes) {
      EXPECT_EQ(r.codes[c.kept.size()], 0u);
    }
    if (c.extra) {
      // For seven codes this is index 2 of the array, just behind codes 6 and 7.
      EXPECT_EQ(r.more_codes[c.kept.size() - PrReading::inline_codes], 0u);
    }
  }
}

TEST(PrReading, CopiesDuplicateTheOwnedArray) {
  PrReading r;
  r.entry = 1234;
  r.msd = 40 | lxt::msd_switched_off;
  r.span = 2;
  r.set_codes(codes{1, 2, 3, 4, 5, 6, 7, 8});

  PrReading copy(r);
  ASSERT_NE(copy.more_codes, nullptr);
  EXPECT_NE(copy.more_codes.get(), r.more_codes.get());
  EXPECT_EQ(copy.code_list(), r.code_list());
  EXPECT_EQ(copy.entry, 1234);
  EXPECT_EQ(copy.span, 2);
  EXPECT_TRUE(copy.switched_off());

  PrReading assigned;
  // Gives the target an array of its own first, so that the assignment has one to replace.
  assigned.set_codes(codes{5, 5, 5, 5, 5, 5});
  assigned = r;
  EXPECT_NE(assigned.more_codes.get(), r.more_codes.get());
  EXPECT_EQ(assigned.code_list(), r.code_list());
  assigned = assigned;  // self-assignment keeps the array
  EXPECT_EQ(assigned.code_list(), r.code_list());

  r.more_codes[0] = 99;  // the copies do not see the change
  // Code 5 is the first in the owned array, the one just changed in the source.
  EXPECT_EQ(copy.code(5), 6u);
  EXPECT_EQ(assigned.code(5), 6u);

  PrReading plain;
  plain.set_codes(codes{3});
  PrReading plain_copy = plain;
  EXPECT_EQ(plain_copy.more_codes, nullptr);
  EXPECT_EQ(plain_copy.code_list(), codes{3});
}

TEST(PrReading, MovesHandOverTheArray) {
  PrReading r;
  r.set_codes(codes{1, 2, 3, 4, 5, 6});
  // Noted before the move, since `r` gives up the array.
  const auto* array = r.more_codes.get();
  std::vector<PrReading> readings;
  readings.push_back(std::move(r));
  readings.resize(100);  // growth moves, never copies
  EXPECT_EQ(readings[0].more_codes.get(), array);
  EXPECT_EQ(readings[0].code(5), 6u);
}

}  // namespace
