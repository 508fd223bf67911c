#pragma once
// The process-wide registry of supplementary word lists (plain-text lists of words that the
// speller accepts beside the compiled word list), up to 60 lists in one pool.
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "vantil/stream/basic.hpp"

namespace lxt {

inline constexpr int word_list_slot_count = 60;
inline constexpr std::size_t word_list_pool_size = 3'024'000;

// Results of the registry operations.
inline constexpr int word_list_slot_invalid = -1001;
inline constexpr int word_list_no_free_slot = -1002;
inline constexpr int word_list_cannot_open = -1003;
inline constexpr int word_list_busy = -1004;  // the registry lock was not had within a second
inline constexpr int word_list_load_failed = -1005;

// Character kinds of a list.
enum class word_list_kind { none, cp1250, utf16 };

// In a stored entry this character ends the word; what follows it is a note or a comment.
inline constexpr char16_t word_list_marker = 1;

struct word_list_slot {
  std::string path;  // empty: the slot is free
  std::uint64_t use_count = 0;
  std::uint32_t entry_count = 0;
  word_list_kind kind = word_list_kind::none;
  // Stored entries, each ended by a zero character, then a terminator of two zero bytes.
  std::vector<std::uint8_t> area;
};

class word_list_registry {
 public:
  static word_list_registry& instance();

  std::array<word_list_slot, word_list_slot_count> slots;
  int count = 0;         // slots ever taken
  std::size_t used = 0;  // bytes of the pool in use, terminators included
  std::timed_mutex mutex;
};

// Takes the registry lock, waiting at most one second; the lock is not owned on timeout.
std::unique_lock<std::timed_mutex> lock_word_list_registry();

// Registers a list and returns its slot (0-59) or a negative result above. A path that
// begins with "*" gives an empty in-memory UTF-16 list without a file.
int open_word_list(const std::string& path, std::uint64_t offset);
// Reads a list from the stream's position to its end into the slot.
int load_word_list(int slot, vantil::stream::basic_file& stream);
// Releases one registration of the slot; 0, or word_list_busy.
int close_word_list(int slot);

// One parsed entry of a stored list. Windows-1250 lists give bytes, UTF-16 lists units.
template <typename Char>
struct word_list_entry {
  std::basic_string_view<Char> word;  // empty for comments and notes only
  bool own_case = false;              // "=": the entry demands its own case
};

// Calls visit(entry) for every entry of a slot in order until it returns true; the caller
// holds the registry lock. Returns false when the slot is not valid or not in use.
template <typename Char, typename Visit>
bool for_each_word_list_entry(const word_list_slot& slot, Visit&& visit);

// The entry structure of one stored line: optional "$" or "*", optional "=", the word up to
// the marker or the end.
template <typename Char>
word_list_entry<Char> parse_word_list_entry(std::basic_string_view<Char> text) {
  word_list_entry<Char> e;
  if (!text.empty() && (text[0] == Char('$') || text[0] == Char('*'))) text.remove_prefix(1);
  if (!text.empty() && text[0] == Char('=')) {
    e.own_case = true;
    text.remove_prefix(1);
  }
  auto marker = text.find(Char(word_list_marker));
  e.word = text.substr(0, marker);
  return e;
}

template <typename Char, typename Visit>
bool for_each_word_list_entry(const word_list_slot& slot, Visit&& visit) {
  const auto* p = slot.area.data();
  const auto* end = p + slot.area.size();
  auto unit = [&](const std::uint8_t* q) -> Char {
    if constexpr (sizeof(Char) == 1)
      return static_cast<Char>(*q);
    else
      return static_cast<Char>(q[0] | (q[1] << 8));
  };
  std::basic_string<Char> text;
  while (p + sizeof(Char) <= end && unit(p) != 0) {
    text.clear();
    for (; p + sizeof(Char) <= end && unit(p) != 0; p += sizeof(Char)) text += unit(p);
    p += sizeof(Char);
    auto entry = parse_word_list_entry<Char>(text);
    if (!entry.word.empty() && visit(entry)) break;
  }
  return true;
}

}  // namespace lxt
