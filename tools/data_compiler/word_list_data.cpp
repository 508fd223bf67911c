/*
 * Sorts word forms into the three lists of the speller's word list. Each word passes through one
 * filter that skips it or places it by its letters and capitals; abbreviations take the same path
 * once their final periods are gone. Sets remove duplicates and keep the output sorted.
 */
#include "tools/data_compiler/word_list_data.hpp"

#include "tools/data_compiler/text.hpp"

namespace data_compiler {

lxt::writer::word_list_source word_list_content(const std::set<std::string>& words,
                                                const std::vector<std::string>& abbreviations,
                                                word_list_counts& counts) {
  lxt::writer::word_list_source s;
  std::set<std::string> primary, secondary, supplementary;
  auto add = [&](const std::string& w) {
    if (w.empty() || w.find(' ') != std::string::npos || w[0] == '$') {
      ++counts.skipped;
      return;
    }
    const auto t = to_u32(w);
    bool letters = true, any_letter = false, later_capital = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
      const bool letter = is_upper(t[i]) || is_lower(t[i]);
      letters &= letter;
      any_letter |= letter;
      later_capital |= i > 0 && is_upper(t[i]);
    }
    // The speller splits words at periods and takes numbers as they are.
    if (!any_letter || w.find('.') != std::string::npos) {
      ++counts.skipped;
      return;
    }
    const bool storable = letters && !lxt::writer::to_seven_bit(w).empty();
    const bool capital_first = is_upper(t[0]);
    // "NATO" passes, being all capitals, and is stored below as "nato" in the secondary list; a
    // word with a capital only inside goes to the supplementary list.
    if (!storable || (later_capital && !all_capitals(w))) {
      // Digits, hyphens, foreign letters, mixed case: the supplementary list keeps them as written.
      supplementary.insert(w);
    } else if (!capital_first) {
      primary.insert(w);
    } else {
      secondary.insert(lowercase(w));
    }
  };
  for (const auto& w : words) add(w);
  for (auto a : abbreviations) {
    while (!a.empty() && a.back() == '.') a.pop_back();
    // "itd." is added as "itd", but "d.o.o." becomes "d.o.o" and is skipped for its inner periods.
    if (!a.empty()) add(a);
  }
  // A word also correct in lower case needs no secondary entry: with "miza" present, "Miza" adds
  // nothing.
  for (const auto& w : primary) secondary.erase(w);
  s.primary.assign(primary.begin(), primary.end());
  s.secondary.assign(secondary.begin(), secondary.end());
  std::string text = "# Words the 7-bit list cannot hold, as written.\n";
  for (const auto& w : supplementary) text += w + "\n";
  s.supplementary = lxt::writer::utf16_supplementary(text);
  // These counts are overwritten, while skipped is added to, so the caller passes a zeroed struct.
  counts.primary = s.primary.size();
  counts.secondary = s.secondary.size();
  counts.supplementary = supplementary.size();
  return s;
}

}  // namespace data_compiler
