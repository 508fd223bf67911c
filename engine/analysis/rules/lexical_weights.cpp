/*
 * Turns rows of weight text into a table and answers which signed weight applies to a lexicon
 * entry in a given reading. Read parses each line, resolves its pattern to an entry code through
 * the collection, and fills three parallel vectors plus a sorted index of code and row. Weight and
 * Lists search that index alone, so they find nothing until Read has run. When several rows share
 * an entry, the earliest one whose flags fit decides.
 */
#include "engine/analysis/rules/lexical_weights.hpp"

#include <algorithm>
#include <array>

#include "engine/analysis/core/analysis.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace analysis_data {
// Converted to a string_view in Read, which measures it up to its first zero character, so the
// data must end with one.
extern const char lexical_weights_text[];
}

namespace analysis {

namespace {

// Indexed by the weight letter, 'a' to 'z': "+c" gives 1000 and "-h" gives -200000. The largest
// value still fits in 32 bits with either sign.
constexpr std::array<std::int32_t, 26> scale{
    1,         100,       1000,      10000,      50000,     100000,    150000,
    200000,    300000,    400000,    500000,     1000000,   2000000,   4000000,
    8000000,   10000000,  20000000,  50000000,   100000000, 200000000, 400000000,
    790000000, 800000000, 810000000, 1000000000, 2000000000};

std::uint8_t number_bit(char letter) {
  switch (letter) {
    case 'e':
      return lexical_weight_list::singular;
    case 'd':
      return lexical_weight_list::dual;
    case 'm':
      return lexical_weight_list::plural;
    default:
      return 0;
  }
}

// Zero means the letter is no flag, which makes ParseLexicalWeight stop at that row.
std::uint8_t flag_bit(char letter) {
  switch (letter) {
    case 'o':
      return lexical_weight_list::masculine;
    case 'z':
      return lexical_weight_list::feminine;
    case 's':
      return lexical_weight_list::neuter;
    case 'i':
      return lexical_weight_list::nominative;
    default:
      return number_bit(letter);
  }
}

// Whether the row's flags admit a reading with MSD string m.
bool admits(std::uint8_t flags, const char* m) {
  constexpr std::uint8_t numbers =
      lexical_weight_list::singular | lexical_weight_list::dual | lexical_weight_list::plural;
  constexpr std::uint8_t genders =
      lexical_weight_list::masculine | lexical_weight_list::feminine | lexical_weight_list::neuter;
  // A zero bit means the MSD letter matches no flag in the group; such a reading passes instead of
  // being refused.
  const auto needs = [&](std::uint8_t bit) { return bit == 0 || (flags & bit) != 0; };
  // A group with no flag set restricts nothing, and the groups that are set must all agree. The
  // string must reach the positions tested, up to index 11 for 'P'.
  if ((flags & numbers) != 0) {
    switch (m[0]) {
      case 'K':
        if (!needs(number_bit(m[3]))) return false;
        break;
      case 'Z':
        if (!needs(number_bit(m[4]))) return false;
        break;
      case 'S':
        if (!needs(number_bit(m[8]))) return false;
        break;
      case 'P':
        // The number of the form, or the governed number at letter 12 of a quantity word.
        if (m[4] == 'e' && m[11] == '-' && !needs(lexical_weight_list::singular)) return false;
        if (m[4] == 'd' && !needs(lexical_weight_list::dual)) return false;
        if (m[4] == 'm' && !needs(lexical_weight_list::plural)) return false;
        // With "!e", a form with 'e' at index 4 and 'm' at index 11 is refused here, while "!m"
        // admits it. A 'd' form with 'm' at index 11 needs both the dual and plural flags.
        if (m[4] != 'm' && m[11] == 'm' && !needs(lexical_weight_list::plural)) return false;
        break;
      default:
        break;
    }
  }
  if ((flags & genders) != 0 && m[0] == 'S') {
    const std::uint8_t bit = m[2] == 'm'   ? lexical_weight_list::masculine
                             : m[2] == 'z' ? lexical_weight_list::feminine
                             : m[2] == 's' ? lexical_weight_list::neuter
                                           : 0;
    if (!needs(bit)) return false;
  }
  if ((flags & lexical_weight_list::nominative) != 0) {
    if ((m[0] == 'K' || m[0] == 'S') && m[4] != 'i') return false;
    if ((m[0] == 'P' || m[0] == 'Z') && m[5] != 'i') return false;
  }
  return true;
}

}  // namespace

// For example, "!m-d" followed by a pattern gives flags 4, weight -10000 and the pattern as entry.
lexical_weight_text ParseLexicalWeight(std::string_view row) {
  lexical_weight_text out;
  std::size_t i = 0;
  while (i < row.size() && row[i] == '!') {
    const std::uint8_t bit = i + 1 < row.size() ? flag_bit(row[i + 1]) : 0;
    if (bit == 0) return out;
    out.flags |= bit;
    i += 2;
  }
  if (i + 1 >= row.size() || (row[i] != '+' && row[i] != '-') || row[i + 1] < 'a' ||
      row[i + 1] > 'z')
    return out;
  const std::int32_t value = scale[static_cast<std::size_t>(row[i + 1] - 'a')];
  out.weight = row[i] == '+' ? value : -value;
  out.entry = std::string(row.substr(i + 2));
  return out;
}

void lexical_weight_list::Read(std::string_view text, PrZbirka0* collection) {
  entries_.clear();
  weights_.clear();
  flags_.clear();
  by_entry_.clear();
  // Blank and comment lines do not count towards the capacity, but malformed rows do, since they
  // are stored too.
  while (!text.empty() && entries_.size() < capacity) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    const lexical_weight_text row = ParseLexicalWeight(line);
    std::int32_t code = 0, msd = 0;
    // Without a collection, or when the search returns nonzero, the row is kept with code 0, so
    // row numbers still follow the text.
    if (row.entry.empty() || collection == nullptr ||
        collection->FindEntry(row.entry.c_str(), &code, &msd) != 0)
      code = 0;
    entries_.push_back(static_cast<std::uint32_t>(code));
    weights_.push_back(row.weight);
    flags_.push_back(row.flags);
  }
  for (std::size_t row = 0; row < entries_.size(); ++row)
    if (entries_[row] != 0) by_entry_.emplace_back(entries_[row], static_cast<std::uint32_t>(row));
  // Pairs sort by code and then row, which keeps text order within an entry; Weight relies on this
  // to try earlier rows first.
  std::sort(by_entry_.begin(), by_entry_.end());
}

