/*
 * Checks the cache by two kinds of evidence: the bytes that end up in the source, and the list of
 * reads and writes that reached it. A recording memory file supplies both, so a test can tell a
 * request answered from the block from one that went to the source. Real files in a scratch
 * directory take over where modes, locks, times or closing matter. The expected offsets follow
 * from the default block of 4096 bytes, and several tests put the cache in an inner scope so that
 * its destructor runs before the source is examined.
 */
#include "vantil/stream/cache.hpp"

#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "vantil/stream/memory_file.hpp"
#include "vantil/stream/test_support.hpp"

namespace {

using vantil::stream::cache;
using vantil::stream::cached_file;
using vantil::stream::file;
using vantil::stream::memory_file;
using vantil::stream::npos;
using vantil::stream::seek_t;
using vantil::stream::state_t;
using vantil::stream::testing::get_file;
using vantil::stream::testing::put_file;
using vantil::stream::testing::raises;
using vantil::stream::testing::scratch_dir;

// The period of 23 does not divide 4096 (the remainder is 2), so bytes one block apart differ and
// data taken from the wrong block shows up.
std::string pattern(std::size_t length) {
  std::string text(length, '\0');
  for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('A' + i % 23);
  return text;
}

// A memory file that records the reads and writes that reach it.
class recording_source : public memory_file {
 public:
  struct call {
    char kind;
    std::uint64_t offset, length;
    bool operator==(const call&) const = default;
    friend void PrintTo(const call& c, std::ostream* out) {
      *out << c.kind << "@" << c.offset << "+" << c.length;
    }
  };

  // Filling goes through the recording write, so the log is cleared afterwards and the offset
  // returned to 0; what a test sees then comes from its own calls and the cache's.
  explicit recording_source(const std::string& text = {}) {
    write(text.data(), text.size());
    seek(0, seek_t::beg);
    calls.clear();
  }
  std::uint64_t read(void* buffer, std::uint64_t length) override {
    calls.push_back({'r', tell(), length});
    return memory_file::read(buffer, length);
  }
  std::uint64_t write(const void* data, std::uint64_t length) override {
    calls.push_back({'w', tell(), length});
    return memory_file::write(data, length);
  }
  std::string text() { return std::string(reinterpret_cast<const char*>(data()), size()); }

