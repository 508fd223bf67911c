#include "vantil/zero_pages.hpp"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

struct zero_record {
  std::int32_t a = 0;
  char b = 0;  // padding follows
  std::array<std::int16_t, 3> c{};
};

struct marked_record {
  std::int32_t a = 7;
  char b = 'x';
};

// Small and page-sized blocks take different routes; both must hold value-initialised elements.
TEST(ZeroPageVector, GrowthHoldsValueInitialisedElements) {
  for (std::size_t n : {std::size_t{3}, std::size_t{200000}}) {
    vantil::zero_page_vector<zero_record> z(n);
    vantil::zero_page_vector<marked_record> m;
    m.resize(n);
    for (std::size_t i : {std::size_t{0}, n / 2, n - 1}) {
      EXPECT_EQ(z[i].a, 0);
      EXPECT_EQ(z[i].b, 0);
      EXPECT_EQ(z[i].c[2], 0);
      EXPECT_EQ(m[i].a, 7);
      EXPECT_EQ(m[i].b, 'x');
    }
  }
}

// Shrinking and growing again within the capacity reuses written memory: the new elements
// must still be fresh values, not what the old ones held.
TEST(ZeroPageVector, RegrowthAfterShrinkFindsFreshValues) {
  for (std::size_t n : {std::size_t{16}, std::size_t{100000}}) {
    vantil::zero_page_vector<char> chars(n);
    vantil::zero_page_vector<zero_record> records(n);
    for (std::size_t i = 0; i < n; ++i) {
      chars[i] = 'q';
      records[i] = {5, 'r', {1, 2, 3}};
    }
    chars.resize(2);
    records.resize(2);
    chars.push_back('z');
    chars.resize(n);
    records.resize(n);
    EXPECT_EQ(chars[1], 'q');
    EXPECT_EQ(chars[2], 'z');
    EXPECT_EQ(chars[3], 0);
    EXPECT_EQ(chars[n - 1], 0);
    EXPECT_EQ(records[1].a, 5);
    EXPECT_EQ(records[2].a, 0);
    EXPECT_EQ(records[n - 1].c[0], 0);
    records.clear();
    records.resize(1);
    EXPECT_EQ(records[0].b, 0);
  }
}

TEST(ZeroPageVector, CopiesAndGrowthKeepContents) {
  vantil::zero_page_vector<std::int16_t> v(70000);
  v[1] = 11;
  v[69999] = 12;
  v.resize(140000);
  const vantil::zero_page_vector<std::int16_t> copy = v;
  EXPECT_EQ(copy[1], 11);
  EXPECT_EQ(copy[69999], 12);
  EXPECT_EQ(copy[139999], 0);
}

// The point of the type: a large area costs memory only where it is written.
TEST(ZeroPageVector, UntouchedPagesAreNotResident) {
  if (!vantil::zero_pages_detail::map_pages) GTEST_SKIP() << "the sanitizer's allocator holds the pages";
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t pages = 256;
  vantil::zero_page_vector<char> area(pages * page);
  area[0] = 1;
  std::vector<unsigned char> resident(pages);
  ASSERT_EQ(::mincore(area.data(), area.size(), resident.data()), 0);
  std::size_t count = 0;
  for (unsigned char r : resident) count += r & 1u;
  EXPECT_GE(count, 1u);
  EXPECT_LT(count, pages / 2);
}

}  // namespace
