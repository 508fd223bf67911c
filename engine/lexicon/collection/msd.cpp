/*
 * Stores MSD strings in one flat array of 20-byte slots and hands out their byte offsets as codes.
 * Interning scans from the start, or from an offset the caller's hints allow, and appends at the
 * first empty slot. Replacing the content raises the generation, which makes hints learnt earlier
 * void. The functions at the end compare two strings, or match one against a template while
 * carrying variable bindings from call to call.
 */
#include "engine/lexicon/collection/msd.hpp"

#include <algorithm>
#include <cstring>

namespace lxt {

namespace {

// Offset of the entry slot that always stays empty: the table is full once the end of the
// entries reaches it.
constexpr std::size_t last_slot = msd_table_max_strings * msd_entry_size;

using entry = std::array<char, msd_entry_size>;

// Without a NUL, find() gives npos and the size decides. "Rro" becomes three letters, 16 dashes
// and a NUL, so equal MSDs have equal bytes.
entry padded(std::string_view text) {
  entry e;
  e.fill('-');
  const std::size_t n = std::min(text.find('\0'), std::min(text.size(), msd_letters));
  std::copy_n(text.data(), n, e.data());
  e[msd_letters] = '\0';
  return e;
}

bool is_marker(char c) {
  static constexpr std::string_view markers = "AENQVYghlmnostuwy";
  return markers.find(c) != std::string_view::npos;
}

bool is_y(char c) { return c == 'y' || c == 'Y'; }

// Letter i of an MSD for unification; positions past the string's end read as "-" so that a
// short string is never read beyond its NUL (position 19 compares the terminators).
std::array<char, msd_entry_size> unify_view(const char* s) {
  std::array<char, msd_entry_size> a;
  const std::size_t n = ::strnlen(s, msd_entry_size);
  for (std::size_t i = 0; i < msd_entry_size; ++i)
    a[i] = i < n ? s[i] : (i < msd_letters ? '-' : '\0');
  return a;
}

}  // namespace

msd_table::msd_table() : bytes_(std::make_unique<char[]>(msd_table_capacity)) {}

std::optional<msd_code> msd_table::intern(std::string_view text) {
  msd_search_hints hints;
  return intern(text, hints);
}

std::optional<msd_code> msd_table::intern(std::string_view text, msd_search_hints& hints) {
  const entry wanted = padded(text);
  const char marker = wanted[msd_marker];

  std::lock_guard lock(mutex_);
  // Offsets learnt from another table or from replaced content could start the search behind the
  // wanted entry and lead to a duplicate.
  if (hints.table != this || hints.generation != generation_) hints = {{}, {}, this, generation_};

  std::size_t off = 0;
  // The marker is part of the string, so no equal entry can lie before the first one with that
  // marker.
  if (marker == 'Y' && hints.first_upper_y) off = *hints.first_upper_y;
  if (marker == 'y' && hints.first_lower_y) off = *hints.first_lower_y;

  // Noting the first sighting is enough even when a scan starts at a hint: the scans that led to
  // that hint have already noted the markers before it.
  const auto note_marker = [&hints](char m, std::size_t at) {
    auto& first = m == 'y' ? hints.first_lower_y : hints.first_upper_y;
    if ((m == 'y' || m == 'Y') && !first) first = static_cast<std::uint32_t>(at);
  };
  char* const base = bytes_.get();
  for (; off < last_slot && base[off] != '\0'; off += msd_entry_size) {
    note_marker(base[off + msd_marker], off);
    if (std::memcmp(base + off, wanted.data(), msd_entry_size) == 0)
      return static_cast<msd_code>(off);
  }
  // Tested after the search, so a full table still finds the strings it holds.
  if (off >= last_slot) return std::nullopt;

  std::memcpy(base + off, wanted.data(), msd_entry_size);
  // Marks the new end. After the last string this writes at 419980, inside the spare slot.
  base[off + msd_entry_size] = '\0';
  note_marker(marker, off);
  return static_cast<msd_code>(off);
}

const char* msd_table::string(msd_code code) const noexcept {
  std::size_t off = code & msd_offset_mask;
  if (off >= msd_table_capacity) off = 0;
  // The bytes after the last entry slot are never written, so every offset meets a NUL.
  return bytes_.get() + off;
}

bool msd_table::matches(msd_code a, msd_code b) const noexcept {
  return msd_matches(string(a), string(b));
}

std::size_t msd_table::size() const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  while (n * msd_entry_size < last_slot && bytes_[n * msd_entry_size] != '\0') ++n;
  return n;
}

bool msd_table::load(std::span<const char> bytes) {
  std::lock_guard lock(mutex_);
  clear_locked();
  char* const base = bytes_.get();
  std::size_t off = 0;
  for (; off + msd_entry_size <= bytes.size() && bytes[off] != '\0'; off += msd_entry_size) {
    if (off >= last_slot) return false;
    std::memcpy(base + off, bytes.data() + off, msd_letters);
    base[off + msd_letters] = '\0';  // a corrupt entry must not run into the next one
  }
  // No end mark is needed, as clear_locked() has zeroed the array.
  return true;
}

std::vector<char> msd_table::serialise() const {
  std::lock_guard lock(mutex_);
  std::size_t end = 0;
  while (end < last_slot && bytes_[end] != '\0') end += msd_entry_size;
  std::vector<char> out(bytes_.get(), bytes_.get() + end);
  out.push_back('\0');
  return out;
}

void msd_table::reset() {
  std::lock_guard lock(mutex_);
  clear_locked();
  std::memset(bytes_.get(), '-', msd_letters);
}

void msd_table::clear() {
  std::lock_guard lock(mutex_);
  clear_locked();
}

// The caller must hold the mutex.
void msd_table::clear_locked() {
  std::memset(bytes_.get(), 0, msd_table_capacity);
  ++generation_;
}

msd_table& shared_msd_table() {
  static msd_table table;
  return table;
}

bool msd_matches(const char* a, const char* b) noexcept {
  std::size_t i = 0;
  for (; a[i] != '\0'; ++i) {
    if (b[i] == '\0') return false;
    // "?" stands for a letter, never for the end: "Ps?" does not match "Ps".
    if (a[i] != '?' && b[i] != '?' && a[i] != b[i]) return false;
  }
  return b[i] == '\0';
}

bool unify_msd(const char* m_text, const char* t_text, msd_variables& v) noexcept {
  const auto m = unify_view(m_text);
  const auto t = unify_view(t_text);
  // Bindings go into a copy, so an early return leaves the caller's untouched.
  msd_variables w = v;
  for (std::size_t i = 0; i < msd_entry_size; ++i) {
    const char tc = t[i];
    const char mc = m[i];
    if (tc >= '0' && tc <= '9') {
      if (mc == '-') continue;
      char& var = w.slot[static_cast<std::size_t>(tc - '0')];
      // Template "S0z0" against "Sozei" binds 0 to o, then meets e and fails.
      if (var != '-' && var != mc) return false;
      var = mc;
    } else if (tc != '-' && tc != '?' && mc != tc && mc != '-') {
      return false;
    }
  }

  const char x = m[msd_marker];
  if (is_marker(x)) {
    char& bound = w.slot[msd_variables::marker_slot];
    // A y or Y never joins an earlier marker, not even an equal one. Other markers replace each
    // other: n, then s, leaves s.
    if (bound != '-' && (is_y(x) || is_y(bound))) return false;
    // A is in the marker list so that it reaches this refusal; an unlisted letter such as x is
    // ignored.
    if (x == 'A') return false;
    bound = x;
  }
  v = w;
  return true;
}

}  // namespace lxt
