/*
 * Parses line-based text into named tables of word columns and, beside them, one flat list per
 * name. All parsing happens in the constructor; later look-ups only read, and an unknown name
 * throws instead of giving an empty result.
 */
#include "engine/analysis/rules/clause_words.hpp"

#include <sstream>

namespace analysis_data {
extern const char clause_start_words_text[];
}

namespace analysis {

namespace {

listed_word make_word(const std::string& w) {
  // A lone "!" is the word itself, length 1; "!Ali" keeps its text but counts 3.
  return {w, w.size() > 1 && w[0] == '!' ? w.size() - 1 : w.size()};
}

}  // namespace

clause_word_data::clause_word_data(std::string_view text) {
  std::istringstream lines{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos || colon == 0) {
      throw word_data_error("clause word data, line " + std::to_string(number) +
                            ": no \"name: words\"");
    }
    word_row row(1);
    std::istringstream words(line.substr(colon + 2));
    std::string w;
    while (words >> w) {
      if (w == "|") {
        row.emplace_back();
      } else {
        row.back().push_back(make_word(w));
      }
    }
    // Rejects "x:  " and "x: a | | b" before anything of the line is stored.
    for (const word_list& column : row) {
      if (column.empty())
        throw word_data_error("clause word data, line " + std::to_string(number) +
                              ": empty column");
    }
    const std::string name = line.substr(0, colon);
    // Rows sharing a name accumulate: "x: a b | c" then "x: d" gives list a b d and two table
    // rows. Copy the first column before the row is moved away.
    word_list& all = lists_[name];
    all.insert(all.end(), row.front().begin(), row.front().end());
    tables_[name].push_back(std::move(row));
  }
}

const clause_word_data& clause_word_data::Compiled() {
  // Lives until program exit, so callers may keep references into it.
  static const clause_word_data data(analysis_data::clause_start_words_text);
  return data;
}

const std::vector<word_row>& clause_word_data::Table(std::string_view name) const {
  const auto it = tables_.find(name);
  if (it == tables_.end())
    throw std::out_of_range("clause word data has no table " + std::string(name));
  return it->second;
}

const word_list& clause_word_data::List(std::string_view name) const {
  const auto it = lists_.find(name);
  if (it == lists_.end())
    throw std::out_of_range("clause word data has no list " + std::string(name));
  return it->second;
}

}  // namespace analysis