void lexical_weight_list::Read(PrZbirka0* collection) {
  Read(analysis_data::lexical_weights_text, collection);
}

std::int64_t lexical_weight_list::Weight(std::int32_t entry, const char* msd) const {
  const auto code = static_cast<std::uint32_t>(entry);
  if (code == 0) return 0;
  // Row 0 is the lowest possible, so the search lands on the entry's first row. If rows 3 and 7
  // share a code and row 3 is plural only, a singular noun reading moves on to row 7. With a null
  // msd, only a row without flags can match.
  for (auto it = std::lower_bound(by_entry_.begin(), by_entry_.end(), std::pair{code, 0u});
       it != by_entry_.end() && it->first == code; ++it) {
    const std::size_t row = it->second;
    if (flags_[row] == 0 || (msd != nullptr && admits(flags_[row], msd))) return weights_[row];
  }
  return 0;
}

bool lexical_weight_list::Lists(std::int32_t entry) const {
  const auto code = static_cast<std::uint32_t>(entry);
  const auto it = std::lower_bound(by_entry_.begin(), by_entry_.end(), std::pair{code, 0u});
  return code != 0 && it != by_entry_.end() && it->first == code;
}

}  // namespace analysis

std::int64_t PrAnaliza1::LexicalWeight(std::int32_t entry, lxt::msd_code msd) const {
  if (collection == nullptr || !lexical_weights.Lists(entry)) return 0;
  return lexical_weights.Weight(entry, collection->MsdString(msd & lxt::msd_offset_mask));
}
