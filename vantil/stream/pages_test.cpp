/*
 * Checks the page cache against an in-memory source that counts how often it is read, so hits and
 * loads can be told apart. Small pages of 16 bytes and two or four places make each set overflow
 * after a few reads. The expected counts depend on the exact order of the reads, since each one
 * also refreshes its page's age.
 */
#include "vantil/stream/pages.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantil/stream/memory_file.hpp"

namespace {

using vantil::stream::memory_file;
using vantil::stream::page_cache;

// A memory file that counts the reads that reach it.
class counted_file : public memory_file {
 public:
  counted_file(void* data, std::uint64_t size) : memory_file(data, size) {}
  // The cache loads through the base class's read_array; the counts below rely on each page load
  // arriving here as one call.
  std::uint64_t read(void* buffer, std::uint64_t length) override {
    ++reads;
    return memory_file::read(buffer, length);
  }
  int reads = 0;
};

std::string Numbers(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

TEST(PageCache, ReadsWhatTheSourceHoldsAcrossPagesAndStopsAtItsEnd) {
  std::string text = Numbers(70);  // pages of 16: the last one holds 6 bytes
  counted_file source(text.data(), text.size());
  // Two places make one set of two. The row reading 40 bytes from 10 touches pages 0 to 3, so
  // pages are replaced in the middle of a single read. Offset 70 with length 0 is still inside,
  // while 71 is refused even with nothing to copy.
  page_cache pages(source, text.size(), 16, 2);
  struct row {
    std::uint64_t at;
    std::size_t length;
    bool ok;
  } rows[] = {
      {0, 5, true},  {14, 4, true},  {10, 40, true}, {64, 6, true},
      {60, 10, true}, {70, 0, true}, {66, 5, false}, {71, 0, false},
  };
  for (const row& r : rows) {
    std::string out(r.length, '?');
    EXPECT_EQ(pages.read_at(r.at, out.data(), r.length), r.ok) << r.at << "+" << r.length;
    if (r.ok) EXPECT_EQ(out, text.substr(r.at, r.length)) << r.at << "+" << r.length;
  }
}

TEST(PageCache, KeepsPagesUntilAnotherTakesTheirPlace) {
  std::string text = Numbers(64);
  counted_file source(text.data(), text.size());
  page_cache pages(source, text.size(), 16, 2);
  char c = 0;
  ASSERT_TRUE(pages.read_at(1, &c, 1));
  ASSERT_TRUE(pages.read_at(17, &c, 1));
  const int loaded = source.reads;
  // Offsets 2 and 30 lie in pages 0 and 1, both held. Reading page 0 first makes it the older of
  // the two.
  EXPECT_TRUE(pages.read_at(2, &c, 1));
  EXPECT_TRUE(pages.read_at(30, &c, 1));
  EXPECT_EQ(source.reads, loaded);
  EXPECT_TRUE(pages.read_at(33, &c, 1));  // page 2 takes page 0's place
  EXPECT_EQ(c, text[33]);
  EXPECT_TRUE(pages.read_at(3, &c, 1));
  EXPECT_EQ(c, text[3]);
  // One load for page 2 and one to bring back page 0.
  EXPECT_EQ(source.reads, loaded + 2);
}

// Pages a multiple of the cache's size apart each keep a place: read in turn they are
// loaded once, not on every read.
TEST(PageCache, PagesOfOneSetReadInTurnAreLoadedOnce) {
  std::string text = Numbers(16 * 13);
  counted_file source(text.data(), text.size());
  // Four pages form one set of four. With a single place per page number modulo 4, all of these
  // would collide and cost 12 loads.
  page_cache pages(source, text.size(), 16, 4);
  char c = 0;
  for (int round = 0; round < 3; ++round) {
    for (std::uint64_t page : {0, 4, 8, 12}) {
      ASSERT_TRUE(pages.read_at(page * 16 + 5, &c, 1));
      EXPECT_EQ(c, text[page * 16 + 5]);
    }
  }
  EXPECT_EQ(source.reads, 4);
}

TEST(PageCache, TheLeastRecentlyReadPageGivesWay) {
  std::string text = Numbers(16 * 6);
  counted_file source(text.data(), text.size());
  page_cache pages(source, text.size(), 16, 4);
  char c = 0;
  // The final read of page 0 makes it the newest, leaving page 1 as the oldest.
  for (std::uint64_t page : {0, 1, 2, 3, 0}) ASSERT_TRUE(pages.read_at(page * 16, &c, 1));
  ASSERT_EQ(source.reads, 4);
  ASSERT_TRUE(pages.read_at(4 * 16, &c, 1));  // page 1 gives way
  EXPECT_TRUE(pages.read_at(0, &c, 1));
  EXPECT_TRUE(pages.read_at(3 * 16, &c, 1));
  // Only page 4 was loaded since the last count, so pages 0 and 3 were still held.
  EXPECT_EQ(source.reads, 5);
  EXPECT_TRUE(pages.read_at(16, &c, 1));
  EXPECT_EQ(c, text[16]);
  EXPECT_EQ(source.reads, 6);
}

TEST(PageCache, AFailedLoadHoldsNothingAndLaterReadsWork) {
  std::string text = Numbers(40);
  counted_file source(text.data(), text.size());
  page_cache pages(source, 64, 16, 4);  // claims more than the source has
  std::string out(8, '?');
  EXPECT_FALSE(pages.read_at(50, out.data(), 8));
  // Page 3 starts at 48, past the 40 bytes that exist. The second try must fail too, which it
  // would not if the first had marked the page as held.
  EXPECT_FALSE(pages.read_at(50, out.data(), 8));
  // Page 1 covers 16 to 31, all present. This also needs the source to report ok again after the
  // earlier failure.
  EXPECT_TRUE(pages.read_at(20, out.data(), 8));
  EXPECT_EQ(out, text.substr(20, 8));
}

}  // namespace
