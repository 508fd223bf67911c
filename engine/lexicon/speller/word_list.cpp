/*
 * Loads a compiled word list into memory and answers whether a word is in it. The file must be
 * opened first and its header read next, because lookups use the masks, roots and trigram table
 * that the header fills in. Words of one or two letters are answered from bit masks; longer ones
 * start at a root chosen by their first letter and walk a trie directly in the file's bytes. The
 * walk goes through a cursor that carries the read position from node to masks to children or
 * tail, so each step must consume exactly its own bytes.
 */
#include "engine/lexicon/speller/word_list.hpp"

#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "vantil/stream/file.hpp"

namespace lxt {

namespace fmt = word_list_format;
using vantil::stream::state_t;

namespace {

// Falls back to EIO when errno is zero, so the exception does not carry a code that means success.
[[noreturn]] void fail_read() {
  throw std::system_error(errno != 0 ? errno : EIO, std::generic_category(), "failed to read");
}

// Little-endian, and p must have four readable bytes. The top byte is widened to unsigned before
// the shift because a value of 128 or more would not fit in a signed int.
std::uint32_t get32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// match_ending_class reads the first character of an ending unchecked, and match_classes skips the
// comparison for rests over four letters; both depend on these limits.
constexpr bool endings_fit() {
  for (const auto& c : fmt::ending_classes)
    for (int i = 0; i < c.count; ++i)
      if (c.endings[i].empty() || c.endings[i].size() > 4) return false;
  return true;
}
static_assert(endings_fit(), "ending tests assume endings of one to four letters");

}  // namespace

// Reads the file's bytes with bounds checks: a walk never leaves the file.
class word_list::cursor {
 public:
  cursor(std::span<const std::uint8_t> bytes, std::size_t at) : bytes_(bytes), at_(at) {}

