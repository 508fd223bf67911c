// The table from the analyser's tag strings to MSD templates (data/slovenian/tags_to_msd.tsv)
// and the parsed form of one analysis.
#pragma once

#include <istream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace data_compiler {

// "lemma<t1><t2>+lemma2<t3>..." with an optional "#" tail after the first part's tags, which
// belongs to the lemma ("študija<n>...# izvedljivosti" is the lemma "študija izvedljivosti").
struct analysis {
  std::string lemma;
  std::string second_lemma;       // lemma of the part after "+", empty for a simple word
  std::vector<std::string> tags;  // every part's tags, "+" between parts
};

std::optional<analysis> parse_analysis(std::string_view text);
// The tags joined by blanks, as the table writes them.
std::string tag_string(const std::vector<std::string>& tags);

// Letters of an MSD still to be settled by the lexicon: the animacy of a masculine
// singular accusative, decided by the form.
inline constexpr char kAnimacyByForm = '?';

class tag_map {
 public:
  // Throws std::runtime_error naming the line of a malformed row.
  static tag_map load(std::istream& in, const std::string& name);

  // The MSD strings of an analysis's tags (19 letters, possibly with kAnimacyByForm);
  // an empty list when the row drops the analysis; nothing when no row fits.
  std::optional<std::vector<std::string>> map(const std::vector<std::string>& tags) const;
  // The same, remembered per tag string: an analyser has a few thousand of them.
  const std::optional<std::vector<std::string>>& map_cached(const std::vector<std::string>& tags);

  int version() const { return version_; }
  std::size_t row_count() const { return rows_.size(); }

 private:
  struct row {
    std::vector<std::string> pattern;
    std::string msd;  // empty: drop
    int line = 0;
  };
  int version_ = 0;
  // variable letter -> tag -> letters
  std::map<char, std::map<std::string, std::string>> values_;
  std::map<char, std::string> all_letters_;  // variable letter -> its distinct letters
  std::vector<row> rows_;
  std::unordered_map<std::string, std::optional<std::vector<std::string>>> cache_;
};

}  // namespace data_compiler
