/*
 * Loads an ordered table of rows and answers which one fits an analysis first. Loading files each
 * row's index either under the first tag of its prefix or in a list for rows without one, so a
 * lookup visits only those two lists. A separate function writes position-and-letter values over
 * an MSD string.
 */
#include "tools/data_compiler/lemma_rules.hpp"

#include <stdexcept>

#include "tools/data_compiler/text.hpp"

namespace data_compiler {

lemma_rules lemma_rules::load(std::istream& in, const std::string& name) {
  lemma_rules r;
  for_each_row(in, [&](const std::vector<std::string>& fields, int number) {
    if (fields.size() != 3 || fields[1].empty() || fields[2].empty()) {
      throw std::runtime_error(name + ":" + std::to_string(number) +
                               ": a row needs class, lemma, value");
    }
    row x;
    if (fields[0] != "*") x.prefix = split(fields[0], ' ');
    x.pattern = fields[1];
    x.value = fields[2];
    (x.prefix.empty() ? r.any_ : r.by_first_[x.prefix[0]]).push_back(r.rows_.size());
    // The index stored just above was the size before this push, so it is this row's own.
    r.rows_.push_back(std::move(x));
  });
  return r;
}

const std::string* lemma_rules::find(const std::vector<std::string>& tags,
                                     std::string_view lemma) const {
  static const std::vector<std::size_t> kNone;
  // Without tags, only rows with no prefix can fit.
  const auto it = tags.empty() ? by_first_.end() : by_first_.find(tags[0]);
  const auto& classed = it == by_first_.end() ? kNone : it->second;
  // Both lists are in file order: merge them so that the first fitting row wins.
  for (std::size_t a = 0, b = 0; a < classed.size() || b < any_.size();) {
    // The smaller row index goes first: with classed {0, 4} and any {2}, rows are tried 0, 2, 4.
    const bool take_classed = b == any_.size() || (a < classed.size() && classed[a] < any_[b]);
    const row& x = rows_[take_classed ? classed[a++] : any_[b++]];
    // Keeps tags[i] below in range.
    if (x.prefix.size() > tags.size()) continue;
    bool fits = true;
    for (std::size_t i = 0; i < x.prefix.size() && fits; ++i) fits = x.prefix[i] == tags[i];
    if (!fits) continue;
    const std::string_view p = x.pattern;
    if (p == "*") {
      // any lemma
    } else if (p == "=lower") {
      if (has_capital(lemma)) continue;
    } else if (p.size() > 1 && p[0] == '*') {
      if (!ends_with(lemma, p.substr(1))) continue;
    } else if (p != lemma) {
      continue;
    }
    return &x.value;
  }
  return nullptr;
}

void apply_letters(std::string& msd, std::string_view letters) {
  if (letters == "-") return;
  for (const auto& part : split(letters, ' ')) {
    const auto eq = part.find('=');
    int at = 0;
    try {
      at = std::stoi(part.substr(0, eq));
    } catch (const std::logic_error&) {
      at = 0;
    }
    // Positions count from 1 and the last letter must land within 19: "7=em" writes indices 6 and
    // 7. Parts before a malformed one have already been written when this throws.
    if (eq == std::string::npos || at < 1 || at - 1 + part.size() - eq - 1 > 19) {
      throw std::runtime_error("bad letters \"" + std::string(letters) + "\"");
    }
    msd.resize(19, '-');
    for (std::size_t k = eq + 1; k < part.size(); ++k)
      msd[static_cast<std::size_t>(at) - 1 + k - eq - 1] = part[k];
  }
}

}  // namespace data_compiler