  std::uint8_t byte() {
    if (at_ >= bytes_.size()) fail_read();
    return bytes_[at_++];
  }
  // Little-endian value of up to four bytes, taken as far as the file reaches.
  std::uint32_t partial(int width) {
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i, ++at_)
      if (at_ < bytes_.size()) v |= static_cast<std::uint32_t>(bytes_[at_]) << (8 * i);
    return v;
  }
  // Neither skip nor move_to checks the position; the next read does, by failing in byte or by
  // supplying zeros in partial.
  void skip(std::size_t n) { at_ += n; }
  void move_to(std::size_t at) { at_ = at; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_;
};

std::uint8_t read_byte(vantil::stream::basic& stream) {
  std::uint8_t b = 0;
  // Cleared so that an error left by an earlier call is not reported as the cause of this one.
  errno = 0;
  if (stream.read(&b, 1) != 1) fail_read();
  return b;
}

void read_file_to_memory(vantil::stream::memory_file& memory, const std::filesystem::path& path,
                         unsigned mode) {
  memory.close();
  vantil::stream::file in;
  in.open(path, mode | 0x8000 | vantil::stream::open_mode::read);
  if (in.state() != state_t::ok)
    throw std::system_error(errno, std::generic_category(), "failed to open " + path.string());
  auto size = in.size();
  // The size only serves to reserve room; the loop below reads until nothing more comes, so an
  // unknown size works as well.
  if (size != vantil::stream::npos && !memory.reserve(size, true)) throw std::bad_alloc();
  std::uint64_t total = 0;
  std::uint8_t chunk[65536];
  for (;;) {
    auto n = in.read(chunk, sizeof chunk);
    if (n == 0) break;
    if (total > std::numeric_limits<std::uint64_t>::max() - n)
      throw std::invalid_argument("add overflow");
    total += n;
    if (memory.write(chunk, n) != n) throw std::bad_alloc();
  }
  // A read of zero bytes ends the loop both at the end of the file and on an error; the stream
  // state tells them apart.
  if (in.state() == state_t::fail)
    throw std::system_error(errno, std::generic_category(), "failed to read " + path.string());
  memory.seek(0, vantil::stream::seek_t::beg);
}

std::span<const std::uint8_t> word_list::bytes() const { return image_; }

int word_list::open_file(const std::filesystem::path& path) {
  try {
    read_file_to_memory(file, path, vantil::stream::open_mode::shared_lock);
    // A view into the storage of file, valid only as long as that storage is neither closed nor
    // changed.
    image_ = {reinterpret_cast<const std::uint8_t*>(file.data()),
              static_cast<std::size_t>(file.size())};
    return 0;
  } catch (...) {
    file.close();
    // Dropped together with the file, so that no view of released memory remains.
    image_ = {};
    return 3;
  }
}

int word_list::read_header() {
  auto b = bytes();
  if (b.size() < fmt::signature_at + fmt::signature.size()) fail_read();
  if (std::memcmp(b.data() + fmt::signature_at, fmt::signature.data(), fmt::signature.size()) != 0)
    return 2;
  // A file that ends inside its header blocks is refused rather than half read.
  if (b.size() < fmt::nodes_at) fail_read();
  for (int i = 0; i < fmt::trigram_count; ++i)
    trigrams[i] = get32(b.data() + fmt::trigrams_at + 4 * i);
  for (int i = 0; i < fmt::letter_count; ++i) {
    primary_masks[i] = get32(b.data() + fmt::primary_masks_at + 4 * i);
    secondary_masks[i] = get32(b.data() + fmt::secondary_masks_at + 4 * i);
    primary_roots[i] = get32(b.data() + fmt::primary_roots_at + 4 * i);
    secondary_roots[i] = get32(b.data() + fmt::secondary_roots_at + 4 * i);
  }
  // Set last, so a list whose header failed on its first reading stays marked as not loaded.
  loaded = true;
  return 0;
}

bool word_list::supplementary_offset(std::uint32_t& offset) const {
  auto b = bytes();
  if (b.size() < fmt::supplementary_offset_at + 4) return false;
  offset = get32(b.data() + fmt::supplementary_offset_at);
  return true;
}

bool word_list::match_ending_class(cursor& at, int cls, std::string_view rest) const {
  const auto& ec = fmt::ending_classes[cls];
  // Bit i of the mask stands for ending i of the class. The whole mask is consumed up front, which
  // leaves the cursor at the next class whatever the result.
  std::uint32_t mask = at.partial(ec.width);
  // Clears the lowest set bit each time: mask 5 tests endings 0 and 2. The loop condition also
  // keeps zero away from __builtin_ctz, whose result is undefined for it.
  for (; mask != 0; mask &= mask - 1) {
    int i = __builtin_ctz(mask);
    if (i >= ec.count) break;
    auto e = ec.endings[i];
    if (e.size() == rest.size() && e[0] == rest[0] && e == rest) return true;
  }
  return false;
}

// The low half of second_byte is the second class and the high half the third: 0x52 means classes
// 2 and 5. A third class counts only when there is a second. When the result is false the cursor
// stands behind all the masks, where find_in_trie goes on reading.
bool word_list::match_classes(cursor& at, int first, int second_byte, std::string_view rest) const {
  if (first == 0) return false;
  int second = second_byte & 15, third = second_byte >> 4;
  if (rest.empty() || rest.size() > 4) {
    // No ending can match: step over the mask bytes of the classes in force.
    at.skip(fmt::ending_classes[first].width);
    if (second) at.skip(fmt::ending_classes[second].width);
    if (second && third) at.skip(fmt::ending_classes[third].width);
    return false;
  }
  if (match_ending_class(at, first, rest)) return true;
  if (second == 0) return false;
  if (match_ending_class(at, second, rest)) return true;
  return third != 0 && match_ending_class(at, third, rest);
}

// A node is a flag byte, an optional byte of further classes, the ending masks, and then either a
// table of child offsets or a tail of sorted texts. Each step down uses up one letter of rest, so
// the descent ends even if the offsets form a loop.
bool word_list::find_in_trie(std::uint32_t root, std::string_view rest) const {
  cursor at(bytes(), root);
  for (;;) {
    std::uint8_t f = at.byte();
    if (rest.empty()) return f & fmt::is_word;
    int e = (f & fmt::has_second_class) ? at.byte() : 0;
    if (match_classes(at, f & 15, e, rest)) return true;
    if (f & fmt::has_children) {
      auto c = static_cast<unsigned char>(rest[0]);
      if (!fmt::is_letter(c)) return false;
      at.skip(4 * static_cast<std::size_t>(fmt::letter_index(c)));
      // Offsets count from the start of the file; zero means that no word continues with this
      // letter.
      std::uint32_t child = at.partial(4);
      if (child == 0) return false;
      at.move_to(child);
      rest.remove_prefix(1);
      continue;
    }
    if (!(f & fmt::has_tail)) return false;

    char text[fmt::longest_tail_text];
    std::size_t length = 0;
    for (;;) {
      std::uint8_t b = at.byte();
      std::size_t keep = 0;
      // A byte below 96 tells how many letters to keep from the previous entry. After "abc", the
      // bytes 2 and 'd' make "abd". Bytes from 96 to 127 are text, and the first one from 128 up
      // is the entry's flag byte.
      if (b < 96) {
        keep = b;
        b = at.byte();
      }
      if (keep > length) fail_read();  // refers to more text than the previous entry had
      length = keep;
      for (; b < 128; b = at.byte()) {
        if (length == sizeof text) return false;
        text[length++] = static_cast<char>(b);
      }
      std::uint8_t g = b;
      int ge = (g & fmt::has_second_class) ? at.byte() : 0;
      std::size_t common = 0, shorter = std::min(length, rest.size());
      while (common < shorter && text[common] == rest[common]) ++common;
      if (common == length && common == rest.size()) return g & fmt::is_word;
      if (common == rest.size()) return false;  // the rest is a proper prefix of the text
      // The entries are in ascending order, so once the text sorts after the rest no later entry
      // can match.
      if (common<length&& static_cast<unsigned char>(text[common])> static_cast<unsigned char>(
              rest[common]))
        return false;
      bool stem = common == length;  // the text is a proper prefix of the rest
      // With text "ka" and rest "kama" the ending to test is "ma". If the text is no prefix, the
      // empty ending makes match_classes merely step over the masks to the next entry.
      std::string_view ending = stem ? rest.substr(length) : std::string_view{};
      if (match_classes(at, g & 15, ge, ending)) return true;
      if (!(g & fmt::more_entries)) return false;
    }
  }
}

// The primary list is asked first, so a word found in both counts as primary.
listed word_list::lookup(std::string_view word) const {
  if (word.empty()) return listed::absent;
  for (unsigned char c : word)
    if (!fmt::is_letter(c)) return listed::absent;
  int first = fmt::letter_index(static_cast<unsigned char>(word[0]));
  if (word.size() <= 2) {
    // Bit 0 stands for the one-letter word itself, and the bits above it for a second letter:
    // index 4 uses bit 5.
    int bit = word.size() == 1 ? 0 : fmt::letter_index(static_cast<unsigned char>(word[1])) + 1;
    if (primary_masks[first] >> bit & 1) return listed::primary;
    if (secondary_masks[first] >> bit & 1) return listed::secondary;
    return listed::absent;
  }
  if (primary_roots[first] != 0 && find_in_trie(primary_roots[first], word.substr(1)))
    return listed::primary;
  if (secondary_roots[first] != 0 && find_in_trie(secondary_roots[first], word.substr(1)))
    return listed::secondary;
  return listed::absent;
}

// Slides over the word with the two previous letters choosing a table entry and the next letter a
// bit in it. For "abc" it checks start-start-a, start-a-b and a-b-c; bit 31 then tells whether a
// word may end in "bc".
bool word_list::trigrams_allow(std::string_view word) const {
  int x = fmt::word_start, y = fmt::word_start;
  for (unsigned char c : word) {
    if (!fmt::is_letter(c)) return false;
    int z = fmt::letter_index(c);
    if (!(trigrams[x * 32 + y] >> z & 1)) return false;
    x = y;
    y = z;
  }
  return trigrams[x * 32 + y] >> 31 & 1;
}

void word_list::release() {
  // With the tag gone, spell_checker::suggest rejects the handle as not being a word list.
  tag = 0;
  loaded = false;
  file.close();
  image_ = {};
}

}  // namespace lxt
