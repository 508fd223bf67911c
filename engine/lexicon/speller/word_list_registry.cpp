/*
 * Loads plain-text word lists into the slots of one shared registry and hands them out by slot
 * number. Opening a list takes the lock, shares or claims a slot, seeks to the offset and reads to
 * the end: a byte-order mark sets the character width, then lines are split, marked and put into
 * the slot's byte area. The slots share one count of pool bytes, so storing a line raises it and
 * freeing a slot lowers it by the same amount.
 */
#include "engine/lexicon/speller/word_list_registry.hpp"

#include <chrono>

#include "vantil/stream/file.hpp"

namespace lxt {

namespace {

const std::vector<std::uint8_t> terminator{0, 0};

// Reads one unit of Char width; false at the end of the stream.
template <typename Char>
bool read_unit(vantil::stream::basic_file& stream, char16_t& c) {
  std::uint8_t b[sizeof(Char)];
  if (stream.read_array(b, sizeof(Char), 1) != 1) return false;
  // Two-byte units are read low byte first. The index sizeof(Char) - 1 keeps the one-byte instance
  // inside its array even in the branch it does not take.
  c = sizeof(Char) == 1 ? b[0] : static_cast<char16_t>(b[0] | (b[sizeof(Char) - 1] << 8));
  return true;
}

template <typename Char>
void step_back(vantil::stream::basic_file& stream) {
  stream.seek(stream.tell() - sizeof(Char), vantil::stream::seek_t::beg);
}

bool store_line(word_list_registry& r, word_list_slot& slot, const std::u16string& line,
                std::size_t unit) {
  // The closing zero character counts too: a four-letter word takes 5 bytes, or 10 as UTF-16.
  std::size_t size = (line.size() + 1) * unit;
  if (r.used + size >= word_list_pool_size) return false;  // the pool is full: the line is dropped
  std::vector<std::uint8_t> bytes;
  bytes.reserve(size);
  for (char16_t c : line) {
    bytes.push_back(static_cast<std::uint8_t>(c));
    if (unit == 2) bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  bytes.insert(bytes.end(), unit, 0);
  // Inserting before the last two bytes keeps the terminator at the end, so the area must already
  // hold one.
  slot.area.insert(slot.area.end() - 2, bytes.begin(), bytes.end());
  r.used += size;
  ++slot.entry_count;
  return true;
}

template <typename Char>
int load_lines(word_list_registry& r, word_list_slot& slot, vantil::stream::basic_file& stream) {
  constexpr std::size_t limit = 510 / sizeof(Char);  // units a line keeps
  std::u16string line;
  // A line keeps 510 bytes or 255 UTF-16 units; after that each further character replaces the
  // last one kept.
  auto put = [&](char16_t c) {
    if (line.size() < limit)
      line += c;
    else
      line.back() = c;
  };
  auto finish = [&] {
    // Just one trailing space is dropped, and only in UTF-16 lists; a line that is a single space
    // stays.
    if (sizeof(Char) == 2 && line.size() >= 2 && line.back() == u' ') line.pop_back();
    if (!line.empty()) store_line(r, slot, line, sizeof(Char));
    line.clear();
  };
  for (;;) {
    char16_t c;
    if (!read_unit<Char>(stream, c)) {
      finish();
      return 0;
    }
    if (c == u'\n') {
      finish();
    } else if (c == u'\r') {
      // CR LF and CR CR LF each end one line. After CR CR another unit must be readable, or the
      // load fails.
      finish();
      char16_t d;
      if (!read_unit<Char>(stream, d)) return 0;
      if (d == u'\r') {
        if (!read_unit<Char>(stream, d)) return word_list_load_failed;
        if (d != u'\n') step_back<Char>(stream);
      } else if (d != u'\n') {
        step_back<Char>(stream);  // a lone CR ends the line; the next one keeps its first character
      }
    } else if (c == u'#' && line.empty()) {
      // With the marker in first place the parsed word is empty, so the line is kept as a comment
      // but matches nothing.
      put(word_list_marker);
      put(u'#');
    } else if (c == u'|' && line.size() * sizeof(Char) < 508) {
      // Under 508 bytes the marker and the bar both fit below the limit. Blanks before the bar go,
      // so "beseda  | x" ends its word right after the last letter.
      auto blanks = line.find_last_not_of(u" \t");
      blanks = blanks == std::u16string::npos ? 0 : blanks + 1;
      if (blanks < line.size()) line.resize(blanks);
      put(word_list_marker);
      put(u'|');
    } else {
      put(c);
    }
  }
}

// The caller holds the registry lock; the public functions lock a mutex that is not recursive, so
// open_word_list comes here directly. New lines are added to what the slot already stores.
int load_locked(word_list_registry& r, int slot, vantil::stream::basic_file& stream) {
  if (slot < 0 || slot >= r.count || r.slots[slot].path.empty()) return word_list_slot_invalid;
  auto& s = r.slots[slot];
  std::uint8_t mark[2] = {};
  auto start = stream.tell();
  auto got = stream.read_array(mark, 1, 2);
  if (got == 2 && mark[0] == 0xFF && mark[1] == 0xFE) {
    s.kind = word_list_kind::utf16;
  } else {
    // Without a mark the bytes just read belong to the first line and must be read again.
    stream.seek(start, vantil::stream::seek_t::beg);
    if (!(got == 2 && s.kind == word_list_kind::utf16)) s.kind = word_list_kind::cp1250;
  }
  return s.kind == word_list_kind::utf16 ? load_lines<char16_t>(r, s, stream)
                                         : load_lines<char>(r, s, stream);
}

// Takes the entry bytes off the pool count but leaves the terminator charged, because the slot
// keeps it: an area of 12 bytes gives back 10.
void free_slot(word_list_registry& r, word_list_slot& s) {
  r.used -= s.area.size() - terminator.size();
  s.area = terminator;
  s.entry_count = 0;
  s.use_count = 0;
  s.kind = word_list_kind::none;
  s.path.clear();
}

}  // namespace

word_list_registry& word_list_registry::instance() {
  static word_list_registry registry;
  return registry;
}

std::unique_lock<std::timed_mutex> lock_word_list_registry() {
  return std::unique_lock<std::timed_mutex>(
      word_list_registry::instance().mutex,
      std::chrono::steady_clock::now() + std::chrono::seconds(1));
}

int open_word_list(const std::string& path, std::uint64_t offset) {
  auto lock = lock_word_list_registry();
  if (!lock.owns_lock()) return word_list_busy;
  auto& r = word_list_registry::instance();
  bool in_memory = !path.empty() && path[0] == '*';
  if (!in_memory) {
    // A list registered twice shares its slot.
    for (int i = 0; i < r.count; ++i)
      if (r.slots[i].path == path && r.slots[i].kind != word_list_kind::none) {
        ++r.slots[i].use_count;
        return i;
      }
  }
  int slot = -1;
  for (int i = 0; i < r.count && slot < 0; ++i)
    if (r.slots[i].path.empty()) slot = i;
  if (slot < 0) {
    if (r.count >= word_list_slot_count) return word_list_no_free_slot;
    slot = r.count++;
    // free_slot below subtracts the terminator's size from the area's size, so a new slot needs
    // its terminator first or the unsigned difference would wrap.
    r.slots[slot].area = terminator;
    r.used += terminator.size();
  }
  auto& s = r.slots[slot];
  free_slot(r, s);
  vantil::stream::file f;
  if (!in_memory) {
    f.open(path, vantil::stream::open_mode::read | vantil::stream::open_mode::shared_lock);
    if (f.state() != vantil::stream::state_t::ok) return word_list_cannot_open;
  }
  // The path marks the slot as taken, and load_locked refuses a slot without one, so it is set
  // before loading.
  s.path = path;
  s.use_count = 1;
  if (in_memory) {
    s.kind = word_list_kind::utf16;
    return slot;
  }
  if (f.seek(offset, vantil::stream::seek_t::beg) != offset || load_locked(r, slot, f) != 0) {
    free_slot(r, s);  // a list that failed to load does not keep its slot
    return word_list_load_failed;
  }
  return slot;
}

int load_word_list(int slot, vantil::stream::basic_file& stream) {
  auto lock = lock_word_list_registry();
  if (!lock.owns_lock()) return word_list_busy;
  return load_locked(word_list_registry::instance(), slot, stream);
}

int close_word_list(int slot) {
  auto lock = lock_word_list_registry();
  if (!lock.owns_lock()) return word_list_busy;
  auto& r = word_list_registry::instance();
  if (slot < 0 || slot >= r.count) return 0;
  auto& s = r.slots[slot];
  if (s.path.empty() || s.kind == word_list_kind::none) return 0;
  if (s.use_count > 1)
    --s.use_count;
  else
    free_slot(r, s);
  return 0;
}

}  // namespace lxt
