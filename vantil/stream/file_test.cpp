/*
 * Exercises the file stream against real files in a scratch directory, and the descriptor owner
 * against a fake close function. Mode words are written as raw numbers, so the tests also pin the
 * bit layout. Results are checked from outside the stream where possible: by reading the file
 * back, by stat and fcntl, through a second descriptor, or from a forked process, since record
 * locks do not conflict within one process.
 */
#include "vantil/stream/file.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "vantil/stream/test_support.hpp"

namespace {

using vantil::stream::file;
using vantil::stream::npos;
using vantil::stream::seek_t;
using vantil::stream::state_t;
using vantil::stream::unknown_time;
using vantil::stream::testing::get_file;
using vantil::stream::testing::put_file;
using vantil::stream::testing::raises;
using vantil::stream::testing::scratch_dir;

// 2^63, the first value that no longer fits a signed 64-bit offset.
constexpr std::uint64_t too_big = std::uint64_t{1} << 63;

// Base for tests that need files. The path from existing() is always dir / "existing", so a test
// can reach the same file again by name; calling it again rewrites the content.
class FileTest : public ::testing::Test {
 protected:
  std::filesystem::path existing(const std::string& content = "0123456789") {
    auto path = dir / "existing";
    put_file(path, content);
    return path;
  }

  scratch_dir dir;
};

// --- open ---

struct open_case {
  const char* name;
  unsigned mode;
  bool exists;
  state_t state;
  const char* content_after;  // null: the file must not exist

