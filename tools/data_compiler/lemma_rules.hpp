// Tables keyed by word class and lemma (data/slovenian/lemma_classes.tsv and
// lemma_changes.tsv): rows of a tag-string prefix, a lemma pattern and a value; the first
// row that fits an analysis gives its value.
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace data_compiler {

class lemma_rules {
 public:
  // Throws std::runtime_error naming the line of a malformed row.
  static lemma_rules load(std::istream& in, const std::string& name);

  // The value of the first row that fits, or null.
  const std::string* find(const std::vector<std::string>& tags, std::string_view lemma) const;

  std::size_t size() const { return rows_.size(); }

 private:
  struct row {
    std::vector<std::string> prefix;  // empty: any
    std::string pattern;
    std::string value;
  };
  std::vector<row> rows_;
  // Rows by the first tag of their prefix; rows without a prefix apply to every class.
  std::unordered_map<std::string, std::vector<std::size_t>> by_first_;
  std::vector<std::size_t> any_;
};

// Writes the letters of a lemma_classes value ("2=v 7=em", or "-" for none) over an MSD.
// Throws std::runtime_error for a malformed value.
void apply_letters(std::string& msd, std::string_view letters);

}  // namespace data_compiler
