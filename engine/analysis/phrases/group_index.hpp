#pragma once
// Which word groups may start at a position. Each group is filed under what its first word
// asks of a reading (an entry, an MSD, the MSD string's first letter, or a token given by
// text), so the phrase records try at each position only the groups that one of its readings
// can start, instead of matching every group against every reading.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

class PrZbirka0;
struct PrReading;
struct PrWordGroup;

namespace analysis {

class word_group_index {
 public:
  // Whether `groups` are the ones filed.
  bool holds(const PrWordGroup* groups, int count) const {
    return filed_ && groups == groups_ && count == count_;
  }
  // Files the groups anew.
  void file(const PrWordGroup* groups, int count);
  // Sets `out` to the groups, ascending and each once, whose first word may match a token
  // with these readings; `symbol` says whether the token may stand for a word given by text.
  void candidates(std::span<const PrReading> readings, bool symbol, PrZbirka0& collection,
                  std::vector<int>& out) const;

 private:
  using keyed = std::vector<std::pair<std::uint32_t, int>>;  // (key, group), sorted
  static void add_from(const keyed& list, std::uint32_t key, std::vector<int>& out);

  const PrWordGroup* groups_ = nullptr;
  int count_ = 0;
  bool filed_ = false;
  keyed by_entry_;
  keyed by_msd_;
  keyed by_letter_;
  std::vector<int> by_text_;
  std::vector<int> any_reading_;
};

}  // namespace analysis
