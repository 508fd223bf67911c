/*
 * Sorts word groups into buckets by the strictest thing their first word demands, then answers
 * which groups a token could start. Filing fills and sorts the buckets once per group array; a
 * query then does a binary search per active reading and merges the hits into one ascending list.
 * Filing has to come first, since a query reads nothing but the buckets.
 */
#include "engine/analysis/phrases/group_index.hpp"

#include <algorithm>
#include <bitset>
#include <cstring>

#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/collection/reading.hpp"
#include "engine/lexicon/dictionaries/user_dictionary.hpp"

namespace analysis {

// Keeps just the address and count for holds() to compare, so groups edited in place need filing
// again. An entry outranks an MSD and an MSD outranks the pattern: entry 40 with an MSD is filed
// under 40 alone.
void word_group_index::file(const PrWordGroup* groups, int count) {
  groups_ = groups;
  count_ = count;
  filed_ = true;
  by_entry_.clear();
  by_msd_.clear();
  by_letter_.clear();
  by_text_.clear();
  any_reading_.clear();
  for (int g = 0; g < count && groups != nullptr; ++g) {
    const PrWordGroup& group = groups[g];
    const char* pattern = group.texts[0].data();
    const std::size_t pattern_length = ::strnlen(pattern, group.texts[0].size());
    const std::int32_t entry = group.entries[0];
    const std::int32_t msd = group.msds[0];
    if (entry == -1) {
      by_text_.push_back(g);
    } else if (entry != 0) {
      by_entry_.emplace_back(static_cast<std::uint32_t>(entry), g);
    } else if (msd != -1) {
      by_msd_.emplace_back(static_cast<std::uint32_t>(msd), g);
    } else if (group.flags[0] == 0 && pattern_length == 0) {
      // Such a word takes no reading: the group never starts.
    } else if (pattern_length == 0 || pattern[0] == '?' ||
               (pattern[0] >= '0' && pattern[0] <= '9')) {
      any_reading_.push_back(g);
    } else {
      by_letter_.emplace_back(static_cast<unsigned char>(pattern[0]), g);
    }
  }
  // The binary search in add_from needs this order.
  for (keyed* list : {&by_entry_, &by_msd_, &by_letter_}) std::sort(list->begin(), list->end());
}

void word_group_index::add_from(const keyed& list, std::uint32_t key, std::vector<int>& out) {
  // Group numbers start at 0, so (key, -1) sorts before each pair with that key and the search
  // lands on the first.
  auto at = std::lower_bound(list.begin(), list.end(), std::pair<std::uint32_t, int>(key, -1));
  for (; at != list.end() && at->first == key; ++at) out.push_back(at->second);
}

void word_group_index::candidates(std::span<const PrReading> readings, bool symbol,
                                  PrZbirka0& collection, std::vector<int>& out) const {
  out.clear();
  if (symbol) out.insert(out.end(), by_text_.begin(), by_text_.end());
  bool active = false;
  // Readings of a word mostly share their first MSD letter: its groups are added once.
  std::bitset<256> letters_added;
  for (const PrReading& r : readings) {
    if (r.switched_off()) continue;
    active = true;
    const lxt::msd_code msd = r.msd & lxt::msd_offset_mask;
    add_from(by_entry_, static_cast<std::uint32_t>(r.entry), out);
    add_from(by_msd_, msd, out);
    const char* letters = collection.MsdString(msd);
    // A missing or empty MSD string gives letter 0, under which nothing is filed.
    const unsigned char letter = letters != nullptr ? static_cast<unsigned char>(letters[0]) : 0;
    if (!letters_added.test(letter)) {
      letters_added.set(letter);
      add_from(by_letter_, letter, out);
    }
  }
  if (active) out.insert(out.end(), any_reading_.begin(), any_reading_.end());
  // Two readings can share an entry or an MSD and add the same group twice; sorting brings the
  // copies together for unique.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace analysis
