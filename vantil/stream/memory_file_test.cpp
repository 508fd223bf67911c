/*
 * Pins down the observable rules of an in-memory file through its public calls: how far reads,
 * writes and seeks go, how the buffer grows, and which errors are raised. Most tests build a fresh
 * memory_file, fill it through write_text, move the position with seek, then check size, capacity
 * and state. Because write, read and truncate act at one shared position, the order of seeks
 * matters in each sequence. A further test hands in a caller's array and checks that it is neither
 * grown nor replaced.
 */
#include "vantil/stream/memory_file.hpp"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "vantil/stream/test_support.hpp"

namespace {

using vantil::stream::memory_file;
using vantil::stream::seek_t;
using vantil::stream::state_t;
using vantil::stream::unknown_time;
using vantil::stream::testing::raises;

// Builds the string from pointer and size, so zero bytes inside the content are kept rather than
// ending it.
std::string content(memory_file& m) {
  return std::string(reinterpret_cast<const char*>(m.data()), m.size());
}

// ASSERT_EQ needs a function returning void. A failure here leaves only this helper, so the
// calling test still runs its next line.
void write_text(memory_file& m, const std::string& text) {
  ASSERT_EQ(m.write(text.data(), text.size()), text.size());
}

TEST(MemoryFile, StartsEmptyAndGrowsInSteps) {
  memory_file m;
  EXPECT_TRUE(m.owned());
  EXPECT_EQ(m.capacity(), 0u);
  EXPECT_EQ(m.data(), nullptr);
  write_text(m, "hello");
  EXPECT_EQ(m.capacity(), 65536u);
  EXPECT_EQ(m.tell(), 5u);
  EXPECT_EQ(content(m), "hello");
  std::string big(70000, 'x');
  write_text(m, big);
  EXPECT_EQ(m.size(), 70005u);
  EXPECT_EQ(m.capacity(), 131072u);  // 70005 and a quarter, rounded up to 64 KiB
  // Byte 5 is the first 'x', which shows that the five bytes written earlier survived the growth.
  EXPECT_EQ(content(m).substr(0, 6), "hellox");
}

TEST(MemoryFile, ReadCopiesWhatIsLeft) {
  memory_file m;
  write_text(m, "abcdef");
  m.seek(2, seek_t::beg);
  char buffer[10] = {};
  EXPECT_EQ(m.read(buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), "cde");
  // Position 5 of 6 leaves one byte, so a request for 10 returns 1 and the state stays ok. Only a
  // non-empty request that yields nothing, as in the last read, is expected to set eof; the read
  // of length 0 does not.
  EXPECT_EQ(m.read(buffer, 10), 1u);
  EXPECT_EQ(m.state(), state_t::ok);
  EXPECT_EQ(m.read(buffer, 0), 0u);
  EXPECT_EQ(m.state(), state_t::ok);
  EXPECT_EQ(m.read(buffer, 1), 0u);
  EXPECT_EQ(m.state(), state_t::eof);
}

TEST(MemoryFile, SeekBeyondTheSizeThenReadGivesEof) {
  memory_file m;
  write_text(m, "abc");
  // The size is 3, so 100 past the end is 103. The seek alone changes neither the size nor the
  // state.
  EXPECT_EQ(m.seek(100, seek_t::end), 103u);
  EXPECT_EQ(m.state(), state_t::ok);
  char c;
  EXPECT_EQ(m.read(&c, 1), 0u);
  EXPECT_EQ(m.state(), state_t::eof);
}

TEST(MemoryFile, SeekOrigins) {
  memory_file m;
  write_text(m, "0123456789");
  EXPECT_EQ(m.seek(4, seek_t::beg), 4u);
  EXPECT_EQ(m.seek(3, seek_t::cur), 7u);
  // Offsets are unsigned but count as two's complement: all ones is -1, so 7 - 1 = 6.
  EXPECT_EQ(m.seek(~std::uint64_t{0}, seek_t::cur), 6u);
  // ~2 stands for -3, and 10 - 3 = 7.
  EXPECT_EQ(m.seek(~std::uint64_t{2}, seek_t::end), 7u);
  EXPECT_EQ(m.skip(2), 9u);
}

TEST(MemoryFile, SeekRefusesBadOriginsAndNegativeOffsets) {
  memory_file m;
  EXPECT_TRUE(raises<std::invalid_argument>([&] { m.seek(0, static_cast<seek_t>(7)); },
                                            "unknown seek origin"));
  EXPECT_TRUE(raises<std::invalid_argument>([&] { m.seek(~std::uint64_t{0}, seek_t::beg); },
                                            "negative file offset"));
  // Both refused seeks must leave the position where it was.
  EXPECT_EQ(m.tell(), 0u);
}

TEST(MemoryFile, WriteBeyondTheEndLeavesZerosInTheGap) {
  memory_file m;
  // These bytes are written first so that a reused buffer holds something other than zeros. After
  // the cut to size 0, the gap from 0 to 5 must not show them again.
  write_text(m, "stale bytes");
  m.seek(0, seek_t::beg);
  m.truncate();
  m.seek(6, seek_t::beg);
  write_text(m, "new");
  EXPECT_EQ(content(m), std::string("\0\0\0\0\0\0new", 9));
}

TEST(MemoryFile, TruncateCutsAndExtendsWithZeros) {
  memory_file m;
  write_text(m, "abcdef");
  m.seek(2, seek_t::beg);
  // truncate sets the size to the current position, which is why a seek comes before it: at 2 it
  // cuts, at 5 it extends.
  EXPECT_EQ(m.truncate(), state_t::ok);
  EXPECT_EQ(m.size(), 2u);
  m.seek(5, seek_t::beg);
  EXPECT_EQ(m.truncate(), state_t::ok);
  EXPECT_EQ(content(m), std::string("ab\0\0\0", 5));
  m.seek(100000, seek_t::beg);
  EXPECT_EQ(m.truncate(), state_t::ok);
  // 100000 plus a quarter is 125000, which rounds up to two steps of 65536.
  EXPECT_EQ(m.capacity(), 131072u);
  EXPECT_EQ(m.size(), 100000u);
  EXPECT_EQ(content(m).find_first_not_of('\0', 2), std::string::npos);
}

TEST(MemoryFile, ReserveGrowsByAQuarterInSteps) {
  memory_file m;
  EXPECT_TRUE(m.reserve(100000));
  EXPECT_EQ(m.capacity(), 131072u);
  EXPECT_TRUE(m.reserve(50));  // already room: nothing changes
  EXPECT_EQ(m.capacity(), 131072u);
  // The second argument asks for an exact capacity, which skips the quarter and the rounding and
  // may also shrink.
  EXPECT_TRUE(m.reserve(10, true));
  EXPECT_EQ(m.capacity(), 10u);
}

TEST(MemoryFile, ExactReserveCutsTheContentOrReleasesTheBuffer) {
  memory_file m;
  write_text(m, "abcdef");
  EXPECT_TRUE(m.reserve(4, true));
  EXPECT_EQ(content(m), "abcd");
  EXPECT_TRUE(m.reserve(0, true));
  EXPECT_EQ(m.capacity(), 0u);
  EXPECT_EQ(m.size(), 0u);
  EXPECT_EQ(m.data(), nullptr);
}

TEST(MemoryFile, OverflowingSizesRaise) {
  memory_file m;
  // The quarter overflows; or the sum fits but cannot be rounded up to 64 KiB.
  for (std::uint64_t size :
       {~std::uint64_t{0}, std::uint64_t{0xE000000000000000}, std::uint64_t{0xCCCCCCCCCCCCCCCC}}) {
    // With 0xCCCCCCCCCCCCCCCC the quarter is 0x3333333333333333 and the sum is exactly all ones:
    // it fits, but no multiple of 64 KiB lies above it in 64 bits.
    EXPECT_TRUE(raises<std::invalid_argument>([&] { m.reserve(size); }, "add overflow")) << size;
  }
  // Position plus length wraps here. The source is one short literal, so the sum must be refused
  // before any byte is copied.
  m.seek(std::numeric_limits<std::int64_t>::max(), seek_t::beg);
  EXPECT_TRUE(
      raises<std::invalid_argument>([&] { m.write("x", ~std::uint64_t{0}); }, "add overflow"));
}

TEST(MemoryFile, CallersBufferIsUsedButNeverGrownOrFreed) {
  char buffer[] = "0123456789";
  // The array has 11 bytes with its NUL; passing 10 keeps the terminator out of reach, so
  // EXPECT_STREQ stays valid.
  memory_file m(buffer, 10);
  EXPECT_FALSE(m.owned());
  EXPECT_EQ(m.size(), 10u);
  EXPECT_EQ(m.capacity(), 10u);
  char got[4] = {};
  m.seek(6, seek_t::beg);
  EXPECT_EQ(m.read(got, 4), 4u);
  EXPECT_EQ(std::string(got, 4), "6789");
  m.seek(2, seek_t::beg);
  write_text(m, "ab");
  EXPECT_STREQ(buffer, "01ab456789");
  m.seek(9, seek_t::beg);
  // Only one byte is left at position 9. The write is expected to store nothing at all rather than
  // the part that fits.
  EXPECT_EQ(m.write("xy", 2), 0u);
  EXPECT_EQ(m.state(), state_t::fail);
  EXPECT_FALSE(m.reserve(20));
  // Even a smaller exact size is refused for a buffer the file does not own.
  EXPECT_FALSE(m.reserve(5, true));
  EXPECT_STREQ(buffer, "01ab456789");
  EXPECT_EQ(m.close(), state_t::ok);
  EXPECT_TRUE(m.owned());
  EXPECT_EQ(m.size(), 0u);
  EXPECT_EQ(m.capacity(), 0u);
  write_text(m, "own");  // now owns a buffer of its own
  EXPECT_STREQ(buffer, "01ab456789");
}

TEST(MemoryFile, CloseReturnsToEmpty) {
  memory_file m;
  write_text(m, "abc");
  EXPECT_EQ(m.close(), state_t::ok);
  EXPECT_EQ(m.tell(), 0u);
  EXPECT_EQ(m.size(), 0u);
  EXPECT_EQ(m.capacity(), 0u);
  EXPECT_EQ(m.flush(), state_t::ok);
}

TEST(MemoryFile, NoLocksAndNoTimes) {
  memory_file m;
  EXPECT_EQ(m.ctime(), unknown_time);
  EXPECT_EQ(m.atime(), unknown_time);
  EXPECT_EQ(m.mtime(), unknown_time);
  EXPECT_TRUE(raises<std::domain_error>([&] { m.lock(0, 1); }, "not implemented"));
  EXPECT_TRUE(raises<std::domain_error>([&] { m.unlock(0, 1); }, "not implemented"));
  EXPECT_TRUE(raises<std::domain_error>([&] { m.set_ctime(0); }, "not implemented"));
  EXPECT_TRUE(raises<std::domain_error>([&] { m.set_atime(0); }, "not implemented"));
  EXPECT_TRUE(raises<std::domain_error>([&] { m.set_mtime(0); }, "not implemented"));
}

}  // namespace
