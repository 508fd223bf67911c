/*
 * Runs the array, value and printf-style helpers over a stream that returns a few bytes at a time,
 * and over a memory file where writing or seeking is needed. The small step makes read_array go
 * round its loop several times, and a counter shows how many reads a call made.
 */
#include "vantil/stream/basic.hpp"

#include <locale.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "vantil/stream/test_support.hpp"

#include "vantil/stream/memory_file.hpp"

namespace {

using vantil::stream::basic;
using vantil::stream::memory_file;
using vantil::stream::state_t;
using vantil::stream::testing::raises;

// A read-only stream that hands out at most `step` bytes per read, like a pipe.
class trickle : public basic {
 public:
  trickle(std::string data, std::size_t step) : data_(std::move(data)), step_(step) {}

  std::uint64_t read(void* buffer, std::uint64_t length) override {
    ++reads;
    std::uint64_t n = std::min<std::uint64_t>({length, step_, data_.size() - at_});
    std::memcpy(buffer, data_.data() + at_, n);
    at_ += n;
    // eof is set just when a non-empty request got nothing, so a short read stays ok and
    // read_array goes on.
    set_state(n == 0 && length != 0 ? state_t::eof : state_t::ok);
    return n;
  }
  std::uint64_t write(const void*, std::uint64_t) override { return 0; }
  state_t close() override { return state(); }
  std::uint64_t skip(std::uint64_t) override { return 0; }

  int reads = 0;

 private:
  std::string data_;
  std::size_t step_;
  std::size_t at_ = 0;
};

TEST(ReadArray, GoesOnAfterShortReads) {
  trickle t("abcdefghij", 3);
  char buffer[8] = {};
  EXPECT_EQ(t.read_array(buffer, 2, 4), 4u);
  EXPECT_EQ(std::string(buffer, 8), "abcdefgh");
  // Eight bytes in steps of 3 arrive as 3, 3 and 2.
  EXPECT_EQ(t.reads, 3);
  EXPECT_EQ(t.state(), state_t::ok);
}

TEST(ReadArray, CountsAPartlyReadLastItemAsRead) {
  struct read_case {
    const char* data;
    std::uint64_t item_size, count, expected;
  };
  // In the second case 10 of 16 bytes arrive, so 6 are left, 6 / 4 is 1 and 4 - 1 = 3 items count.
  for (const auto& c : {read_case{"abcdefghij", 4, 3, 3},  // 2 bytes of the third item
                        read_case{"abcdefghij", 4, 4, 3},  // the fourth not begun
                        read_case{"abcdefgh", 4, 4, 2}, read_case{"", 4, 2, 0}}) {
    trickle t(c.data, 3);
    char buffer[16];
    EXPECT_EQ(t.read_array(buffer, c.item_size, c.count), c.expected) << c.data << " " << c.count;
    EXPECT_EQ(t.state(), state_t::eof);
  }
}

TEST(ReadData, ReadsLittleEndianValuesInAChain) {
  trickle t(std::string("\x01\x34\x12\x78\x56\x34\x12", 7), 1);
  std::uint8_t a = 9;
  std::uint16_t b = 9;
  std::uint32_t c = 9;
  t.read_data(a).read_data(b).read_data(c);
  EXPECT_EQ(a, 0x01);
  EXPECT_EQ(b, 0x1234);
  EXPECT_EQ(c, 0x12345678u);
  EXPECT_EQ(t.state(), state_t::ok);
}

TEST(ReadData, AtTheEndGivesZeroAndEofThenStopsReading) {
  trickle t("", 4);
  std::uint32_t value = 7;
  t.read_data(value);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(t.state(), state_t::eof);
  // read_data returns early once the state is not ok, so this count must not change, though the
  // value is still zeroed.
  int reads = t.reads;
  value = 7;
  t.read_data(value);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(t.reads, reads);
  EXPECT_EQ(t.state(), state_t::eof);
}

TEST(ReadData, TwoRemainingBytesFillTheLowOrderPositions) {
  trickle t("\x34\x12", 4);
  std::uint32_t value = 0xffffffff;
  // The first read brings 2 bytes and the second none; 1 - 2 / 4 is 1, so the item counts as read
  // and the value is built from the bytes 34 12 00 00.
  t.read_data(value);
  EXPECT_EQ(value, 0x1234u);
  EXPECT_EQ(t.state(), state_t::eof);  // from the second read that found nothing
  std::uint16_t next = 5;
  t.read_data(next);
  EXPECT_EQ(next, 0u);
}

TEST(WriteSprintf, FormatsInTheGivenLocaleAndWritesItAll) {
  locale_t slovene = ::newlocale(LC_ALL_MASK, "sl_SI.UTF-8", nullptr);
  if (!slovene) GTEST_SKIP() << "locale sl_SI.UTF-8 is not installed";
  memory_file m;
  EXPECT_EQ(m.write_sprintf("%s=%.1f;", slovene, "pi", 3.14), 7u);
  // Longer than the 65536 bytes write_sprintf reserves, so the text has to grow and must still be
  // written whole.
  std::string big(70000, 'z');
  EXPECT_EQ(m.write_sprintf("%s", nullptr, big.c_str()), 70000u);
  ::freelocale(slovene);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data()), 7), "pi=3,1;");
  EXPECT_EQ(m.size(), 70007u);
}

TEST(Skip, RefusesAmountsBeyondTheSignedRange) {
  memory_file m;
  EXPECT_EQ(m.skip(10), 10u);
  // 2^63 is one above the limit, and skip throws before it seeks, so the offset is still 10
  // afterwards.
  EXPECT_TRUE(raises<std::invalid_argument>([&] { m.skip(std::uint64_t{1} << 63); },
                                            "file offset too big"));
  EXPECT_EQ(m.tell(), 10u);
}

}  // namespace
