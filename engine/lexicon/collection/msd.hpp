#pragma once
// Morphosyntactic descriptions (MSDs) and their codes.
//
// An MSD string has 19 letters: letter 1 the part of speech, letter 19 a marker outside the
// grammar proper, "-" for a letter that is not set. Every reading names its MSD by a code:
// the byte offset of the string in one process-wide table, 20 bytes per entry (19 letters and
// a NUL). Entries are appended under the table's mutex and never change or move once
// written, so reading a string by its code needs no lock.
//
// Code bits: 0-29 the offset, 30 ignored here, 31 set when the analysis switched the reading
// off. An offset at or beyond the table's capacity reads as code 0.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

class PrZbirka0;

namespace lxt {

using msd_code = std::uint32_t;

inline constexpr std::size_t msd_letters = 19;
inline constexpr std::size_t msd_entry_size = msd_letters + 1;
inline constexpr std::size_t msd_table_capacity = 420000;  // bytes
// The last entry slot stays empty as the table's end, so 20999 strings fit and the largest
// code handed out is 419960.
inline constexpr std::size_t msd_table_max_strings = msd_table_capacity / msd_entry_size - 1;

inline constexpr msd_code msd_switched_off = 0x80000000u;
inline constexpr msd_code msd_offset_mask = 0x3fffffffu;

constexpr bool msd_is_switched_off(msd_code code) { return (code & msd_switched_off) != 0; }

// Position of the marker letter (letter 19) in an MSD string.
inline constexpr std::size_t msd_marker = msd_letters - 1;

// Where one collection's searches for "y"- and "Y"-marked MSDs may start: the offsets of the
// first table entries with those markers, once seen. Each collection keeps its own; it is
// bound to the table (and table generation) it was learnt from.
struct msd_search_hints {
  std::optional<std::uint32_t> first_lower_y;
  std::optional<std::uint32_t> first_upper_y;
  const void* table = nullptr;
  std::uint64_t generation = 0;
};

class msd_table {
 public:
  msd_table();
  msd_table(const msd_table&) = delete;
  msd_table& operator=(const msd_table&) = delete;

  // Interns `text`: at most 19 letters are taken (up to a NUL), padded with "-". Returns the
  // code of the equal entry, appending one when there is none; nullopt when the table is
  // full and the string is not in it.
  std::optional<msd_code> intern(std::string_view text, msd_search_hints& hints);
  std::optional<msd_code> intern(std::string_view text);

  // The string of a code; bits 30 and 31 are ignored, offsets of the capacity or more give
  // the first entry. Never null. No lock: the caller holds a code handed out earlier.
  const char* string(msd_code code) const noexcept;
  // msd_matches of the strings of two codes.
  bool matches(msd_code a, msd_code b) const noexcept;

  // Number of strings in the table.
  std::size_t size() const;

  // Replaces the content with serialised entries (19 letters and a NUL each, ended by an
  // empty entry or the end of the bytes). Returns false when the bytes hold more strings
  // than fit; the first 20999 are kept then.
  bool load(std::span<const char> bytes);
  // The serialised table: every entry, then one NUL (20 times the count plus 1 bytes).
  std::vector<char> serialise() const;
  // One entry, the string of 19 "-" (the table of a collection that could not be opened).
  void reset();
  // No entries.
  void clear();

 private:
  void clear_locked();

  mutable std::mutex mutex_;
  std::unique_ptr<char[]> bytes_;  // msd_table_capacity bytes, zero beyond the last entry
  std::uint64_t generation_ = 0;   // changes whenever entries are replaced
};

// The table shared by every collection of the process.
msd_table& shared_msd_table();

// Whether two MSD strings match letter by letter; "?" in either matches any letter. The
// second must end where the first ends.
bool msd_matches(const char* a, const char* b) noexcept;

// Bindings of a template's variables: slots 0-9 for the digits, slot 10 for the marker;
// "-" is unbound.
struct msd_variables {
  static constexpr std::size_t marker_slot = 10;
  std::array<char, 11> slot;
  msd_variables() { slot.fill('-'); }
  bool operator==(const msd_variables&) const = default;
};

// Matches a reading's MSD `m` against a template `t` and binds the template's variables:
// a digit binds the variable to the reading's letter (a "-" in the reading binds nothing),
// "-" and "?" match anything, any other letter must equal the reading's letter or meet a
// "-". Then the reading's marker is unified with the marker slot. On failure `v` is left
// as it was.
bool unify_msd(const char* m, const char* t, msd_variables& v) noexcept;

// The MSD string of a code for the outer layers (result assembly, inflection); throws
// std::invalid_argument "unknown MSD code" when the collection gives no string.
const char* msd_string(PrZbirka0* collection, msd_code code);

}  // namespace lxt