  std::vector<call> calls;
};

using call = recording_source::call;

// Shrinks the result to the bytes really read, so a read at the end or a failed one gives an empty
// string.
std::string read_at(cache& c, std::uint64_t offset, std::size_t length) {
  std::string out(length, '\0');
  c.seek(offset, seek_t::beg);
  out.resize(c.read(out.data(), length));
  return out;
}

// --- reading ---

TEST(Cache, SmallReadsAreServedFromOneBlock) {
  const std::string data = pattern(10000);
  recording_source source(data);
  cache c(&source);
  EXPECT_EQ(read_at(c, 5000, 10), data.substr(5000, 10));
  // 5000 % 4096 is 904, so the load starts at 4096 and asks for a full block, not for 10 bytes.
  EXPECT_EQ(source.calls, (std::vector<call>{{'r', 4096, 4096}}));
  // A zero length returns before the buffer is touched, which is why null will do here.
  EXPECT_EQ(c.read(nullptr, 0), 0u);
  EXPECT_EQ(read_at(c, 5010, 10), data.substr(5010, 10));
  // 8000 + 192 is 8192, so this reads up to the last byte of the loaded block without needing the
  // next.
  EXPECT_EQ(read_at(c, 8000, 192), data.substr(8000, 192));
  EXPECT_EQ(source.calls.size(), 1u);
  EXPECT_EQ(c.state(), state_t::ok);
}

TEST(Cache, WholeBlocksOfARequestBypassTheBlock) {
  const std::string data = pattern(10000);
  recording_source source(data);
  cache c(&source);
  EXPECT_EQ(read_at(c, 0, 9000), data.substr(0, 9000));
  // The first 8192 bytes go straight to the caller. The other 808 end inside a block, so a full
  // block is requested at 8192, of which the source has 1808 bytes.
  EXPECT_EQ(source.calls, (std::vector<call>{{'r', 0, 8192}, {'r', 8192, 4096}}));
  EXPECT_EQ(c.tell(), 9000u);
  EXPECT_EQ(c.state(), state_t::ok);
}

TEST(Cache, ReadsStopAtTheEnd) {
  const std::string data = pattern(10000);
  recording_source source(data);
  cache c(&source);
  // Ten bytes are left. The cache looks for more and finds none, but the state stays ok because
  // something was read.
  EXPECT_EQ(read_at(c, 9990, 100), data.substr(9990));
  EXPECT_EQ(c.state(), state_t::ok);
  for (std::uint64_t offset : {10000, 20000}) {
    for (std::size_t length : {10, 9000}) {  // small requests use the block, large ones go direct
      EXPECT_EQ(read_at(c, offset, length), "") << offset << " " << length;
      EXPECT_EQ(c.state(), state_t::eof) << offset << " " << length;
    }
  }
}

TEST(Cache, AFailedBlockLoadLeavesTheFileAlone) {
  scratch_dir dir;
  put_file(dir / "f", "0123456789");
  file source(dir / "f", 0x2);  // write only: blocks cannot be read back
  {
    cache c(&source);
    c.seek(4, seek_t::beg);
    // Three bytes do not reach a block boundary, so the block must be loaded first; that fails,
    // and no byte is accepted.
    EXPECT_EQ(c.write("abc", 3), 0u);
    EXPECT_EQ(c.state(), state_t::fail);
    char buffer[4];
    EXPECT_EQ(read_at(c, 0, 4), "");
    EXPECT_EQ(c.state(), state_t::fail);
    EXPECT_EQ(c.read(buffer, 4), 0u);
  }
  source.close();
  // No block was kept, so the cache's destructor had nothing to write back.
  EXPECT_EQ(get_file(dir / "f"), "0123456789");
}

// --- writing ---

TEST(Cache, WritesStayInTheBlockUntilFlushed) {
  recording_source source(pattern(10000));
  cache c(&source);
  c.seek(100, seek_t::beg);
  EXPECT_EQ(c.write("abc", 3), 3u);
  EXPECT_EQ(c.state(), state_t::ok);
  EXPECT_EQ(c.tell(), 103u);
  // The source still has its old bytes, although the write has reported success.
  EXPECT_EQ(source.text().substr(100, 3), pattern(103).substr(100));
  EXPECT_EQ(c.flush(), state_t::ok);
  EXPECT_EQ(source.text().substr(100, 3), "abc");
  // One load and one write-back, and the write covers the whole block, not just the three changed
  // bytes.
  EXPECT_EQ(source.calls, (std::vector<call>{{'r', 0, 4096}, {'w', 0, 4096}}));
  EXPECT_EQ(read_at(c, 99, 5), std::string(1, pattern(100)[99]) + "abc" + pattern(104)[103]);
  EXPECT_EQ(source.calls.size(), 2u);  // the block stayed loaded
}

TEST(Cache, LargeWritesGoStraightToTheSource) {
  recording_source source;
  const std::string data = pattern(10000);
  {
    cache c(&source);
    c.seek(100, seek_t::beg);
    // The direct part runs from 100 to 8192. The last 1908 bytes wait in the block, so the size of
    // 10100 comes from the block's end and not from the source.
    EXPECT_EQ(c.write(data.data(), data.size()), data.size());
    EXPECT_EQ(c.state(), state_t::ok);
    EXPECT_EQ(c.size(), 10100u);
  }
  EXPECT_EQ(source.text(), std::string(100, '\0') + data);
  // Up to the last block boundary directly, the tail through the block.
  EXPECT_EQ(source.calls,
            (std::vector<call>{{'w', 100, 8092}, {'r', 8192, 4096}, {'w', 8192, 1908}}));
  EXPECT_EQ(source.tell(), 10100u);  // the destructor moved the source to the cache's offset
}

TEST(Cache, ALargeWriteOverTheLoadedBlockReplacesIt) {
  recording_source source(pattern(10000));
  cache c(&source);
  read_at(c, 5000, 1);  // block 4096..8191
  const std::string fresh(8192, 'N');
  c.seek(0, seek_t::beg);
  // The write covers 0 to 8191 and thus the loaded block, which has to be dropped.
  EXPECT_EQ(c.write(fresh.data(), fresh.size()), fresh.size());
  EXPECT_EQ(read_at(c, 5000, 2), "NN");
  c.seek(6000, seek_t::beg);
  c.write("w", 1);
  // This writes back the whole block around the one new byte; had the old block survived, its
  // pattern would replace the N bytes here.
  c.flush();
  EXPECT_EQ(source.text(),
            std::string(6000, 'N') + "w" + std::string(2191, 'N') + pattern(10000).substr(8192));
}

TEST(Cache, SizeCountsADirtyBlockBeyondTheEnd) {
  recording_source source(pattern(50));
  cache c(&source);
  c.seek(100, seek_t::beg);
  // Block 0 is loaded with 50 bytes; the write clears 50 to 99 and moves the block's end to 103.
  c.write("xyz", 3);
  EXPECT_EQ(source.size(), 50u);
  EXPECT_EQ(c.size(), 103u);
  // Seeking from the end must use the same size, or data appended next would overwrite the
  // unflushed bytes.
  EXPECT_EQ(c.seek(0, seek_t::end), 103u);
}

TEST(Cache, WriteBeyondTheEndLeavesZerosInTheGap) {
  // Block 1 of the source holds 100 bytes; the block buffer still holds block 0 beyond them.
  recording_source source(std::string(4196, 'x'));
  cache c(&source);
  EXPECT_EQ(read_at(c, 0, 1), "x");
  c.seek(4296, seek_t::beg);
  // The offset is 200 bytes into block 1, which has data for 100, so buffer bytes 100 to 199 still
  // hold x until the write clears them.
  EXPECT_EQ(c.write("abc", 3), 3u);
  EXPECT_EQ(c.flush(), state_t::ok);
  EXPECT_EQ(source.text(), std::string(4196, 'x') + std::string(100, '\0') + "abc");
}

TEST(Cache, TruncateShortensOrDropsTheBlock) {
  recording_source source(pattern(10000));
  cache c(&source);
  read_at(c, 5000, 1);  // block 4096..8191
  c.seek(6000, seek_t::beg);
  // The cut lies inside the loaded block, so the block is kept with its end moved from 8192 to
  // 6000.
  EXPECT_EQ(c.truncate(), state_t::ok);
  EXPECT_EQ(source.size(), 6000u);
  EXPECT_EQ(c.size(), 6000u);
  c.seek(7000, seek_t::beg);
  // The buffer still has old bytes after 6000; they must come out as zeros up to 6999.
  c.write("z", 1);
  c.flush();
  EXPECT_EQ(source.text(), pattern(6000) + std::string(1000, '\0') + "z");

  c.seek(3000, seek_t::beg);
  // Now the cut is below the block's start at 4096, so the block is dropped and the read at 5000
  // has to ask the source, which has nothing there.
  EXPECT_EQ(c.truncate(), state_t::ok);
  EXPECT_EQ(c.size(), 3000u);
  EXPECT_EQ(read_at(c, 5000, 1), "");
  EXPECT_EQ(c.state(), state_t::eof);
}

// --- seeking ---

TEST(Cache, SeekMovesOnlyTheCache) {
  recording_source source(pattern(100));
  cache c(&source);
  source.seek(7, seek_t::beg);
  EXPECT_EQ(c.seek(10, seek_t::beg), 10u);
  EXPECT_EQ(c.seek(5, seek_t::cur), 15u);
  // The offset wraps as -1, so the target is 100 - 1 = 99.
  EXPECT_EQ(c.seek(~std::uint64_t{0}, seek_t::end), 99u);
  EXPECT_EQ(c.skip(1), 100u);
  EXPECT_EQ(c.tell(), 100u);
  // Neither the seeks nor the skip touched the source, which is still where the test put it.
  EXPECT_EQ(source.tell(), 7u);
}

TEST(Cache, SeekFailures) {
  recording_source source;
  cache c(&source);
  EXPECT_TRUE(raises<std::invalid_argument>([&] { c.seek(0, static_cast<seek_t>(7)); },
                                            "unknown seek origin"));
  EXPECT_TRUE(raises<std::invalid_argument>([&] { c.seek(~std::uint64_t{0}, seek_t::beg); },
                                            "negative file offset"));
  file closed;
  cache over_closed(&closed);
  // The closed file gives no size, so the seek must fail instead of counting from npos.
  EXPECT_EQ(over_closed.seek(0, seek_t::end), npos);
  EXPECT_EQ(over_closed.state(), state_t::fail);
}

// --- flush, close, destruction ---

TEST(Cache, AFailedWriteBackIsReported) {
  char buffer[10] = {};
  memory_file small(buffer, sizeof buffer);  // cannot grow
  cache c(&small);
  // All 20 bytes fit in the block, so the write succeeds; that the source holds just 10 comes out
  // at the write-back.
  EXPECT_EQ(c.write(pattern(20).data(), 20), 20u);
  EXPECT_EQ(c.flush(), state_t::fail);
  // The failed flush left the block dirty, so close tries it again and throws.
  EXPECT_TRUE(raises<std::system_error>([&] { c.close(); }, "failed to flush cache"));
}

TEST(Cache, CloseWritesBackAndClosesTheSource) {
  scratch_dir dir;
  file source(dir / "f", 0x23);
  cache c(&source);
  c.write("hello", 5);
  EXPECT_EQ(c.close(), state_t::ok);
  EXPECT_FALSE(source.is_open());
  EXPECT_EQ(get_file(dir / "f"), "hello");
}

TEST(Cache, DestructorWritesBackAndMovesTheSource) {
  recording_source source(pattern(20));
  {
    cache c(&source);
    c.seek(10, seek_t::beg);
    c.write("hi", 2);
  }
  EXPECT_EQ(source.text().substr(10, 2), "hi");
  // Writing back all 20 bytes leaves the source at 20; the destructor then moves it to the cache's
  // offset, 10 + 2.
  EXPECT_EQ(source.tell(), 12u);
}

TEST(Cache, LocksAndTimesAreTheSources) {
  recording_source memory;
  cache over_memory(&memory);
  // The memory file's exception passes through the cache unchanged.
  EXPECT_THROW(over_memory.lock(0, 1), std::domain_error);

  scratch_dir dir;
  file source(dir / "f", 0x23);
  cache c(&source);
  EXPECT_EQ(c.lock(0, 10), state_t::ok);
  EXPECT_EQ(c.unlock(0, 10), state_t::ok);
  c.set_mtime(1000000000);
  EXPECT_EQ(c.mtime(), source.mtime());
  EXPECT_EQ(c.mtime(), std::chrono::system_clock::time_point(std::chrono::seconds(1000000000)));
  EXPECT_EQ(c.ctime(), vantil::stream::unknown_time);
  EXPECT_THROW(c.set_ctime(0), std::runtime_error);
}

// --- the cached file ---

TEST(CachedFile, WriteOnlyModeStillReadsBlocksBack) {
  scratch_dir dir;
  put_file(dir / "f", pattern(50));
  cached_file cf;
  // open adds read access by itself. Without it the small write below would fail to load its
  // block, as it does over a plain write-only file.
  ASSERT_EQ(cf.open(dir / "f", 0x2), state_t::ok);  // write, existing file
  cf.seek(100, seek_t::beg);
  EXPECT_EQ(cf.write("abc", 3), 3u);
  EXPECT_EQ(cf.close(), state_t::ok);
  EXPECT_EQ(get_file(dir / "f"), pattern(50) + std::string(50, '\0') + "abc");
}

TEST(CachedFile, ReadsLittleEndianFieldsAcrossBlocks) {
  scratch_dir dir;
  std::string data(8192, '\0');
  data[4094] = '\x78', data[4095] = '\x56', data[4096] = '\x34', data[4097] = '\x12';
  data[8190] = '\x22', data[8191] = '\x11';
  put_file(dir / "f", data);
  cached_file cf;
  ASSERT_EQ(cf.open(dir / "f", 0x4181), state_t::ok);  // read, existing, shared lock
  // The value straddles the boundary at 4096: its first two bytes are read directly, and the other
  // two come from the block loaded there.
  cf.seek(4094, seek_t::beg);
  std::uint32_t value = 0;
  cf.read_data(value);
  EXPECT_EQ(value, 0x12345678u);
  cf.seek(8190, seek_t::beg);
  cf.read_data(value);  // two bytes left: read, and the next read found the end
  EXPECT_EQ(value, 0x1122u);
  EXPECT_EQ(cf.state(), state_t::eof);
}

TEST(CachedFile, OpenStartsAtTheFilesOffsetOrFails) {
  scratch_dir dir;
  put_file(dir / "f", pattern(5000));
  cached_file cf;
  // A failed open leaves the object usable, as the next line shows.
  EXPECT_EQ(cf.open(dir / "missing", 0x4181), state_t::fail);
  EXPECT_EQ(cf.open(dir / "f", 0x41), state_t::ok);  // read, seek to the end
  // The cache takes over the file's offset after opening; starting at 0 would ignore the seek to
  // the end.
  EXPECT_EQ(cf.tell(), 5000u);
  EXPECT_EQ(cf.size(), 5000u);
}

TEST(CachedFile, BlockGoesToTheFileItCameFrom) {
  scratch_dir dir;
  {
    cached_file cf;
    cf.open(dir / "a", 0x12);
    cf.write("first", 5);
    // Opening the second file writes the first block back to the first file and drops it. The
    // second block is written by the destructor, hence the inner scope.
    cf.open(dir / "b", 0x12);
    cf.write("second", 6);
  }
  EXPECT_EQ(get_file(dir / "a"), "first");
  EXPECT_EQ(get_file(dir / "b"), "second");
}

}  // namespace
