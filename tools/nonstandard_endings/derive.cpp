/*
 * Turns a list of ending groups and a lexicon into rows of an ending table. The readers check the
 * text cells and build families and groups from them; derive then sorts a family's lexicon forms
 * by MSD prefix, counts for each prefix the lemmas whose forms end in the group's replacement, and
 * keeps the prefixes with enough of them. Prefixes given in the list skip the counting. Malformed
 * rows and unknown family names end in std::runtime_error.
 */
#include "tools/nonstandard_endings/derive.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace nonstandard_endings {

namespace {

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// A doubled or trailing bar yields an empty alternative, which read_families refuses because it
// has no letters.
std::vector<std::string> alternatives(const std::string& slot) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const auto bar = slot.find('|', start);
    out.push_back(slot.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return out;
    start = bar + 1;
  }
}

// Letters of a pattern: each a set of accepted letters, empty for any.
std::vector<std::string> pattern_letters(const std::string& pattern) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '?') {
      out.emplace_back();
    } else if (pattern[i] == '[') {
      // Letters in a class are taken one by one, with no ranges: [a-c] accepts a, - and c. An
      // empty class is refused because an empty set already means any letter.
      const auto close = pattern.find(']', i);
      if (close == std::string::npos || close == i + 1)
        throw std::runtime_error("bad class in pattern " + pattern);
      out.push_back(pattern.substr(i + 1, close - i - 1));
      i = close;
    } else {
      out.push_back(std::string(1, pattern[i]));
    }
  }
  return out;
}

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The text without its first character (an entity reference counts as one).
std::string_view without_first(std::string_view text) {
  if (text.empty()) return text;
  if (text[0] == '&') {
    const auto semicolon = text.find(';');
    if (semicolon != std::string_view::npos) return text.substr(semicolon + 1);
  }
  return text.substr(1);
}

char single_letter(const std::string& cell, const std::string& where) {
  if (cell.size() != 1) throw std::runtime_error(where + ": the marker must be one letter");
  return cell[0];
}

