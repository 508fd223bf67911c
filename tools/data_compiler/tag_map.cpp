/*
 * Splits one analysis text into lemmas and tags, and turns a tag list into MSD strings with a
 * table read from a stream. Loading fills the variables' letters first, because a shape row is
 * checked against them, and mapping then tries the rows in file order, so the first fitting row
 * decides. Tags captured by a row select letters, and variables left open multiply the result into
 * several readings. The cached lookup stores results under the joined tag string.
 */
#include "tools/data_compiler/tag_map.hpp"

#include <cctype>
#include <stdexcept>

#include "tools/data_compiler/text.hpp"

namespace data_compiler {

// Each pass of the loop reads one part: the lemma up to "<", its run of tags, then an optional "#"
// tail. For "a<n># b+c<x>" the lemma becomes "a b", the second lemma "c" and the tags n, +, x.
std::optional<analysis> parse_analysis(std::string_view text) {
  analysis a;
  std::size_t i = 0;
  bool first = true;
  while (i < text.size()) {
    const auto open = text.find('<', i);
    if (open == std::string_view::npos) return std::nullopt;
    std::string lemma(text.substr(i, open - i));
    if (lemma.empty()) return std::nullopt;
    i = open;
    while (i < text.size() && text[i] == '<') {
      const auto close = text.find('>', i);
      if (close == std::string_view::npos) return std::nullopt;
      a.tags.emplace_back(text.substr(i + 1, close - i - 1));
      i = close + 1;
    }
    if (i < text.size() && text[i] == '#') {
      // The tail stops at the next "+", so that a second part is still parsed; without one it
      // takes the rest of the text. Its leading blank is kept and separates the words of the
      // lemma.
      const auto plus = text.find('+', i);
      lemma.append(text.substr(
          i + 1, plus == std::string_view::npos ? std::string_view::npos : plus - i - 1));
      i = plus == std::string_view::npos ? text.size() : plus;
    }
    (first ? a.lemma : a.second_lemma) = lemma;
    if (i < text.size()) {
      // Text directly after a tag must start a second part, and a second "+" is refused because
      // only two lemmas can be stored.
      if (text[i] != '+' || !first) return std::nullopt;
      a.tags.emplace_back("+");
      ++i;
      first = false;
    }
  }
  if (a.lemma.empty() || a.tags.empty()) return std::nullopt;
  return a;
}

std::string tag_string(const std::vector<std::string>& tags) {
  std::string s;
  for (const auto& t : tags) {
    if (!s.empty()) s += ' ';
    s += t;
  }
  return s;
}

tag_map tag_map::load(std::istream& in, const std::string& name) {
  tag_map m;
  std::string line, part;
  int number = 0;
  // Captures the counter by reference, so the message carries the line being read when it throws.
  auto fail = [&](const std::string& why) {
    throw std::runtime_error(name + ":" + std::to_string(number) + ": " + why);
  };
  while (std::getline(in, line)) {
    ++number;
    const auto text = trimmed(line);
    // Must come before the comment test below, which would skip this line because of its "#".
    if (text.starts_with("# version "))
      m.version_ = std::atoi(std::string(text.substr(10)).c_str());
    if (text.empty() || text[0] == '#') continue;
    if (text == "[values]" || text == "[shapes]") {
      part = text;
      continue;
    }
    const auto fields = split(text, '\t');
    if (part == "[values]") {
      if (fields.size() != 3 || fields[0].size() != 1 || fields[2].empty())
        fail("a value row needs variable, tag, letters");
      const char v = fields[0][0];
      m.values_[v][fields[1]] = fields[2];
      for (char c : fields[2]) {
        // Collects distinct letters in order of first appearance. This order later fixes the order
        // of the readings for an unbound variable.
        if (m.all_letters_[v].find(c) == std::string::npos) m.all_letters_[v] += c;
      }
    } else if (part == "[shapes]") {
      if (fields.size() != 2) fail("a shape row needs a tag string and a template");
      row r;
      r.pattern = split(fields[0], ' ');
      r.line = number;
      // A dropped row keeps its empty template, which is why an empty template in the file is an
      // error.
      if (fields[1] != "!drop") {
        if (fields[1].size() > 19 || fields[1].empty()) fail("a template has 1 to 19 letters");
        r.msd = fields[1];
      }
      for (const auto& p : r.pattern) {
        // Variables must be declared above the shapes that use them, since map() looks them up
        // with at(). "$_" is exempt: it accepts whatever tag stands there.
        if (p.size() == 2 && p[0] == '$' && p[1] != '_' && !m.values_.count(p[1]))
          fail("unknown variable " + p);
      }
      m.rows_.push_back(std::move(r));
    } else {
      fail("a row outside [values] and [shapes]");
    }
  }
  if (m.rows_.empty()) fail("no shapes");
  return m;
}

const std::optional<std::vector<std::string>>& tag_map::map_cached(
    const std::vector<std::string>& tags) {
  const auto key = tag_string(tags);
  // Failed lookups are cached too. Later insertions leave the returned reference valid, because
  // unordered_map does not move its elements when it rehashes.
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  return cache_.emplace(key, map(tags)).first->second;
}

std::optional<std::vector<std::string>> tag_map::map(const std::vector<std::string>& tags) const {
  for (const row& r : rows_) {
    if (r.pattern.size() != tags.size()) continue;
    std::map<char, std::string> bound;  // variable -> tag
    bool fits = true;
    for (std::size_t i = 0; i < tags.size() && fits; ++i) {
      const auto& p = r.pattern[i];
      // A variable fits only the tags listed for it and remembers the one it met; other pattern
      // items must equal the tag exactly.
      if (p.size() == 2 && p[0] == '$') {
        if (p[1] == '_') continue;
        const auto& values = values_.at(p[1]);
        fits = values.count(tags[i]) != 0;
        if (fits) bound[p[1]] = tags[i];
      } else {
        fits = p == tags[i];
      }
    }
    if (!fits) continue;
    if (r.msd.empty()) return std::vector<std::string>{};

    // Letters each variable of the template takes; several give several readings.
    std::vector<std::pair<char, std::string>> choices;
    // Starts at 1 because the first template letter is literal, although it is a capital like the
    // variables.
    for (std::size_t i = 1; i < r.msd.size(); ++i) {
      const char v = r.msd[i];
      if (!std::isupper(static_cast<unsigned char>(v)) || !values_.count(v)) continue;
      bool seen = false;
      for (const auto& c : choices) seen |= c.first == v;
      if (seen) continue;
      const auto b = bound.find(v);
      if (b == bound.end() && (v == 'D' || v == 'F')) continue;  // these have defaults
      choices.emplace_back(v, b != bound.end() ? values_.at(v).at(b->second) : all_letters_.at(v));
    }
    std::vector<std::string> out;
    std::vector<std::size_t> pick(choices.size(), 0);
    // Runs once per combination of letters. If G may be "m" or "z" and the other variables have
    // one letter, two strings result.
    while (true) {
      std::map<char, char> letter;
      for (std::size_t k = 0; k < choices.size(); ++k)
        letter[choices[k].first] = choices[k].second[pick[k]];
      auto get = [&](char v) { return letter.count(v) ? letter[v] : '-'; };
      const char g = get('G'), n = get('N'), c = get('C');
      const bool msg = g == 'm' && n == 'e';
      std::string msd = r.msd;
      for (std::size_t i = 1; i < msd.size(); ++i) {
        const char v = msd[i];
        // Tested before the general substitution, because even a bound F is written only in the
        // masculine singular nominative; elsewhere it becomes "-".
        if (v == 'F') {
          msd[i] = msg && c == 'i' ? (letter.count('F') ? letter['F'] : 'n') : '-';
        } else if (letter.count(v)) {
          msd[i] = letter[v];
        } else if (v == 'D') {
          msd[i] = 'o';
        } else if (v == 'H') {
          msd[i] = msg && c == 'i' ? 'd' : '-';
        } else if (v == 'Y') {
          // The analyser marks both accusatives of adjectives (possessives too) with both
          // animacies; for them only the form tells.
          const auto gt = bound.count('G') && msd[0] != 'P' ? bound['G'] : std::string();
          msd[i] = !(msg && c == 't') ? '-' : gt == "ma" ? 'd' : gt == "mi" ? 'n' : kAnimacyByForm;
        } else if (v == 'E') {
          // Repeats the number letter, or "-" if the template has no N.
          msd[i] = n;
        } else if (std::isupper(static_cast<unsigned char>(v))) {
          msd[i] = '-';
        }
      }
      msd.resize(19, '-');
      out.push_back(std::move(msd));
      // Advances the picks like an odometer, the first choice fastest. Running past the last
      // choice ends the loop, which also happens at once when there are no choices. Loading
      // refuses empty letter lists, so every pick has a letter to point at.
      std::size_t k = 0;
      while (k < choices.size() && ++pick[k] == choices[k].second.size()) pick[k++] = 0;
      if (k == choices.size()) break;
    }
    return out;
  }
  return std::nullopt;
}

}  // namespace data_compiler
