#pragma once
// File access of the user dictionaries: opening a dictionary file that is still the one its
// path names, reading it byte by byte through the block cache, and splitting its lines.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/lexicon/dictionaries/user_dictionary.hpp"
#include "vantil/stream/basic.hpp"
#include "vantil/stream/file.hpp"

namespace lxt::user_dictionary {

using file_stamp = PrUporabniskiSlovar::file_stamp;
using pair_line = PrUporabniskiSlovar::pair_line;

// Open modes: reading with a shared lock; the writers' read-write open that creates a
// missing file, here with an exclusive lock so that writers of other processes queue.
inline constexpr unsigned kReadMode = 0x8181;
inline constexpr unsigned kWriteMode = 0x93 | vantil::stream::open_mode::exclusive_lock;

// The identity of an open descriptor; nullopt when it cannot be read.
std::optional<file_stamp> StampOf(int descriptor);

// Opens `path` and makes sure the descriptor still names the file at `path` once the open
// lock is held (a writer may have replaced the file meanwhile). The stamp of the opened
// file goes to `stamp`. False when the file could not be opened.
bool OpenCurrent(vantil::stream::file& file, const std::string& path, unsigned mode,
                 file_stamp* stamp);

// Bytes of a stream in order, read a block at a time.
class byte_source {
 public:
  explicit byte_source(vantil::stream::basic& stream) : stream_(stream) {}
  // The next byte, or -1 at the end.
  int get() {
    if (at_ == end_ && !Fill()) return -1;
    return static_cast<unsigned char>(buffer_[at_++]);
  }

 private:
  bool Fill();

  vantil::stream::basic& stream_;
  std::array<char, 4096> buffer_{};
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  bool done_ = false;
};

// One line of a unit, pattern or word-group file.
struct line {
  std::string text;         // without LF and the CR before it; at most kTextLimit bytes
  bool terminated = false;  // ended by LF, not by the end of the file
  bool overlong = false;    // more than kTextLimit bytes; text holds the first ones
};

// The next line; false at the end of the file.
bool ReadLine(byte_source& in, line& out);

// The lines of a replacement, word-text, entry-text or additional-word file up to a line
// starting with "$": the first part up to `separator`, the second after it; bytes below
// 32 other than the separator are dropped, and each part keeps kTextLimit bytes.
std::vector<pair_line> ReadPairs(byte_source& in, char separator);

// Whether the text holds a byte below 32.
bool HasControlByte(std::string_view text);

}  // namespace lxt::user_dictionary
