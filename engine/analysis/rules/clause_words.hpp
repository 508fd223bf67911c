#pragma once
// The word data of the clause boundaries and clause-start rules (data/slovenian/
// clause_start_words.txt, compiled in): named tables whose rows have columns of words.
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace analysis {

// A word as a rule compares it: entity-encoded, "!" first for exact case.
struct listed_word {
  std::string text;
  std::size_t length = 0;  // of the token it can match (without the "!")
};

using word_list = std::vector<listed_word>;
using word_row = std::vector<word_list>;  // columns

// A malformed line of the word data.
class word_data_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class clause_word_data {
 public:
  // Reads the text of the data file; throws word_data_error on a malformed line.
  explicit clause_word_data(std::string_view text);
  // The data compiled into the program, read on first use.
  static const clause_word_data& Compiled();

  // The rows of a table; throws std::out_of_range when the data has no table of that name.
  const std::vector<word_row>& Table(std::string_view name) const;
  // The words of every row's first column.
  const word_list& List(std::string_view name) const;

 private:
  std::map<std::string, std::vector<word_row>, std::less<>> tables_;
  std::map<std::string, word_list, std::less<>> lists_;
};

}  // namespace analysis