// Accepts 0 to max inclusive. A text that std::stoi cannot read leaves v at -1, and one it reads
// in part, such as 4x with one of two characters used, fails the length test; both are refused.
int small_number(const std::string& cell, int max, const std::string& where) {
  std::size_t used = 0;
  int v = -1;
  try {
    v = std::stoi(cell, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (cell.empty() || used != cell.size() || v < 0 || v > max)
    throw std::runtime_error(where + ": bad number " + cell);
  return v;
}

// The forms of one family, each with the index of its prefix.
struct family_forms {
  std::vector<std::string> prefixes;  // in output order
  std::vector<std::size_t> slots;     // of each prefix
  struct item {
    std::uint32_t lemma;
    // A view into the caller's lexicon forms, which must outlive this struct and keep their place.
    std::string_view form;
    std::size_t prefix;
  };
  std::vector<item> items;
};

// Takes two passes, because the index of a prefix is known only when all prefixes have been seen.
// The map sorts by slot and then by prefix text, and that order becomes the order of a group's
// derived rows.
family_forms collect(const family& f, const std::vector<lexicon_form>& forms) {
  std::map<std::pair<std::size_t, std::string>, std::size_t> found;  // (slot, prefix)
  std::vector<std::pair<std::size_t, std::string>> per_form(forms.size());
  for (std::size_t i = 0; i < forms.size(); ++i) {
    auto [prefix, slot] = family_prefix(f, forms[i].msd);
    if (prefix.empty()) continue;
    found.emplace(std::make_pair(slot, prefix), 0);
    per_form[i] = {slot, std::move(prefix)};
  }
  family_forms out;
  for (auto& [key, index] : found) {
    index = out.prefixes.size();
    out.prefixes.push_back(key.second);
    out.slots.push_back(key.first);
  }
  for (std::size_t i = 0; i < forms.size(); ++i) {
    if (per_form[i].second.empty()) continue;
    out.items.push_back({forms[i].lemma, forms[i].form, found.at(per_form[i])});
  }
  return out;
}

// Lemmas per prefix with a form that ends in `end` after at least one more character.
std::vector<std::size_t> support(const family_forms& ff, std::string_view end) {
  // Sets of lemmas, so that a lemma with several fitting forms under one prefix counts once.
  std::vector<std::set<std::uint32_t>> lemmas(ff.prefixes.size());
  for (const auto& it : ff.items) {
    // The strict comparison leaves out a form that is nothing but the ending. An empty ending fits
    // every form that is not empty.
    if (it.form.size() > end.size() && ends_with(it.form, end)) lemmas[it.prefix].insert(it.lemma);
  }
  std::vector<std::size_t> out;
  for (const auto& l : lemmas) out.push_back(l.size());
  return out;
}

}  // namespace

std::vector<family> read_families(const std::vector<std::vector<std::string>>& rows) {
  std::vector<family> out;
  for (const auto& r : rows) {
    if (r.size() != 2) throw std::runtime_error("a family row needs a name and its patterns");
    family f{r[0], {}};
    for (const auto& slot : words(r[1])) {
      f.slots.push_back(alternatives(slot));
      for (const auto& p : f.slots.back()) {
        const auto letters = pattern_letters(p);
        // An MSD has 19 letters, so a longer pattern could match none.
        if (letters.empty() || letters.size() > 19)
          throw std::runtime_error("family " + f.name + ": bad pattern " + p);
      }
    }
    if (f.name.empty() || f.slots.empty())
      throw std::runtime_error("family " + f.name + " has no pattern");
    // derive takes the first family of a name, so a second one would have no effect.
    for (const auto& other : out) {
      if (other.name == f.name) throw std::runtime_error("family " + f.name + " twice");
    }
    out.push_back(std::move(f));
  }
  return out;
}

std::vector<group> read_groups(const std::vector<std::vector<std::string>>& rows) {
  std::vector<group> out;
  for (const auto& r : rows) {
    if (r.size() != 6) throw std::runtime_error("a group row needs six cells");
    const std::string where = "group " + r[0] + ">" + r[1];
    if (r[0].empty()) throw std::runtime_error(where + ": empty ending");
    group g;
    g.ending = r[0];
    g.replacement = r[1];
    // A leading @ selects a family and leaves the prefixes empty; otherwise the cell must hold at
    // least one prefix.
    if (!r[2].empty() && r[2][0] == '@') {
      g.family = r[2].substr(1);
    } else {
      g.prefixes = words(r[2]);
      if (g.prefixes.empty()) throw std::runtime_error(where + ": no family and no prefix");
      for (const auto& p : g.prefixes) {
        if (p.size() > 19) throw std::runtime_error(where + ": bad MSD prefix " + p);
      }
    }
    g.marker = single_letter(r[3], where);
    g.early = small_number(r[4], 1, where);
    g.min_length = small_number(r[5], 255, where);
    out.push_back(std::move(g));
  }
  return out;
}

std::pair<std::string, std::size_t> family_prefix(const family& f, const std::string& msd) {
  // Slots and their alternatives are tried in order, so a narrow pattern has to stand before a
  // wider one that also covers its MSDs.
  for (std::size_t slot = 0; slot < f.slots.size(); ++slot) {
    for (const auto& pattern : f.slots[slot]) {
      const auto letters = pattern_letters(pattern);
      if (letters.size() > msd.size()) continue;
      bool match = true;
      for (std::size_t i = 0; i < letters.size() && match; ++i) {
        match = letters[i].empty() || letters[i].find(msd[i]) != std::string::npos;
      }
      if (!match) continue;
      std::string prefix = msd.substr(0, letters.size());
      while (!prefix.empty() && prefix.back() == '-') prefix.pop_back();
      return {prefix, slot};
    }
  }
  return {};
}

result derive(const std::vector<group>& groups, const std::vector<family>& families,
              const std::vector<lexicon_form>& forms, const settings& s) {
  // Collecting goes over the whole lexicon, so a family is collected at its first use and shared
  // by later groups that name it.
  std::unordered_map<std::string, family_forms> by_family;
  result out;
  for (const auto& g : groups) {
    group_report report;
    std::vector<std::string> kept = g.prefixes;
    if (!g.family.empty()) {
      auto known = by_family.find(g.family);
      if (known == by_family.end()) {
        const auto f = std::find_if(families.begin(), families.end(),
                                    [&](const family& x) { return x.name == g.family; });
        if (f == families.end())
          throw std::runtime_error("group " + g.ending + ">" + g.replacement + ": unknown family " +
                                   g.family);
        known = by_family.emplace(g.family, collect(*f, forms)).first;
      }
      const family_forms& ff = known->second;
      // Count on the whole replacement, or on less of it when too few lemmas end in all of it.
      std::string_view end = g.replacement;
      std::vector<std::size_t> counts;
      // Drops characters from the front until some prefix has min_lemmas lemmas: ova, then va,
      // then a. The last character stays even when its support is too low, since an empty ending
      // would fit nearly every form. A replacement that is empty from the start is counted once as
      // it is.
      for (;;) {
        counts = support(ff, end);
        const std::size_t best =
            counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
        if (best >= s.min_lemmas || without_first(end).empty()) break;
        end = without_first(end);
      }
      report.counted_on = std::string(end);
      // Slots differ in size (surnames outnumber settlements), so each is judged on its own.
      std::map<std::size_t, std::size_t> slot_best;
      for (std::size_t i = 0; i < counts.size(); ++i)
        slot_best[ff.slots[i]] = std::max(slot_best[ff.slots[i]], counts[i]);
      for (std::size_t i = 0; i < counts.size(); ++i) {
        // Without this a prefix with no support would be kept when min_lemmas is 0 and its whole
        // slot has none.
        if (counts[i] == 0) continue;
        report.support.emplace_back(ff.prefixes[i], counts[i]);
        // With the default settings a slot whose best prefix has 50 lemmas asks for max(2, 10) =
        // 10, and one whose best has 4 asks for max(2, 0.8) = 2.
        const double floor = std::max(static_cast<double>(s.min_lemmas),
                                      s.share * static_cast<double>(slot_best[ff.slots[i]]));
        if (static_cast<double>(counts[i]) >= floor) kept.push_back(ff.prefixes[i]);
      }
    }
    for (const auto& p : kept)
      out.rows.push_back({g.ending, g.replacement, p, g.marker, g.early, g.min_length});
    report.rows = kept.size();
    out.groups.push_back(std::move(report));
  }
  return out;
}

// The header goes out as given, so it must bring its own line break.
void write_table(std::ostream& out, const std::vector<row>& rows, const std::string& header) {
  out << header;
  for (const auto& r : rows) {
    out << r.ending << '\t' << r.replacement << '\t' << r.prefix << '\t' << r.marker << '\t'
        << r.early << '\t' << r.min_length << '\n';
  }
}

}  // namespace nonstandard_endings