  // Found by GoogleTest through argument-dependent lookup, so a failing case is reported by its
  // name.
  friend void PrintTo(const open_case& c, std::ostream* out) { *out << c.name; }
};

class OpenModes : public FileTest, public ::testing::WithParamInterface<open_case> {};

// The file is opened by the constructor, which reports failure only through the state. Closing
// comes before the content check and is harmless after a failed open, as there is no handle to
// close.
TEST_P(OpenModes, CreateTruncateOrFail) {
  const open_case& c = GetParam();
  auto path = dir / "f";
  if (c.exists) put_file(path, "old");
  file f(path, c.mode);
  EXPECT_EQ(f.state(), c.state);
  EXPECT_EQ(f.is_open(), c.state == state_t::ok);
  f.close();
  if (c.content_after)
    EXPECT_EQ(get_file(path), c.content_after);
  else
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The low two bits are the access and the next three the disposition: 0x0a is write with
// disposition 1, 0x12 with 2, 0x1a with 3 and 0x22 with 4. The names become part of the test
// names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Dispositions, OpenModes,
    ::testing::Values(
        // write, create or truncate, shared lock, synchronous writes; bit 15 ignored
        open_case{"LogModeEmptiesFile", 0x9122, true, state_t::ok, ""},
        open_case{"LogModeCreatesFile", 0x9122, false, state_t::ok, ""},
        open_case{"ReadSharedExisting", 0x101, true, state_t::ok, "old"},
        open_case{"ReadSharedMissing", 0x101, false, state_t::fail, nullptr},
        open_case{"AccessZeroReads", 0x0, true, state_t::ok, "old"},
        open_case{"TruncateExisting", 0x0a, true, state_t::ok, ""},
        open_case{"TruncateMissing", 0x0a, false, state_t::fail, nullptr},
        open_case{"OpenAlwaysKeeps", 0x12, true, state_t::ok, "old"},
        open_case{"OpenAlwaysCreates", 0x12, false, state_t::ok, ""},
        open_case{"CreateNewOnExisting", 0x1a, true, state_t::fail, "old"},
        open_case{"CreateNewOnMissing", 0x1a, false, state_t::ok, ""},
        open_case{"CreateAlwaysTruncates", 0x22, true, state_t::ok, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileTest, InvalidDispositionRaisesBeforeOpening) {
  for (unsigned disposition : {5u, 6u, 7u}) {
    file f;
    // The shift binds tighter than the bitwise or, so disposition 5 gives 0x2 | 0x28 = 0x2a.
    EXPECT_TRUE(raises<std::invalid_argument>([&] { f.open(dir / "f", 0x2 | disposition << 3); },
                                              "invalid mode"))
        << disposition;
    EXPECT_FALSE(std::filesystem::exists(dir / "f"));
  }
}

// The directory iterator holds a descriptor of its own, which is counted too. Only the difference
// between two calls is meaningful.
std::size_t open_descriptors() {
  auto fds = std::filesystem::directory_iterator("/proc/self/fd");
  return static_cast<std::size_t>(std::distance(fds, std::filesystem::directory_iterator()));
}

TEST_F(FileTest, OpenOnOpenFileClosesTheFirst) {
  put_file(dir / "a", "aaa");
  put_file(dir / "b", "bb");
  std::size_t before = open_descriptors();
  file f(dir / "a", 0x1);
  f.open(dir / "b", 0x1);
  ASSERT_EQ(f.state(), state_t::ok);
  // One more than before, although two files were opened: the first descriptor was released. The
  // size of 2 shows that the second file is the one in use.
  EXPECT_EQ(open_descriptors(), before + 1);
  EXPECT_EQ(f.size(), 2u);
}

TEST_F(FileTest, SeekEndBitStartsAtTheEnd) {
  // 0x42 is write plus seek_end with disposition 0, so the content is kept and the ten bytes put
  // the offset at 10.
  file f(existing(), 0x42);
  EXPECT_EQ(f.tell(), 10u);
  f.write("ab", 2);
  f.close();
  EXPECT_EQ(get_file(dir / "existing"), "0123456789ab");
}

TEST_F(FileTest, NewFilesGetPermissionsLessTheMask) {
  // The mask belongs to the whole process, so it is restored before any assertion can leave the
  // test. 0666 without the bits of 027 is 0640.
  mode_t old = ::umask(027);
  file f(dir / "f", 0x12);
  ::umask(old);
  struct stat info;
  ASSERT_EQ(::stat((dir / "f").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(FileTest, SyncBitAsksForSynchronousDataWrites) {
  file plain(dir / "a", 0x12);
  file sync(dir / "b", 0x1012);
  EXPECT_EQ(::fcntl(plain.handle(), F_GETFL) & O_DSYNC, 0);
  EXPECT_EQ(::fcntl(sync.handle(), F_GETFL) & O_DSYNC, O_DSYNC);
}

TEST_F(FileTest, OpenTimeLocksHoldAgainstOtherOpeners) {
  auto path = existing();
  // flock locks belong to the open file description, so this separate open conflicts with the
  // stream even inside one process.
  int other = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  {
    file shared(path, 0x101);
    EXPECT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0);
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    ::flock(other, LOCK_UN);
  }
  {
    file exclusive(path, 0x201);
    EXPECT_EQ(::flock(other, LOCK_SH | LOCK_NB), -1);
  }
  // Both streams have been destroyed by now, so an exclusive lock is free to take.
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);  // closing released both
  ::close(other);
}

// --- read, write, flush, close ---

TEST_F(FileTest, ReadSetsEofOnlyForNonEmptyRequests) {
  file f(existing(""), 0x1);
  char buffer[4];
  // A request for nothing says nothing about the end of the file, so the state stays ok even
  // though the file is empty.
  EXPECT_EQ(f.read(buffer, 0), 0u);
  EXPECT_EQ(f.state(), state_t::ok);
  EXPECT_EQ(f.read(buffer, 4), 0u);
  EXPECT_EQ(f.state(), state_t::eof);
}

TEST_F(FileTest, ReadReturnsWhatIsThere) {
  file f(existing(), 0x1);
  char buffer[16] = {};
  // A short read is still ok; eof would appear only on a following read that returns nothing.
  EXPECT_EQ(f.read(buffer, 16), 10u);
  EXPECT_EQ(f.state(), state_t::ok);
  EXPECT_EQ(std::string(buffer, 10), "0123456789");
}

TEST_F(FileTest, FailuresShowInTheState) {
  file f(existing(), 0x1);
  // The stream is open for reading only, so the first system call fails and no bytes are counted.
  EXPECT_EQ(f.write("x", 1), 0u);
  EXPECT_EQ(f.state(), state_t::fail);
  file closed;
  char c;
  EXPECT_EQ(closed.read(&c, 1), 0u);
  EXPECT_EQ(closed.state(), state_t::fail);
  EXPECT_EQ(closed.flush(), state_t::fail);
  EXPECT_EQ(closed.truncate(), state_t::fail);
}

TEST_F(FileTest, FlushAndCloseSucceedAndLeaveTheObjectReusable) {
  file f(dir / "f", 0x22);
  EXPECT_EQ(f.write("abc", 3), 3u);
  EXPECT_EQ(f.flush(), state_t::ok);
  EXPECT_EQ(f.close(), state_t::ok);
  EXPECT_EQ(f.handle(), -1);
  EXPECT_EQ(f.close(), state_t::ok);
  EXPECT_EQ(f.open(dir / "f", 0x1), state_t::ok);
  EXPECT_EQ(f.size(), 3u);
}

TEST_F(FileTest, CloseOfAnAlreadyInvalidDescriptorIsForgotten) {
  file f(existing(), 0x1);
  ::close(f.handle());
  // The descriptor was closed behind the stream's back, so the system reports EBADF. The owner
  // takes that as closed already and raises nothing.
  EXPECT_EQ(f.close(), state_t::ok);
  EXPECT_EQ(f.handle(), -1);
}

// --- seek, tell, size, truncate ---

TEST_F(FileTest, SeekFromEachOrigin) {
  file f(existing(), 0x1);
  EXPECT_EQ(f.seek(3, seek_t::beg), 3u);
  EXPECT_EQ(f.seek(2, seek_t::cur), 5u);
  EXPECT_EQ(f.seek(~std::uint64_t{0}, seek_t::cur), 4u);  // one back
  EXPECT_EQ(f.seek(~std::uint64_t{1}, seek_t::end), 8u);  // two before the end
  // Seeking past the end is allowed and does not change the file.
  EXPECT_EQ(f.seek(20, seek_t::beg), 20u);
  EXPECT_EQ(f.state(), state_t::ok);
  // From the beginning the same value means position -1, which lseek rejects.
  EXPECT_EQ(f.seek(~std::uint64_t{0}, seek_t::beg), npos);
  EXPECT_EQ(f.state(), state_t::fail);
  EXPECT_EQ(f.seek(0, static_cast<seek_t>(7)), npos);
  EXPECT_EQ(f.state(), state_t::fail);
}

TEST_F(FileTest, TellAndSizeLeaveStateAndOffsetAlone) {
  file f(existing(), 0x1);
  f.seek(~std::uint64_t{0}, seek_t::beg);
  ASSERT_EQ(f.state(), state_t::fail);
  f.seek(0, seek_t::beg);
  f.skip(4);
  // Fails on purpose, leaving the offset at 4 and the state at fail. The checks below then show
  // that tell and size change neither, although size moves the offset to the end and back.
  f.seek(~std::uint64_t{0}, seek_t::beg);
  EXPECT_EQ(f.tell(), 4u);
  EXPECT_EQ(f.size(), 10u);
  EXPECT_EQ(f.tell(), 4u);
  EXPECT_EQ(f.state(), state_t::fail);
  file closed;
  EXPECT_EQ(closed.tell(), npos);
  EXPECT_EQ(closed.size(), npos);
}

TEST_F(FileTest, SkipRefusesAmountsBeyondTheSignedRange) {
  file f(existing(), 0x1);
  EXPECT_EQ(f.skip(3), 3u);
  EXPECT_TRUE(raises<std::invalid_argument>([&] { f.skip(too_big); }, "file offset too big"));
}

TEST_F(FileTest, TruncateCutsOrExtendsAtTheOffset) {
  file f(existing(), 0x3);
  f.seek(4, seek_t::beg);
  EXPECT_EQ(f.truncate(), state_t::ok);
  EXPECT_EQ(get_file(dir / "existing"), "0123");
  f.seek(6, seek_t::beg);
  EXPECT_EQ(f.truncate(), state_t::ok);
  // The length is given explicitly because a plain literal would stop at the first zero byte.
  // Extending from 4 to 6 adds two zeros.
  EXPECT_EQ(get_file(dir / "existing"), std::string("0123\0\0", 6));
  file reader(dir / "existing", 0x1);
  EXPECT_EQ(reader.truncate(), state_t::fail);
}

// --- times ---

TEST_F(FileTest, TimesAreReadAndSetInWholeSeconds) {
  using namespace std::chrono;
  file f(existing(), 0x3);
  EXPECT_EQ(f.ctime(), unknown_time);
  // The two times are set in turn and both are read after each change, so a setter that overwrote
  // the other time would show up.
  f.set_mtime(1000000000);
  f.set_atime(1200000000);
  EXPECT_EQ(f.atime(), system_clock::time_point(seconds(1200000000)));
  EXPECT_EQ(f.mtime(), system_clock::time_point(seconds(1000000000)));  // not touched by set_atime
  f.set_mtime(1100000000);
  EXPECT_EQ(f.atime(), system_clock::time_point(seconds(1200000000)));
  EXPECT_EQ(f.mtime(), system_clock::time_point(seconds(1100000000)));
}

TEST_F(FileTest, TimeFailures) {
  file f(existing(), 0x1);
  EXPECT_TRUE(raises<std::runtime_error>([&] { f.set_ctime(0); }, "not supported"));
  file closed;
  EXPECT_EQ(closed.atime(), unknown_time);
  EXPECT_EQ(closed.mtime(), unknown_time);
  try {
    closed.set_atime(0);
    FAIL();
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), EBADF);
    // The system_error text continues with the system's own message, so only its beginning is
    // compared.
    EXPECT_EQ(std::string(e.what()).rfind("futimens failed", 0), 0u);
  }
}

// --- record locks ---

// True when another process cannot take a lock on [offset, offset + length) at once.
bool held_elsewhere(const std::filesystem::path& path, off_t offset, off_t length) {
  // Record locks belong to a process and are not inherited over fork, so the child competes as a
  // stranger. It leaves by _exit so that the parent's test cleanup does not run twice.
  pid_t child = ::fork();
  if (child == 0) {
    int fd = ::open(path.c_str(), O_RDWR);
    ::lseek(fd, offset, SEEK_SET);
    ::_exit(::lockf(fd, F_TLOCK, length) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child that did not exit normally does not count as finding a lock.
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST_F(FileTest, LockHoldsASectionAndKeepsTheOffset) {
  auto path = existing();
  file f(path, 0x3);
  f.seek(7, seek_t::beg);
  // Covers bytes 2, 3 and 4, hence byte 3 is held below and byte 5 is free.
  EXPECT_EQ(f.lock(2, 3), state_t::ok);
  EXPECT_EQ(f.tell(), 7u);
  EXPECT_TRUE(held_elsewhere(path, 3, 1));
  EXPECT_FALSE(held_elsewhere(path, 5, 1));
  EXPECT_EQ(f.unlock(2, 3), state_t::ok);
  EXPECT_EQ(f.tell(), 7u);
  EXPECT_FALSE(held_elsewhere(path, 3, 1));
  EXPECT_EQ(f.lock(4, 0), state_t::ok);  // to the end and beyond
  EXPECT_TRUE(held_elsewhere(path, 1000, 1));
}

TEST_F(FileTest, LockWaitsForAnotherProcess) {
  auto path = existing();
  file f(path, 0x3);
  ASSERT_EQ(f.lock(0, 5), state_t::ok);
  // The child writes one byte here once it has its lock, which lets the parent tell waiting from
  // success.
  int signal[2];
  ASSERT_EQ(::pipe(signal), 0);
  pid_t child = ::fork();
  if (child == 0) {
    file other(path, 0x3);
    bool locked = other.lock(2, 1) == state_t::ok;
    ::_exit(locked && ::write(signal[1], "L", 1) == 1 ? 0 : 1);
  }
  ::close(signal[1]);
  // The parent has given up its write end, so if the child dies the read below returns 0 and does
  // not hang. The poll expects 100 ms of silence while bytes 0 to 4 are locked, since the child
  // wants byte 2.
  pollfd waiting{signal[0], POLLIN, 0};
  EXPECT_EQ(::poll(&waiting, 1, 100), 0) << "the child got the lock while it was held";
  f.unlock(0, 5);
  char c = 0;
  EXPECT_EQ(::read(signal[0], &c, 1), 1);
  EXPECT_EQ(c, 'L');
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(signal[0]);
}

TEST_F(FileTest, LockFailures) {
  file reader(existing(), 0x1);
  EXPECT_EQ(reader.lock(0, 1), state_t::fail);  // a write lock needs write access
  file f(dir / "existing", 0x3);
  EXPECT_TRUE(raises<std::invalid_argument>([&] { f.lock(too_big, 1); }, "file offset too big"));
  EXPECT_TRUE(
      raises<std::invalid_argument>([&] { f.unlock(0, too_big); }, "file section length too big"));
  file closed;  // the offset is read first: no exception
  EXPECT_EQ(closed.lock(too_big, 1), state_t::fail);
}

// --- the descriptor owner ---

struct failing_traits {
  // Static because the owner calls the traits without an object; each test therefore resets both
  // values before it starts.
  static inline int calls = 0;
  static inline int error = 0;
  static constexpr int invalid() noexcept { return -1; }
  static int close(int) noexcept {
    ++calls;
    return error;
  }
};

using test_object = vantil::basic_sys_object<int, failing_traits>;

TEST(SysObject, FailedCloseRaisesAndForgetsTheHandle) {
  failing_traits::calls = 0;
  failing_traits::error = EIO;
  // The 7 is just a number: the fake close ignores it, so no real descriptor is touched.
  test_object object(7);
  try {
    object.close();
    FAIL();
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), EIO);
    EXPECT_EQ(std::string(e.what()).rfind("close failed", 0), 0u);
  }
  EXPECT_FALSE(object.is_open());
  object.close();  // never closed twice
  EXPECT_EQ(failing_traits::calls, 1);
}

TEST(SysObject, BadDescriptorCountsAsClosed) {
  failing_traits::calls = 0;
  failing_traits::error = EBADF;
  test_object object(7);
  EXPECT_NO_THROW(object.close());
  EXPECT_FALSE(object.is_open());
}

TEST(SysObject, DestructorAbsorbsAFailedClose) {
  failing_traits::calls = 0;
  failing_traits::error = EIO;
  // The object dies inside the braces. An exception escaping a destructor would end the process,
  // so the error has to be swallowed, and the count shows that the close was still attempted.
  EXPECT_NO_THROW({ test_object object(7); });
  EXPECT_EQ(failing_traits::calls, 1);
}

}  // namespace
